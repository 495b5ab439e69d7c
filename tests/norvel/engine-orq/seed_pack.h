/*
 * Gives the tests one shared copy each of the pack, the verb valence and the closed lists, loaded
 * by the first call that asks. The pack and the valence are read separately from the same file
 * under the build directory. A failed load leaves a default-constructed object in place for the
 * rest of the run.
 */
#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/roles/closed_lists.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace calvera::orq::testing_support {

inline std::string seed_pack_path() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack"; }

// Opened once for the whole test program: a pack is read-only after the open.
inline const provider::OrqPack& seed_pack()
{
    static const std::unique_ptr<provider::OrqPack> pack = [] {
        auto opened = provider::open_orq_pack(seed_pack_path());
        // The fatal gtest macros use a bare return, which a lambda returning a value cannot hold.
        // The failure is recorded once, against the test that called first.
        if (!opened)
            ADD_FAILURE() << "seed pack: " << opened.error();
        return std::make_unique<provider::OrqPack>(opened ? std::move(*opened) : provider::OrqPack{});
    }();
    return *pack;
}

inline const provider::VerbValence& seed_valence()
{
    static const provider::VerbValence valence = [] {
        auto loaded = provider::load_verb_valence(seed_pack_path());
        if (!loaded)
            ADD_FAILURE() << "valence: " << loaded.error();
        return loaded ? *loaded : provider::VerbValence{};
    }();
    return valence;
}

// Callers share ownership of one immutable object, so the pointer can be handed on without copying
// the lists.
inline std::shared_ptr<const roles::ClosedLists> closed_lists()
{
    static const std::shared_ptr<const roles::ClosedLists> lists = [] {
        auto loaded = roles::load_closed_lists();
        if (!loaded)
            ADD_FAILURE() << loaded.error();
        return std::make_shared<const roles::ClosedLists>(loaded ? *loaded : roles::ClosedLists{});
    }();
    return lists;
}

}
