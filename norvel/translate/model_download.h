#pragma once

// Filling the store of translation model packs: every file of a catalogue pack fetched compressed
// through the downloads' guarded client, held to its pinned size and digest, decompressed within a
// bound and held to a second pin, then the licence written beside them and the finished folder
// given the pack's name by one rename. A pack folder under its final name is always whole.

#include "translate/catalog.h"
#include "translate/model_store.h"

#include "packs/pack_download.h"

#include <tl/expected.hpp>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace calvera::translate {

// One request, body included, may take this long; no redirect is followed.
inline constexpr long kModelRequestMs = 25'000;

struct ModelDownloadSource {
    packs::HttpClient client;
    // Where the catalogue's addresses are fetched from: the publisher's server, or a stand-in
    // serving the same paths.
    std::string base = std::string(kModelDownloadBase);
};

[[nodiscard]] ModelDownloadSource builtin_model_source();

// `progress` gets the fraction of the pack's download bytes received so far.
[[nodiscard]] tl::expected<void, ModelPackError> download_translation_model(
    const std::string& data_root, std::string_view pack_id, const std::atomic<bool>& cancel,
    const std::function<void(float)>& progress,
    const tl::expected<Catalog, CatalogInvalid>& catalog = translation_catalog(),
    const ModelDownloadSource& source = builtin_model_source());

}
