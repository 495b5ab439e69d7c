#include "engine/proofing_readings.h"

#include "base/env.h"
#include "base/resource_dir.h"
#include "proof/hunspell/arabic_readings_worker.h"

#include "engines/engine-dalilex/adapter/dictionary_adapter.h"

#include <filesystem>
#include <memory>
#include <mutex>

#ifndef CALVERA_READINGS_SHA256
#define CALVERA_READINGS_SHA256 ""
#endif

namespace calvera::engine {

namespace {

namespace ad = dalilex::adapter;
namespace fs = std::filesystem;

// The readings data the worker trusts, a build setting: without one the worker never opens a
// dictionary and Arabic is checked by Hunspell alone.
constexpr std::string_view kPinnedReadings = CALVERA_READINGS_SHA256;

std::optional<proof::hunspell::ReadingsSource> open_readings()
{
    if (kPinnedReadings.empty())
        return std::nullopt;
    std::optional<ad::DictionaryEngine> opened =
        ad::first_pinned_dictionary(arabic_readings_folders(base::current_resource_dir()), kPinnedReadings);
    if (!opened)
        return std::nullopt;
    // Shared by the queries, all of which run on the worker's thread.
    auto dictionary = std::make_shared<ad::DictionaryEngine>(std::move(*opened));
    proof::hunspell::ReadingsSource source;
    source.digest = dictionary->data_hash;
    source.queries.knowledge = [dictionary](std::string_view word) -> std::optional<proof::hunspell::WordKnowledge> {
        auto known = ad::word_knowledge_json(*dictionary, word);
        if (!known)
            return std::nullopt;
        return proof::hunspell::WordKnowledge{known->known, known->via_variant, known->candidate_only};
    };
    source.queries.attested = [dictionary](std::string_view word) -> std::optional<bool> {
        auto held = ad::readings_json_for_query(*dictionary, word);
        return held ? std::optional(*held) : std::nullopt;
    };
    source.variant_form = [dictionary](std::string_view word) -> std::optional<std::string> {
        auto readings = ad::readings_json(*dictionary, word);
        if (!readings)
            return std::nullopt;
        for (const ad::DictionaryReading& reading : *readings) {
            if (reading.via_variant)
                return reading.vocalized;
        }
        return std::nullopt;
    };
    return source;
}

}

std::vector<std::string> arabic_readings_folders(const std::optional<std::string>& resource_dir)
{
    const fs::path below = fs::path("dictionaries") / "arabic-readings" / "db";
    std::vector<std::string> folders;
    if (resource_dir && !resource_dir->empty())
        folders.push_back((fs::path(*resource_dir) / below).string());
    // XDG_DATA_HOME counts whenever it is set, even empty.
    std::optional<fs::path> data;
    if (const auto xdg = base::env::get("XDG_DATA_HOME"))
        data = fs::path(*xdg);
    else if (const auto home = base::env::get("HOME"))
        data = fs::path(*home) / ".local" / "share";
    if (data)
        folders.push_back((*data / "Norvel" / "NorvelCalvera" / below).string());
    return folders;
}

void install_arabic_readings_opener()
{
    static std::once_flag once;
    std::call_once(once, [] { proof::hunspell::set_arabic_readings_opener(&open_readings); });
}

}
