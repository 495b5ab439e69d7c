/*
 * Checks the selection commands by running them on small documents and comparing the anchor and
 * focus they leave with positions counted by hand. The tests cover the records in the command
 * table, units around a caret, dragging by units, clamping, collapsing, growing a selection step
 * by step, and error messages; a last one covers repeating a change. Offsets are bytes within a
 * paragraph. Anchor and focus are compared in order and not as a plain range, because a drag or a
 * later extension depends on which end is fixed.
 */
#include "engine/cmd/edit/select.h"

#include "caret_fixtures.h"

#include "doc/edit/edit.h"
#include "engine/command_table.h"

#include <gtest/gtest.h>

#include <tuple>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Used where a test needs parameters that are incomplete or of the wrong type, written as plain
// JSON.
json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// Compares each record field by field with the table, so a changed label, menu group or shortcut
// is noticed here. An empty `shortcut` means the command has none, and none of these commands may
// be marked as changing the document.
TEST(SelectCommands, RecordsKeepTheirTexts)
{
    struct Row {
        std::string_view id;
        std::string_view label;
        std::string_view group;
        std::string_view shortcut;
    };
    const Row rows[] = {
        {"select.all", "Select All", "Home › Editing › Select", "Mod+A"},
        {"select.range", "Select Range", "Navigation", ""},
        {"select.word", "Select Word", "Navigation", ""},
        {"select.sentence", "Select Sentence", "Navigation", ""},
        {"select.paragraph", "Select Paragraph", "Navigation", ""},
        {"select.dragUnit", "Extend Selection by Units", "Navigation", ""},
        {"select.line", "Select Line", "Navigation", ""},
        {"select.collapse", "Collapse Selection", "Navigation", "Escape"},
        {"select.similar", "Select Text with Similar Formatting", "Home › Editing › Select", ""},
        {"select.extend", "Extend Selection", "Editing › Selection", "F8"},
        {"select.column", "Column Selection", "Editing › Selection", "Mod+Shift+F8"},
    };
    const auto table = command_table_new();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id));
        const CommandSpec* spec = command_spec_by_id(table, row.id);
        // An ASSERT, because an unknown id gives a null pointer and the lines below read through
        // it.
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->label, row.label);
        EXPECT_EQ(spec->group, row.group);
        EXPECT_EQ(spec->shortcut, row.shortcut);
        EXPECT_FALSE(spec->changes_document);
    }
}

