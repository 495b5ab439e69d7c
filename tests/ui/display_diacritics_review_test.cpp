// The diacritics review in the window, with the small test network installed as the program finds
// a model: the shortcut starts the network's pass over an Arabic paragraph of twenty sentences, the
// pane walks its words, Apply writes one word as one undo step, Skip and Leave unchanged move on,
// the choice is offered first after a restart, and the Arabic interface mirrors the pane.

#include "chrome_window_fixtures.h"
#include "base/sha256.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/review/catt_review.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tester_case.h"
#include "base/resource_dir.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "proof/proofing_folders.h"
#include "proof/proofing_generation.h"
#include "test_paths.h"
#include "engine/session.h"
#include "support/env_value.h"
#include "ui/canvas/canvas.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"
#include "ui/panes/diacritics_review.h"
#include "ui/widgets/group_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// Twenty short sentences in one paragraph.
std::string twenty_sentences()
{
    const std::string sentences[] = {"كتب محمد الدرس.", "ذهب الولد إلى البيت.", "قرأ الطالب الكتاب.", "جلس الرجل في البيت."};
    std::string out;
    for (int i = 0; i < 20; ++i)
        out += (i ? " " : "") + sentences[i % 4];
    return out;
}

std::string bytes_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string digest(const std::string& b)
{
    return base::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
}

class DiacriticsWindow : public ChromeWindow {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("calvera-diacritics-window-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_local = std::make_unique<testing_support::EnvValue>("LOCALAPPDATA", m_folder.string());
        engine::unload_tashkeel_learning_store();
        const auto bytes = [](const char* name) { return bytes_of(fs::path(CALVERA_TASHKEEL_TEST_MODEL) / name); };
        const std::string encoder = bytes("encoder.onnx"), decoder = bytes("decoder.onnx");
        const cvgrammar::tashkeel::ModelPins pins{digest(encoder), digest(decoder), "Test Publisher"};
        const fs::path model = m_folder / "resources" / "dictionaries" / "arabic-tashkeel" / "catt" / pins.encoder_sha256;
        fs::create_directories(model);
        std::ofstream(model / "encoder.onnx", std::ios::binary) << encoder;
        std::ofstream(model / "decoder.onnx", std::ios::binary) << decoder;
        engine::set_catt_model_source(engine::CattModelSource{(m_folder / "resources").string(), pins});
        // The seed language data as the build makes it; an installed program finds it beside itself.
        const fs::path lex = fs::path(CALVERA_BINARY_DIR) / "data" / "arabic" / "lex";
        engine::install_lexicon_slot_hooks();
        cvgrammar::set_lexicon_slot_hooks(
            {[seed = (lex / "ar-core.pack").string()] { return std::optional<std::string>(seed); }, [] { proof::bump_proofing_generation(); }});
        cvgrammar::reset_lexicon_slot();
        const std::string case_pack = bytes_of(lex / "ar-case.pack");
        cvgrammar::tester::TesterSources tester;
        tester.pack_candidates = {(lex / "ar-case.pack").string()};
        tester.pack_sha256 = digest(case_pack);
        tester.pack_size = case_pack.size();
        engine::set_tester_sources(tester);
        ChromeWindow::SetUp();
    }
    void TearDown() override
    {
        ChromeWindow::TearDown();
        engine::set_tester_sources(std::nullopt);
        cvgrammar::set_lexicon_slot_hooks(
            {[] { return cvgrammar::find_lexicon_pack_file(base::current_resource_dir(), proof::packs_folder()); },
             [] { proof::bump_proofing_generation(); }});
        cvgrammar::reset_lexicon_slot();
        engine::set_catt_model_source(std::nullopt);
        engine::unload_tashkeel_learning_store();
        m_local.reset();
        fs::remove_all(m_folder);
    }

