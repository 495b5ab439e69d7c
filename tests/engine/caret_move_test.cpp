/*
 * Checks where caret commands put the selection when they move by letter, word, paragraph, story,
 * line or page. A test builds a small document, opens a session at a start position, runs a
 * command by its id and compares the selection that results. Where line positions matter, a
 * hand-built line table is set as the session's caret geometry; with a null geometry the session
 * lays the document out itself. The goal column lives in the session from one command to the next,
 * so tests that run several commands depend on their order.
 */
#include "engine/cmd/edit/caret.h"

#include "caret_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

TEST(CaretMove, ArrowsStepLogicallyWhereTheLayoutIsNotAsked)
{
    // The layout below lists the stops of both lines backwards, so a visual step would go the
    // other way: it must not be asked for a left-to-right paragraph without right-to-left letters,
    // and its "not laid out" answer falls back to the logical step too.
    const auto document = document_of({{"abc"}, {"\xD8\xB9\xD8\xB1", true}});
    LineTable layout;
    // Offset 1 stands at x 20, so a step to the right on screen would reach x 30, which is offset
    // 0. The expected 2 can only come from a logical step. Paragraph 1 has no line here and so
    // gets the "not laid out" answer.
    layout.lines.push_back(Line{doc::StoryRef::body(), {0}, 0, kTop, 0, 3, true, false,
                                {{0, 30}, {1, 20}, {2, 10}, {3, 0}}});
    struct Case {
        std::string name;
        const CaretGeometry* geometry;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    // An Arabic letter takes two bytes, so one step from 0 ends at 2. The last two cases reach
    // that offset by opposite keys: the logical fallback sends Right forward, a real right-to-left
    // layout sends Left forward.
    const Case cases[] = {
        {"left to right, laid out", &layout, body_pos(0, 1), "caret.right", body_pos(0, 2)},
        {"right to left, not laid out", &layout, body_pos(1, 0), "caret.right", body_pos(1, 2)},
        // No view: the session's own layout puts offset 0 at the right edge, so Left goes forward.
        {"right to left, the session's layout", nullptr, body_pos(1, 0), "caret.left", body_pos(1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        session.caret.geometry = c.geometry;
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

// --- Words ---------------------------------------------------------------------------------------

TEST(CaretMove, WordMovesStopAtWordStarts)
{
    // from and to are byte offsets into the UTF-8 text, not letter counts. In the combining mark
    // case "cafe" takes four bytes, the accent two and the space one, so the next word starts at
    // 7.
    struct Case {
        std::string name;
        // A true second member makes the paragraph right-to-left, which swaps the sense of the two
        // commands. The mixed text has ten bytes of Arabic and a space, seven of Latin and a
        // space, then eight of emoji, so its stops are 11, 19 and 27.
        Para paragraph;
        std::uint64_t from;
        std::string_view command;
        std::uint64_t to;
    };
    // Going forward, a move passes the rest of the word and the spaces after it, but stops in
    // front of a full stop or a tab: "end." gives 3, and from 3 in "end. next" the full stop and
    // the space are passed together to reach 5. An apostrophe between letters belongs to the word,
    // a leading one does not. Going back, 5 in "end. next" leads to 0, because the space and the
    // full stop are passed on the way to a word start.
    const Case cases[] = {
        {"apostrophe inside a word", {"don't stop"}, 0, "caret.wordRight", 6},
        {"apostrophe before a word", {"'quoted"}, 0, "caret.wordRight", 1},
        {"full stop after a word", {"end."}, 0, "caret.wordRight", 3},
        {"full stop alone", {"end. next"}, 3, "caret.wordRight", 5},
        {"no-break space", {"a\xC2\xA0" "b"}, 0, "caret.wordRight", 3},
        {"tab", {"a\tb"}, 0, "caret.wordRight", 1},
        {"several spaces", {"a   b"}, 0, "caret.wordRight", 4},
        {"from inside a word", {"hello world"}, 2, "caret.wordRight", 6},
        {"combining mark", {"cafe\xCC\x81 bar"}, 0, "caret.wordRight", 7},
        {"emoji", {"hi \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD yo"}, 3, "caret.wordRight", 12},
        {"back to the word start", {"don't stop"}, 10, "caret.wordLeft", 6},
        {"back over the apostrophe", {"don't stop"}, 6, "caret.wordLeft", 0},
        {"back over punctuation", {"end. next"}, 5, "caret.wordLeft", 0},
        {"back from inside a word", {"hello world"}, 9, "caret.wordLeft", 6},
        // "مرحبا بالعالم": Word Left reads on in a right-to-left paragraph.
        {"arabic, left reads on", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", true},
         4, "caret.wordLeft", 11},
        {"arabic, right goes back", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", true},
         15, "caret.wordRight", 11},
        // "كَتَبَ الدرس": the vowel marks belong to the word.
        {"arabic with vowel marks", {"\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E \xD8\xA7\xD9\x84\xD8\xAF\xD8\xB1\xD8\xB3", true},
         0, "caret.wordLeft", 13},
        // "عـلي": the tatweel joins, it does not split.
        {"arabic tatweel", {"\xD8\xB9\xD9\x80\xD9\x84\xD9\x8A x", true}, 0, "caret.wordLeft", 9},
        // "مرحبا Calvera 👍🏽" in a right-to-left paragraph.
        {"mixed, left reads on", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Calvera \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
         11, "caret.wordLeft", 19},
        {"mixed, the emoji is one step", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Calvera \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
         19, "caret.wordLeft", 27},
        {"mixed, right goes back", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Calvera \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
         19, "caret.wordRight", 11},
        // Arabic text in a left-to-right paragraph keeps the paragraph's sense.
        {"arabic in a left-to-right paragraph", {"ab \xD8\xB9\xD8\xB1 cd"}, 3, "caret.wordRight", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document_of({c.paragraph}), body_pos(0, c.from));
        // The column is planted so that the check below can show the move clearing it; with no
        // goal set beforehand that check would prove nothing.
        session.caret.goal = GoalColumn{true, 5};
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(body_pos(0, c.to)));
        EXPECT_FALSE(session.caret.goal.set);
    }
}

// The break between two paragraphs is a step of its own: from the end of "one" the caret goes to
// offset 0 of "two", not past its first word. At either end of the story it stays put.
TEST(CaretMove, WordMovesCrossParagraphsAtTheirEnds)
{
    const auto document = document_of({{"one"}, {"two"}});
    struct Case {
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {body_pos(0, 3), "caret.wordRight", body_pos(1, 0)},
        {body_pos(1, 0), "caret.wordLeft", body_pos(0, 3)},
        {body_pos(1, 3), "caret.wordRight", body_pos(1, 3)},
        {body_pos(0, 0), "caret.wordLeft", body_pos(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + doc::fmt_block_path(c.from.path));
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

// --- Paragraphs and story ends -------------------------------------------------------------------

TEST(CaretMove, ParagraphMovesGoToParagraphStarts)
{
    auto document = document_of({{"one"}});
    document.body.push_back(doc::share_block(table_of({"cell"})));
    document.body.push_back(doc::share_block(doc::Block(paragraph({"three"}))));
    const doc::Pos cell{doc::StoryRef::body(), {1, 0, 0, 0}, 0};
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    // Up has two stages: from inside a paragraph to its start, and from there to the start of the
    // one before. The cell's text counts as a paragraph, so Up from (2, 0) lands in the table.
    // Down in the last paragraph has no next start to go to and ends at offset 5, the end of
    // "three".
    const Case cases[] = {
        {"up inside", body_pos(2, 3), "caret.paraUp", body_pos(2, 0)},
        {"up at a start", body_pos(2, 0), "caret.paraUp", cell},
        {"up at the first start", body_pos(0, 0), "caret.paraUp", body_pos(0, 0)},
        {"down", body_pos(0, 1), "caret.paraDown", cell},
        {"down in the last", body_pos(2, 1), "caret.paraDown", body_pos(2, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

TEST(CaretMove, DocumentStartAndEndStayInTheCaretsStory)
{
    auto document = document_of({{"body"}, {"text"}});
    // The header is a story with its own block numbering, so path {0} exists in it and in the body
    // alike. Only the story part of a position tells the two apart.
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, blocks_of({{"head"}, {"er"}})));
    struct Case {
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {body_pos(1, 2), "caret.docStart", body_pos(0, 0)},
        {body_pos(0, 2), "caret.docEnd", body_pos(1, 4)},
        {part_pos(header, 1, 1), "caret.docStart", part_pos(header, 0, 0)},
        {part_pos(header, 0, 1), "caret.docEnd", part_pos(header, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.from.story.is_body() ? " in the body" : " in the header"));
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
        // The first run has moved the caret, so the start is put back; otherwise the extending run
        // would take its anchor from c.to.
        session.selection = selection_caret(c.from);
        run(session, c.command, extending());
        EXPECT_EQ(session.selection, (Selection{c.from, c.to}));
    }
}

// --- Lines, pages and points ----------------------------------------------------------------------

// Without a view, the moves lay the document out through the session's own layout: "alpha" and
// "beta" on the first page, "gamma" after a page break on the second.
TEST(CaretMove, LineAndPageMovesWithoutAViewUseTheSessionsLayout)
{
    // The page break puts gamma on the second page whatever height the fonts give a line, so the
    // page moves have a known target.
    auto gamma = paragraph({"gamma"});
    gamma.edit().props().pageBreakBefore = true;
    auto document = doc::new_document();
    document.body = blocks_of({{"alpha"}, {"beta"}});
    document.body.push_back(doc::share_block(doc::Block(std::move(gamma))));
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        json::Value params;
        doc::BlockPath path;                // where the focus lands
        std::optional<std::uint64_t> off;  // and at which offset, where fonts do not decide it
    };
    const auto none = json::Value::object();
    const Case cases[] = {
        {"down to the next line", body_pos(0, 2), "caret.down", none, {1}, std::nullopt},
        {"down onto the next page", body_pos(1, 1), "caret.down", none, {2}, std::nullopt},
        {"up from the first line goes to the story's start", body_pos(0, 2), "caret.up", none, {0}, 0},
        {"down from the last line goes to the story's end", body_pos(2, 2), "caret.down", none, {2}, 5},
        {"up onto the previous page", body_pos(2, 1), "caret.up", none, {1}, std::nullopt},
        {"line start", body_pos(1, 3), "caret.home", none, {1}, 0},
        {"line end", body_pos(1, 1), "caret.end", none, {1}, 4},
        {"page down", body_pos(0, 1), "caret.pageDown", none, {2}, std::nullopt},
        {"page up", body_pos(2, 1), "caret.pageUp", none, {0}, std::nullopt},
        {"a point on the second page", body_pos(0, 1), "caret.set",
         json::Value::object({{"page", 1}, {"x", 80}, {"y", 80}}), {2}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        // With a geometry already set, the cases could pass without touching the session's own
        // layout.
        ASSERT_EQ(session.caret.geometry, nullptr);
        const auto result = execute(session, c.command, c.params);
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_TRUE(session.selection.collapsed());
        EXPECT_EQ(session.selection.focus.path, c.path);
        if (c.off) {
            EXPECT_EQ(session.selection.focus.off, *c.off);
        }
    }
    // Extending moves only the focus, and the goal column found on the way down is kept.
    auto session = session_at(document, body_pos(0, 2));
    run(session, "caret.down", extending());
    EXPECT_EQ(session.selection.anchor, body_pos(0, 2));
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{1});
    EXPECT_TRUE(session.caret.goal.set);
}

TEST(CaretMove, VerticalMovesKeepTheGoalColumnThroughShortLines)
{
    const auto document = document_of({{"aaaaaaaaaa"}, {"bb"}, {"cccccccccc"}});
    LineTable layout;
    // Twenty stops to a line and fifty lines to a page keep each paragraph on one line and the
    // whole text on one page. A stop is 10 units wide, so offset 7 stands at x 70.
    lay_out(layout, document, doc::StoryRef::body(), 20, 50);

    auto session = session_at(document, body_pos(0, 7));
    session.caret.geometry = &layout;
    // "bb" ends at x 20, so the caret is held at offset 2 while the goal stays at 70. That is how
    // the second Down gets back to offset 7.
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(1, 2)));
    EXPECT_EQ(session.caret.goal, (GoalColumn{true, 70}));
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 7)));
    run(session, "caret.up", extending());
    EXPECT_EQ(session.selection, (Selection{body_pos(2, 7), body_pos(1, 2)}));

    // Home clears the goal, so the next step down aims at the caret's own column.
    session.selection = selection_caret(body_pos(0, 7));
    // Down leaves the caret at (1, 2) with the goal at 70. If that goal outlived Home, the last
    // Down would land at offset 7 instead of 0.
    run(session, "caret.down");
    run(session, "caret.home");
    EXPECT_FALSE(session.caret.goal.set);
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 0)));
}

