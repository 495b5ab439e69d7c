// The Read Aloud pane in the window's own frames: it opens with a reading, its transport buttons
// step, pause and stop the reader, the spoken sentence is highlighted on the page and the caret
// follows it, the speech program reads a document to its end, and in the Arabic interface the pane
// stands at the left in Arabic.

#include "display_fixtures.h"
#include "../support/env_value.h"
#include "../support/temp_folder.h"

#include "engine/cmd/review/read_aloud.h"
#include "engine/cmd/review/read_aloud_reader.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/language/read_aloud_pane.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class ReadAloudWindow : public RibbonInProcess {
protected:
    void click(std::string_view id) { last = click_widget(id); }
    void write(std::string_view text)
    {
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", text}}));
        last = settle();
    }
    engine::ReadAloudController& reader() { return engine::session_reader(app->state.session); }
    // The status line the pane drew in the last frame.
    std::string status() const
    {
        for (const WidgetRecord& record : app->state.widgets) {
            if (record.id.starts_with("readAloud.status:"))
                return record.id.substr(std::string_view("readAloud.status:").size());
        }
        return {};
    }
    // Highlighter-yellow pixels on the page: the spoken range's mark over white paper.
    std::size_t yellow_on_page(const CapturedFrame& frame) const
    {
        if (app->state.page_screen_rects.empty() || !app->state.canvas_rect || frame.rgba.empty())
            return 0;
        const Rect page = app->state.page_screen_rects.front();
        const Rect canvas = *app->state.canvas_rect;
        const int x0 = static_cast<int>(std::max({page.min.x, canvas.min.x, 0.0f}));
        const int x1 = static_cast<int>(std::min({page.max.x, canvas.max.x, static_cast<float>(frame.width)}));
        const int y0 = static_cast<int>(std::max({page.min.y, canvas.min.y, 0.0f}));
        const int y1 = static_cast<int>(std::min({page.max.y, canvas.max.y, static_cast<float>(frame.height)}));
        std::size_t count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
                count += p[0] > 230 && p[1] > 200 && p[2] < 190;
            }
        }
        return count;
    }
    // Whether a voice box was drawn for a language whose tag starts with `prefix`.
    bool voice_box_for(std::string_view prefix) const
    {
        return std::any_of(app->state.widgets.begin(), app->state.widgets.end(), [&](const WidgetRecord& record) {
            return record.id.starts_with("readAloud.voice:" + std::string(prefix));
        });
    }
    std::uint64_t caret_offset() const { return app->state.session.selection.focus.off; }
    CapturedFrame last;
};

constexpr std::string_view kEnglish = "The first sentence is short. The second one follows it. The third ends the text.";

// With the reader holding each sentence, the buttons act one step at a time.
TEST_F(ReadAloudWindow, TheButtonsStepPauseAndStopAndTheCaretFollowsTheHighlight)
{
    write(kEnglish);
    EXPECT_FALSE(widget("pane:read_aloud_pane")) << "no pane before reading starts";
    reader().worker_flag = true;  // holds each sentence without speaking it
    ASSERT_TRUE(dispatch_command(app->state, "review.readAloud", json::Value::object({{"scope", "document"}})));
    last = settle_until([&] { return status() == "Sentence 1 / 3"; });
    ASSERT_TRUE(widget("pane:read_aloud_pane")) << "the pane opens with the reading";
    EXPECT_EQ(status(), "Sentence 1 / 3");
    const auto selection = widget("readAloud:selection");
    ASSERT_TRUE(selection);
    EXPECT_FALSE(selection->enabled) << "nothing is selected: Read selection is greyed";
    EXPECT_EQ(caret_offset(), 0u) << "the caret stands at the spoken sentence";
    const std::size_t marked = yellow_on_page(last);
    EXPECT_GT(marked, 200u) << "the spoken sentence is highlighted";
    keep_screenshot(last, "read-aloud-pane-en.png");

    click("readAloud:next");
    last = settle_until([&] { return status() == "Sentence 2 / 3"; });
    EXPECT_EQ(status(), "Sentence 2 / 3");
    EXPECT_EQ(caret_offset(), kEnglish.find("The second")) << "the caret went on with the reading";
    EXPECT_GT(yellow_on_page(last), 200u);

    click("readAloud:playPause");
    EXPECT_EQ(status(), "Paused");
    EXPECT_EQ(reader().status(), engine::ReadingStatus::Paused);
    click("readAloud:playPause");
    EXPECT_EQ(status(), "Sentence 2 / 3");
    click("readAloud:previous");
    last = settle_until([&] { return status() == "Sentence 1 / 3"; });
    EXPECT_EQ(caret_offset(), 0u);

    // Off, the caret no longer moves with the reading.
    click("readAloud:follow");
    EXPECT_FALSE(reader().follow_text);
    click("readAloud:next");
    last = settle_until([&] { return status() == "Sentence 2 / 3"; });
    EXPECT_EQ(caret_offset(), 0u) << "with Follow text off the caret stays";

    click("readAloud:stop");
    EXPECT_FALSE(widget("pane:read_aloud_pane")) << "Stop ends the reading and closes the pane";
    EXPECT_EQ(yellow_on_page(last), 0u) << "no highlight after Stop";
}

