// The navigation pane's headings in a real window: dragging a heading moves its section in one undo
// step, and the headings of a long report are listed in order and a click reaches a far one.

#include "display_panes_navigation_fixture.h"

#include "ui/canvas/canvas.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// plan_section_move is checked here on its own, without a window. A section runs from its heading
// up to the next heading of the same or a higher level, or up to the table at block 9. Moving a
// section past its neighbours gives the same order as moving the neighbours past the section, so
// the plan shifts the longer of the two runs, and steps is the length of the shorter one.
TEST(SectionMovePlan, TakesTheShorterSideAndLeavesMovesIntoItself)
{
    // Blocks: 0 H1 A, 1 text, 2 H2 A.1, 3 text, 4 H1 B, 5 text, 6 H1 C, 7 text, 8 text.
    const std::vector<HeadingEntry> headings = {
        {{0}, 0, "A"}, {{2}, 1, "A.1"}, {{4}, 0, "B"}, {{6}, 0, "C"}, {{9, 0, 0, 0}, 0, "In a table"}};
    struct Case {
        const char* name;
        // from is an index into headings, and slot names the heading before which the section
        // lands: slot 3 is in front of C. Slot 5, one past the last heading, is the end of the
        // document.
        std::size_t from, slot;
        // heading_after is the block where the dragged heading ends up, which need not be in the
        // range that is shifted. Moving A.1 to the end shifts blocks 4 to 9 up by two, so A.1
        // itself lands at block 8.
        std::optional<SectionMove> expected;
    };
    const Case cases[] = {
        {"A (blocks 0-3) after B: A goes down past B's two blocks", 0, 3, SectionMove{0, 3, true, 2, 2}},
        {"C (6-8, ended by the table) before B: C goes up two blocks", 3, 2, SectionMove{6, 8, false, 2, 4}},
        {"A.1 (2-3) to the end: the six blocks after it go up past it", 1, 5, SectionMove{4, 9, false, 2, 8}},
        {"B (4-5) before A: the four blocks before it go down past it", 2, 0, SectionMove{0, 3, true, 2, 0}},
        {"onto itself", 0, 0, std::nullopt},
        {"just after itself", 0, 2, std::nullopt},
        {"into its own subsection", 0, 1, std::nullopt},
        {"a heading in a table does not drag", 4, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 10 is the number of blocks, 0 to 8 and the table at 9. It bounds a drop at slot 5, where
        // no heading marks the end of the blocks passed.
        const auto got = plan_section_move(headings, c.from, c.slot, 10);
        // Asserted first, because the field checks below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->first, c.expected->first);
        EXPECT_EQ(got->last, c.expected->last);
        EXPECT_EQ(got->down, c.expected->down);
        EXPECT_EQ(got->steps, c.expected->steps);
        EXPECT_EQ(got->heading_after, c.expected->heading_after);
    }
}

TEST_F(NavigationSearch, DraggingAHeadingMovesItsSectionInOneUndoStep)
{
    const char* paragraphs[][2] = {{"Alpha", "Heading1"}, {"alpha text", "Normal"}, {"Alpha detail", "Heading2"},
                                   {"detail text", "Normal"}, {"Beta", "Heading1"},   {"beta text", "Normal"},
                                   {"Gamma", "Heading1"},     {"gamma text", "Normal"}};
    // The document starts with one paragraph, so a new one is opened only from the second entry
    // on. The style is set on body text too, so nothing depends on what a new paragraph takes over
    // from a heading.
    for (std::size_t i = 0; i < std::size(paragraphs); ++i) {
        if (i > 0)
            run("text.newParagraph");
        run("text.insert", json::Value::object({{"text", paragraphs[i][0]}}));
        run("para.style", json::Value::object({{"style", paragraphs[i][1]}}));
    }
    open_pane();
    // Reads the body afresh at each call. A block that is no paragraph gives an empty string, so
    // that a place in the list stays a block index.
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& block : app->state.session.document.body)
            out.push_back(block->paragraph() ? std::string(block->paragraph()->text()) : "");
        return out;
    };
    // Both are taken after the setup, so the comparison further down counts the drag alone.
    const std::vector<std::string> before = texts();
    const std::size_t undo_depth = app->state.session.undo_stack.size();
    // The rows are numbered by heading, not by block: Alpha 0, Alpha detail 1, Beta 2, Gamma 3.
    const auto gamma = widget("nav.heading:3"), alpha = widget("nav.heading:0");
    ASSERT_TRUE(gamma && alpha);
    // Gamma dragged onto the upper half of Alpha lands first.
    control("ui.drag", json::Value::object({{"x", (gamma->rect.min.x + gamma->rect.max.x) / 2},
                                            {"y", (gamma->rect.min.y + gamma->rect.max.y) / 2},
                                            {"toX", (alpha->rect.min.x + alpha->rect.max.x) / 2},
                                            {"toY", alpha->rect.min.y + 3}}));
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-moved");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Gamma", "gamma text", "Alpha", "alpha text", "Alpha detail",
                                                 "detail text", "Beta", "beta text"}));
    EXPECT_TRUE(drew("Gamma"));
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{0}) << "the caret on the moved heading";
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_depth + 1) << "one undo step";
    // A single undo has to restore the whole order; a move recorded block by block would come back
    // only in part.
    run("edit.undo");
    EXPECT_EQ(texts(), before);

    // Alpha with its subsection dragged below Beta.
    (void)settle();
    // The rows are looked up again because the drag and the undo have changed the list since. The
    // drop point is 3 units below Gamma's top edge, which means before Gamma and so after Beta's
    // text.
    const auto alpha_row = widget("nav.heading:0"), gamma_row = widget("nav.heading:3");
    ASSERT_TRUE(alpha_row && gamma_row);
    control("ui.drag", json::Value::object({{"x", (alpha_row->rect.min.x + alpha_row->rect.max.x) / 2},
                                            {"y", (alpha_row->rect.min.y + alpha_row->rect.max.y) / 2},
                                            {"toX", (gamma_row->rect.min.x + gamma_row->rect.max.x) / 2},
                                            {"toY", gamma_row->rect.min.y + 3}}));
    (void)settle();
    // Alpha's four blocks, its subsection included, have passed Beta's two.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Beta", "beta text", "Alpha", "alpha text", "Alpha detail",
                                                 "detail text", "Gamma", "gamma text"}));
}