TEST(CaretMove, VerticalMovesPastTheFirstAndLastLineGoToTheStoryEnds)
{
    auto document = document_of({{"body"}});
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, blocks_of({{"head line"}, {"two"}})));
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 50);
    // Four stops to a line break "head line" into 0-3, 4-7 and 8-9. Both stories share one table,
    // so a move has to look for its target among the lines of the caret's own story.
    lay_out(layout, document, doc::StoryRef::part(header), 4, 50);
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"up from the header's first line", part_pos(header, 0, 2), "caret.up", part_pos(header, 0, 0)},
        {"down from the header's last line", part_pos(header, 1, 1), "caret.down", part_pos(header, 1, 3)},
        {"down to the header's next line", part_pos(header, 0, 2), "caret.down", part_pos(header, 0, 5)},
        {"not laid out", doc::Pos{doc::StoryRef::part(99), {0}, 0}, "caret.down", doc::Pos{doc::StoryRef::part(99), {0}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(document);
        session.selection = selection_caret(c.from);
        session.caret.geometry = &layout;
        // Aims at the goal's x, which a found target keeps and a missing one leaves alone.
        session.caret.goal = GoalColumn{true, 12};
        // The handler's own answer; the executor clamps a part that does not exist afterwards.
        auto result = execute(session, c.command, json::Value::object());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result->get("focus"), pos_value(c.to));
        EXPECT_EQ(session.caret.goal, (GoalColumn{true, 12}));
    }
}

}
}