// A selection enables Read selection, which reads only what is selected.
TEST_F(ReadAloudWindow, ReadSelectionReadsTheSelectedSentencesOnly)
{
    write(kEnglish);
    reader().worker_flag = true;
    ASSERT_TRUE(dispatch_command(app->state, "review.readAloud", json::Value::object({{"scope", "caret"}})));
    last = settle();
    const doc::Pos from{doc::StoryRef::body(), {0}, kEnglish.find("The second")};
    const doc::Pos to{doc::StoryRef::body(), {0}, kEnglish.size()};
    app->state.session.selection = engine::Selection{from, to};
    reader().follow_text = false;  // the caret stays where the test put it
    last = settle();
    click("readAloud:selection");
    last = settle_until([&] { return status() == "Sentence 1 / 2"; });
    EXPECT_EQ(status(), "Sentence 1 / 2") << "the two selected sentences are read";
}

// Through the speech program itself: each sentence is handed to it and the reading ends.
TEST_F(ReadAloudWindow, TheSpeechProgramReadsTheDocumentToItsEnd)
{
    if (engine::list_installed_voices().empty())
        GTEST_SKIP() << "the speech program is not installed (scripts/setup installs espeak-ng)";
    // The sound server's client keeps its runtime folder in the test's folder, not in the shared one.
    testing_support::TempFolder folder;
    const testing_support::EnvValue pulse("PULSE_RUNTIME_PATH", folder / "pulse");
    write(kEnglish);
    ASSERT_TRUE(dispatch_command(app->state, "review.readAloud", json::Value::object({{"scope", "document"}})));
    last = settle_until([&] { return status() == "Finished" || reader().last_error().has_value(); });
    EXPECT_FALSE(reader().last_error()) << *reader().last_error();
    EXPECT_EQ(status(), "Finished");
    EXPECT_TRUE(widget("pane:read_aloud_pane")) << "the pane stays open after the end";
    // The voices and the document's language arrive from their workers.
    last = settle_until([&] { return voice_box_for("en"); });
    EXPECT_TRUE(voice_box_for("en")) << "a voice box for the document's English";
    keep_screenshot(last, "read-aloud-pane-finished.png");
}

