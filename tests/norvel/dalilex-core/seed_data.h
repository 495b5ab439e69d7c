#pragma once

#include "engines/dalilex-core/nouns/loader.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace calvera::dalilex::testing_support {

// The seed data set as the build makes it: the databases under db/, the lists under data/.
inline std::string seed_root() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine"; }

inline nouns::EngineLoadOptions seed_options()
{
    nouns::EngineLoadOptions options;
    options.main_db = seed_root() + "/db/dalilex.db";
    options.sources = {"core", "rule-draft"};
    options.nouns_db = seed_root() + "/db/nouns.db";
    return options;
}

// Loaded once for the whole test program: the data set is read-only after loading.
inline const nouns::NounDataSet& seed()
{
    static const std::unique_ptr<nouns::NounDataSet> data = [] {
        const auto options = seed_options();
        auto loaded = nouns::load_noun_data_set(options.nouns_db, options, {});
        if (!loaded) {
            ADD_FAILURE() << loaded.error().message();
            return std::make_unique<nouns::NounDataSet>();
        }
        return std::move(*loaded);
    }();
    return *data;
}

inline const Row* seed_entry(std::string_view vocalized_lemma)
{
    for (const auto& entry : seed().entries) {
        if (json_field_str(entry, "lemma_vocalized") == vocalized_lemma)
            return &entry;
    }
    return nullptr;
}

}
