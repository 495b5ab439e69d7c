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
// The recognition layer's fetcher over the downloads' shared client.
[[nodiscard]] std::unique_ptr<ocr::Fetcher> pack_fetcher(packs::HttpClient client);

}
