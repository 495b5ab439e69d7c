/*
 * Checks the functions that read a session's selection: ordering its two ends, clamping them,
 * taking the text between them, choosing typing properties, listing table cells and going back
 * through earlier edits. Apart from the ordering and cell-listing tests, each builds a session,
 * writes its public fields directly and then calls one function, so no command runs. The anchor
 * may lie after the focus, and several cases rely on that.
 */
#include "engine/selection.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

doc::Pos at(doc::StoryRef story, doc::BlockPath path, std::uint64_t off) { return doc::Pos{story, std::move(path), off}; }

TEST(Selection, RangeOrdersEndsInDocumentOrder)
{
    const auto body = doc::StoryRef::body();
    struct Case {
        const char* name;
        doc::Pos first;  // earlier in document order
        doc::Pos second;
    };
    // The story is compared first, then the block path, then the offset. Part 2 at block 3
    // therefore comes before part 7 at block 0, and path {3, 0, 1, 0} comes before {4} because 3 <
    // 4, although its offset 8 is larger.
    const Case cases[] = {
        {"body before a footnote part", at(body, {5}, 9), at(doc::StoryRef::part(2), {0}, 0)},
        {"parts by id", at(doc::StoryRef::part(2), {3}, 0), at(doc::StoryRef::part(7), {0}, 0)},
        {"same paragraph by offset", at(body, {1}, 2), at(body, {1}, 4)},
        {"cell before the next block", at(body, {3, 0, 1, 0}, 8), at(body, {4}, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The backward selection must come out swapped and the forward one untouched; either check
        // alone would pass for a function that always swaps or never does.
        EXPECT_EQ(selection_range(Selection{c.second, c.first}), std::make_pair(c.first, c.second));
        EXPECT_EQ(selection_range(Selection{c.first, c.second}), std::make_pair(c.first, c.second));
    }
}

Session with_linked_paragraph()
{
    // "ab" plain, "cd" a link styled Hyperlink, "ef" a footnote reference.
    auto document = doc::new_document();
    doc::CharProps link;
    link.link = base::OptStr("https://example.org");
    link.style = base::OptStr("Hyperlink");
    doc::CharProps note;
    note.style = base::OptStr("FootnoteReference");
    auto pos = doc::body_pos(0, 0);
    // Each insertion starts at the position the previous one returned, which puts the three runs
    // at offsets 0 to 2, 2 to 4 and 4 to 6.
    pos = *doc::insert_text_at(document, pos, "ab", {});
    pos = *doc::insert_text_at(document, pos, "cd", link);
    pos = *doc::insert_text_at(document, pos, "ef", note);
    return session_new(std::move(document));
}

TEST(Selection, TypingPropsAtLinksAndNoteMarks)
{
    struct Case {
        std::uint64_t off;
        bool link;
        bool hyperlink_style;
    };
    // Only a caret inside the link (3) takes on its link and style. At its start (2) and its end
    // (4) typing is plain, and the footnote reference's style does not carry on after it (6).
    for (const Case c : {Case{3, true, true}, Case{4, false, false}, Case{6, false, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.off);
        auto session = with_linked_paragraph();
        session.selection = selection_caret(doc::body_pos(0, c.off));
        const auto props = typing_char_props(session);
        EXPECT_EQ(props.link.has_value(), c.link);
        EXPECT_EQ(props.style.has_value(), c.hyperlink_style);
    }
}

TEST(Selection, PendingTypingPropsWin)
{
    auto session = with_linked_paragraph();
    doc::CharProps bold;
    bold.bold = true;
    session.typing_props = bold;
    EXPECT_EQ(typing_char_props(session), bold);
}

TEST(Selection, ClampMovesEndsIntoTheDocument)
{
    auto session = session_new(doc::document_from_plain_text("abc"));
    // Offset 99 is cut to the length of "abc", 3. Block 7 does not exist, so the focus falls back
    // to the only block, 0.
    session.selection = Selection{doc::body_pos(0, 99), doc::body_pos(7, 0)};
    clamp_selection(session);
    EXPECT_EQ(session.selection.anchor, doc::body_pos(0, 3));
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{0});
}

TEST(Selection, SelectedTextJoinsParagraphs)
{
    auto session = session_new(doc::document_from_plain_text("hello\nworld"));
    // The anchor is the later end here, so the ends must be ordered before the text is cut:
    // "hello" from 1, a newline, then "world" up to 3.
    session.selection = Selection{doc::body_pos(1, 3), doc::body_pos(0, 1)};
    EXPECT_EQ(selected_text(session), "ello\nwor");
}

TEST(Selection, CellSelectionGoesStaleWhenTheCaretMoves)
{
    auto session = session_new(doc::new_document());
    // The first member records the selection the cells were chosen with; the cell selection counts
    // only while the session's selection still equals it.
    session.cell_selection = CellSelection{session.selection, {session.selection}, TableRange{}};
    EXPECT_TRUE(cell_selection(session).has_value());
    session.selection = selection_caret(doc::body_pos(0, 1));
    EXPECT_FALSE(cell_selection(session).has_value());
    // The stale value stays stored, so readers must ask cell_selection() and not test the field.
    EXPECT_TRUE(session.cell_selection.has_value());
}

TEST(Selection, CellsInRangeFollowGridSpans)
{
    doc::Table table;
    table.rows.resize(3);
    for (int r = 0; r < 3; ++r)
        table.rows[r].cells.resize(r == 0 ? 2 : 3);
    // The first cell of row 0 covers grid columns 0 and 1, so grid column 1 is cell 0 in that row
    // but cell 1 in the rows below.
    table.rows[0].cells[0].props.span = 2;
    TableRange range;
    range.first_row = 0;
    // Row 5 is past the three rows of the table; the answer simply ends at row 2.
    range.last_row = 5;
    range.first_col = 1;
    range.last_col = 1;
    const std::vector<CellIndex> expected = {{0, 0}, {1, 1}, {2, 1}};
    EXPECT_EQ(cells_in_cell_selection(range, table), expected);
}

TEST(Selection, GoBackCyclesFromNewestSkippingTheCaret)
{
    auto session = session_new(doc::document_from_plain_text("a\nb\nc"));
    const auto a = doc::body_pos(0, 1);
    const auto b = doc::body_pos(1, 1);
    const auto c = doc::body_pos(2, 1);
    session.edit_history = {a, b, c};
    session.selection = selection_caret(c);
    // Each answer is where the caret goes next.
    for (const auto& expected : {b, a, c}) {
        const auto answer = go_back(session);
        // This must be an ASSERT, as the next line dereferences the answer.
        ASSERT_EQ(answer, expected);
        session.selection = selection_caret(*answer);
    }
}

}
}
