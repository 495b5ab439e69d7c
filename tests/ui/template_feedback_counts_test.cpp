// The interface thread's feedback store: counts kept while feedback is on, the store they are kept
// in and read from by the next run, one carried over or unreadable, and the temporary folder.

#include "template_feedback_fixtures.h"

#include "ui/filetab/feedback_counts.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace calvera::ui::filetab {
namespace {

TEST_F(FeedbackCounts, NothingIsCountedOrWrittenWhileFeedbackIsOff)
{
    on_a_new_thread([&] {
        EXPECT_FALSE(feedback_state());
        switch_local_feedback(false);
        feedback_count("template", "C01-01.ar", true);
        EXPECT_EQ(take_feedback_message(), std::nullopt);
    });
    EXPECT_FALSE(std::filesystem::exists(store_file()));
}

TEST_F(FeedbackCounts, CountsAreKeptInTheDataFolderAndReadByTheNextRun)
{
    on_a_new_thread([&] {
        switch_local_feedback(true);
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

// The settings folder's store held the reports, the counts and the switch before: a first run with
// the new store starts from all of them, and leaves that file as it was.
TEST_F(FeedbackCounts, TheSettingsFolderStoreIsCarriedOver)
{
    FeedbackState earlier;
    earlier.path = folder / "config/calvera/feedback.json";
    earlier.enabled = true;
    earlier.counters = {{"template\tC01-01.en", {4, 0}}, {"rule\tar.hamza", {1, 2}}};
    ASSERT_TRUE(add_feedback_report(earlier, ReportInput{ReportKind::GrammarWrong, "rule", "ar.hamza", {}, "Too eager.", "ar",
                                                         "calvera-0.8"}));
    const std::string before = read(earlier.path);
    on_a_new_thread([&] {
        EXPECT_TRUE(feedback_state());
        feedback_count("template", "C01-01.en", true);
    });
    const std::map<std::string, Counts> want = {{"rule\tar.hamza", {1, 2}}, {"template\tC01-01.en", {5, 0}}};
    EXPECT_EQ(counters(), want);
    auto now = load_feedback_state(store_file());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->reports, earlier.reports);
    EXPECT_EQ(read(earlier.path), before);

    // Once the store has its own file the earlier one is not read again: an export that emptied
    // it does not bring the old reports back.
    FeedbackState emptied = *now;
    emptied.counters.clear();
    emptied.reports.clear();
    ASSERT_TRUE(save_feedback_state(emptied));
    on_a_new_thread([&] { EXPECT_TRUE(feedback_state()); });
    EXPECT_TRUE(counters().empty());
}

// A store that cannot be read keeps counting off, tells why when a count is asked, is never
// written over and is read again by the next operation.
TEST_F(FeedbackCounts, AnUnreadableStoreIsReportedKeptAndReadAgain)
{
    write(store_file(), "{ not json");
    on_a_new_thread([&] {
        EXPECT_FALSE(feedback_state());
        switch_local_feedback(false);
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
        switch_local_feedback(true);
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
