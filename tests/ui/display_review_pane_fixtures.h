#pragma once

// What the tests of the spelling and grammar review in the window's own frames share: the window with
// a checker of its own and the pane's state read back.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "proof/hunspell/hunspell_process.h"
#include "proof/personal_dictionary.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "../support/temp_folder.h"
#include "own_feedback_folder.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/state/feedback_store.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/review_pane.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace review_pane_fixtures {

using namespace display_fixtures;
namespace fs = std::filesystem;

class ReviewWindow : public RibbonInProcess {
protected:
    void SetUp() override
    {
        if (!proof::hunspell::locate_hunspell_executable(std::nullopt))
            GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
        RibbonInProcess::SetUp();
    }
    // The words these tests teach the checker are the process's; the next test starts without them.
    void TearDown() override
    {
        proof::detail::clear_dictionary_sets();
        RibbonInProcess::TearDown();
    }

    // Frames until `done` holds, or about ten seconds: the spelling engine answers in its own time.
    // Each frame becomes `last` before `done` looks.
    template <typename Done>
    CapturedFrame settle_until(Done done)
    {
        last = settle();
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            last = settle();
        }
        return last;
    }
    void click(std::string_view id)
    {
        const auto target = widget(id);
        ASSERT_TRUE(target) << id << " is not drawn";
        ASSERT_TRUE(target->enabled) << id << " is greyed";
        control("ui.click", json::Value::object({{"x", centre(target->rect).x}, {"y", centre(target->rect).y}}));
        last = settle();
    }
    std::string document_text()
    {
        const auto text = engine::execute(app->state.session, "document.text", json::Value::object());
        return text ? std::string(*text->get("text")->as_string()) : std::string();
    }
    const SpellReview* review() const { return spell_review(app->state); }
    std::string shown_word() const
    {
        const SpellReview* open = review();
        return open && open->display.kind == ReviewDisplayKind::Showing ? open->display.item.text : std::string();
    }
    // Types the text, puts the caret at its start and waits for the checker's marks (or, with
    // `marks` false, only for the checker to finish).
    void write(std::string_view text, bool marks = true)
    {
        control("ui.focus");
        control("ui.text", json::Value::object({{"text", text}}));
        (void)settle();
        const doc::Pos start{doc::StoryRef::body(), {0}, 0};
        ASSERT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(start)}})));
        last = settle_until(
            [&] { return (!marks || red_on_page(last) > 0) && !engine::session_proofing_unsettled(app->state.session); });
    }
    // Red pixels on the page as far as the canvas shows it: the text is black and the page white,
    // so red there is a spelling mark.
    std::size_t red_on_page(const CapturedFrame& frame) const
    {
        if (app->state.page_screen_rects.empty() || !app->state.canvas_rect || frame.rgba.empty())
            return 0;
        const Rect page = app->state.page_screen_rects.front();
        const Rect canvas = *app->state.canvas_rect;
        const int x0 = static_cast<int>(std::max(page.min.x, canvas.min.x));
        const int x1 = static_cast<int>(std::min({page.max.x, canvas.max.x, static_cast<float>(frame.width)}));
        const int y0 = static_cast<int>(std::max(page.min.y, canvas.min.y));
        const int y1 = static_cast<int>(std::min({page.max.y, canvas.max.y, static_cast<float>(frame.height)}));
        std::size_t count = 0;
        for (int y = std::max(y0, 0); y < y1; ++y) {
            for (int x = std::max(x0, 0); x < x1; ++x) {
                const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
                count += p[0] > 150 && p[1] < 110 && p[2] < 110;
            }
        }
        return count;
    }
    // Red pixels in the band from the middle of the range's line to just under it: where the
    // squiggle under those words is drawn.
    std::size_t red_under(const CapturedFrame& frame, const Rect& words) const
    {
        std::size_t count = 0;
        // A pixel or two either side: the wave's ends are drawn antialiased.
        const int x0 = std::max(0, static_cast<int>(words.min.x) - 2);
        const int x1 = std::min(static_cast<int>(frame.width), static_cast<int>(words.max.x) + 2);
        const int y0 = std::max(0, static_cast<int>((words.min.y + words.max.y) / 2));
        const int y1 = std::min(static_cast<int>(frame.height), static_cast<int>(words.max.y) + 6);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4];
                count += p[0] > 150 && p[1] < 110 && p[2] < 110;
            }
        }
        return count;
    }
    // Where the bytes [from, to) of the first paragraph stand on screen, as the canvas draws them
    // selected; the caret goes back to the end afterwards.
    Rect screen_rect_of(std::uint64_t from, std::uint64_t to, std::uint32_t paragraph = 0)
    {
        const doc::Pos a{doc::StoryRef::body(), {paragraph}, from}, b{doc::StoryRef::body(), {paragraph}, to};
        EXPECT_TRUE(engine::execute(app->state.session, "select.range",
                                    json::Value::object({{"anchor", engine::pos_value(a)}, {"focus", engine::pos_value(b)}})));
        (void)settle();
        Rect out{};
        if (!app->state.canvas->selection.empty())
            out = app->state.canvas->selection.front();
        const doc::Paragraph* line = doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), {paragraph});
        const doc::Pos end{doc::StoryRef::body(), {paragraph}, line ? line->text().size() : 0};
        EXPECT_TRUE(engine::execute(app->state.session, "caret.set", json::Value::object({{"pos", engine::pos_value(end)}})));
        return out;
    }
    // Opens the review on the first `text.size()` bytes of the document as the item the engine's
    // answer would describe, for kinds of finding the checker does not give on its own.
    void show_item(SpellReviewItem item, std::string_view text)
    {
        SpellReview review;
        review.document_generation = app->state.session.generation;
        review.step_revision = app->state.session.revision;
        review.focus_request = review.focus_override = true;
        review.display.kind = ReviewDisplayKind::Showing;
        item.anchor = doc::Pos{doc::StoryRef::body(), {0}, 0};
        item.focus = doc::Pos{doc::StoryRef::body(), {0}, text.size()};
        item.text = std::string(text);
        item.lang = "ar";
        item.revision = app->state.session.revision;
        review.display.item = std::move(item);
        proofing_ui(app->state).review = std::move(review);
        last = settle();
    }
    void type_keys(std::string_view text)
    {
        for (const char c : text) {
            control("ui.text", json::Value::object({{"text", std::string(1, c)}}));
            (void)settle();
        }
    }
    CapturedFrame last;
};

}
}
