#pragma once

// The key store on the desktop's secret service (the freedesktop Secret Service API over the
// session bus, through libsecret). Only the desktop program links this; the component's key
// operations reach it through the SecretStore it implements.

#include "ai-config/key_vault.h"

#include <memory>

namespace calvera::ai {

// Entries live in the default collection, found again by their service and account attributes.
// Every call is one blocking round trip to the service: a worker calls it, or the interface
// thread for the settings page's save and forget buttons.
[[nodiscard]] std::shared_ptr<SecretStore> make_secret_service_store();

}
