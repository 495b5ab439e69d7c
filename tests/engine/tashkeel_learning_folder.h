/*
 * Isolates a test from the machine's own learning data by pointing the environment at an empty
 * folder. The store is unloaded after the variable changes, both before and after a test, so that
 * its next use reads from the new place. A fixture that overrides SetUp or TearDown must call
 * these as well.
 */
#pragma once

#include "base/env.h"
#include "engine/cmd/review/tashkeel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace calvera::engine {

// The learning store reads its file from a folder of the test's own, found through LOCALAPPDATA as
// on any computer; the variable and the store are put back afterwards.
class TashkeelLearningFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = base::env::get("LOCALAPPDATA");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep parallel runs out of each other's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("calvera-tashkeel-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(base::env::set("LOCALAPPDATA", m_folder.string()));
        unload_tashkeel_learning_store();
    }
    void TearDown() override
    {
        // A variable that was not set is unset again, not left empty.
        if (m_saved)
            (void)base::env::set("LOCALAPPDATA", *m_saved);
        else
            (void)base::env::unset("LOCALAPPDATA");
        unload_tashkeel_learning_store();
        set_lexicon_pack_state_source(nullptr);
        std::error_code ignored;
        // Owner rights come back first, because a test may have taken them away and the removal
        // would then fail.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path learning_file() const
    {
        return m_folder / "Norvel" / "NorvelCalvera" / "tashkeel-learning.json";
    }
    void write_learning(std::string_view bytes) const
    {
        std::filesystem::create_directories(learning_file().parent_path());
        std::ofstream(learning_file(), std::ios::binary) << bytes;
    }

    std::optional<std::string> m_saved;
    std::filesystem::path m_folder;
};

}
