#include "engine/proofing_readings.h"

#include "base/resource_dir.h"
#include "proof/hunspell/arabic_readings_worker.h"

#include "engines/cv-grammar/tester/case_tester.h"
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"

#include <memory>
#include <mutex>

namespace calvera::engine {

namespace {

namespace ad = dalilex::adapter;

std::optional<proof::hunspell::ReadingsSource> open_readings() { return open_installed_readings(base::current_resource_dir()); }

}

std::optional<proof::hunspell::ReadingsSource> open_installed_readings(const std::optional<std::string>& resource_dir)
{
    // The same readings data as the case-ending tester, found in its folders and held to its pin
    // (the data set this build makes, unless the build names another): where no such data set is
    // installed the worker opens no dictionary and Arabic is checked by Hunspell alone.
    cvgrammar::tester::TesterSources sources = cvgrammar::tester::installed_tester_sources(resource_dir, std::nullopt);
    if (sources.readings_sha256.empty())
        return std::nullopt;
    std::optional<ad::DictionaryEngine> opened =
        ad::first_pinned_dictionary(std::move(sources.readings_candidates), sources.readings_sha256);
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

void install_arabic_readings_opener()
{
    static std::once_flag once;
    std::call_once(once, [] { proof::hunspell::set_arabic_readings_opener(&open_readings); });
}

}