    // Frames until the widget is drawn, or about thirty seconds: the network reads in its own time.
    CapturedFrame until_widget(const std::string& id)
    {
        for (int i = 0; i < 1200 && !widget(id); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            (void)settle();
        }
        EXPECT_TRUE(widget(id)) << id;
        return settle();
    }
    std::string paragraph() const
    {
        const engine::Session& s = app->state.session;
        return doc::paragraph_at(s.document, doc::StoryRef{}, doc::story_paragraph_paths(s.document, doc::StoryRef{}).front())->text();
    }
    std::string selected() const
    {
        const auto& sel = app->state.session.selection;
        return paragraph().substr(sel.anchor.off, sel.focus.off - sel.anchor.off);
    }
    // The side pane's tests ask for it; the large window is the review's own default.
    void use_compact_panel()
    {
        set_tashkeel_compact(app->state, true);
    }
    void start_review()
    {
        run("text.insert", json::Value::object({{"text", twenty_sentences()}}));
        control("ui.key", json::Value::object({{"key", "KeyK"}, {"ctrl", true}, {"alt", true}}));
        (void)settle();
    }

    // A review key pressed on the page, as the window system delivers it to the canvas.
    void page_key(std::string_view name)
    {
        control("ui.key", json::Value::object({{"key", name}, {"ctrl", true}, {"alt", true}}));
        (void)settle();
    }

    fs::path m_folder;
    std::unique_ptr<testing_support::EnvValue> m_local;
};

