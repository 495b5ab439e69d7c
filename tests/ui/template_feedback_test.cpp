// The counter id a template made from the gallery counts under in the local feedback, and the
// interface thread's feedback store: counts, reports, diacritization decisions and the export.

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
#include <tuple>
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

// A fake lexicon: one pack that knows one word with two readings.
class FeedbackLexicon : public FeedbackCounts {
protected:
    void SetUp() override
    {
        FeedbackCounts::SetUp();
        set_feedback_lexicon([this](std::string_view word, bool wait) -> std::optional<LexiconWord> {
            waited.push_back(wait);
            if (word != kWord)
                return std::nullopt;
            return LexiconWord{pack, 17, {{"\u0643\u064E\u062A\u064E\u0628\u064E", 301}, {"\u0643\u064F\u062A\u0650\u0628\u064E", 302}}};
        });
    }
    void TearDown() override
    {
        set_feedback_lexicon({});
        FeedbackCounts::TearDown();
    }
    static constexpr std::string_view kWord = "\u0643\u062A\u0628";
    std::string pack = "lexpack";
    std::vector<bool> waited;
};

TEST_F(FeedbackLexicon, FormsAndReadingsCountUnderThePacksEntryNumbers)
{
    on_a_new_thread([&] {
        switch_local_feedback(true);
        feedback_count_form(kWord, true);
        feedback_count_form("\u0642\u0644\u0645", true);  // a word the pack does not know
        EXPECT_EQ(reading_feedback_id(kWord, "\u0643\u064F\u062A\u0650\u0628\u064E"), "lexpack:302");
        // Only the same bytes name a reading: the bare word is none of them.
        EXPECT_EQ(reading_feedback_id(kWord, kWord), std::nullopt);
        feedback_count_reading(kWord, "\u0643\u064E\u062A\u064E\u0628\u064E", false);
        feedback_count_reading(kWord, kWord, true);
        EXPECT_EQ(take_feedback_message(), std::nullopt);
    });
    const std::map<std::string, Counts> want = {{"form\tlexpack:17", {1, 0}}, {"reading\tlexpack:301", {0, 1}}};
    EXPECT_EQ(counters(), want);
    // The form's look-up may wait for a pack still loading; a reading's does not.
    ASSERT_GE(waited.size(), 3U);
    EXPECT_TRUE(waited[0]);
    EXPECT_FALSE(waited[2]);

    // A pack without an identifier gives nothing to count under.
    pack.clear();
    on_a_new_thread([&] {
        feedback_count_form(kWord, true);
        EXPECT_EQ(reading_feedback_id(kWord, "\u0643\u064F\u062A\u0650\u0628\u064E"), std::nullopt);
    });
    EXPECT_EQ(counters(), want);
}

TEST_F(FeedbackCounts, AReportWaitsInItsSlotOnlyWhileFeedbackIsOn)
{
    const auto slots = [] {
        std::tuple<bool, bool, bool> out;
        with_feedback_ui_state([&](FeedbackUiState& ui) {
            out = {ui.pending_report.has_value(), ui.preview.has_value(), ui.message.has_value()};
        });
        return out;
    };
    on_a_new_thread([&] {
        with_feedback_ui_state([](FeedbackUiState& ui) { ui.message = "earlier"; });
        begin_feedback_report(ReportKind::GrammarWrong, "rule", "ar.hamza", std::nullopt, "ar");
        EXPECT_EQ(slots(), std::make_tuple(false, false, true)) << "nothing changes while feedback is off";

        switch_local_feedback(true);
        build_feedback_preview();
        EXPECT_EQ(take_feedback_message(), "invalid feedback: no feedback to export");
        feedback_count("rule", "ar.hamza", true);
        build_feedback_preview();
        with_feedback_ui_state([](FeedbackUiState& ui) { ui.message = "earlier"; });
        begin_feedback_report(ReportKind::SpellFalseFlag, std::nullopt, std::nullopt, "\u0643\u062A\u0628", "ar");
        EXPECT_EQ(slots(), std::make_tuple(true, false, false)) << "the report window alone is open";
        with_feedback_ui_state([](FeedbackUiState& ui) {
            ASSERT_TRUE(ui.pending_report);
            EXPECT_EQ(ui.pending_report->kind, ReportKind::SpellFalseFlag);
            EXPECT_EQ(ui.pending_report->text_key, "\u0643\u062A\u0628");
            EXPECT_EQ(ui.pending_report->lang, "ar");
            EXPECT_EQ(ui.pending_report->note, "");
        });

        ASSERT_TRUE(save_feedback_report(ReportInput{ReportKind::SpellFalseFlag, {}, {}, "\u0643\u062A\u0628", {}, "ar", "calvera-0.8"}));
        EXPECT_EQ(slots(), std::make_tuple(false, false, false));
        const auto refused = save_feedback_report(ReportInput{ReportKind::SpellFalseFlag, {}, {}, {}, {}, "ar", "calvera-0.8"});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "invalid feedback: report needs target");
    });
    auto store = load_feedback_state(store_file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->reports.size(), 1U);
}

