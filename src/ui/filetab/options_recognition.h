#pragma once

// What the Options page's text recognition rows need beyond the recognition layer: the HTTP
// client its language-pack downloads go through, and where the packs come from.

#include "ocr/fetch.h"
#include "packs/pack_download.h"

#include <memory>
#include <string_view>

namespace calvera::ui::filetab {

// Tesseract's own raw-file server; the built-in table pins every file it serves.
inline constexpr std::string_view kTessdataHost = "https://raw.githubusercontent.com";
// No language file of the table comes near this; a bigger answer is refused, not kept in memory.
inline constexpr std::size_t kTessdataFileLimit = 67'108'864;

// A fetcher over the downloads' shared client: HTTPS only (plain HTTP to loopback when the client
// allows it), the peer's certificate checked, no redirect; a body is taken whole before it is
// handed on, and anything but a whole 200 answer is a failed request.
[[nodiscard]] std::unique_ptr<ocr::Fetcher> pack_fetcher(packs::HttpClient client);

}