TEST_F(DiacriticsWindow, TheShortcutWalksTheWordsApplyWritesOneUndoStepAndTheChoiceIsOfferedAfterARestart)
{
    use_compact_panel();
    start_review();
    CapturedFrame frame = until_widget("tashkeel.word:كتب");
    keep_screenshot(frame, "diacritics-review-pane");
    const auto pane = widget("pane:diacritics_review_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x) << "docked at the right in the English interface";
    EXPECT_TRUE(drew("Tashkeel review"));
    EXPECT_EQ(selected(), "كتب") << "the first word is selected on the page";
    ASSERT_TRUE(widget("tashkeel.reading:0"));
    EXPECT_FALSE(widget("tashkeel.apply")->enabled) << "nothing to apply before a choice";
    EXPECT_FALSE(widget("tashkeel.previous")->enabled);

    // A reading chosen and applied: one word written, one undo step, the next word current.
    const std::size_t depth = app->state.session.undo_stack.size();
    click("tashkeel.reading:0");
    EXPECT_TRUE(widget("tashkeel.reading:0")->checked);
    EXPECT_TRUE(widget("tashkeel.apply")->enabled);
    click("tashkeel.apply");
    (void)settle();
    EXPECT_EQ(paragraph().substr(0, std::string("كَتُب").size()), "كَتُب");
    EXPECT_EQ(app->state.session.undo_stack.size(), depth + 1);
    EXPECT_TRUE(widget("tashkeel.word:محمد"));
    EXPECT_EQ(selected(), "محمد");
    EXPECT_TRUE(widget("tashkeel.undo")->enabled);
    frame = settle();
    keep_screenshot(frame, "diacritics-review-applied");

    // Skip and Leave unchanged move on and write nothing.
    const std::string after_apply = paragraph();
    click("tashkeel.skip");
    EXPECT_TRUE(widget("tashkeel.word:الدرس"));
    click("tashkeel.leave");
    EXPECT_TRUE(widget("tashkeel.word:ذهب"));
    EXPECT_EQ(paragraph(), after_apply);
    click("tashkeel.previous");
    EXPECT_TRUE(widget("tashkeel.word:الدرس")) << "a word left as it was can be visited again";
    click("tashkeel.previous");
    EXPECT_TRUE(widget("tashkeel.word:محمد")) << "and so can a skipped one";

    // The writer's own form: letters that differ are refused, the word's own letters with marks
    // are written as a correction.
    click("tashkeel.ownForm");
    type("محمود");
    (void)settle();
    EXPECT_TRUE(drew("The form must keep the original letters."));
    EXPECT_FALSE(widget("tashkeel.useForm")->enabled);
    for (int i = 0; i < 5; ++i)
        key("Backspace");
    type("مُحَمَّد");
    (void)settle();
    ASSERT_TRUE(widget("tashkeel.useForm"));
    EXPECT_TRUE(widget("tashkeel.useForm")->enabled);
    click("tashkeel.useForm");
    frame = settle();
    keep_screenshot(frame, "diacritics-review-own-form");
    click("tashkeel.apply");
    (void)settle();
    EXPECT_NE(paragraph().find("مُحَمَّد"), std::string::npos) << "the own form is written";
    EXPECT_EQ(app->state.session.undo_stack.size(), depth + 1 + 2) << "one step for the word, one for the word left as it was";

    // Closing ends the review; a new run of the program offers the applied form first.
    click("tashkeel.close");
    EXPECT_FALSE(widget("pane:diacritics_review_pane"));
    restart();
    EXPECT_TRUE(tashkeel_compact(app->state)) << "the compact panel is kept across a restart";
    engine::unload_tashkeel_learning_store();
    start_review();
    frame = until_widget("tashkeel.word:كتب");
    EXPECT_TRUE(drew("You chose this before"));
    keep_screenshot(frame, "diacritics-review-learned");
}

TEST_F(DiacriticsWindow, TheArabicInterfaceMirrorsThePaneAndSpeaksArabic)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    use_compact_panel();
    start_review();
    CapturedFrame frame = until_widget("tashkeel.word:كتب");
    click("tashkeel.reading:0");
    frame = settle();
    keep_screenshot(frame, "diacritics-review-arabic");
    const auto pane = widget("pane:diacritics_review_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0) << "docked at the left in the Arabic interface";
    EXPECT_TRUE(drew("مراجعة التشكيل"));
    EXPECT_TRUE(drew("تطبيق على هذا الموضع"));
    // The button rows run from the right: Previous stands right of Next.
    EXPECT_GT(widget("tashkeel.previous")->rect.min.x, widget("tashkeel.next")->rect.min.x);
}

// Without the compact panel the review is a large window over the dimmed program: its sentence as
// word chips, the readings by key and by click, the mode and navigation rows.
TEST_F(DiacriticsWindow, TheLargeWindowWalksTheWordsByKeysAndChipsAndUndoesByCtrlZ)
{
    ASSERT_FALSE(tashkeel_compact(app->state));
    start_review();
    CapturedFrame frame = until_widget("tashkeel.reading:0");
    ASSERT_TRUE(widget("tashkeel.window"));
    EXPECT_FALSE(widget("pane:diacritics_review_pane")) << "the review is not in the side pane";
    EXPECT_TRUE(drew("Tashkeel review"));
    EXPECT_TRUE(drew("Single click shows the preview. Double click applies the reading and goes to the next word."));
    ASSERT_TRUE(widget("tashkeel.chip:0"));
    EXPECT_TRUE(widget("tashkeel.chip:0")->checked) << "the current word's chip";
    EXPECT_TRUE(widget("tashkeel.mode:full:current"));
    EXPECT_EQ(selected(), "كتب");
    const std::string before = paragraph();
    const std::size_t depth = app->state.session.undo_stack.size();

    // Down takes the first reading; Up from there goes round to the last.
    key("ArrowDown");
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.reading:0")->checked);
    std::size_t readings = 0;
    while (widget("tashkeel.reading:" + std::to_string(readings)))
        ++readings;
    ASSERT_GE(readings, 1u);
    key("ArrowUp");
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.reading:" + std::to_string(readings - 1))->checked);
    key("ArrowDown");
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.reading:0")->checked);
    frame = settle();
    keep_screenshot(frame, "diacritics-review-window");

    // Enter writes the chosen reading as one undo step and goes on to the next word.
    key("Enter");
    (void)settle();
    EXPECT_EQ(paragraph().substr(0, std::string("كَتُب").size()), "كَتُب");
    EXPECT_EQ(app->state.session.undo_stack.size(), depth + 1);
    EXPECT_EQ(selected(), "محمد");
    EXPECT_TRUE(widget("tashkeel.chip:1")->checked);

    // S skips; a click on the skipped word's chip goes back to it.
    type("s");
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.chip:2")->checked);
    click("tashkeel.chip:1");
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.chip:1")->checked);

    // Ctrl+Z takes back the apply, since nothing was written after it.
    control("ui.key", json::Value::object({{"key", "KeyZ"}, {"ctrl", true}}));
    (void)settle();
    EXPECT_EQ(paragraph(), before);

    key("Escape");
    (void)settle();
    EXPECT_FALSE(widget("tashkeel.window"));
    EXPECT_FALSE(tashkeel_review_state(app->state).review);
}


// The large window owns the screen while it shows: a press inside it keeps the review, a press on
// the dimmed program around it ends the review, as a press outside any transient panel closes it.
TEST_F(DiacriticsWindow, APressOnTheDimmedProgramAroundTheLargeWindowEndsTheReview)
{
    start_review();
    (void)until_widget("tashkeel.reading:0");
    const std::optional<WidgetRecord> window = widget("tashkeel.window");
    ASSERT_TRUE(window);
    EXPECT_EQ(app->state.popup_surface.owner, PopupOwner::TashkeelReview);
    // Inside the window, away from its controls: the bottom margin.
    control("ui.click", json::Value::object({{"x", (window->rect.min.x + window->rect.max.x) / 2},
                                             {"y", window->rect.max.y - 3}}));
    (void)settle();
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.window")) << "a press inside keeps it";
    ASSERT_GT(window->rect.min.x, 8.0f);
    control("ui.click", json::Value::object({{"x", window->rect.min.x / 2}, {"y", (window->rect.min.y + window->rect.max.y) / 2}}));
    (void)settle();
    (void)settle();
    EXPECT_FALSE(widget("tashkeel.window"));
    EXPECT_FALSE(tashkeel_review_state(app->state).review);
    EXPECT_EQ(app->state.popup_surface.owner, PopupOwner::None);
}

TEST_F(DiacriticsWindow, TheOwnFormTakesFiftySixLettersAndAProblemReportIsShownBeforeItIsKept)
{
    testing_support::EnvValue data("XDG_DATA_HOME", m_folder.string());
    use_compact_panel();
    start_review();
    (void)until_widget("tashkeel.word:كتب");
    click("tashkeel.ownForm");
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "ب";
    type(sixty);
    (void)settle();
    EXPECT_TRUE(drew(sixty.substr(0, 56 * std::string("ب").size()))) << "typing past 56 letters is cut";
    EXPECT_TRUE(drew("The form must keep the original letters."));
    keep_screenshot(settle(), "diacritics-review-own-form-invalid");
    key("Escape");

    // The network's reading is beta: its report is shown as JSON and kept only once confirmed.
    ASSERT_TRUE(widget("tashkeel.report")) << "the reading came from the network";
    click("tashkeel.report");
    (void)settle();
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, kLocalReportDialog);
    const json::Value* text = app->state.dialog->form.get("json");
    ASSERT_TRUE(text && text->is_string());
    EXPECT_NE(std::string(text->str()).find("\"word\": \"كتب\""), std::string::npos) << text->str();
    const fs::path reports = m_folder / "calvera" / "tashkeel-reports";
    EXPECT_FALSE(fs::exists(reports)) << "nothing is written before the confirmation";
    keep_screenshot(settle(), "diacritics-review-report");
}
// The writer keeps the keyboard in the document and walks the compact review with Ctrl+Alt: the
// keys reach the review through the canvas's key handling, not through the pane.
TEST_F(DiacriticsWindow, CtrlAltKeysOnThePageChooseApplyAndMoveWhileTheDocumentKeepsTheKeyboard)
{
    use_compact_panel();
    start_review();
    (void)until_widget("tashkeel.word:كتب");
    control("ui.focus");
    (void)settle();
    ASSERT_TRUE(app->state.canvas->has_focus) << "the document has the keyboard";
    EXPECT_TRUE(drew("From the page: Ctrl+Alt + arrow keys move between words, Up / Down choose a reading, Enter applies."));
    const std::size_t depth = app->state.session.undo_stack.size();

    page_key("ArrowDown");
    ASSERT_TRUE(widget("tashkeel.reading:0"));
    EXPECT_TRUE(widget("tashkeel.reading:0")->checked) << "Down from no choice takes the first reading";
    keep_screenshot(settle(), "diacritics-review-page-keys");
    page_key("Enter");
    EXPECT_EQ(paragraph().substr(0, std::string("كَتُب").size()), "كَتُب") << "Enter writes the chosen reading";
    EXPECT_EQ(app->state.session.undo_stack.size(), depth + 1);
    EXPECT_EQ(selected(), "محمد");
    EXPECT_TRUE(app->state.canvas->has_focus) << "the document keeps the keyboard";

    // Right reads forward in the English interface.
    page_key("ArrowRight");
    EXPECT_TRUE(widget("tashkeel.word:الدرس"));
    EXPECT_EQ(selected(), "الدرس");
    page_key("ArrowLeft");
    EXPECT_TRUE(widget("tashkeel.word:محمد"));
    // With Shift the arrow is the page's own again: it extends the selection, the review stays.
    control("ui.key", json::Value::object({{"key", "ArrowLeft"}, {"ctrl", true}, {"alt", true}, {"shift", true}}));
    (void)settle();
    EXPECT_TRUE(widget("tashkeel.word:محمد"));

    // Escape on the page ends the review.
    key("Escape");
    (void)settle();
    EXPECT_FALSE(widget("pane:diacritics_review_pane"));
    EXPECT_FALSE(tashkeel_review_state(app->state).review);
}

