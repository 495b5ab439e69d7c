// Text from Image in the window's own frames: a page of our own rendered to a picture file is
// chosen through the file dialog, recognised by the OCR engine while the window shows its spinner,
// shown for correcting with its confidence, and inserted at the caret as one undo step with the
// Arabic paragraph right to left; Cancel in the Arabic interface leaves the document alone.
// Screenshots are kept in the test output.

#include "display_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "ocr/discovery.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/dialogs/ocr/text_from_image.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

const std::string kEnglish = "The quick brown fox jumps over the lazy dog.";
const std::string kArabic = "\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 "
                            "\u0627\u0644\u0645\u062F\u0631\u0633\u0629 \u0641\u064A \u0627\u0644\u0635\u0628\u0627\u062D";

fs::path output_dir()
{
    const fs::path dir = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
    fs::create_directories(dir);
    return dir;
}

// One English and one Arabic paragraph at 20 pt, rendered at 300 dots per inch as a scanner would.
fs::path rendered_scan()
{
    doc::Document document = doc::document_from_plain_text(kEnglish + "\n" + kArabic);
    for (auto& block : document.body) {
        auto edit = block.make_mut().paragraph()->edit();
        for (auto& run : edit.runs())
            run.props.make_mut().size = 20;
        edit.mark().size = 20;
    }
    // A strip of a page rather than a whole one: the recognition has a time limit, and a blank
    // three quarters of a page only make it slower on a busy machine.
    document.lastSection.pageH = 180;
    document.lastSection.marginTop = document.lastSection.marginBottom = 36;
    const engine::Session page = engine::session_new(std::move(document));
    auto picture = engine::session_page_picture(page, 0, 300.0f / 72.0f);
    EXPECT_TRUE(picture.has_value());
    const fs::path path = output_dir() / "text-from-image-scan.png";
    if (picture) {
        // The tests of this file run side by side and read this page on the recognition worker:
        // written under a name of its own and renamed over, it is never seen half-written.
        const fs::path partial = path.string() + "." + std::to_string(::getpid());
        std::ofstream(partial, std::ios::binary)
            .write(reinterpret_cast<const char*>(picture->png.data()), static_cast<std::streamsize>(picture->png.size()));
        fs::rename(partial, path);
    }
    return path;
}

bool tesseract_installed()
{
    return fs::exists("/usr/share/tesseract-ocr/5/tessdata/ara.traineddata") &&
           ocr::find_ocr_engine(ocr::TessdataPack::Best, ocr::OcrLanguages::ArabicAndEnglish, std::nullopt).has_value();
}

class TextFromImageWindow : public DialogInProcess {
protected:
    void SetUp() override
    {
        if (!tesseract_installed())
            GTEST_SKIP() << "tesseract-ocr with its Arabic and English data is not installed";
        DialogInProcess::SetUp();
        if (!host)
            return;
        scan = rendered_scan();
        // The chooser answers with the rendered page, as a user picking it would.
        *app->state.file_dialog_hooks = FileDialogHooks{};
        app->state.file_dialog_hooks->open_answer = [this](std::string_view kind) -> std::optional<std::string> {
            asked.emplace_back(kind);
            return scan.string();
        };
    }

    bool window_open() const { return app->state.dialog && app->state.dialog->kind == kTextFromImageDialog; }
    const json::Value* form(std::string_view key) const
    {
        return window_open() ? app->state.dialog->form.get(key) : nullptr;
    }
    bool recognising() const
    {
        const json::Value* r = form("recognising");
        return r && r->is_bool() && r->boolean();
    }
    // Frames until the worker has answered; the window polls it on its own timer.
    void wait_for_answer()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        (void)settle();
        while (recognising() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            (void)settle();
        }
        ASSERT_FALSE(recognising()) << "the recognition never answered";
    }
    std::vector<std::string> body_texts() const
    {
        std::vector<std::string> texts;
        for (const auto& block : app->state.session.document.body)
            texts.push_back(block->paragraph() ? block->paragraph()->text() : "<table>");
        return texts;
    }

    fs::path scan;
    std::vector<std::string> asked;
};

