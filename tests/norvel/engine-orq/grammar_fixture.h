#pragma once

#include "engines/engine-orq/grammar/engine.h"

#include "seed_pack.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::orq::testing_support {

// The build's data folder laid out as a resource folder: the shipped allow-list under
// dictionaries/arabic-grammar/.
inline std::string grammar_resource_dir() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/grammar"; }

// One engine over the seed pack for the whole test program; engines are only read after loading.
inline const grammar::GrammarEngine& grammar_engine()
{
    static const grammar::GrammarEngine engine = [] {
        auto loaded = grammar::load_grammar_engine(seed_pack_path(), grammar_resource_dir());
        if (!loaded)
            ADD_FAILURE() << "grammar engine: " << loaded.error();
        return loaded ? std::move(*loaded) : grammar::GrammarEngine{};
    }();
    return engine;
}

}
