// Plain view: the column it wraps the document at for a window, a zoom and a line length; the
// document laid out as one endless page at that column and placed in the middle of the canvas;
// a resize that waits to settle, and a new line length that does not.

#include "ui/canvas/canvas.h"
#include "ui/canvas/plain_view.h"

#include "canvas_fixtures.h"
#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

TEST(PlainView, TheColumnFollowsTheWindowTheZoomAndTheLineLength)
{
    struct Case {
        const char* what;
        float viewport;
        float zoom;
        engine::PlainColumn column;
        float width, padding;
    };
    const Case cases[] = {
        // 1014 - 14 = 1000 screen points at 4/3 a page point.
        {"full width", 1014, 1, engine::PlainColumn::Full, 750, 18},
        {"full width at 200 %", 1014, 2, engine::PlainColumn::Full, 375, 9},
        // 80 characters of 11 points, half as wide as high, at 4/3, plus 24 a side: 634.7, to 636.
        {"80 characters", 1014, 1, engine::PlainColumn::Comfortable, 477, 18},
        // 60 of them: 440 + 48 = 488.
        {"60 characters", 1014, 1, engine::PlainColumn::Narrow, 366, 18},
        {"80 characters in a narrow window take the window", 414, 1, engine::PlainColumn::Comfortable, 300, 9},
        {"never narrower than two inches", 100, 1, engine::PlainColumn::Full, kPlainMinWrap, 9},
        {"a zoom that is no number counts as 100 %", 1014, std::numeric_limits<float>::quiet_NaN(),
         engine::PlainColumn::Full, 750, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::PlainViewWrap wrap = plain_view_column(c.viewport, c.zoom, c.column, 11, false);
        EXPECT_NEAR(wrap.width, c.width, 0.01f);
        EXPECT_NEAR(wrap.padding, c.padding, 0.01f);
    }
}

TEST(PlainView, TheDocumentIsOneEndlessColumnAtTheWindowsWidth)
{
    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    ASSERT_GT(state.canvas->layout->pages.size(), 1u) << "the print layout has pages";
    ASSERT_TRUE(engine::execute(state.session, "view.plainView", json::Value::object()));
    canvas_update(state, kArea, {}, 16);

    const engine::PlainViewWrap wrap = engine::plain_view_wrap(state.session);
    const auto& pages = state.canvas->layout->pages;
    ASSERT_EQ(pages.size(), 1u) << "no page breaks";
    EXPECT_NEAR(pages[0].width, wrap.width, 0.01f);
    EXPECT_NEAR(wrap.width, (kArea.width() - 14) * 3 / 4, 0.01f) << "the full width of the window";
    // Every line is fitted inside the column, padding included.
    std::size_t lines = 0;
    for (const layout::PageItem& item : pages[0].body) {
        if (const auto* run = item.get_if<layout::LineRun>(); run && run->para) {
            for (std::size_t i = run->first_line; i < run->end_line; ++i, ++lines)
                EXPECT_LE(run->origin.x + run->para->lines[i].end_x, wrap.width - wrap.padding + 0.5f);
        }
    }
    EXPECT_GT(lines, 60u);
    ASSERT_EQ(state.page_screen_rects.size(), 1u);
    const Rect& column = state.page_screen_rects[0];
    const float view_width = kArea.width() - kScrollBarAllowance;
    EXPECT_NEAR(column.min.x - kArea.min.x - kScrollBarAllowance, (view_width - column.width()) / 2, 0.5f)
        << "centred in the view beside the scroll bar";
    // The view's scroll bar stands at its left.
    ASSERT_TRUE(state.canvas->vertical_bar);
    EXPECT_EQ(state.canvas->vertical_bar->track.min.x, kArea.min.x);
    EXPECT_EQ(state.canvas->vertical_bar->track.max.x, kArea.min.x + kScrollBarAllowance);
    EXPECT_EQ(state.canvas->view_rect->min.x, kArea.min.x + kScrollBarAllowance);
    EXPECT_NEAR(column.width(), wrap.width * plain_view_scale(1), 0.5f);
    EXPECT_EQ(markup_margin_width(state), 0) << "no balloons in Plain view";

    // The view's own zoom: the column keeps its screen width and wraps at half the points.
    ASSERT_TRUE(engine::execute(state.session, "view.zoom", json::Value::object({{"value", 200}})));
    canvas_update(state, kArea, {}, 32);
    EXPECT_NEAR(engine::plain_view_wrap(state.session).width, wrap.width / 2, 0.01f);
    EXPECT_EQ(state.session.view.zoom, 1) << "the print layout's zoom stays";

    // Back in Print Layout the pages come back.
    ASSERT_TRUE(engine::execute(state.session, "view.printLayout", json::Value::object()));
    canvas_update(state, kArea, {}, 48);
    EXPECT_GT(state.canvas->layout->pages.size(), 1u);
    ASSERT_TRUE(state.canvas->vertical_bar);
    EXPECT_EQ(state.canvas->vertical_bar->track.max.x, kArea.max.x) << "the pages' bar is at the right";
}

TEST(PlainView, AResizeWaitsToSettleAndANewLineLengthDoesNot)
{
    AppState state = state_with_paragraphs(3);
    ASSERT_TRUE(engine::execute(state.session, "view.plainView", json::Value::object()));
    canvas_update(state, kArea, {}, 0);
    const float first = engine::plain_view_wrap(state.session).width;
    EXPECT_GT(first, 0) << "the first frame wraps at once";

    const Rect narrower{kArea.min, {kArea.max.x - 200, kArea.max.y}};
    EXPECT_TRUE(canvas_update(state, narrower, {}, 10)) << "frames go on while the size settles";
    EXPECT_EQ(engine::plain_view_wrap(state.session).width, first);
    canvas_update(state, narrower, {}, 10 + kPlainResizeSettleSeconds * 1000 / 2);
    EXPECT_EQ(engine::plain_view_wrap(state.session).width, first);
    canvas_update(state, narrower, {}, 10 + kPlainResizeSettleSeconds * 1000 + 1);
    const float settled = engine::plain_view_wrap(state.session).width;
    EXPECT_NEAR(settled, first - 150, 0.01f) << "200 screen points are 150 page points";
    canvas_update(state, narrower, {}, 900);
    EXPECT_FALSE(canvas_update(state, narrower, {}, 1000)) << "nothing waits any more";

    // A new line length applies in the very next frame, the window still moving.
    const Rect wider{kArea.min, {kArea.max.x + 100, kArea.max.y}};
    canvas_update(state, wider, {}, 1010);
    ASSERT_TRUE(engine::execute(state.session, "view.plainColumn", json::Value::object({{"value", "narrow"}})));
    canvas_update(state, wider, {}, 1020);
    EXPECT_LT(engine::plain_view_wrap(state.session).width, settled);
    EXPECT_EQ(state.canvas->layout->pages.at(0).width, engine::plain_view_wrap(state.session).width);
}

TEST(PlainView, ANewColumnKeepsTheTextAtTheTopOfTheView)
{
    AppState state = state_with_paragraphs(40);
    ASSERT_TRUE(engine::execute(state.session, "view.plainView", json::Value::object()));
    canvas_update(state, kArea, {}, 0);
    state.canvas->scroll_request = Point2{0, 1200};
    canvas_update(state, kArea, {}, 16);
    ASSERT_NEAR(state.canvas->scroll_offset.y, 1200, 0.5f);
    const auto top_text = [&] {
        return state.canvas->geometry->hit_test_page(0, doc::StoryRef::body(), 2,
                                                    state.canvas->scroll_offset.y / state.canvas->scale + 1);
    };
    const auto before = top_text();
    ASSERT_TRUE(before);

    ASSERT_TRUE(engine::execute(state.session, "view.plainColumn", json::Value::object({{"value", "narrow"}})));
    canvas_update(state, kArea, {}, 32);
    const auto after = top_text();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->path, before->path) << "the same paragraph at the top";
    EXPECT_GT(state.canvas->scroll_offset.y, 1200) << "a narrower column is longer";
}

