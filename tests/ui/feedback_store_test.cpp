// The local feedback store: its file's exact text, the privacy and identifier rules of recording,
// the entry and count caps, the undo of a change whose save fails, and the batch export with its
// preview that goes stale when the store changes.

#include "ui/state/feedback_store.h"

#include "ui/dialogs/feedback/feedback_dialog.h"

#include "json/value.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// Opens in binary so that comparisons are byte for byte. A file that can't be opened gives an
// empty string instead of an error, so a missing store shows up as a text mismatch.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a report with a word and no target. No proposed value is set here; the store fills it
// with the word itself, as the expected file text below shows.
ReportInput word_report(std::string word)
{
    ReportInput in;
    in.kind = ReportKind::SpellFalseFlag;
    in.text_key = std::move(word);
    in.lang = "ar";
    in.source_version = "calvera-0.8.21";
    return in;
}

// Builds the opposite kind of report: a table and ID pair without a word. Tests that need half a
// target, a note or a word as well start from this one and change a single field.
ReportInput rule_report(std::string rule)
{
    ReportInput in;
    in.kind = ReportKind::GrammarWrong;
    in.target_table = "rule";
    in.target_id = std::move(rule);
    in.lang = "ar";
    in.source_version = "calvera-0.8.21";
    return in;
}

// Gives each test its own store, already switched on and saved, in a fresh temporary folder.
// GoogleTest makes a new fixture object per test, so nothing recorded in one test reaches another.
class FeedbackStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Neither "deep" nor "er" exists yet, so the first save has to create two levels of
        // folders.
        store.path = (fs::path(folder.path()) / "deep" / "er" / std::string(kFeedbackFileName)).string();
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on the
        // store being on and its file being present.
        ASSERT_TRUE(set_feedback_enabled(store, true));
    }
    // Names whatever lies beside the store file. The iterator throws if the folder is missing, so
    // call this only while the store's folder is in place.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(store.path).parent_path()))
            if (e.path().filename() != kFeedbackFileName)
                names.push_back(e.path().filename().string());
        return names;
    }

    testing_support::TempFolder folder;
    FeedbackState store;
};

// Compares whole file texts, so a change in member order, indentation or the missing newline at
// the end fails here. The entries are added word first, rule second, counter last, and the reports
// must keep that order in the file.
TEST_F(FeedbackStore, TheFileHoldsTheMembersInItsOwnOrderPrettyPrinted)
{
    EXPECT_EQ(read_text(store.path), "{\n  \"enabled\": true,\n  \"counters\": {},\n  \"reports\": []\n}")
        << "switching on creates the folder chain and an empty store";
    ASSERT_TRUE(add_feedback_report(store, word_report("\u0643\u062A\u0627\u0628")));
    ASSERT_TRUE(add_feedback_report(store, rule_report("ar.agreement")));
    ASSERT_TRUE(bump_feedback_counter(store, "template", "letter.formal", true));
    // Members without a value are left out: the word report has no target lines and the rule
    // report no text_key. proposed_value is written even when empty. The privacy class follows
    // from the content, "word" for the first and "wording" for the second. The counter key joins
    // table and ID with a tab, which JSON shows as \t, while the Arabic letters stay plain UTF-8.
    EXPECT_EQ(read_text(store.path),
              "{\n"
              "  \"enabled\": true,\n"
              "  \"counters\": {\n"
              "    \"template\\tletter.formal\": {\n"
              "      \"accepted\": 1,\n"
              "      \"dismissed\": 0\n"
              "    }\n"
              "  },\n"
              "  \"reports\": [\n"
              "    {\n"
              "      \"kind\": \"spell-false-flag\",\n"
              "      \"text_key\": \"\u0643\u062A\u0627\u0628\",\n"
              "      \"proposed_value\": \"\u0643\u062A\u0627\u0628\",\n"
              "      \"source_version\": \"calvera-0.8.21\",\n"
              "      \"privacy_class\": \"word\",\n"
              "      \"lang\": \"ar\"\n"
              "    },\n"
              "    {\n"
              "      \"kind\": \"grammar-wrong\",\n"
              "      \"target_table\": \"rule\",\n"
              "      \"target_id\": \"ar.agreement\",\n"
              "      \"proposed_value\": \"\",\n"
              "      \"source_version\": \"calvera-0.8.21\",\n"
              "      \"privacy_class\": \"wording\",\n"
              "      \"lang\": \"ar\"\n"
              "    }\n"
              "  ]\n"
              "}");
    EXPECT_TRUE(leftovers().empty()) << "no temporary file stays beside the store";

    // Reading the file back must give the same reports, counters and switch as the store in
    // memory, so nothing is lost in either direction.
    auto loaded = load_feedback_state(store.path);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->reports, store.reports);
    EXPECT_EQ(loaded->counters, store.counters);
    EXPECT_TRUE(loaded->enabled);

    auto missing = load_feedback_state((fs::path(folder.path()) / "none.json").string());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->enabled) << "a missing file is an empty store with feedback off";
    // The text breaks off after a comma. Unlike a missing file, a damaged one is an error, so it
    // can't be mistaken for an empty store.
    auto broken = parse_feedback_file("{\"enabled\": true,");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), FeedbackErrorKind::Json);
    EXPECT_TRUE(broken.error().message().starts_with("feedback JSON: ")) << broken.error().message();
}