// Word, sentence and paragraph units around a caret, from the cases writers meet daily.
TEST(SelectCommands, UnitsAroundTheCaret)
{
    struct Case {
        std::string name;
        std::vector<std::string> paragraphs;
        doc::Pos caret;
        std::string_view command;
        doc::Pos anchor;
        doc::Pos focus;
    };
    // A unit takes the spaces that follow it: in "say hello  world" the word at offset 6 starts at
    // 4, ends at 9 and takes two spaces, so the focus is 11. A caret at 3, right behind "say",
    // still belongs to that word. In the Arabic case the question mark and its space end at byte
    // 9, but the sentence goes on through six more bytes of letters and the full stop with its
    // space, to 17.
    const Case cases[] = {
        {"word with both spaces", {"say hello  world"}, body_pos(0, 6), "select.word", body_pos(0, 4), body_pos(0, 11)},
        {"word ending at caret", {"say hello  world"}, body_pos(0, 3), "select.word", body_pos(0, 0), body_pos(0, 4)},
        {"comma between spaces", {"a , b"}, body_pos(0, 2), "select.word", body_pos(0, 2), body_pos(0, 4)},
        {"middle sentence", {"One. Two! Three"}, body_pos(0, 6), "select.sentence", body_pos(0, 5), body_pos(0, 10)},
        {"last sentence", {"One. Two! Three"}, body_pos(0, 12), "select.sentence", body_pos(0, 10), body_pos(0, 15)},
        {"Arabic question mark runs on", {"\xD9\x84\xD9\x85\xD8\xA7\xD8\x9F \xD9\x86\xD8\xB9\xD9\x85. x"},
         body_pos(0, 2), "select.sentence", body_pos(0, 0), body_pos(0, 17)},
        {"paragraph takes its mark", {"first", "second"}, body_pos(0, 2), "select.paragraph", body_pos(0, 0),
         body_pos(1, 0)},
        {"last paragraph ends at its text", {"first", "second"}, body_pos(1, 2), "select.paragraph", body_pos(1, 0),
         body_pos(1, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Para> paras;
        for (const auto& text : c.paragraphs)
            paras.push_back({text});
        auto session = session_at(document_of(paras), c.caret);
        const auto result = run(session, c.command);
        EXPECT_EQ(session.selection.anchor, c.anchor);
        EXPECT_EQ(session.selection.focus, c.focus);
        EXPECT_EQ(*result.get("focus"), pos_value(c.focus));
    }
}

// In the body a paragraph selection runs on to the start of the next paragraph. In a table cell it
// has to stop at the text's end, offset 9 of "cell text", so that the selection does not reach out
// of the cell.
TEST(SelectCommands, ParagraphInACellEndsAtItsText)
{
    doc::Document document = document_of({{"before"}});
    document.body.push_back(doc::share_block(table_of({"cell text", "other"})));
    document.body.push_back(doc::share_block(doc::Block(paragraph({"after"}))));
    // The leading 1 is the table's place in the body, after "before"; the zeros lead down to the
    // paragraph of its first cell.
    const doc::Pos in_cell{doc::StoryRef{}, doc::BlockPath{1, 0, 0, 0}, 3};
    auto session = session_at(std::move(document), in_cell);
    run(session, "select.paragraph");
    EXPECT_EQ(session.selection.anchor, (doc::Pos{doc::StoryRef{}, doc::BlockPath{1, 0, 0, 0}, 0}));
    EXPECT_EQ(session.selection.focus, (doc::Pos{doc::StoryRef{}, doc::BlockPath{1, 0, 0, 0}, 9}));
}

// The second call starts from a selection that already covers the story and must change nothing,
// so the command can be repeated freely.
TEST(SelectCommands, AllSelectsTheStoryAndThenStays)
{
    auto session = session_at(document_of({{"one"}, {"two"}}), body_pos(0, 1));
    run(session, "select.all");
    EXPECT_EQ(session.selection.anchor, body_pos(0, 0));
    EXPECT_EQ(session.selection.focus, body_pos(1, 3));
    const auto before = session.selection;
    run(session, "select.all");
    EXPECT_EQ(session.selection, before);
}

// An offset beyond the text is cut to its length, so 99 in "hello" becomes 5, and an anchor that
// lies after the focus is not swapped with it. With `end` the caret goes to the later position,
// (1, 2), though that is the anchor here; without it the caret goes to the earlier one, (0, 1).
TEST(SelectCommands, RangeClampsAndCollapseTakesTheAskedEnd)
{
    auto session = session_at(document_of({{"hello"}, {"world"}}), body_pos(0, 0));
    run(session, "select.range",
        json::Value::object({{"anchor", pos_value(body_pos(1, 2))}, {"focus", pos_value(body_pos(0, 99))}}));
    EXPECT_EQ(session.selection.anchor, body_pos(1, 2));
    EXPECT_EQ(session.selection.focus, body_pos(0, 5));
    run(session, "select.collapse", params_of(R"({"end": true})"));
    EXPECT_EQ(session.selection, selection_caret(body_pos(1, 2)));

    run(session, "select.range",
        json::Value::object({{"anchor", pos_value(body_pos(1, 2))}, {"focus", pos_value(body_pos(0, 1))}}));
    run(session, "select.collapse");
    EXPECT_EQ(session.selection, selection_caret(body_pos(0, 1)));
}

TEST(SelectCommands, BadParametersNameTheKey)
{
    struct Case {
        std::string_view id;
        std::string_view params;
        std::string_view message;
    };
    // The drag cases show the order of checking: `unit` first, then `pos`, `start` and `end`. With
    // `start` given but both `pos` and `end` missing, `pos` is the one named. `message()` puts
    // "bad parameters: " in front of the text.
    const Case cases[] = {
        {"select.range", R"({"focus": {"block": 0, "off": 0}})", "bad parameters: bad `anchor`"},
        {"select.range", R"({"anchor": {"block": 0, "off": 0}, "focus": 3})", "bad parameters: bad `focus`"},
        {"select.dragUnit", R"({"unit": "page"})",
         "bad parameters: `unit` must be word, sentence, line, paragraph or document"},
        {"select.dragUnit", R"({"unit": "word", "start": {"block": 0, "off": 0}})", "bad parameters: bad `pos`"},
        {"select.dragUnit", R"({"unit": "word", "pos": {"block": 0, "off": 0}})", "bad parameters: bad `start`"},
        {"select.dragUnit", R"({"unit": "word", "pos": {"block": 0, "off": 0}, "start": {"block": 0, "off": 0}})",
         "bad parameters: bad `end`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        auto session = session_at(document_of({{"alpha beta"}}), body_pos(0, 2));
        const auto before = session.selection;
        auto result = execute(session, c.id, params_of(c.params));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.selection, before);
    }
}

// `start` and `end` are the unit first clicked, here "beta" with its two spaces, offsets 12 to 18,
// and `pos` is where the pointer is now.
TEST(SelectCommands, DragByWordsKeepsTheClickedWord)
{
    // Double-click on "beta", then drag back into "alpha": the selection keeps "beta" whole and
    // grows to the start of "alpha".
    auto session = session_at(document_of({{"alpha gamma beta  delta"}}), body_pos(0, 0));
    const auto params = json::Value::object({{"unit", "word"},
                                             {"start", pos_value(body_pos(0, 12))},
                                             {"end", pos_value(body_pos(0, 18))},
                                             {"pos", pos_value(body_pos(0, 2))}});
    run(session, "select.dragUnit", params);
    // Dragging back puts the anchor at the far end of the clicked word, 18, so that the word stays
    // selected while the focus moves to 0.
    EXPECT_EQ(session.selection.anchor, body_pos(0, 18));
    EXPECT_EQ(session.selection.focus, body_pos(0, 0));

    // Forwards the anchor is the clicked word's start. Offset 20 lies in "delta", which runs from
    // 18 to 23, so the focus goes to 23, the end of the text.
    auto forward = json::Value::object({{"unit", "word"},
                                        {"start", pos_value(body_pos(0, 0))},
                                        {"end", pos_value(body_pos(0, 6))},
                                        {"pos", pos_value(body_pos(0, 20))}});
    run(session, "select.dragUnit", forward);
    EXPECT_EQ(session.selection.anchor, body_pos(0, 0));
    EXPECT_EQ(session.selection.focus, body_pos(0, 23));
}

TEST(SelectCommands, LineTakesTheWrapSpacesAndTheLastLineItsMark)
{
    // "aaaa bbbb cccc" laid out five stops to a line: "aaaa ", "bbbb ", "cccc".
    auto document = document_of({{"aaaa bbbb cccc"}, {"next"}});
    LineTable table;
    lay_out(table, document, doc::StoryRef{}, 5, 40);
    auto session = session_at(std::move(document), body_pos(0, 6));
    session.caret.geometry = &table;
    run(session, "select.line");
    EXPECT_EQ(session.selection.anchor, body_pos(0, 5));
    EXPECT_EQ(session.selection.focus, body_pos(0, 10));
    // `pos` takes the place of the current selection. Offset 12 is on the line "cccc", the last of
    // its paragraph, so the focus passes the paragraph mark to the start of "next".
    run(session, "select.line", json::Value::object({{"pos", pos_value(body_pos(0, 12))}}));
    EXPECT_EQ(session.selection.anchor, body_pos(0, 10));
    EXPECT_EQ(session.selection.focus, body_pos(1, 0));
    session.caret.geometry = nullptr;
}

}
}

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

