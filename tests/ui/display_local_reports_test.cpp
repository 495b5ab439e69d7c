// The "Report a problem" windows in the window's own frames: a queued report is shown as its JSON,
// refused while the text is no object, saved byte for byte on confirmation and then kept on show
// with its saved message; an answer report asks for the tick again after every edit and writes the
// exact JSON its preview showed. Screenshots are kept in the test output.

#include "chrome_window_fixtures.h"
#include "display_fixtures.h"
#include "own_feedback_folder.h"

#include "ui/dialogs/feedback/feedback_dialog.h"

#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"

#include "support/env_value.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, which the exact comparisons need. A file that
// cannot be opened reads as an empty string.
std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The error code keeps a folder that does not exist from throwing: the loop runs zero times and
// the list is empty. The order of entries is not defined, so the tests assert a size of one before
// they use front().
std::vector<fs::path> files_in(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        out.push_back(entry.path());
    return out;
}

// The form readers turn a missing member, or one of another type, into an empty string or false. A
// test then fails on its comparison and does not dereference a null pointer.
class LocalReportWindows : public DialogInProcess {
protected:
    // An absent member and an empty text look the same here, so only a comparison with a non-empty
    // text proves that the member exists.
    std::string form_text(std::string_view key) const
    {
        const json::Value* v = form(key);
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
    // The whole drawn text has to be equal; a part of a longer one does not count. That is what
    // lets the preview be compared with the complete JSON of a report.
    static bool drew(std::string_view text)
    {
        const std::vector<std::string> texts = last_drawn_texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // False means unticked, absent or not a boolean, so a tick is checked as true before the test
    // relies on it being cleared.
    bool form_flag(std::string_view key) const
    {
        const json::Value* v = form(key);
        return v && v->is_bool() && v->boolean();
    }

    // GoogleTest builds a new fixture object for each test, so each starts with a folder of its
    // own and the file counts begin at zero.
    testing_support::TempFolder temp;
};

TEST_F(LocalReportWindows, AQueuedReportIsSavedOnlyAsAConfirmedJsonObject)
{
    const fs::path folder = fs::path(temp.path()) / "irab-reports";
    // The call opens the dialog with the report and the target folder; the file is written only
    // when the confirm button is clicked.
    local_report_write(app->state, json::Value::object({{"word", "كتاب"}, {"reason", "wrong role"}}), folder.string());
    (void)settle();
    ASSERT_EQ(open_dialog(), "localReport");
    // The members come out sorted by key, reason before word although word was given first. The
    // Arabic text stays readable and is not turned into escapes.
    EXPECT_EQ(form_text("json"), "{\n  \"reason\": \"wrong role\",\n  \"word\": \"كتاب\"\n}");
    EXPECT_TRUE(widget("dialog:report.confirm")->enabled);
    keep_screenshot("local-report");

    retype("dialog:report.json", "[1]");
    EXPECT_FALSE(widget("dialog:report.confirm")->enabled) << "an array is no report";
    EXPECT_TRUE(drew("Enter a valid JSON object to save the report."));
    // The button is greyed at this point, so the click has to do nothing; the empty folder
    // afterwards proves it.
    click("dialog:report.confirm");
    EXPECT_TRUE(files_in(folder).empty());

    retype("dialog:report.json", "{\"reason\": \"edited\"}");
    ASSERT_TRUE(widget("dialog:report.confirm")->enabled);
    click("dialog:report.confirm");
    const std::vector<fs::path> written = files_in(folder);
    ASSERT_EQ(written.size(), 1u);
    // The text is saved as it was typed. Had it been parsed and printed again, it would carry the
    // line breaks and indentation seen in the first preview.
    EXPECT_EQ(read(written.front()), "{\"reason\": \"edited\"}");
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix;
    // the rest of the name is left open.
    EXPECT_EQ(written.front().filename().string().rfind("report-", 0), 0u);
    // Saved, the report stays on show with its message, no longer editable or saved again.
    EXPECT_EQ(open_dialog(), "localReport");
    EXPECT_TRUE(drew("Report saved locally. Nothing was uploaded."));
    EXPECT_FALSE(widget("dialog:report.confirm"));
    EXPECT_FALSE(widget("dialog:report.json")->enabled);
    keep_screenshot("local-report-saved");
    click("dialog:report.cancel");
    EXPECT_EQ(open_dialog(), "(none)");

    // A folder that cannot be made: the save fails, says so, and can be tried again.
    const fs::path blocker = fs::path(temp.path()) / "file";
    // An ordinary file stands where a parent folder would be needed, so "file/sub" cannot be
    // created. The temporary stream closes at the end of this statement, before the path is used.
    std::ofstream(blocker) << "x";
    local_report_write(app->state, json::Value::object(), (blocker / "sub").string());
    (void)settle();
    // An empty object is still an object, so the confirm button works and the failure that follows
    // comes from the folder, not from the text.
    EXPECT_EQ(form_text("json"), "{}");
    click("dialog:report.confirm");
    EXPECT_TRUE(drew("Report could not be saved locally."));
    // After a successful save the button is gone; after a failed one it stays enabled, and the
    // user can try again.
    EXPECT_TRUE(widget("dialog:report.confirm")->enabled);
}

TEST_F(LocalReportWindows, AnAnswerReportAsksForTheTickAgainAfterAnEditAndWritesWhatItShowed)
{
    // Set before the report is shown and kept until the test ends, because the save goes to
    // calvera/grammar-reports below this folder.
    testing_support::EnvValue data("XDG_DATA_HOME", temp.path());
    // The engine's name and version appear twice, once as fields and once as arguments of the
    // provenance. A change to one has to be made to the other as well.
    AnswerReport report{"ذهب الولد", "Engines grammar rules (engine-orq)", "0.1.0",
                        irab_answer_provenance("Engines grammar rules (engine-orq)", "0.1.0"), "الولد: فاعل مرفوع"};
    show_answer_report(app->state, report);
    (void)settle();
    ASSERT_EQ(open_dialog(), "answerReport");
    EXPECT_FALSE(widget("dialog:report.save")->enabled) << "nothing is saved without the tick";
    EXPECT_TRUE(drew("Engines grammar rules (engine-orq) 0.1.0 engines-cv-tester-20261118c"));
    click("dialog:report.confirmed");
    EXPECT_TRUE(form_flag("confirmed"));
    // The box was ticked just before, so the edit has a tick to clear; on an unticked box the next
    // check would prove nothing.
    retype("dialog:report.answer", "الولد: مبتدأ");
    EXPECT_FALSE(form_flag("confirmed")) << "an edit unticks the box";
    EXPECT_FALSE(widget("dialog:report.save")->enabled);
    click("dialog:report.confirmed");
    keep_screenshot("answer-report");
    // The test's own copy receives the same edit as the dialog, so the JSON made from it is what
    // the dialog should now hold. It is computed before saving and compared with the preview
    // first, then with the file.
    report.answer = "الولد: مبتدأ";
    const std::string expected = *answer_report_to_json(report);
    EXPECT_TRUE(drew(expected)) << "the preview is the file";
    click("dialog:report.save");
    const std::vector<fs::path> written = files_in(fs::path(temp.path()) / "calvera" / "grammar-reports");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(read(written.front()), expected);
    EXPECT_TRUE(drew("Report saved locally."));
    EXPECT_FALSE(widget("dialog:report.save"));
    keep_screenshot("answer-report-saved");
    // The dialog is closed here through the function and not through a button, and it reports that
    // there was a report to close.
    EXPECT_TRUE(dismiss_answer_report(app->state));
    (void)settle();
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(LocalReportWindows, TheArabicInterfaceReadsFromTheRight)
{
    // The language is set before the dialog opens, so its first frame is already laid out for
    // Arabic.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    local_report_write(app->state, json::Value::object({{"word", "كتاب"}}), (fs::path(temp.path()) / "r").string());
    (void)settle();
    ASSERT_EQ(open_dialog(), "localReport");
    const std::optional<WidgetRecord> confirm = widget("dialog:report.confirm");
    const std::optional<WidgetRecord> editor = widget("dialog:report.json");
    ASSERT_TRUE(confirm && editor);
    // A little slack is allowed: if the editor ends at x = 600, the button has to end beyond 598.
    EXPECT_GT(confirm->rect.max.x, editor->rect.max.x - 2) << "the button ends at the right edge";
    keep_screenshot("local-report-ar");
}


// The store lives in the test's own folder, never in the settings of the machine.
class LocalFeedbackOptions : public ChromeWindow {
protected:
    // The base sets up the window first. If there is none, the feedback folder is not created and
    // the member stays empty.
    void SetUp() override
    {
        ChromeWindow::SetUp();
        if (!app)
            return;
        feedback.emplace();
    }
    // The window goes first and the folder after it, so the store's own folder outlasts the window
    // that uses it.
    void TearDown() override
    {
        ChromeWindow::TearDown();
        feedback.reset();
    }
    // Optional so that its life begins in SetUp and ends in TearDown, in a fixed order with the
    // window, and not with the fixture object.
    std::optional<testing_support::OwnFeedbackFolder> feedback;
};

TEST_F(LocalFeedbackOptions, TheExportButtonShowsOnlyWhileLocalFeedbackIsOn)
{
    open_options("advanced");
    reveal("options:feedbackOptIn");
    EXPECT_TRUE(drew("Local feedback"));
    ASSERT_TRUE(widget("options:feedbackOptIn"));
    EXPECT_FALSE(widget("options:feedbackOptIn")->checked);
    EXPECT_FALSE(widget("options:feedbackExportPreview")) << "nothing to export while it is off";
    click("options:feedbackOptIn");
    EXPECT_TRUE(widget("options:feedbackOptIn")->checked);
    EXPECT_TRUE(feedback->store().enabled);
    // Counted only after the option is on. The two names are joined with a tab to form the key,
    // and true raises the first number of the pair, giving {1, 0}.
    filetab::feedback_count("grammar_rules", "agreement", true);
    EXPECT_EQ(feedback->store().counters.at("grammar_rules\tagreement"), (Counts{1, 0}));
    // The export button did not exist when the page was first revealed, so it is brought into view
    // separately before the click.
    reveal("options:feedbackExportPreview");
    keep_screenshot(settle(), "options-local-feedback");
    click("options:feedbackExportPreview");
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, kFeedbackPreviewDialog);
}
}
}