// The export writes exactly the previewed batch and empties the store; a store changed since the
// preview is not exported.
TEST_F(FeedbackCounts, TheExportWritesThePreviewedBatch)
{
    const std::string out = folder / "out.json";
    on_a_new_thread([&] {
        EXPECT_EQ(write_previewed_feedback(out), std::nullopt) << "no preview on show";
        switch_local_feedback(true);
        feedback_count("rule", "ar.hamza", true);
        build_feedback_preview();
        feedback_count("rule", "ar.hamza", true);
        const auto stale = write_previewed_feedback(out);
        ASSERT_TRUE(stale);
        ASSERT_FALSE(*stale);
        EXPECT_EQ(stale->error(), "invalid feedback: feedback changed since preview");
        EXPECT_FALSE(std::filesystem::exists(out));

        build_feedback_preview();
        std::string shown;
        with_feedback_ui_state([&](FeedbackUiState& ui) { shown = ui.preview ? ui.preview->bytes : ""; });
        const auto written = write_previewed_feedback(out);
        ASSERT_TRUE(written);
        EXPECT_TRUE(*written);
        EXPECT_EQ(read(out), shown);
        EXPECT_FALSE(any_feedback_window_open());
    });
    EXPECT_TRUE(counters().empty());
}

TEST(TashkeelSourceVersion, ASafeIdentifierIsKeptAnythingElseIsDigested)
{
    EXPECT_EQ(tashkeel_source_version("review"), "review");
    EXPECT_EQ(tashkeel_source_version(std::string(120, 'a')), std::string(120, 'a'));
    for (const std::string& source : {std::string(121, 'a'), std::string("my pack"), std::string()}) {
        const std::string version = tashkeel_source_version(source);
        ASSERT_EQ(version.size(), 5U + 64U) << source;
        EXPECT_TRUE(version.starts_with("pack-"));
        EXPECT_EQ(version.find_first_not_of("0123456789abcdef", 5), std::string::npos) << version;
    }
    EXPECT_EQ(tashkeel_source_version(""), "pack-e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(FeedbackCounts, DiacritizationDecisionsAreFiledAsReports)
{
    using proof::TashkeelAction;
    const auto sample = [](std::string_view form, TashkeelAction action, std::optional<std::string_view> note,
                           std::string_view source = "review") {
        auto made = proof::tashkeel_feedback_sample("\u0643\u062A\u0627\u0628", form, action, source, note);
        EXPECT_TRUE(made);
        return made.value_or(proof::TashkeelFeedbackSample{});
    };
    const std::string form = "\u0643\u0650\u062A\u064E\u0627\u0628\u064C";
    on_a_new_thread([&] {
        EXPECT_EQ(add_tashkeel_choices_to_feedback({sample(form, TashkeelAction::Accepted, std::nullopt)}), 0U)
            << "nothing is filed while feedback is off";
        switch_local_feedback(true);
        const auto added = add_tashkeel_choices_to_feedback(
            {sample(form, TashkeelAction::Accepted, std::nullopt),
             sample(form, TashkeelAction::Corrected, "\u0641\u064A \u0623\u0648\u0644 \u0627\u0644\u062C\u0645\u0644\u0629", std::string(121, 'p'))});
        EXPECT_EQ(added, 3U);
    });
    auto store = load_feedback_state(store_file());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->reports.size(), 3U);
    const Report& accepted = store->reports[0];
    EXPECT_EQ(accepted.kind, ReportKind::ReadingChosenCounter);
    EXPECT_EQ(accepted.target_table, "tashkeel");
    EXPECT_EQ(accepted.target_id, "accepted");
    EXPECT_EQ(accepted.text_key, "\u0643\u062A\u0627\u0628");
    EXPECT_EQ(accepted.proposed_value, form);
    EXPECT_EQ(accepted.lang, "ar");
    EXPECT_EQ(accepted.source_version, "review");
    EXPECT_EQ(store->reports[1].kind, ReportKind::ReadingMissing);
    EXPECT_EQ(store->reports[1].target_id, "corrected");
    EXPECT_EQ(store->reports[2].kind, ReportKind::ReadingMissing);
    EXPECT_EQ(store->reports[2].target_id, "note");
    EXPECT_EQ(store->reports[2].proposed_value, "\u0641\u064A \u0623\u0648\u0644 \u0627\u0644\u062C\u0645\u0644\u0629");
    EXPECT_EQ(store->reports[2].source_version, tashkeel_source_version(std::string(121, 'p')));
}

// The first refusal ends the run with its reason; what was filed before it stays.
TEST_F(FeedbackCounts, ADecisionTheStoreRefusesEndsTheRun)
{
    FeedbackState nearly_full;
    nearly_full.path = store_file();
    nearly_full.enabled = true;
    for (std::size_t i = 0; i + 1 < kFeedbackEntryCap; ++i)
        nearly_full.counters.emplace("rule\tar.r" + std::to_string(i), Counts{1, 0});
    ASSERT_TRUE(save_feedback_state(nearly_full));
    const auto record = proof::tashkeel_feedback_sample("\u0643\u062A\u0627\u0628", "\u0643\u0650\u062A\u064E\u0627\u0628\u064C",
                                                        proof::TashkeelAction::Rejected, "review", std::nullopt);
    ASSERT_TRUE(record);
    on_a_new_thread([&] {
        const auto added = add_tashkeel_choices_to_feedback({*record, *record});
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), "invalid feedback: event cap reached");
    });
    auto store = load_feedback_state(store_file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->reports.size(), 1U);
}

}
}
