#pragma once

// The fetcher the language-data installs go through in the program: the downloads' shared guarded
// client (HTTPS only, or plain HTTP to loopback when the client allows it; the peer's certificate
// checked; no redirect). A body is taken whole, within a bound, before it is handed on, and
// anything but a whole 200 answer is a failed request.

#include "ocr/fetch.h"

#include "packs/pack_download.h"

#include <cstddef>
#include <memory>

namespace calvera::ocr {

// No language file of the built-in table comes near this; a bigger answer is refused, not kept in
// memory.
inline constexpr std::size_t kTessdataFileLimit = 67'108'864;

[[nodiscard]] std::unique_ptr<Fetcher> pack_fetcher(packs::HttpClient client);

}