TEST(FeedbackRules, IdentifiersAndShareableTexts)
{
    // The length limit is inclusive: 120 characters pass and 121 fail. Digits, colon, dot,
    // underscore and hyphen are allowed inside; empty text, spaces and accented letters are not.
    const std::pair<std::string, bool> identifiers[] = {
        {std::string(120, 'a'), true}, {std::string(121, 'a'), false}, {"ar", true},        {"templates", true},
        {"a1:b.c_d-e", true},          {"", false},                    {"two words", false}, {"\u00E9t\u00E9", false},
    };
    for (const auto& [text, ok] : identifiers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(is_report_identifier(text), ok);
    }
    // Seven digits pass and eight fail, even when a space splits them as in "1234 5678". The last
    // digit case that passes has only six, 12, 34 and 56. Length is inclusive at 500, line breaks
    // and tabs are refused, and empty text is fine because a note is optional.
    const std::pair<std::string, bool> texts[] = {
        {"write to me at someone@example.org", false},
        {"see HTTPS://Example.org/page?id=3 please", false},
        {"call 1234 5678", false},
        {"\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668", false},  // Arabic-Indic digits count too
        {std::string(501, 'x'), false},
        {"two\nlines", false},
        {"tab\there", false},
        {"see https://example.org/page for it", true},
        {"1234567", true},
        {"12, then 34 and 56", true},
        {"", true},
        {std::string(500, 'x'), true},
    };
    for (const auto& [text, ok] : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(is_shareable_text(text), ok);
    }
}

