// Text from Image apart from the window: the confidence rule the window and the insertion share,
// the request that goes stale when the document or the selection moves, the start paths (a file
// dialog already open, the chosen file, a cancel, a selected picture too large), and the insertion
// as one undo step with Arabic paragraphs right to left.

#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/ocr/text_from_image.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "render/pixmap.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::ui {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::string kArabicLine = "\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 "
                                "\u0627\u0644\u0645\u062F\u0631\u0633\u0629";

ocr::OcrText recognised(std::string text, float confidence)
{
    ocr::OcrText result;
    result.text = std::move(text);
    result.mean_confidence = confidence;
    return result;
}

// A flow as the worker leaves it: the request taken now, its answer in.
void recognition_done(AppState& state, std::string text, float confidence)
{
    OcrFlow& flow = ocr_flow(state);
    flow.request = ocr_request_key(state);
    flow.active = true;
    flow.result = recognised(text, confidence);
    flow.text = std::move(text);
}

std::vector<std::string> body_texts(const AppState& state)
{
    std::vector<std::string> texts;
    for (const auto& block : state.session.document.body)
        texts.push_back(block->paragraph() ? block->paragraph()->text() : "<table>");
    return texts;
}

TEST(OcrConfidence, ThresholdClampsAndDefaults)
{
    const std::pair<float, float> thresholds[] = {{150, 100}, {-5, 0}, {kNaN, 60}, {INFINITY, 60}, {75.5f, 75.5f}};
    for (const auto& [setting, threshold] : thresholds) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(ocr_confidence_threshold(setting), threshold);
    }
    // A missing or non-numeric setting reads as not a number, hence the default.
    EXPECT_TRUE(std::isnan(ocr_prefs_from_settings(nullptr).confidence));
    const json::Value worded = json::Value::object({{"confidence", "high"}, {"language", "eng"}});
    EXPECT_TRUE(std::isnan(ocr_prefs_from_settings(&worded).confidence));
    EXPECT_EQ(ocr_prefs_from_settings(&worded).language, "eng");
    const json::Value set = json::Value::object({{"confidence", 80}});
    EXPECT_EQ(ocr_prefs_from_settings(&set).confidence, 80.0f);
    EXPECT_EQ(ocr_prefs_from_settings(&set).language, "ara+eng");
}

TEST(OcrConfidence, PassesOnTheUnroundedValueOfATextThatIsNotBlank)
{
    struct Case {
        std::string text;
        float confidence;
        float minimum;
        bool passes;
    };
    const Case cases[] = {
        {"word", 59.5f, kNaN, false},  {"word", 60, kNaN, true},     {"word", 59.6f, kNaN, false},
        {"word", 99.9f, 150, false},   {"word", 100, 150, true},     {"word", 0, -5, true},
        {"word", kNaN, -5, false},     {" \n\t ", 95, kNaN, false},  {"", 95, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.confidence) + " " + std::to_string(c.minimum));
        EXPECT_EQ(ocr_confidence_passes(recognised(c.text, c.confidence), c.minimum), c.passes);
    }
    // 59.6 shows as 60% and still fails.
    EXPECT_EQ(ocr_confidence_label(59.6f), "Recognition confidence: 60%");
}

TEST(OcrConfidence, InsertNeedsAPassingResultATextNoMessageAndNoJob)
{
    OcrFlow flow;
    EXPECT_FALSE(ocr_insert_enabled(flow, kNaN)) << "no result yet";
    flow.result = recognised("read me", 90);
    flow.text = "read me";
    EXPECT_TRUE(ocr_insert_enabled(flow, kNaN));
    flow.text = "  \n";
    EXPECT_FALSE(ocr_insert_enabled(flow, kNaN)) << "the user cleared the text";
    flow.text = "read me";
    flow.message = std::string(kRequestChanged);
    EXPECT_FALSE(ocr_insert_enabled(flow, kNaN));
    flow.message.reset();
    EXPECT_FALSE(ocr_insert_enabled(flow, 95)) << "below the minimum";

    ocr_flow_reset(flow);
    EXPECT_FALSE(flow.result);
    EXPECT_TRUE(flow.text.empty());
}

TEST(OcrRequest, GoesStaleWhenTheDocumentOrEitherEndOfTheSelectionMoves)
{
    AppState state{engine::session_new(doc::document_from_plain_text("one two"))};
    const OcrRequestKey key = ocr_request_key(state);
    EXPECT_TRUE(ocr_request_still_valid(key, state));

    state.session.selection.focus.off = 3;
    EXPECT_FALSE(ocr_request_still_valid(key, state)) << "the focus moved";
    state.session.selection.focus = key.focus;
    state.session.selection.anchor.off = 2;
    EXPECT_FALSE(ocr_request_still_valid(key, state)) << "the anchor moved";
    state.session.selection.anchor = key.anchor;
    EXPECT_TRUE(ocr_request_still_valid(key, state));

    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "x"}})));
    state.session.selection = engine::Selection{key.anchor, key.focus};
    EXPECT_FALSE(ocr_request_still_valid(key, state)) << "typing renews the revision";

    // A stale request stops the running flow with the notice, and Insert refuses with it.
    recognition_done(state, "text", 90);
    ocr_flow(state).request = key;
    poll_text_from_image(state);
    EXPECT_EQ(ocr_flow(state).message, std::string(kRequestChanged));
    EXPECT_FALSE(ocr_flow(state).result);
    auto refused = insert_recognised_text(state);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kRequestChanged);
}

