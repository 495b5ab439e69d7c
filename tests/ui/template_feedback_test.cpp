// The counter id a template made from the gallery counts under in the local feedback, and the
// store those counts are kept in.

#include "ui/filetab/template_feedback.h"

#include "support/temp_folder.h"
#include "ui/filetab/feedback_counts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui::filetab {
namespace {

TEST(TemplateFeedback, TheIdIsTheTemplatesAndTheAskedLanguage)
{
    using templates::Language;
    struct Case {
        std::string id;
        Language language;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"C01-01", Language::Ar, "C01-01.ar"},
        {"C01-01", Language::En, "C01-01.en"},
        // A bilingual request counts with the English ones.
        {"C01-01", Language::Bi, "C01-01.en"},
        {"user:Mine.docx", Language::Ar, "user:Mine.docx.ar"},
        // Ids a counter cannot carry are not counted at all.
        {"user:My letter.docx", Language::En, std::nullopt},
        {"قالب", Language::Ar, std::nullopt},
        {std::string(117, 'a'), Language::Ar, std::string(117, 'a') + ".ar"},
        {std::string(118, 'a'), Language::Ar, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(template_feedback_id(c.id, c.language), c.want);
    }
}

}
}

namespace calvera::ui::filetab {
namespace {

// Each case sets the variables the store's place is found from and runs on a thread of its own,
// which starts with a state of its own, as the interface thread of a new run would.
class FeedbackCounts : public ::testing::Test {
protected:
    static constexpr std::array<const char*, 5> kNames = {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR",
                                                          "XDG_CONFIG_HOME"};
    void SetUp() override
    {
        for (const char* name : kNames) {
            if (const char* v = std::getenv(name))
                saved.emplace_back(name, v);
            ::unsetenv(name);
        }
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    void TearDown() override
    {
        for (const char* name : kNames)
            ::unsetenv(name);
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    template <typename F>
    static void on_a_new_thread(F f)
    {
        std::thread t(f);
        t.join();
    }
    std::string store_file() const { return folder / "data/Norvel/NorvelCalvera/feedback.json"; }
    static void write(const std::string& path, std::string_view text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::map<std::string, Counts> counters() const
    {
        auto loaded = load_feedback_state(store_file());
        return loaded ? loaded->counters : std::map<std::string, Counts>{};
    }

    testing_support::TempFolder folder;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST(FeedbackStorePath, FollowsTheFirstDataFolderSet)
{
    struct Case {
        std::map<std::string, std::string> env;
        std::string path;
        bool temporary;
    };
    const Case cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/Norvel/NorvelCalvera/feedback.json", false},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x"}}, "/x/Norvel/NorvelCalvera/feedback.json", false},
        {{{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}, "/l/Norvel/NorvelCalvera/feedback.json", false},
        // An empty value would make the path relative to wherever the program was started.
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/Norvel/NorvelCalvera/feedback.json", false},
        {{}, "/tmp/Norvel/NorvelCalvera/feedback.json", true},
        {{{"TMPDIR", "/t"}}, "/t/Norvel/NorvelCalvera/feedback.json", true},
    };
    for (const Case& c : cases) {
        const FeedbackStorePath where = feedback_store_path([&](std::string_view name) -> std::optional<std::string> {
            const auto found = c.env.find(std::string(name));
            return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        EXPECT_EQ(where.path, c.path);
        EXPECT_EQ(where.in_temporary, c.temporary) << c.path;
    }
}

TEST_F(FeedbackCounts, NothingIsCountedOrWrittenWhileFeedbackIsOff)
{
    on_a_new_thread([&] {
        EXPECT_FALSE(feedback_state());
        feedback_follow_switch(false);
        feedback_count("template", "C01-01.ar", true);
        EXPECT_EQ(take_feedback_message(), std::nullopt);
    });
    EXPECT_FALSE(std::filesystem::exists(store_file()));
}

TEST_F(FeedbackCounts, CountsAreKeptInTheDataFolderAndReadByTheNextRun)
{
    on_a_new_thread([&] {
        feedback_follow_switch(true);
        EXPECT_TRUE(feedback_state());
        feedback_count("template", "C01-01.ar", true);
        feedback_count("template", "C01-01.ar", true);
        feedback_count("template-kept", "C01-01.ar", false);
        // Ids a counter cannot carry are dropped without a word.
        feedback_count("template", "my letter.ar", true);
        feedback_count("template", std::string(121, 'a'), true);
        EXPECT_EQ(take_feedback_message(), std::nullopt);
        EXPECT_FALSE(any_feedback_window_open());
    });
    const std::map<std::string, Counts> want = {{"template\tC01-01.ar", {2, 0}}, {"template-kept\tC01-01.ar", {0, 1}}};
    EXPECT_EQ(counters(), want);
    on_a_new_thread([&] {
        EXPECT_TRUE(feedback_state());
        feedback_count("template", "C01-01.ar", true);
    });
    EXPECT_EQ(counters().at("template\tC01-01.ar"), (Counts{3, 0}));
}

// The settings folder's store held these counts before: a first run with the new store takes them
// and the switch from there, and leaves that file as it was.
TEST_F(FeedbackCounts, TheCountsOfTheSettingsFolderStoreAreCarriedOver)
{
    FeedbackState earlier;
    earlier.path = folder / "config/calvera/feedback.json";
    earlier.enabled = true;
    earlier.counters = {{"template\tC01-01.en", {4, 0}}, {"rule\tar.hamza", {1, 2}}};
    ASSERT_TRUE(save_feedback_state(earlier));
    const std::string before = read(earlier.path);
    on_a_new_thread([&] {
        EXPECT_TRUE(feedback_state());
        feedback_count("template", "C01-01.en", true);
    });
    const std::map<std::string, Counts> want = {{"template\tC01-01.en", {5, 0}}};
    EXPECT_EQ(counters(), want);
    EXPECT_EQ(read(earlier.path), before);
}

// A store that cannot be read keeps counting off, tells why when a count is asked, is never
// written over and is read again by the next operation.
TEST_F(FeedbackCounts, AnUnreadableStoreIsReportedKeptAndReadAgain)
{
    write(store_file(), "{ not json");
    on_a_new_thread([&] {
        EXPECT_FALSE(feedback_state());
        feedback_follow_switch(false);
        EXPECT_EQ(take_feedback_message(), std::nullopt) << "nothing to say while feedback is off";
        feedback_count("template", "C01-01.ar", true);
        const std::optional<std::string> message = take_feedback_message();
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->starts_with("feedback JSON: ")) << *message;
        EXPECT_EQ(read(store_file()), "{ not json");

        FeedbackState mended;
        mended.path = store_file();
        mended.enabled = true;
        ASSERT_TRUE(save_feedback_state(mended));
        EXPECT_TRUE(feedback_state());
    });
}

TEST_F(FeedbackCounts, ACountTheStoreRefusesLeavesItsReason)
{
    FeedbackState full;
    full.path = store_file();
    full.enabled = true;
    full.counters = {{"template\tC01-01.ar", {kMaxCount, 0}}};
    ASSERT_TRUE(save_feedback_state(full));
    on_a_new_thread([&] {
        feedback_count("template", "C01-01.ar", true);
        EXPECT_TRUE(any_feedback_window_open());
        EXPECT_EQ(take_feedback_message(), "invalid feedback: counter cap reached");
        EXPECT_FALSE(any_feedback_window_open());
    });
    EXPECT_EQ(counters().at("template\tC01-01.ar"), (Counts{kMaxCount, 0}));
}

// Without a data folder the store lies in the shared temporary folder, used only while its folders
// are this user's alone.
TEST_F(FeedbackCounts, TheTemporaryFolderIsUsedOnlyWhilePrivate)
{
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("TMPDIR", folder.path().c_str(), 1);
    on_a_new_thread([&] {
        feedback_follow_switch(true);
        feedback_count("template", "C01-01.ar", true);
        EXPECT_EQ(take_feedback_message(), std::nullopt);
    });
    const auto mode = std::filesystem::status(folder / "Norvel").permissions();
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    EXPECT_TRUE(std::filesystem::exists(folder / "Norvel/NorvelCalvera/feedback.json"));

    std::filesystem::permissions(folder / "Norvel", std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    on_a_new_thread([&] {
        EXPECT_FALSE(feedback_state());
        feedback_count("template", "C01-01.ar", true);
        const std::optional<std::string> message = take_feedback_message();
        ASSERT_TRUE(message);
        EXPECT_NE(message->find("is not private"), std::string::npos) << *message;
    });
}

}
}