// While the speech program says a sentence, only the word it is saying is highlighted, and the
// highlight moves on with the words. The program here is a stand-in that lists one voice and stays
// silent, so the words go by the synthesiser's timing alone.
TEST_F(ReadAloudWindow, TheWordBeingSaidIsHighlightedAndMovesOn)
{
    if (!engine::speech_word_marks("Hello.", "gmw/en-US", 180))
        GTEST_SKIP() << "the speech synthesiser's library is not installed";
    testing_support::TempFolder folder;
    const std::string program = folder / "speak";
    std::ofstream(program) << "#!/bin/sh\n"
                           << "if [ \"$1\" = --voices ]; then\n"
                           << "  echo 'Pty Language Age/Gender VoiceName File Other Languages'\n"
                           << "  echo ' 2  en-US  --/M  English_(America)  gmw/en-US'\n"
                           << "  exit 0\nfi\n"
                           << "cat > /dev/null\nexec sleep 30\n";
    ::chmod(program.c_str(), 0755);
    write(kEnglish);

    // The whole sentence first, as a reader that knows no words shows it.
    reader().worker_flag = true;
    ASSERT_TRUE(dispatch_command(app->state, "review.readAloud", json::Value::object({{"scope", "document"}})));
    last = settle_until([&] { return status() == "Sentence 1 / 3"; });
    const std::size_t sentence_marked = yellow_on_page(last);
    ASSERT_GT(sentence_marked, 200u);
    click("readAloud:stop");

    reader().worker_flag = false;
    reader().state()->programs.names = {program};
    ASSERT_TRUE(dispatch_command(app->state, "review.readAloud", json::Value::object({{"scope", "document"}})));
    const std::uint64_t sentence_at = kEnglish.find("sentence");
    last = settle_until([&] { return caret_offset() == sentence_at; });
    ASSERT_EQ(caret_offset(), sentence_at) << "the caret follows the words";
    const std::size_t word_marked = yellow_on_page(last);
    EXPECT_GT(word_marked, 20u) << "the word is highlighted";
    EXPECT_LT(word_marked * 2, sentence_marked) << "only the word, not its sentence";
    keep_screenshot(last, "read-aloud-word.png");
    const std::uint64_t short_at = kEnglish.find("short");
    last = settle_until([&] { return caret_offset() == short_at; });
    EXPECT_EQ(caret_offset(), short_at) << "the highlight moved on to the last word";
    click("readAloud:stop");
    EXPECT_EQ(yellow_on_page(last), 0u);
}

TEST_F(ReadAloudWindow, InTheArabicInterfaceThePaneIsArabicAndMirrored)
{
    write("\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 \u0627\u0644\u0645\u062f\u0631"
          "\u0633\u0629. \u0642\u0631\u0623 \u0627\u0644\u0645\u0639\u0644\u0645 \u0627\u0644\u062f\u0631\u0633.");
    app->state.interface_language = "ar";
    reader().worker_flag = true;
    ASSERT_TRUE(dispatch_command(app->state, "review.readAloud", json::Value::object({{"scope", "document"}})));
    last = settle_until([&] { return !status().empty() && voice_box_for("ar"); });
    const auto pane = widget("pane:read_aloud_pane");
    const auto previous = widget("readAloud:previous");
    const auto stop = widget("readAloud:stop");
    ASSERT_TRUE(pane && previous && stop);
    EXPECT_LT(pane->rect.max.x, app->state.window_size.x / 2) << "the pane stands at the left edge";
    EXPECT_GT(previous->rect.min.x, stop->rect.min.x) << "the transport row reads from the right";
    EXPECT_GT(yellow_on_page(last), 100u) << "the Arabic sentence is highlighted";
    const std::vector<std::string> drawn = last_drawn_texts();
    const InterfaceLanguage* arabic = nullptr;
    for (const InterfaceLanguage& language : interface_languages()) {
        if (language.code == "ar")
            arabic = &language;
    }
    ASSERT_TRUE(arabic);
    for (const char* english : {"Read Aloud", "Read selection", "Read from caret", "Read document", "Speed",
                                "Follow text", "Refresh voices"}) {
        const std::string_view translated = tr_in(*arabic, english);
        EXPECT_NE(translated, english) << english << " has no Arabic";
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), translated), drawn.end()) << english;
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), english), drawn.end()) << "left in English: " << english;
    }
    const std::string arabic_name(tr_in(*arabic, "Arabic"));
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const std::string& text) {
        return text.find(arabic_name) != std::string::npos;
    })) << "the document's language is named in Arabic";
    keep_screenshot(last, "read-aloud-pane-ar.png");
    click("readAloud:stop");
}

}
}
