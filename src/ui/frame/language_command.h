#pragma once

// "ui.language": reads and changes the interface language setting. The frame sets the interface
// thread's language from the application state before it draws, so a change shows on the next
// frame, mirroring included; catalogues stay built and only the current one changes.

#include "json/value.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The command's answer, or none for any other id. With {"value": "auto" or a language code} the
// setting changes; with or without it the reply holds "language" (the setting), "effective" (the
// code in use) and "available" (every interface language's code and own name, in chooser order).
[[nodiscard]] std::optional<TabResult> language_command(AppState& state, std::string_view id, const json::Value& params);

}
