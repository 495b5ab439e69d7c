/*
 * Checks the caret moves that need laid-out lines and pages, the command that places the caret
 * directly, and the text helpers for word stops and right-to-left letters. The layout tests fill a
 * line table with a chosen number of stops to a line and lines to a page, hand it to the session
 * and compare both the selection and the page hint, which records the page the caret is on.
 * Refused commands are checked for their message and for the selection they leave behind. The
 * helpers are called directly on strings, without a session.
 */
#include "engine/cmd/edit/caret.h"

#include "caret_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

TEST(CaretMove, VerticalMovesFollowTheCaretAcrossPages)
{
    const auto document = document_of({{"one"}, {"two"}, {"three"}});
    LineTable layout;
    // With two lines to a page, "one" and "two" fill page 0 and "three" starts page 1, so the step
    // down from "two" crosses the page edge.
    lay_out(layout, document, doc::StoryRef::body(), 20, 2);
    ASSERT_EQ(layout.pages, 2U);

    auto session = session_at(document, body_pos(1, 2));
    session.caret.geometry = &layout;
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 2)));
    EXPECT_EQ(session.caret.page_hint, 1U);
    run(session, "caret.up");
    EXPECT_EQ(session.selection, selection_caret(body_pos(1, 2)));
    EXPECT_EQ(session.caret.page_hint, 0U);
}

TEST(CaretMove, HomeAndEndGoToTheLineEnds)
{
    // "hello world" four stops to a line: "hell" | "o wo" | "rld".
    const auto document = document_of({{"hello world"}, {"x"}});
    LineTable layout;
    // The stops of the first paragraph fall into 0-3, 4-7 and 8-11. End from 4 gives 7 and not 8,
    // because 8 is already the first stop of the next line; the last line ends at 11, the end of
    // the text.
    lay_out(layout, document, doc::StoryRef::body(), 4, 50);
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"home on a middle line", body_pos(0, 6), "caret.home", body_pos(0, 4)},
        {"end on a middle line", body_pos(0, 4), "caret.end", body_pos(0, 7)},
        {"end on the last line", body_pos(0, 8), "caret.end", body_pos(0, 11)},
        {"home at a line start", body_pos(0, 8), "caret.home", body_pos(0, 8)},
        {"not laid out", doc::Pos{doc::StoryRef::part(7), {0}, 0}, "caret.end", doc::Pos{doc::StoryRef::part(7), {0}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(document);
        session.selection = selection_caret(c.from);
        session.caret.geometry = &layout;
        // Home and End drop this goal even when the caret has no line and stays where it is, as in
        // the part 7 case. The vertical moves differ: they keep the goal in that situation.
        session.caret.goal = GoalColumn{true, 5};
        auto result = execute(session, c.command, json::Value::object());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result->get("focus"), pos_value(c.to));
        EXPECT_EQ(*result->get("anchor"), pos_value(c.to));
        EXPECT_FALSE(session.caret.goal.set);
    }
}