// Some inputs below break more than one rule, and the expected message fixes which check comes
// first. Reordering the checks in the store changes these messages.
TEST_F(FeedbackStore, RecordingRefusesWithTheFirstFailingRule)
{
    // error holds the text after the common "invalid feedback: " prefix, which the loop adds.
    struct Case {
        const char* name;
        ReportInput input;
        const char* error;
    };
    // Breaks two rules at once: a space in the language and neither word nor target. The expected
    // "report ID" shows that identifiers are checked before the content.
    ReportInput bad_lang_no_target = word_report("x");
    bad_lang_no_target.text_key.reset();
    bad_lang_no_target.lang = "ar SA";
    // Only the table is left, and there is no word either. The message must still be about the
    // incomplete pair, so that check comes before the one for having no target at all.
    ReportInput half_target = rule_report("ar.x");
    half_target.target_id.reset();
    ReportInput nothing = word_report("x");
    nothing.text_key.reset();
    // The note has an address in it and the next one is a character over the limit of 500. Both
    // give the same message.
    ReportInput private_note = rule_report("ar.x");
    private_note.proposed_value = "mail me: a@b.example";
    ReportInput long_note = rule_report("ar.x");
    long_note.proposed_value = std::string(501, 'n');
    const Case cases[] = {
        {"identifiers first", bad_lang_no_target, "report ID"},
        {"half a target", half_target, "target needs table and ID"},
        {"no target, no word", nothing, "report needs target"},
        {"two words", word_report("two words"), "reported word"},
        {"a tab in the word", word_report("a\tb"), "reported word"},
        {"private note", private_note, "private or long note"},
        {"long note", long_note, "private or long note"},
    };
    // Taken after SetUp has saved the empty store, so the comparison after the loop proves that no
    // refusal touched the file.
    const std::string before = read_text(store.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto refused = add_feedback_report(store, c.input);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), std::string("invalid feedback: ") + c.error);
    }
    EXPECT_TRUE(store.reports.empty());
    EXPECT_EQ(read_text(store.path), before);

    // A word alone is enough, and twice the same report is two reports.
    ASSERT_TRUE(add_feedback_report(store, word_report("word")));
    ASSERT_TRUE(add_feedback_report(store, word_report("word")));
    ASSERT_EQ(store.reports.size(), 2U);
    EXPECT_EQ(store.reports[0], store.reports[1]);
    // A note given by the caller takes the place of the default, which would have been the word
    // itself.
    ReportInput noted = word_report("word");
    noted.proposed_value = "a better spelling";
    ASSERT_TRUE(add_feedback_report(store, noted));
    EXPECT_EQ(store.reports.back().proposed_value, "a better spelling");

    // While feedback is off even an invalid report succeeds and nothing is written.
    ASSERT_TRUE(set_feedback_enabled(store, false));
    // Read after switching off, because the switch is itself a change that is saved. Only the two
    // calls below must leave the file alone.
    const std::string off = read_text(store.path);
    // The same input was refused above while feedback was on, so the switch is looked at before
    // the input is checked. The counter call with a space in its table behaves likewise.
    EXPECT_TRUE(add_feedback_report(store, nothing));
    EXPECT_TRUE(bump_feedback_counter(store, "bad id", "x", true));
    EXPECT_EQ(read_text(store.path), off);
    EXPECT_EQ(store.reports.size(), 3U) << "switching off keeps what was recorded";
}

TEST_F(FeedbackStore, TheEntryCapAndTheCountCap)
{
    // Reports and counter keys share one cap of 100 entries: 98 reports here, one counter key and
    // one more report fill it. The next report and the next new key are then both refused.
    for (int i = 0; i < 98; ++i)
        ASSERT_TRUE(add_feedback_report(store, rule_report("ar.r" + std::to_string(i))));
    ASSERT_TRUE(bump_feedback_counter(store, "rule", "ar.kept", false));
    ASSERT_TRUE(add_feedback_report(store, rule_report("ar.last"))) << "entry 100 is taken";
    auto report = add_feedback_report(store, rule_report("ar.over"));
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().detail(), "event cap reached");
    auto fresh = bump_feedback_counter(store, "rule", "ar.new", true);
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error().detail(), "event cap reached");
    // Raising a known key adds no entry, so it works in a full store.
    EXPECT_TRUE(bump_feedback_counter(store, "rule", "ar.kept", true)) << "an existing key still counts";

    // The store is full and this key would be new, yet the error is about the empty ID: the
    // identifier check comes before the cap.
    auto bad = bump_feedback_counter(store, "rule", "", true);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().detail(), "counter target ID");

    // Counts stop at 1000, accepted and dismissed apart.
    store.counters["rule\tar.kept"] = Counts{1000, 999};
    // accepted already stands at 1000 and is refused, while dismissed at 999 may still take the
    // one step to 1000.
    auto capped = bump_feedback_counter(store, "rule", "ar.kept", true);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().detail(), "counter cap reached");
    ASSERT_TRUE(bump_feedback_counter(store, "rule", "ar.kept", false));
    // The parentheses around Counts are needed: without them the macro would take the comma
    // between the braces as an argument separator.
    EXPECT_EQ(store.counters["rule\tar.kept"], (Counts{1000, 1000}));
}

