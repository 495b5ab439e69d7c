#pragma once

// The template packs download through the one guarded path of every pack kind; its names, as the
// catalogue's code uses them.

#include "packs/pack_download.h"

namespace calvera::templates {

using packs::download_fraction;
using packs::download_pinned;
using packs::DownloadControl;
using packs::fetch_small;
using packs::FetchResult;
using packs::HttpClient;
using packs::is_allowed_download_address;
using packs::model_file_name;
using packs::pack_outcome_text;
using packs::PackOutcome;
using packs::PinnedFile;
using packs::RequestFailure;
using packs::stream_url;

}