// The status texts of Plain view: the body's words and characters, and the caret's line among
// the body's laid-out lines with its column in grapheme clusters ("-" off the body).
TEST(PlainView, TheStatusTextsCountWordsAndPlaceTheCaretByLineAndColumn)
{
    // Two wrapped paragraphs, then short ones with a combining mark and with vowel marks.
    AppState state = state_with_paragraphs(2);
    for (const std::string_view text : {"cafe\xCC\x81 noir", "\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E"}) {
        ASSERT_TRUE(engine::execute(state.session, "caret.docEnd", json::Value::object()));
        ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", std::string(text)}})));
        ASSERT_TRUE(engine::execute(state.session, "text.newParagraph", json::Value::object()));
    }
    ASSERT_TRUE(engine::execute(state.session, "view.plainView", json::Value::object()));
    canvas_update(state, kArea, {}, 16);
    const layout::DocLayout& laid_out = *state.canvas->layout;
    std::uint64_t wrapped = 0;  // the lines of the two long paragraphs
    for (const layout::PageItem& item : laid_out.pages.at(0).body) {
        if (const auto* run = item.get_if<layout::LineRun>(); run && run->path.at(0) < 2)
            wrapped += run->end_line - run->first_line;
    }
    ASSERT_GT(wrapped, 2u);
    const auto at = [&](std::uint32_t block, std::uint64_t off) {
        return caret_line_and_column(state.session.document, laid_out, doc::Pos{doc::StoryRef::body(), {block}, off});
    };
    using LineColumn = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(at(0, 0), (LineColumn{{1, 1}}));
    EXPECT_EQ(at(2, 0), (LineColumn{{wrapped + 1, 1}}));
    EXPECT_EQ(at(2, 6), (LineColumn{{wrapped + 1, 5}})) << "e and its accent are one cluster";
    EXPECT_EQ(at(3, 12), (LineColumn{{wrapped + 2, 4}})) << "each letter with its vowel mark is one";
    EXPECT_EQ(at(1, 5), (LineColumn{{at(1, 0)->first, 6}}));
    EXPECT_EQ(caret_line_and_column(state.session.document, laid_out,
                                    doc::Pos{doc::StoryRef::part(1), {0}, 0}),
              std::nullopt);

    const doc::Pos after_cafe{doc::StoryRef::body(), {2}, 6};
    state.session.selection = engine::Selection{after_cafe, after_cafe};
    EXPECT_EQ(plain_caret_position_text(state), "Ln " + std::to_string(wrapped + 1) + ", Col 5");
    // Two long paragraphs of 4 × 72 characters, then "café noir" (10, the accent its own) and the
    // Arabic word with its vowel marks (6); the paragraph marks do not count.
    const std::uint64_t words = doc::story_word_count(state.session.document, doc::StoryRef::body());
    EXPECT_EQ(words, 123u);
    EXPECT_EQ(plain_word_count_text(state, words), "123 words \xC2\xB7 592 characters");
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "x"}})));
    EXPECT_EQ(plain_word_count_text(state, words), "123 words \xC2\xB7 593 characters") << "counted anew after a change";
    EXPECT_EQ(plain_caret_position_text(state), "Ln " + std::to_string(wrapped + 1) + ", Col 6")
        << "the caret moved on with the typing";
}

}
}