TEST(SelectCommands, ExtendGrowsByWordSentenceParagraphAndStory)
{
    auto session = session_at(document_of({{"One two. Three four."}, {"next"}}), body_pos(0, 10));
    // Each step grows the selection the one before it left. From the caret at 10 these are "Three
    // " (9 to 15), the sentence up to 20, the paragraph with its mark, and the whole story up to
    // the end of "next".
    const std::pair<doc::Pos, doc::Pos> steps[] = {
        {body_pos(0, 9), body_pos(0, 15)},
        {body_pos(0, 9), body_pos(0, 20)},
        {body_pos(0, 0), body_pos(1, 0)},
        {body_pos(0, 0), body_pos(1, 4)},
    };
    for (const auto& [anchor, focus] : steps) {
        run(session, "select.extend");
        EXPECT_EQ(session.selection, (Selection{anchor, focus}))
            << session.selection.anchor.path[0] << ":" << session.selection.anchor.off << " "
            << session.selection.focus.path[0] << ":" << session.selection.focus.off;
    }
}

TEST(SelectCommands, SimilarSelectsFromTheFirstToTheLastRunFormattedAlike)
{
    auto document = document_of({{"plain bold plain"}, {"more bold"}});
    // Makes "bold" bold in both paragraphs: offsets 6 to 10 in the first and 5 to 9 in the second.
    // The caret at 7 lies in the first of them.
    for (const auto& [block, a, b] : {std::tuple{0U, 6U, 10U}, std::tuple{1U, 5U, 9U}}) {
        auto& paragraph = *MUST(doc::paragraph_mut_at(document, {}, {block}));
        MUST(doc::apply_char_props(paragraph, a, b, [](doc::CharProps& p) { p.bold = true; }));
    }
    auto session = session_at(std::move(document), body_pos(0, 7));
    const auto result = run(session, "select.similar");
    EXPECT_EQ(*result.get("runs"), json::Value(2U));
    // A selection is one continuous range, so it also covers the plain text between the two runs;
    // `runs` tells how many were really alike.
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 6), body_pos(1, 9)}));
}

// A fresh session has nothing to repeat and says so. After that, undoing the insertion does not
// make the command forget it: the text goes from "axb" back to "ab", and repeating inserts the "x"
// at offset 1 again.
TEST(SelectCommands, RepeatRunsTheLastChangeAgain)
{
    auto session = session_at(document_of({{"ab"}}), body_pos(0, 1));
    auto nothing = execute(session, "edit.repeat", json::Value::object());
    ASSERT_FALSE(nothing.has_value());
    EXPECT_EQ(nothing.error().message(), "nothing to repeat");
    run(session, "text.insert", json::Value::object({{"text", "x"}}));
    run(session, "edit.undo");
    run(session, "edit.repeat");
    EXPECT_EQ(doc::paragraph_at(session.document, {}, {0})->text(), "axb");
}

}
}
