/*
 * Checks the texts and flags under which the caret commands are registered, then the arrow keys:
 * which offset a step reaches, which end of a selection it collapses to and when it extends
 * instead. Steps come in two kinds, and the line table given to the session decides which one is
 * seen. An empty table leaves the arrows to step through the text in logical order, while listed
 * stops let them follow the screen through right-to-left text. The tests also follow two pieces of
 * session state that moves may drop, the goal column and the pending typing properties.
 */
#include "engine/cmd/edit/caret.h"

#include "caret_fixtures.h"

#include "engine/command_table.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// --- The records ---------------------------------------------------------------------------------

TEST(CaretCommands, RecordsKeepTheirTexts)
{
    struct Row {
        std::string_view id;
        std::string_view label;
        std::string_view shortcut;
    };
    const Row rows[] = {
        {"caret.left", "Left", "Left"},
        {"caret.right", "Right", "Right"},
        {"caret.up", "Up", "Up"},
        {"caret.down", "Down", "Down"},
        {"caret.wordLeft", "Word Left", "Mod+Left / Alt+Left"},
        {"caret.wordRight", "Word Right", "Mod+Right / Alt+Right"},
        {"caret.home", "Line Start", "Home"},
        {"caret.end", "Line End", "End"},
        {"caret.paraUp", "Paragraph Up", "Mod+Up / Alt+Up"},
        {"caret.paraDown", "Paragraph Down", "Mod+Down / Alt+Down"},
        {"caret.docStart", "Document Start", "Mod+Home"},
        {"caret.docEnd", "Document End", "Mod+End"},
        {"caret.pageUp", "Page Up", "PageUp"},
        {"caret.pageDown", "Page Down", "PageDown"},
        {"caret.set", "Set Caret", ""},
        {"select.text", "Select Text", ""},
    };
    const auto table = command_table_new();
    const auto session = session_new(doc::new_document());
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id));
        const CommandSpec* spec = command_spec_by_id(table, row.id);
        // An unknown id gives a null pointer, and the checks that follow read through it, so the
        // test has to stop here.
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->label, row.label);
        EXPECT_EQ(spec->shortcut, row.shortcut);
        EXPECT_EQ(spec->group, "Navigation");
        // The text is compared letter for letter. Two commands have parameter texts of their own;
        // the other rows share the one with the optional extend flag.
        const std::string_view params = row.id == "caret.set"
                                            ? R"({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})"
                                        : row.id == "select.text" ? R"({"text": string, "occurrence"?: n})"
                                                                  : R"({"extend"?: bool})";
        EXPECT_EQ(spec->params, params);
        EXPECT_FALSE(spec->changes_document);
        ASSERT_NE(spec->availability, nullptr);
        // The callback is given a session on a new document, so the commands have to be available
        // without any text typed or selected first.
        EXPECT_EQ(spec->availability(session), std::nullopt);
    }
}

// --- Logical steps -------------------------------------------------------------------------------