// Makes saving fail in several ways and checks that memory and disk still agree afterwards. A
// change is kept in memory only if it also reached the file.
TEST_F(FeedbackStore, AFailedSaveUndoesTheChange)
{
    ASSERT_TRUE(add_feedback_report(store, word_report("kept")));
    const std::string before = read_text(store.path);
    // A plain file where the store's folder was: every save fails, whoever runs the test.
    const fs::path dir = fs::path(store.path).parent_path();
    // The real folder is moved aside, not deleted, so its content can be compared once it is back.
    const fs::path away = dir.string() + ".away";
    fs::rename(dir, away);
    std::ofstream(dir) << "not a folder";
    // Both results are only stored here and checked after the folder is restored. A fatal
    // assertion at this point would leave the test with the folder still moved away.
    auto failed = add_feedback_report(store, word_report("lost"));
    auto switched = set_feedback_enabled(store, false);
    // The plain file has to go first, since a folder can't be renamed onto it.
    fs::remove(dir);
    fs::rename(away, dir);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), FeedbackErrorKind::Io);
    EXPECT_TRUE(failed.error().message().starts_with("feedback I/O: ")) << failed.error().message();
    ASSERT_EQ(store.reports.size(), 1U) << "the store in memory is as before";
    ASSERT_FALSE(switched);
    EXPECT_TRUE(store.enabled) << "the switch stays on in memory and on disk";
    EXPECT_EQ(read_text(store.path), before);
    EXPECT_TRUE(leftovers().empty());

    // A store in a folder that cannot be written is refused when switched on, and stays off.
    if (geteuid() != 0) {
        // Permission bits don't stop root, so this part would fail when run as root and is skipped
        // there.
        const fs::path locked = fs::path(folder.path()) / "locked";
        fs::create_directories(locked);
        // Read and search without write: the folder can be looked into, but no file can be created
        // in it.
        ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
        FeedbackState other;
        other.path = (locked / "feedback.json").string();
        auto refused = set_feedback_enabled(other, true);
        // Write permission is given back before the result is checked, so a failing assertion
        // doesn't leave the folder locked.
        ASSERT_EQ(chmod(locked.c_str(), 0700), 0);
        ASSERT_FALSE(refused);
        EXPECT_FALSE(other.enabled);
        EXPECT_FALSE(fs::exists(other.path));
    }

    // A store whose folder cannot be made is refused the same way when switched on.
    FeedbackState other;
    // The store's parent would have to be a folder at the path feedback.json inside the fixture's
    // store folder. Making it fails, and the switch must go back to off.
    other.path = (dir / "feedback.json" / "inner.json").string();
    auto refused = set_feedback_enabled(other, true);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(other.enabled);
    FeedbackState rootless;
    // The root path names no file in a folder, so this is refused as invalid input and not as an
    // I/O error.
    rootless.path = "/";
    auto no_dir = set_feedback_enabled(rootless, true);
    ASSERT_FALSE(no_dir);
    EXPECT_EQ(no_dir.error().message(), "invalid feedback: output has no directory");
}

