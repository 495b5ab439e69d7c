// The local feedback windows in the window's own frames: a report is saved with its note and
// without the document's word until the user ticks it, the message window says so, and the batch
// is shown before it is written to the file the save dialog names. Screenshots are kept in the
// test output.

#include "display_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

#include "json/value.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/filetab/feedback_counts.h"
#include "ui/frame/app_state.h"

#include "own_feedback_folder.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

const std::string kWord = "\u0643\u062A\u0627\u0628";

// Binary mode keeps the bytes as they are, which the comparison of the exported file needs. A file
// that cannot be opened reads as an empty string.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a feedback folder of its own and a save dialog answered in code, so no real
// dialog opens and nothing is shared with other feedback.
class FeedbackWindows : public DialogInProcess {
protected:
    void SetUp() override
    {
        DialogInProcess::SetUp();
        // Without a host there is no app to prepare, so the set-up stops before app is used.
        if (!host)
            return;
        feedback_folder.emplace();
        exported = fs::path(folder.path()) / "out" / "batch.json";
        *app->state.file_dialog_hooks = FileDialogHooks{};
        // The hook stands in for the save dialog: it notes the name the program suggests and
        // answers with the test's own path.
        app->state.file_dialog_hooks->save_answer = [this](std::string_view name) -> std::optional<std::string> {
            suggested = name;
            return exported.string();
        };
    }

    std::string open_kind() const { return app->state.dialog ? app->state.dialog->kind : std::string("(none)"); }
    std::string message() const
    {
        const json::Value* m = app->state.dialog ? app->state.dialog->form.get("message") : nullptr;
        return m && m->is_string() ? std::string(m->str()) : std::string();
    }
    json::Value report_params() const
    {
        return json::Value::object({{"kind", "grammar-wrong"},
                                    {"targetTable", "rule"},
                                    {"targetId", "ar.agreement"},
                                    {"word", kWord},
                                    {"lang", "ar"}});
    }

    void TearDown() override
    {
        // The base is torn down first, so the feedback folder outlasts the window that writes into
        // it.
        DialogInProcess::TearDown();
        feedback_folder.reset();
    }

    std::string store_file() const { return feedback_folder->store_file(); }
    FeedbackState store() const { return feedback_folder->store(); }
    // The preview is reached only inside the callback, so its bytes are copied out. An empty
    // string means that there is no preview.
    std::string previewed() const
    {
        std::string bytes;
        filetab::with_feedback_ui_state([&](filetab::FeedbackUiState& ui) {
            if (ui.preview)
                bytes = ui.preview->bytes;
        });
        return bytes;
    }

    testing_support::TempFolder folder;
    std::optional<testing_support::OwnFeedbackFolder> feedback_folder;
    fs::path exported;
    std::string suggested;
};

TEST_F(FeedbackWindows, AReportKeepsTheWordOutUntilTickedAndTheBatchIsExportedAsShown)
{
    // The same report is sent twice: with feedback off it must open nothing, and once enabled it
    // opens the report window.
    control("ui.feedback.report", report_params());
    (void)settle();
    EXPECT_EQ(open_kind(), "(none)") << "nothing opens while local feedback is off";
    control("ui.feedback.enable", json::Value::object({{"value", true}}));

    control("ui.feedback.report", report_params());
    (void)settle();
    ASSERT_EQ(open_kind(), kFeedbackReportDialog);
    // The click gives the note field the keyboard; the text sent next goes to whatever has it.
    click("dialog:feedback.note");
    control("ui.text", json::Value::object({{"text", "Fires on a plural subject."}}));
    (void)settle();
    keep_screenshot("feedback-report");
    click("dialog:feedback.report");
    ASSERT_EQ(open_kind(), kFeedbackMessageDialog);
    EXPECT_EQ(message(), kFeedbackSaved);
    keep_screenshot("feedback-message");

    const std::string file = read_text(store_file());
    // The raw file is searched, so the word would be found in whichever field it stood. An empty
    // file would pass this check too, and the next three show that the report was really written.
    EXPECT_EQ(file.find(kWord), std::string::npos) << "the document's word stays out unticked:\n" << file;
    EXPECT_NE(file.find("\"proposed_value\": \"Fires on a plural subject.\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"target_id\": \"ar.agreement\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"source_version\": \"calvera-"), std::string::npos) << file;
    click("dialog:feedback.close");
    EXPECT_EQ(open_kind(), "(none)");

    // Ticked, the word goes in; a word-only report cannot be sent without it.
    control("ui.feedback.report",
            json::Value::object({{"kind", "spell-false-flag"}, {"word", kWord}, {"lang", "ar"}}));
    (void)settle();
    ASSERT_TRUE(widget("dialog:feedback.report"));
    // This report names no target, unlike the first one, so the word is all it has to send.
    EXPECT_FALSE(widget("dialog:feedback.report")->enabled) << "nothing to report without the word";
    click("dialog:feedback.includeWord");
    EXPECT_TRUE(widget("dialog:feedback.report")->enabled);
    click("dialog:feedback.report");
    EXPECT_EQ(message(), kFeedbackSaved);
    ASSERT_EQ(store().reports.size(), 2U);
    // Reports are kept in the order they were made: index 0 is the one without the word, index 1
    // the ticked one.
    EXPECT_EQ(store().reports[1].text_key, kWord);

    control("ui.feedback.preview");
    (void)settle();
    ASSERT_EQ(open_kind(), kFeedbackPreviewDialog);
    // The shown text is copied before the export, as that click replaces the preview window and
    // empties the store.
    const std::string shown = previewed();
    ASSERT_FALSE(shown.empty());
    keep_screenshot("feedback-preview");
    click("dialog:feedback.export");
    // Only the start and end of the suggested name are checked; the part between them is left
    // open.
    EXPECT_TRUE(suggested.starts_with("norvel-feedback-") && suggested.ends_with(".json")) << suggested;
    EXPECT_EQ(message(), kFeedbackExported);
    EXPECT_EQ(read_text(exported), shown) << "the file holds exactly the text that was shown";
    EXPECT_TRUE(store().reports.empty());

    control("ui.feedback.preview");
    (void)settle();
    // The export took all the reports, so a further preview ends in the message window with an
    // error and not in an empty preview.
    EXPECT_EQ(message(), "invalid feedback: no feedback to export");
}

}
}