// A report of about 300 pages as the corpus has them: chapters with Arabic and Latin titles,
// sections on every page, subsections now and then, a table of contents whose entries are no
// headings, and long body paragraphs.
TEST_F(NavigationSearch, TheHeadingsOfALongReportAreListedInOrderAndAFarOneIsReached)
{
    // The sentence has 94 characters, so the loop stops at eight of them, 752 in all.
    std::string body;
    while (body.size() < 700)
        body += "The figures of each year stand beside those of the year before, with a note on their sources. ";
    std::string text;
    // Styles can be set only once the document exists, so each is noted here with the index of its
    // paragraph.
    std::vector<std::pair<std::size_t, std::string>> styles;
    std::vector<std::pair<std::uint8_t, std::string>> expected;
    std::size_t paragraph = 0;
    // Each call must add exactly one paragraph, because the counter is used later as an index into
    // document.body; words must therefore hold no line break. Levels count from zero, and nullopt
    // keeps a line out of the expected headings.
    const auto line = [&](const std::string& words, const std::string& style, std::optional<std::uint8_t> level) {
        text += words + "\n";
        if (!style.empty())
            styles.push_back({paragraph, style});
        if (level)
            expected.push_back({*level, words});
        ++paragraph;
    };
    line("Contents", "TOC1", std::nullopt);
    for (int page = 0; page < 300; ++page) {
        // There are 30 chapters. Odd numbers get the Latin title and even ones the Arabic: page 10
        // gives chapter 2.
        if (page % 10 == 0) {
            const std::string number = std::to_string(page / 10 + 1);
            line(page % 20 == 0 ? "Chapter " + number : "\u0627\u0644\u0641\u0635\u0644 " + number, "Heading1", 0);
        }
        line("Section " + std::to_string(page + 1), "Heading2", 1);
        // This holds for pages 3, 10 and so on to 297, which makes 43 details. With 30 chapters
        // and 300 sections, 373 headings are expected.
        if (page % 7 == 3)
            line("Detail " + std::to_string(page + 1), "Heading3", 2);
        for (int i = 0; i < 5; ++i)
            line(body, "", std::nullopt);
    }
    doc::Document document = doc::document_from_plain_text(text);
    for (const auto& [index, style] : styles)
        doc::make_block_mut(document.body[index]).paragraph()->edit().props().style = style;
    engine::replace_document(app->state.session, std::move(document));
    open_pane();

    std::vector<std::pair<std::uint8_t, std::string>> listed;
    for (const HeadingEntry& heading : navigation_headings(app->state.session.document))
        listed.push_back({heading.level, heading.text});
    EXPECT_EQ(listed, expected) << "every heading in order with its level, the contents left out";
    float above = -1e9f;
    // Steps of 37 sample eleven rows, 0 to 370. Rows scrolled out of the pane must have a rect
    // too, or the lookup fails.
    for (std::size_t i = 0; i < expected.size(); i += 37) {
        const auto row = widget("nav.heading:" + std::to_string(i));
        ASSERT_TRUE(row) << i;
        EXPECT_GT(row->rect.min.y, above) << "rows follow the document's order";
        above = row->rect.min.y;
    }
    EXPECT_TRUE(drew("\u0627\u0644\u0641\u0635\u0644 2"));

    // A section near the end: its row scrolled into the pane, clicked, and the view goes there.
    const std::size_t far = expected.size() - 3;
    // With 373 headings this is row 370, "Detail 298".
    const std::string far_id = "nav.heading:" + std::to_string(far);
    const auto list = widget("pane:nav_pane");
    ASSERT_TRUE(list);
    // The limit ends the loop if the list does not scroll far enough.
    for (int turn = 0; turn < 60; ++turn) {
        const auto row = widget(far_id);
        ASSERT_TRUE(row);
        if (row->rect.max.y < list->rect.max.y - 10)
            break;
        control("ui.wheel", json::Value::object({{"x", (list->rect.min.x + list->rect.max.x) / 2},
                                                 {"y", list->rect.max.y - 60}, {"dy", -1200}}));
        (void)settle();
    }
    // Taken after the wheel turns, so the distance measured below is the work of the click alone.
    const float scrolled_before = app->state.canvas->scroll_offset.y;
    click(far_id);
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-long-report");
    const doc::Paragraph* at =
        doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), app->state.session.selection.focus.path);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->text(), expected[far].second);
    EXPECT_EQ(app->state.session.selection.focus.off, 0u);
    EXPECT_GT(app->state.canvas->scroll_offset.y, scrolled_before + 100000) << "the view went hundreds of pages down";
    ASSERT_TRUE(app->state.canvas->caret && app->state.canvas->view_rect);
    EXPECT_GE(app->state.canvas->caret->top.y, app->state.canvas->view_rect->min.y);
    EXPECT_LT(app->state.canvas->caret->top.y, app->state.canvas->view_rect->max.y) << "the heading is in view";
    // Looked up again, since the mark on the row can show only in a frame drawn after the click.
    const auto chosen = widget(far_id);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->checked) << "the heading shown as the current one";
}

}
}
