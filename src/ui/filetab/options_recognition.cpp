/*
 * Passes the downloads' HTTP client on to the recognition layer's fetcher.
 */
#include "ui/filetab/options_recognition.h"

#include "ocr/pack_fetcher.h"

namespace calvera::ui::filetab {

std::unique_ptr<ocr::Fetcher> pack_fetcher(packs::HttpClient client) { return ocr::pack_fetcher(client); }

}