TEST(TextFromImageStart, RefusesWhileAFileDialogIsOpenAndFollowsTheChosenFile)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    // A dialog that never answers holds the one slot.
    auto [sender, receiver] = base::chan::bounded<FileDialogReply>(1);
    state.pending_file_dialog = std::make_unique<PendingFileDialog>(PendingFileDialog{std::move(receiver), OpenFileRequest{"document"}, OpenDocumentPurpose{}});
    auto refused = start_text_from_image(state);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "A file dialog is already open.");
    EXPECT_FALSE(state.dialog) << "nothing else changed";
    state.pending_file_dialog.reset();

    // Cancelling the file dialog ends the flow and closes the window.
    std::string asked;
    state.file_dialog_hooks->open_answer = [&asked](std::string_view kind) -> std::optional<std::string> {
        asked = kind;
        return std::nullopt;
    };
    auto cancelled = start_text_from_image(state);
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_EQ(*cancelled, json::Value::object({{"cancelled", true}}));
    EXPECT_EQ(asked, "picture");
    EXPECT_FALSE(state.dialog);
    EXPECT_FALSE(ocr_flow(state).request);

    // A file chosen: the window shows the running job; a path that is no picture ends in the
    // worker's message, never in an insertion.
    state.file_dialog_hooks->open_answer = [](std::string_view) -> std::optional<std::string> {
        return std::string("/nonexistent/scan.png");
    };
    auto pending = start_text_from_image(state);
    ASSERT_TRUE(pending) << pending.error();
    EXPECT_EQ(*pending, json::Value::object({{"pending", true}}));
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->kind, kTextFromImageDialog);
    for (int i = 0; i < 500 && ocr_flow(state).job; ++i) {
        poll_text_from_image(state);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(ocr_flow(state).job);
    EXPECT_TRUE(ocr_flow(state).message);
    EXPECT_FALSE(ocr_flow(state).result);
    EXPECT_EQ(body_texts(state), std::vector<std::string>{"text"});
}

TEST(TextFromImageStart, ASelectedPictureOverTheLimitIsRefused)
{
    AppState state{engine::session_new(doc::document_from_plain_text(""))};
    render::Pixmap pixmap;
    pixmap.width = 8;
    pixmap.height = 8;
    pixmap.data.assign(8 * 8 * 4, 0xFF);
    const std::vector<std::uint8_t> png = render::encode_png(pixmap);
    ASSERT_TRUE(engine::execute(state.session, "insert.picture",
                                json::Value::object({{"data", base::base64_encode(png)}})));
    state.session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    bool asked = false;
    state.file_dialog_hooks->open_answer = [&asked](std::string_view) -> std::optional<std::string> {
        asked = true;
        return std::nullopt;
    };
    // The picture's bytes grown one past the limit: refused before any decoding.
    doc::MediaMap& media = state.session.document.media.make_mut();
    ASSERT_EQ(media.size(), 1U);
    auto& bytes = media.begin()->second;
    bytes = std::make_shared<const std::vector<std::uint8_t>>(kMaxSelectedPictureBytes + 1, 0);
    auto refused = start_text_from_image(state);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Choose an image area of at most 16 million pixels.");
    EXPECT_FALSE(asked) << "a selected picture asks for no file";

    // At the limit it is taken (and the worker then finds no picture in zeros).
    bytes = std::make_shared<const std::vector<std::uint8_t>>(kMaxSelectedPictureBytes, 0);
    auto taken = start_text_from_image(state);
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_TRUE(ocr_flow(state).from_picture);
    ocr_flow_reset(ocr_flow(state));
}

TEST(TextFromImageInsert, ParagraphsGoInAtTheCaretAsOneUndoStep)
{
    AppState state{engine::session_new(doc::document_from_plain_text("start"))};
    state.session.selection = engine::Selection{doc::body_pos(0, 5), doc::body_pos(0, 5)};
    const std::size_t undo_before = state.session.undo_stack.size();
    recognition_done(state, "A scanned line\r\n" + kArabicLine, 91);
    auto inserted = insert_recognised_text(state);
    ASSERT_TRUE(inserted) << inserted.error();
    EXPECT_EQ(*inserted, json::Value::object({{"paragraphs", 2}}));
    // Each recognised line on a paragraph of its own, the caret's paragraph left as it was.
    EXPECT_EQ(body_texts(state), (std::vector<std::string>{"start", "A scanned line", kArabicLine, ""}));
    const doc::Paragraph& latin = *state.session.document.body[1]->paragraph();
    const doc::Paragraph& arabic = *state.session.document.body[2]->paragraph();
    EXPECT_NE(latin.props().bidi, true);
    EXPECT_EQ(arabic.props().bidi, true) << "the Arabic paragraph reads right to left";
    EXPECT_EQ(doc::char_props_at(arabic, 0).lang, base::OptStr("ar-SA"));
    EXPECT_EQ(state.session.undo_stack.size(), undo_before + 1);
    EXPECT_FALSE(ocr_flow(state).request) << "the flow is over";

    ASSERT_TRUE(engine::execute(state.session, "edit.undo", json::Value::object()));
    EXPECT_EQ(body_texts(state), std::vector<std::string>{"start"});

    // The user's corrections are what goes in; an emptied text or a low confidence does not.
    recognition_done(state, "misread", 91);
    ocr_flow(state).text = "corrected";
    ASSERT_TRUE(insert_recognised_text(state));
    EXPECT_EQ(body_texts(state)[1], "corrected");
    recognition_done(state, "faint", 40);
    auto low = insert_recognised_text(state);
    ASSERT_FALSE(low);
    EXPECT_EQ(low.error(), kBelowMinimum);
}

}
}