// Follows one export through its stages: a preview is drawn, a change makes it stale, a new
// preview is written, and the write empties the store. The steps build on each other, so their
// order matters.
TEST_F(FeedbackStore, ExportWritesThePreviewedBatchAndEmptiesTheStore)
{
    auto empty = export_feedback_batch(store);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().detail(), "no feedback to export");

    // Carries both a target and a word, which is allowed; only half a target or neither of the two
    // is refused.
    ReportInput with_word = rule_report("ar.agreement");
    with_word.text_key = "word";
    ASSERT_TRUE(add_feedback_report(store, word_report("\u0643\u062A\u0627\u0628")));
    ASSERT_TRUE(add_feedback_report(store, with_word));
    ASSERT_TRUE(bump_feedback_counter(store, "template", "letter", false));
    auto preview = export_feedback_batch(store);
    ASSERT_TRUE(preview) << preview.error().message();
    auto parsed = json::parse(preview->bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->get("format")->str(), kFeedbackBatchFormat);
    const json::Value& first = *parsed->get("contributions")->at(0);
    const json::Value& second = *parsed->get("contributions")->at(1);
    const std::string id(first.get("id")->str());
    // "batch." has 6 characters and the token 32, which makes 38; the dot and the report's place
    // add 2 more.
    ASSERT_EQ(id.size(), 38U + 2U) << id;
    EXPECT_TRUE(id.starts_with("batch.") && id.ends_with(".0"));
    EXPECT_EQ(second.get("id")->str(), id.substr(0, 38) + ".1") << "one token, the report's place after it";
    EXPECT_EQ(first.get("text_key")->str(), "\u0643\u062A\u0627\u0628");
    EXPECT_FALSE(first.get("target_table"));
    // The store file keys its counters by table, tab and ID, but the batch lists them as objects
    // with the two parts separated.
    EXPECT_EQ(*parsed->get("counters"),
              json::Value(json::Array{json::Value::object({{"accepted", 0},
                                                           {"dismissed", 1},
                                                           {"target_id", "letter"},
                                                           {"target_table", "template"}})}));
    // Members in byte order, and nothing about the user or the machine.
    EXPECT_LT(preview->bytes.find("\"contributions\""), preview->bytes.find("\"counters\""));
    EXPECT_LT(preview->bytes.find("\"counters\""), preview->bytes.find("\"format\""));
    EXPECT_LT(preview->bytes.find("\"target_id\""), preview->bytes.find("\"target_table\""));
    // Exactly contributions, counters and format. A further member at the top level would fail
    // here.
    EXPECT_EQ(parsed->as_object()->size(), 3U);

    // A count between preview and write makes the write refuse and write nothing.
    ASSERT_TRUE(bump_feedback_counter(store, "template", "letter", true));
    // Neither "new" nor "folder" exists, so the successful write further down must create them.
    const fs::path out = fs::path(folder.path()) / "new" / "folder" / "norvel-feedback-2025-03-02.json";
    auto stale = write_feedback_export(store, *preview, out.string());
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().detail(), "feedback changed since preview");
    // The refusal comes before anything is created at the target path.
    EXPECT_FALSE(fs::exists(out));

    auto again = export_feedback_batch(store);
    ASSERT_TRUE(again);
    // Only the start is compared, where the first report's ID stands. The counters differ between
    // the two previews anyway, so comparing whole texts would prove nothing about the token.
    EXPECT_NE(again->bytes.substr(0, 100), preview->bytes.substr(0, 100)) << "each preview draws a new token";
    ASSERT_TRUE(write_feedback_export(store, *again, out.string()));
    EXPECT_EQ(read_text(out), again->bytes) << "the folder chain is made and the previewed text written";
    // The written entries are gone, but the switch stays on.
    EXPECT_EQ(read_text(store.path), "{\n  \"enabled\": true,\n  \"counters\": {},\n  \"reports\": []\n}");
    // The store is now empty and no longer matches the preview, so the same batch can't be written
    // twice.
    auto written_twice = write_feedback_export(store, *again, out.string());
    ASSERT_FALSE(written_twice);
    EXPECT_EQ(written_twice.error().detail(), "feedback changed since preview");

    ASSERT_TRUE(set_feedback_enabled(store, false));
    auto off = export_feedback_batch(store);
    ASSERT_FALSE(off);
    // The store is empty too at this point, yet the error names the switch, so that is checked
    // before the content.
    EXPECT_EQ(off.error().detail(), "feedback is off");
}

TEST(FeedbackDialog, SourceVersionNoteAndExportName)
{
    const std::string version = feedback_source_version();
    EXPECT_TRUE(version.starts_with("calvera-"));
    EXPECT_TRUE(is_report_identifier(version)) << version << ": every report would otherwise be refused";
    // Characters, not bytes: 600 Arabic letters keep 500 of them, whole.
    std::string long_note;
    for (int i = 0; i < 600; ++i)
        long_note += "\u0628";
    // Each of these letters takes 2 bytes in UTF-8, so 500 letters are 1000 bytes. A cut at 500
    // bytes would have kept only 250.
    EXPECT_EQ(feedback_note_kept(long_note).size(), 1000U);
    EXPECT_EQ(feedback_note_kept("short"), "short");
    // 1740916800 seconds are 20149 and a half days of 86400 seconds after the start of 1970.
    EXPECT_EQ(feedback_export_name(1740916800), "norvel-feedback-2025-03-02.json") << "noon of 2 March 2025 UTC";
}

}
}