TEST(CaretMove, ArrowsStepOverWholeClusters)
{
    auto with_object = paragraph({"ab"});
    // The object goes between "a" and "b" and takes three bytes of the paragraph's text, so its
    // cluster runs from 1 to 4 and "b" follows at 4.
    MUST(doc::insert_object_in_paragraph(with_object, 1, doc::InlineObject{doc::InlineObject::Image{}}, {}));
    struct Case {
        std::string name;
        doc::Paragraph paragraph;
        std::uint64_t from;
        std::string_view command;
        std::uint64_t to;
    };
    // Offsets count bytes, and a step must not stop inside a cluster. The emoji with skin tone is
    // two four-byte characters, from 1 to 9. The family is three of them tied by two three-byte
    // joiners, 12 + 6 = 18. The Arabic letter and its two marks take two bytes each, from 1 to 7.
    const Case cases[] = {
        {"combining mark", paragraph({"e\xCC\x81x"}), 0, "caret.right", 3},
        {"combining mark back", paragraph({"e\xCC\x81x"}), 3, "caret.left", 0},
        {"inline object", with_object, 1, "caret.right", 4},
        {"inline object back", with_object, 4, "caret.left", 1},
        {"emoji with skin tone", paragraph({"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b"}), 1, "caret.right", 9},
        {"family emoji", paragraph({"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}), 0,
         "caret.right", 18},
        {"flag", paragraph({"\xF0\x9F\x87\xB8\xF0\x9F\x87\xA6" "x"}), 8, "caret.left", 0},
        // Arabic letter with fatha and shadda in a left-to-right paragraph: where the layout has no
        // line for the caret the arrows step logically, still a whole cluster at a time.
        {"arabic marks", paragraph({"a\xD8\xA8\xD9\x8E\xD9\x91"}), 1, "caret.right", 7},
        {"arabic marks back", paragraph({"a\xD8\xA8\xD9\x8E\xD9\x91"}), 7, "caret.left", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = doc::new_document();
        document.body = {doc::share_block(doc::Block(c.paragraph))};
        auto session = session_at(std::move(document), body_pos(0, c.from));
        // An empty table is not the same as no table. With a null geometry the session would lay
        // the text out itself and the Arabic cases could step visually; here the caret has no
        // line, which forces the logical step.
        const LineTable no_lines;
        session.caret.geometry = &no_lines;
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(body_pos(0, c.to)));
    }
}

TEST(CaretMove, ArrowsCrossParagraphsAndCellsAndStopAtTheStoryEnds)
{
    auto document = document_of({{"ab"}});
    document.body.push_back(doc::share_block(table_of({"c1", "c2"})));
    document.body.push_back(doc::share_block(doc::Block(paragraph({"z"}))));
    const doc::Pos first_cell{doc::StoryRef::body(), {1, 0, 0, 0}, 0};
    const doc::Pos second_cell_end{doc::StoryRef::body(), {1, 0, 1, 0}, 2};
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    // The steps follow reading order through the table: the end of "ab" leads straight into the
    // first cell, and the end of the second cell leads to the paragraph after the table. The table
    // block itself is not a stop. At the two ends of the story the caret stays where it is.
    const Case cases[] = {
        {"into the first cell", body_pos(0, 2), "caret.right", first_cell},
        {"back out of it", first_cell, "caret.left", body_pos(0, 2)},
        {"from the last cell on", second_cell_end, "caret.right", body_pos(2, 0)},
        {"back into the last cell", body_pos(2, 0), "caret.left", second_cell_end},
        {"story start", body_pos(0, 0), "caret.left", body_pos(0, 0)},
        {"story end", body_pos(2, 1), "caret.right", body_pos(2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

TEST(CaretMove, ArrowsCollapseASelectionTowardTheirSide)
{
    struct Case {
        std::string name;
        bool rtl;
        std::string_view command;
        std::uint64_t to;
    };
    // The selection covers 2 to 8, and an arrow goes to the end on its own side without a further
    // step. In a right-to-left paragraph the left side is the later offset, so Left gives 8. The
    // letters are Latin in both cases, so the paragraph's direction decides and not its text.
    const Case cases[] = {
        {"left, left to right", false, "caret.left", 2},
        {"right, left to right", false, "caret.right", 8},
        {"left, right to left", true, "caret.left", 8},
        {"right, right to left", true, "caret.right", 2},
    };
    for (const auto& c : cases) {
        // Both orders of anchor and focus must give the same result, because the side is chosen by
        // position in the text and not by which end moves.
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(c.name + (backwards ? ", focus first" : ", anchor first"));
            auto session = session_new(document_of({{"abcdefghij", c.rtl}}));
            session.selection = backwards ? Selection{body_pos(0, 8), body_pos(0, 2)}
                                          : Selection{body_pos(0, 2), body_pos(0, 8)};
            session.typing_props = doc::CharProps{};
            session.caret.goal = GoalColumn{true, 30};
            run(session, c.command);
            EXPECT_EQ(session.selection, selection_caret(body_pos(0, c.to)));
            // Collapsing is no move: the typing properties stay; the goal column goes.
            EXPECT_TRUE(session.typing_props.has_value());
            EXPECT_FALSE(session.caret.goal.set);
        }
    }
}

TEST(CaretMove, CollapsingWithTheFocusOnATableTakesTheArrowsSide)
{
    auto document = document_of({{"abc"}});
    document.body.push_back(doc::share_block(table_of({"x"})));
    // This path names the table block itself and not a paragraph in a cell, so there is no
    // paragraph at the focus to take a direction from. Left then takes the earlier end and Right
    // the later one, as in left-to-right text.
    const doc::Pos on_table = body_pos(1, 0);
    for (const auto& [command, expected] : {std::pair{"caret.left", body_pos(0, 1)}, std::pair{"caret.right", on_table}}) {
        SCOPED_TRACE(command);
        auto session = session_new(document);
        session.selection = Selection{body_pos(0, 1), on_table};
        // The command's own answer is compared and not the session's selection, so the check does
        // not depend on what the session makes of a position on a table.
        const auto result = run(session, command);
        const auto caret = pos_value(expected);
        EXPECT_EQ(result, json::Value::object({{"anchor", caret}, {"focus", caret}}));
    }
}

TEST(CaretMove, ExtendCountsOnlyWhenTrue)
{
    struct Case {
        std::string name;
        json::Value params;
        Selection expected;
    };
    // Only the boolean true extends. Other values, even parameters that are not an object, are not
    // refused: the command runs as a plain move from 2 to 3.
    const Case cases[] = {
        {"true", extending(), Selection{body_pos(0, 2), body_pos(0, 3)}},
        {"false", json::Value::object({{"extend", false}}), selection_caret(body_pos(0, 3))},
        {"a string", json::Value::object({{"extend", "true"}}), selection_caret(body_pos(0, 3))},
        {"a number", json::Value::object({{"extend", 1}}), selection_caret(body_pos(0, 3))},
        {"not an object", json::Value(true), selection_caret(body_pos(0, 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document_of({{"abcdef"}}), body_pos(0, 2));
        run(session, "caret.right", c.params);
        EXPECT_EQ(session.selection, c.expected);
    }
}

TEST(CaretMove, EveryMoveDropsThePendingTypingProperties)
{
    auto session = session_at(document_of({{"one two"}, {"three"}}), body_pos(0, 3));
    // One session runs through the whole list, so the order matters: it goes from (0, 3) to 2, 3,
    // 0 and 4 in the first paragraph, back to its start, down to (1, 0), and then to the start and
    // the end of the document. The caret really moves with each command. The properties are
    // planted again before each run, since the run before has dropped them.
    for (std::string_view command : {"caret.left", "caret.right", "caret.wordLeft", "caret.wordRight", "caret.paraUp",
                                     "caret.paraDown", "caret.docStart", "caret.docEnd"}) {
        SCOPED_TRACE(std::string(command));
        session.typing_props = doc::CharProps{};
        run(session, command);
        EXPECT_FALSE(session.typing_props.has_value());
    }
    session.typing_props = doc::CharProps{};
    run(session, "caret.set", json::Value::object({{"pos", pos_value(body_pos(1, 2))}}));
    EXPECT_FALSE(session.typing_props.has_value());
}

// --- Visual steps --------------------------------------------------------------------------------

TEST(CaretMove, ArrowsMoveVisuallyThroughRightToLeftLines)
{
    // "مرحبا بكم" (eight letters and a space, 17 bytes) in a right-to-left paragraph between two
    // left-to-right ones, laid out four caret stops to a line: 0-6 | 8-13 | 15-17.
    const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85";
    const auto document = document_of({{"ab"}, {arabic, true}, {"cd"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 4, 50);
    struct Case {
        std::string name;
        std::uint64_t from;
        std::string_view command;
        doc::Pos to;
    };
    // The stops are 0, 2, 4, 6, then 8, 10, 11, 13, then 15, 17. Left moves toward higher offsets,
    // and at the left end of a line, 6, it goes on to 8, the first stop of the next line. Past the
    // paragraph's end at 17 it enters "cd" at 0, and Right from 0 enters "ab" at its end, 2.
    const Case cases[] = {
        {"left reads on", 0, "caret.left", body_pos(1, 2)},
        {"right goes back", 4, "caret.right", body_pos(1, 2)},
        {"left at the line's left end goes to the next line", 6, "caret.left", body_pos(1, 8)},
        {"right at a line's start goes back to the line before", 8, "caret.right", body_pos(1, 6)},
        {"left at the paragraph's end goes to the next paragraph", 17, "caret.left", body_pos(2, 0)},
        {"right at the paragraph's start goes to the one before", 0, "caret.right", body_pos(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(1, c.from));
        session.caret.geometry = &layout;
        // Horizontal steps drop the goal column even when they change lines, so it is planted here
        // to make that visible.
        session.caret.goal = GoalColumn{true, 5};
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
        EXPECT_FALSE(session.caret.goal.set);
    }
}

TEST(CaretMove, ArrowsFollowTheScreenInMixedLines)
{
    // "ab عر" in a left-to-right paragraph shows the Arabic word reversed: a b ␠ ر ع. The caret
    // offsets with their x, as a layout lists them: after the space (2) the logical order jumps.
    const std::string text = "ab \xD8\xB9\xD8\xB1";
    const auto document = document_of({{text}, {"next"}});
    LineTable layout;
    // Sorted by x the stops read 0, 1, 2, 7, 5, 3. The end of the text, offset 7, stands at x 30
    // in the middle of the line, while the start of the Arabic word, offset 3, stands at the right
    // edge at x 50.
    layout.lines.push_back(Line{doc::StoryRef::body(), {0}, 0, kTop, 0, 7, true, false,
                                {{0, 0}, {1, 10}, {2, 20}, {3, 50}, {5, 40}, {7, 30}}});
    layout.lines.push_back(Line{doc::StoryRef::body(), {1}, 0, kTop + kLineHeight, 0, 4, true, false,
                                {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}});
    struct Case {
        std::uint64_t from;
        std::string_view command;
        doc::Pos to;
    };
    // Right climbs through x 20, 30, 40 and 50, which gives 2, 7, 5, 3. A logical step from 7
    // would leave the paragraph, since the text ends there, but on screen there are still stops to
    // its right. The paragraph is left from 3 instead, the stop with the greatest x, and the caret
    // enters the next one at its start.
    const Case cases[] = {
        {2, "caret.right", body_pos(0, 7)},
        {7, "caret.right", body_pos(0, 5)},
        {5, "caret.right", body_pos(0, 3)},
        {3, "caret.right", body_pos(1, 0)},  // the right end of the paragraph's last line
        {3, "caret.left", body_pos(0, 5)},
        {7, "caret.left", body_pos(0, 2)},
        {0, "caret.left", body_pos(0, 0)},  // the story's start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.from));
        auto session = session_at(document, body_pos(0, c.from));
        session.caret.geometry = &layout;
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

}
}