// In the Arabic interface the forward arrow is Left.
TEST_F(DiacriticsWindow, InTheArabicInterfaceCtrlAltLeftGoesToTheNextWord)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    use_compact_panel();
    start_review();
    (void)until_widget("tashkeel.word:كتب");
    control("ui.focus");
    (void)settle();
    page_key("ArrowLeft");
    EXPECT_TRUE(widget("tashkeel.word:محمد"));
    EXPECT_EQ(selected(), "محمد");
    keep_screenshot(settle(), "diacritics-review-page-keys-arabic");
    page_key("ArrowRight");
    EXPECT_TRUE(widget("tashkeel.word:كتب"));
}
// "Vowelize Selection" in the document's context menu: the minimal pass marks the two ambiguous
// words of "a boy entered the house" (دخل he entered or income, ولد a boy or was born) with the mark
// that singles out the reading meant, and "Remove all vowel marks" takes them out again.
TEST_F(DiacriticsWindow, VowelizeSelectionInTheContextMenuMarksTheAmbiguousWordsAndRemovesTheMarks)
{
    const std::string plain = "دخل ولد البيت";
    run("text.insert", json::Value::object({{"text", plain}}));
    const auto open_submenu = [&] {
        run("select.all");
        control("ui.focus");
        (void)settle();
        control("ui.key", json::Value::object({{"key", "F10"}, {"shift", true}}));
        (void)settle();
        click("menu:Vowelize Selection");
    };
    open_submenu();
    const auto minimal = widget("menu:review.vowelize:Minimal: only ambiguous words");
    ASSERT_TRUE(minimal);
    EXPECT_TRUE(minimal->enabled) << "the seed language data is there";
    EXPECT_TRUE(widget("menu:vowelize.pack:Ambiguous-word marks: language data loaded") ||
                widget("menu:vowelize.pack:Ambiguous-word marks: development language data (not for release)"));
    keep_screenshot(settle(), "vowelize-selection-menu");
    click("menu:review.vowelize:Minimal: only ambiguous words");
    EXPECT_EQ(paragraph(), "دخَل وَلد البيت");
    EXPECT_FALSE(widget("menu:Vowelize Selection")) << "the menu closes once a choice ran";
    EXPECT_TRUE(app->state.canvas->has_focus) << "the document takes the keyboard back";

    open_submenu();
    click("menu:review.vowelize:Remove all vowel marks");
    EXPECT_EQ(paragraph(), plain);
}
// With case endings asked for, the network's pass brings the case-ending tester's sure endings:
// the noun of inna is accusative, governed by the particle. They are shown beside the compact
// panel for reading only, a report of one is shown before it is kept, and an edit drops them.
TEST_F(DiacriticsWindow, TheEndingSuggestionsOfThePassStandBesideTheCompactPanelUntilAnEdit)
{
    use_compact_panel();
    run("review.tashkeelPolicy", json::Value::object({{"caseEndings", true}}));
    run("text.insert", json::Value::object({{"text", "إِنَّ الرجل كريمٌ. " + twenty_sentences()}}));
    control("ui.key", json::Value::object({{"key", "KeyK"}, {"ctrl", true}, {"alt", true}}));
    CapturedFrame frame = until_widget("tashkeel.endings");
    ASSERT_TRUE(widget("tashkeel.ending:0"));
    {
        // Each suggestion is a card: its content, the report button last, stays the frame's margin inside it.
        const Rect card = widget("tashkeel.ending:0")->rect;
        const Rect report = widget("tashkeel.endingReport:0")->rect;
        EXPECT_GE(report.min.x, card.min.x + kGroupFrameMargin);
        EXPECT_LE(report.max.x, card.max.x - kGroupFrameMargin);
        EXPECT_FLOAT_EQ(report.max.y, card.max.y - kGroupFrameMargin);
    }
    EXPECT_TRUE(widget("pane:diacritics_review_pane")) << "the review goes on beside it";
    EXPECT_TRUE(drew("Ending suggestions"));
    EXPECT_TRUE(drew("Suggestions only. No ending marks are inserted."));
    EXPECT_TRUE(drew("الرجل: منصوب"));
    EXPECT_TRUE(drew("Governor: إِنَّ"));
    keep_screenshot(frame, "ending-suggestions");
    const std::string before = paragraph();

    click("tashkeel.endingReport:0");
    (void)settle();
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, kLocalReportDialog);
    const json::Value* text = app->state.dialog->form.get("json");
    ASSERT_TRUE(text && text->is_string());
    EXPECT_NE(std::string(text->str()).find("\"reason\": \"incorrect_ending\""), std::string::npos) << text->str();
    EXPECT_NE(std::string(text->str()).find("\"word\": \"الرجل\""), std::string::npos) << text->str();
    EXPECT_EQ(paragraph(), before) << "a suggestion writes nothing";
    click("dialog:report.cancel");
    (void)settle();
    ASSERT_FALSE(app->state.dialog);
    EXPECT_TRUE(widget("tashkeel.endings")) << "the rows outlive a report";

    // Any edit leaves the rows behind the text.
    run("text.insert", json::Value::object({{"text", "."}}));
    (void)settle();
    EXPECT_FALSE(widget("tashkeel.endings"));
    EXPECT_TRUE(tashkeel_review_state(app->state).ending_rows.empty());
}

// The Arabic interface shows the window in Arabic, its lines read from the right; its close
// button drops the rows.
TEST_F(DiacriticsWindow, TheEndingSuggestionsSpeakArabicInTheArabicInterface)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    use_compact_panel();
    run("review.tashkeelPolicy", json::Value::object({{"caseEndings", true}}));
    run("text.insert", json::Value::object({{"text", "إِنَّ الرجل كريمٌ. " + twenty_sentences()}}));
    control("ui.key", json::Value::object({{"key", "KeyK"}, {"ctrl", true}, {"alt", true}}));
    CapturedFrame frame = until_widget("tashkeel.endings");
    EXPECT_TRUE(drew("اقتراحات علامات الإعراب"));
    EXPECT_TRUE(drew("العامل: إِنَّ"));
    keep_screenshot(frame, "ending-suggestions-arabic");

    // Closing the window empties the list; only a new start brings rows again.
    click("pane:tashkeel.endings.close");
    (void)settle();
    EXPECT_FALSE(widget("tashkeel.endings"));
    EXPECT_TRUE(tashkeel_review_state(app->state).ending_rows.empty());
    EXPECT_TRUE(widget("pane:diacritics_review_pane")) << "the review itself goes on";
}
}
}