TEST_F(TextFromImageWindow, ARenderedPageIsRecognisedAndInsertedAtTheCaretAsOneStep)
{
    control("ui.focus");
    type("Notes");
    const std::size_t undo_before = app->state.session.undo_stack.size();
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    click("ui.textFromImage");
    ASSERT_TRUE(window_open()) << "the ribbon's Text from Image opens the window";
    EXPECT_EQ(asked, std::vector<std::string>{"picture"});
    if (recognising()) {
        EXPECT_TRUE(widget("dialog:ocr.recognising"));
        EXPECT_TRUE(widget("dialog:ocr.spinner"));
        const std::optional<WidgetRecord> insert = widget("dialog:ocr.insert");
        ASSERT_TRUE(insert);
        EXPECT_FALSE(insert->enabled) << "nothing to insert while the job runs";
        keep_screenshot("text-from-image-running");
    }
    wait_for_answer();
    ASSERT_TRUE(window_open());
    const std::string text(form("text")->str());
    // A refusal (a time limit passed on a busy machine, say) shows as the window's message.
    ASSERT_TRUE(form("confidence")) << "no recognition: " << form("message")->str();
    EXPECT_NE(text.find("quick brown fox"), std::string::npos) << text;
    EXPECT_NE(text.find("\u0627\u0644\u0645\u062F\u0631\u0633\u0629"), std::string::npos) << text;
    ASSERT_TRUE(form("confidence") && form("confidence")->is_number());
    EXPECT_GE(*form("confidence")->as_f64(), 60.0);
    EXPECT_TRUE(widget("dialog:ocr.text"));
    EXPECT_TRUE(widget("dialog:ocr.confidence"));
    EXPECT_FALSE(widget("dialog:ocr.warning")) << "a clean page passes the default minimum";
    keep_screenshot("text-from-image-result");

    const std::optional<WidgetRecord> insert = widget("dialog:ocr.insert");
    ASSERT_TRUE(insert);
    ASSERT_TRUE(insert->enabled);
    click("dialog:ocr.insert");
    EXPECT_FALSE(window_open()) << "Insert closes the window";

    const std::vector<std::string> body = body_texts();
    ASSERT_GE(body.size(), 3U);
    EXPECT_EQ(body.front(), "Notes") << "the recognised text starts on its own line";
    EXPECT_EQ(body.back(), "");
    std::size_t arabic = 0, english = 0;
    for (std::size_t i = 1; i + 1 < body.size(); ++i) {
        const doc::Paragraph& p = *app->state.session.document.body[i]->paragraph();
        if (ocr::is_mostly_arabic(p.text())) {
            ++arabic;
            EXPECT_EQ(p.props().bidi, true) << p.text();
        } else if (p.text().find("fox") != std::string::npos) {
            ++english;
            EXPECT_NE(p.props().bidi, true) << p.text();
        }
    }
    EXPECT_EQ(arabic, 1U);
    EXPECT_EQ(english, 1U);
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "one undo step";
    keep_screenshot("text-from-image-inserted");

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_EQ(body_texts(), std::vector<std::string>{"Notes"});
}

// The review stands over the window dimmed black; a click on the dimmed part dismisses it as
// Cancel does, inserting nothing.
TEST_F(TextFromImageWindow, AClickOnTheDimmedWindowDismissesTheReview)
{
    control("ui.focus");
    type("Notes");
    const CapturedFrame before = settle();
    // Both sides of the window, well away from the dialog in the middle.
    const int x = 12, far_x = static_cast<int>(before.width) - 40, y = static_cast<int>(before.height) / 2;
    const auto channel = [&](const CapturedFrame& f, int c, int at_x = 12) {
        return static_cast<int>(f.rgba[(static_cast<std::size_t>(y) * f.width + static_cast<std::size_t>(at_x)) * 4 +
                                       static_cast<std::size_t>(c)]);
    };
    ASSERT_TRUE(dispatch_command(app->state, "ui.textFromImage", json::Value::object()));
    (void)settle();
    ASSERT_TRUE(window_open());
    wait_for_answer();
    const CapturedFrame dimmed = settle();
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(dimmed, c), channel(before, c) * 155 / 255, 3) << "channel " << c << " is not dimmed";
        EXPECT_NEAR(channel(dimmed, c, far_x), channel(before, c, far_x) * 155 / 255, 3) << "the far side is not dimmed";
    }
    keep_screenshot("text-from-image-backdrop");
    ASSERT_TRUE(widget("dialog:ocr.insert"));
    EXPECT_GT(widget("dialog:ocr.insert")->rect.min.x, static_cast<float>(x)) << "the click would land on the window";
    // The window stands in the middle, as every dialog does.
    EXPECT_GT(widget("dialog:ocr.insert")->rect.min.x, static_cast<float>(before.width) / 4);

    control("ui.click", json::Value::object({{"x", x}, {"y", y}}));
    (void)settle();
    EXPECT_FALSE(window_open());
    EXPECT_FALSE(text_from_image_running(app->state));
    EXPECT_EQ(body_texts(), std::vector<std::string>{"Notes"});
    const CapturedFrame after = settle();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(channel(after, c), channel(before, c), 3) << "the window stays dimmed";
}

TEST_F(TextFromImageWindow, TheArabicWindowMirrorsAndCancelChangesNothing)
{
    control("ui.focus");
    type("Notes");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    ASSERT_TRUE(dispatch_command(app->state, "ui.textFromImage", json::Value::object()));
    (void)settle();
    ASSERT_TRUE(window_open());
    if (recognising()) {
        // The waiting line reads from the right: the spinner first, at the row's right end.
        const std::optional<WidgetRecord> spinner = widget("dialog:ocr.spinner");
        const std::optional<WidgetRecord> line = widget("dialog:ocr.recognising");
        const std::optional<WidgetRecord> insert = widget("dialog:ocr.insert");
        ASSERT_TRUE(spinner && line && insert);
        EXPECT_GT(spinner->rect.min.x, line->rect.max.x);
        EXPECT_LE(spinner->rect.max.x, insert->rect.max.x + 1) << "inside the window's rows";
        keep_screenshot("text-from-image-running-arabic");
    }
    wait_for_answer();
    keep_screenshot("text-from-image-arabic");
    const std::optional<WidgetRecord> insert = widget("dialog:ocr.insert");
    const std::optional<WidgetRecord> cancel = widget("dialog:ocr.cancel");
    ASSERT_TRUE(insert && cancel);
    EXPECT_GT(insert->rect.min.x, cancel->rect.min.x) << "Insert leads the row from the right";

    // Typing in the document behind the window makes the request stale: Insert greys out.
    app->state.session.selection.focus.off = 0;
    app->state.session.selection.anchor.off = 0;
    (void)settle();
    EXPECT_EQ(form("message")->str(), std::string(kRequestChanged));
    EXPECT_FALSE(widget("dialog:ocr.insert")->enabled);

    click("dialog:ocr.cancel");
    EXPECT_FALSE(window_open());
    EXPECT_EQ(body_texts(), std::vector<std::string>{"Notes"});
}

}
}