TEST(CaretMove, PageMovesHitTheNeighbourPageAtTheCaretsColumn)
{
    // Six paragraphs, two lines to a page: three pages.
    const auto document = document_of({{"p0"}, {"p1 line"}, {"p2"}, {"p3 line"}, {"p4"}, {"p5 line"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 2);
    ASSERT_EQ(layout.pages, 3U);
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
        std::size_t page;
    };
    // The pages hold p0 and p1, p2 and p3, p4 and p5. A page move keeps the height on the page as
    // well as the column, so p1, the second line of page 0, leads to p3, the second line of page
    // 1. At the first and last page the same page is hit again, which gives the same position
    // back.
    const Case cases[] = {
        {"down", body_pos(1, 5), "caret.pageDown", body_pos(3, 5), 1},
        {"up", body_pos(3, 5), "caret.pageUp", body_pos(1, 5), 0},
        {"up on the first page", body_pos(1, 5), "caret.pageUp", body_pos(1, 5), 0},
        {"down on the last page hits it again", body_pos(4, 1), "caret.pageDown", body_pos(4, 1), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        session.caret.geometry = &layout;
        // This goal is neither used nor cleared. The caret at offset 5 stands at x 50 and lands at
        // offset 5 again; aiming at x 5 would have landed near the line's start.
        session.caret.goal = GoalColumn{true, 5};
        session.typing_props = doc::CharProps{};
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
        EXPECT_EQ(session.caret.page_hint, c.page);
        EXPECT_EQ(session.caret.goal, (GoalColumn{true, 5}));
        // The pending properties go even in the cases where the caret lands on the position it
        // came from, unlike a caret without a line in the next test.
        EXPECT_FALSE(session.typing_props.has_value());
    }
}

TEST(CaretMove, PageMovesLeaveACaretThatIsNotLaidOut)
{
    const auto document = document_of({{"abc"}});
    LineTable layout;  // no lines at all
    auto session = session_new(document);
    // A selection with two different ends shows that the command does not even collapse it. Since
    // nothing changes, the second command starts from the same state as the first.
    session.selection = Selection{body_pos(0, 0), body_pos(0, 2)};
    session.caret.geometry = &layout;
    session.typing_props = doc::CharProps{};
    for (std::string_view command : {"caret.pageDown", "caret.pageUp"}) {
        SCOPED_TRACE(std::string(command));
        run(session, command);
        EXPECT_EQ(session.selection, (Selection{body_pos(0, 0), body_pos(0, 2)}));
        EXPECT_TRUE(session.typing_props.has_value());
    }
}

TEST(CaretSet, PlacesTheCaretAtAClampedPosition)
{
    const std::string arabic = "\xD8\xB9\xD8\xB1";  // two letters, four bytes
    const auto document = document_of({{"abc"}, {arabic, true}});
    struct Case {
        std::string name;
        doc::Pos asked;
        doc::Pos expected;
    };
    // Clamping works on the path and on the offset: paragraph 9 becomes the last one, 40 becomes
    // the text's length of 3, and offset 3, in the middle of the second Arabic letter, goes back
    // to that letter's start at 2.
    const Case cases[] = {
        {"inside", body_pos(0, 1), body_pos(0, 1)},
        {"beyond the text", body_pos(0, 40), body_pos(0, 3)},
        {"inside a letter", body_pos(1, 3), body_pos(1, 2)},
        {"past the last paragraph", body_pos(9, 0), body_pos(1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(0, 0));
        session.caret.goal = GoalColumn{true, 5};
        run(session, "caret.set", json::Value::object({{"pos", pos_value(c.asked)}}));
        EXPECT_EQ(session.selection, selection_caret(c.expected));
        EXPECT_FALSE(session.caret.goal.set);
    }
    auto session = session_at(document, body_pos(0, 1));
    // With extend the anchor stays at (0, 1) and only the focus takes the asked position; offset 4
    // is the end of the Arabic paragraph and needs no clamping.
    run(session, "caret.set", json::Value::object({{"pos", pos_value(body_pos(1, 4))}, {"extend", true}}));
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 1), body_pos(1, 4)}));
}

TEST(CaretSet, HitsThePointOnAPage)
{
    auto document = document_of({{"first"}, {"second"}});
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, blocks_of({{"head"}})));
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 1);
    // The header on both pages, above the body.
    lay_out(layout, document, doc::StoryRef::part(header), 20, 1, 0);
    lay_out(layout, document, doc::StoryRef::part(header), 20, 1, 1);
    // Puts the header lines at y 20, so that the point with y 25 in the last case falls on them.
    for (auto& line : layout.lines) {
        if (line.story.is_part())
            line.y = 20;
    }
    struct Case {
        std::string name;
        json::Value params;
        doc::Pos expected;
        std::size_t page;
    };
    // Stops are 10 units apart, so x 31 is nearest to offset 3. A point right of and below the
    // text still gives the closest place, here the end of "first". A page of 1.7 is cut to 1, not
    // rounded to 2.
    const Case cases[] = {
        {"on a line", json::Value::object({{"page", 1}, {"x", 31}, {"y", kTop + 5}}), body_pos(1, 3), 1},
        {"between lines", json::Value::object({{"page", 0}, {"x", 500}, {"y", 400}}), body_pos(0, 5), 0},
        {"a fraction of a page", json::Value::object({{"page", 1.7}, {"x", 0}, {"y", kTop}}), body_pos(1, 0), 1},
        {"in the header",
         json::Value::object({{"page", 1}, {"x", 20}, {"y", 25}, {"story", json::Value::object({{"part", header}})}}),
         part_pos(header, 0, 2), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(0, 0));
        session.caret.geometry = &layout;
        run(session, "caret.set", c.params);
        EXPECT_EQ(session.selection, selection_caret(c.expected));
        // The position alone cannot tell the page here: the header stands on both pages with the
        // same offsets, and only the hint says which copy was hit.
        EXPECT_EQ(session.caret.page_hint, c.page);
    }
}

