#pragma once

// The interface thread's feedback store under test: each case sets the variables the store's place
// is found from and runs on a thread of its own, which starts with a state of its own, as the
// interface thread of a new run would.

#include "support/temp_folder.h"
#include "ui/filetab/feedback_counts.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui::filetab {

class FeedbackCounts : public ::testing::Test {
protected:
    static constexpr std::array<const char*, 5> kNames = {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR",
                                                          "XDG_CONFIG_HOME"};
    void SetUp() override;
    void TearDown() override;
    static void on_a_new_thread(const std::function<void()>& f);
    std::string store_file() const;
    static void write(const std::string& path, std::string_view text);
    static std::string read(const std::string& path);
    std::map<std::string, Counts> counters() const;

    testing_support::TempFolder folder;
    std::vector<std::pair<std::string, std::string>> saved;
};

}