TEST(CaretSet, RefusesBadParameters)
{
    const auto document = document_of({{"one"}, {"two"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 1);
    ASSERT_EQ(layout.pages, 2U);
    struct Case {
        std::string name;
        json::Value params;
        std::string error;
    };
    // 1e39 is finite as a double but larger than the greatest float, about 3.4e38, so it is
    // refused like a missing coordinate. Page 2 is well formed and fails later, since one line to
    // a page leaves text on pages 0 and 1 only.
    const Case cases[] = {
        {"a number for pos", json::Value::object({{"pos", 5}}), "bad parameters: bad `pos`"},
        {"a pos without offset", json::Value::object({{"pos", json::Value::object({{"story", "body"}, {"path", json::Value::array({0})}})}}),
         "bad parameters: bad `pos`"},
        {"nothing", json::Value::object(), "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"no y", json::Value::object({{"page", 0}, {"x", 1}}), "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"a negative page", json::Value::object({{"page", -1}, {"x", 1}, {"y", 1}}),
         "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"x beyond single precision", json::Value::object({{"page", 0}, {"x", 1e39}, {"y", 1}}),
         "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"a page without text", json::Value::object({{"page", 2}, {"x", 72}, {"y", 100}}),
         "bad parameters: no text on that page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(0, 1));
        session.caret.geometry = &layout;
        const auto result = execute(session, "caret.set", c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.error);
        EXPECT_EQ(session.selection, selection_caret(body_pos(0, 1)));
        // A click on a page without text still puts the caret's page there.
        EXPECT_EQ(session.caret.page_hint, c.name == "a page without text" ? 2U : 0U);
    }
}

// --- Shared steps --------------------------------------------------------------------------------

TEST(CaretSteps, WordStopsOnCaretStopsOnly)
{
    struct Case {
        std::string text;
        std::size_t from;
        std::size_t next;
        std::size_t prev;
    };
    // Both helpers start from the same offset, so a row shows the stops on either side of it. In
    // the joiner row "a" takes one byte, the joiner three, "b" one and the space one, which puts
    // "c" at 6. The flag is two four-byte symbols passed as one, from 2 to 10.
    const Case cases[] = {
        {"", 0, 0, 0},
        {"ab cd", 5, 5, 3},
        {"ab cd", 40, 5, 3},  // beyond the text counts as its end
        {"ab cd", 1, 3, 0},
        {"  ab", 0, 2, 0},   // spaces alone at the start
        {"a\xE2\x80\x8D" "b c", 0, 6, 0},  // a joiner is part of the word
        {"x \xF0\x9F\x87\xB8\xF0\x9F\x87\xA6", 2, 10, 0},  // a flag is one non-word step; back over it to the word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " from " + std::to_string(c.from));
        EXPECT_EQ(next_word_stop(c.text, c.from), c.next);
        EXPECT_EQ(prev_word_stop(c.text, c.from), c.prev);
    }
}

TEST(CaretSteps, RightToLeftLettersAreFoundInEveryRange)
{
    struct Case {
        std::string name;
        std::string text;
        bool rtl;
    };
    // The pairs around U+0590 and U+0900 fix both edges of the lower range. Byte length must not
    // decide: the emoji and the two last letters take four bytes each, yet only the letters count.
    // In the Hebrew row an "a" comes first, so the search has to go on past a left-to-right
    // letter.
    const Case cases[] = {
        {"latin", "abc \xC3\xA9", false},
        {"just below hebrew", "\xD5\xBF", false},           // U+057F
        {"hebrew", "a\xD6\x90", true},                      // U+0590
        {"arabic extended", "\xE0\xA3\xBF", true},          // U+08FF
        {"devanagari", "\xE0\xA4\x80", false},              // U+0900
        {"hebrew presentation forms", "\xEF\xAC\x9D", true}, // U+FB1D
        {"arabic presentation forms b", "\xEF\xBB\xBF", true},  // U+FEFF
        {"emoji", "\xF0\x9F\x91\x8D", false},
        {"old south arabian", "\xF0\x90\xA9\xA0", true},    // U+10A60
        {"adlam", "\xF0\x9E\xA4\x80", true},                // U+1E900
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_rtl_char(c.text), c.rtl);
    }
}

}
}
