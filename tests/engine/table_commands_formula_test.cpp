/*
 * Checks formula fields, the insertion of new tables and cell margins, mostly by running several
 * commands on one session. A formula is stored as an inline field with its last result, so later
 * edits to the cells show only after the fields are updated. Caret positions are set again between
 * steps because the commands move them, and refused commands are followed by a check that the
 * document stayed as it was.
 */
#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

TEST(TableFormula, CommandInsertsTheField)
{
    auto session = table_session({{"3", "4"}, {"", ""}}, in_cell(1, 0));
    auto answer = execute(session, "table.formula", obj({{"formula", "sum"}}));
    ASSERT_TRUE(answer);
    // A bare function name gets its range from the caret's place. Row 1 has a number over it, so
    // "sum" becomes SUM(ABOVE) with the result 3.
    EXPECT_EQ(*answer, obj({{"formula", "=SUM(ABOVE)"}, {"result", "3"}}));
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 1, 0, 0});
    ASSERT_EQ(paragraph->objects().size(), 1U);
    // The field takes up three offsets in the paragraph's text, so the caret after it stands at 3.
    EXPECT_EQ(session.selection, selection_caret(cell_pos(1, 0, 3)));

    session.selection = in_cell(0, 1);
    // The cell name is put in capitals, and the part after \# is a number format: 3 times 2 is
    // shown as 6.00.
    answer = execute(session, "table.formula", obj({{"formula", "=a1*2 \\# 0.00"}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, obj({{"formula", "=A1*2 \\# 0.00"}, {"result", "6.00"}}));
    session.selection = in_cell(0, 1);
    answer = execute(session, "table.formula", obj({{"formula", "SUM"}}));
    // Row 0 has no cells above it, so here the range falls back to LEFT.
    EXPECT_EQ(answer->get("formula")->as_string(), "=SUM(LEFT)");

    // The copy is compared after the failed command, to prove that no half-made field was
    // inserted.
    const auto before = session.document;
    auto bad = execute(session, "table.formula", obj({{"formula", "=1/0"}}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "division by zero");
    EXPECT_EQ(session.document, before);
}


TEST(TableFormula, FieldUpdateComputesFormulasOverTheirTable)
{
    auto session = table_session({{"3", "4"}, {"", ""}}, in_cell(1, 0));
    ASSERT_TRUE(execute(session, "table.formula", obj({{"formula", "sum"}})));
    session.selection = in_cell(0, 0);
    // Typing at the start of the cell turns "3" into "13". The field was computed from 3 and has
    // to read 13 after the update.
    ASSERT_TRUE(execute(session, "text.insert", obj({{"text", "1"}})));
    ASSERT_TRUE(execute(session, "references.updateFields", obj({})));
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 1, 0, 0});
    ASSERT_NE(paragraph, nullptr);
    ASSERT_EQ(paragraph->objects().size(), 1U);
    const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph->objects()[0].value);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->result, "13");

    // A formula the evaluator refuses keeps the result it had.
    auto edited = session.document;
    auto writable = doc::paragraph_mut_at(edited, doc::StoryRef::body(), {1, 1, 0, 0});
    ASSERT_TRUE(writable);
    {
        // The inner scope ends the paragraph edit before the document is put back into the
        // session.
        auto edit = (*writable)->edit();
        std::get<doc::InlineObject::Field>(edit.objects()[0].value).instr = "=1/0";
    }
    session.document = edited;
    // The update as a whole still succeeds when one formula cannot be computed.
    ASSERT_TRUE(execute(session, "references.updateFields", obj({})));
    paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 1, 0, 0});
    EXPECT_EQ(std::get<doc::InlineObject::Field>(paragraph->objects()[0].value).result, "13");
}


TEST(TableInsertion, NewTablesAndQuickTables)
{
    CommandCase plain;
    plain.name = "a 2 x 2 grid table in the middle of a paragraph";
    plain.text = "Hello";
    plain.selection = testing::caret_at(0, 2);
    plain.id = "insert.table";
    // The caret at 2 splits "Hello" around the table, which shows up as the empty string between
    // the halves. No size is given, so the table is 2 x 2.
    plain.paragraphs = {"He", "", "llo"};
    plain.check = [](const Session& s) {
        const auto& t = table_in(s, {1});
        EXPECT_EQ(texts_of(t), (Texts{{"", ""}, {"", ""}}));
        EXPECT_EQ(std::string_view(*t.props.style), "TableGrid");
        EXPECT_EQ(s.selection, selection_caret(doc::Pos{doc::StoryRef::body(), {1, 0, 0, 0}, 0}));
    };
    run_command_case(plain);

    // The copy keeps the text and command id of the first case. Zero rows become 1 and 100 columns
    // become 63. At offset 0 nothing is split off, so the table is block 0.
    CommandCase clamped = plain;
    clamped.name = "rows and columns are clamped";
    clamped.selection = testing::caret_at(0, 0);
    clamped.params = obj({{"rows", 0}, {"cols", 100}});
    clamped.paragraphs = {"", "Hello"};
    clamped.check = [](const Session& s) {
        const auto& t = table_in(s, {0});
        EXPECT_EQ(t.rows.size(), 1U);
        EXPECT_EQ(t.rows[0].cells.size(), 63U);
    };
    run_command_case(clamped);

    auto session = session_new(doc::document_from_plain_text("x"));
    // The fraction in 2.9 is cut off, not rounded, which gives 2 rows. Three columns share 468
    // points, 156 each. The answer holds the new table's path.
    auto answer = execute(session, "insert.table", obj({{"cols", 3}, {"rows", 2.9}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, obj({{"table", json::Value::array({json::Value(0)})}}));
    EXPECT_EQ(table_in(session, {0}).grid, (std::vector<float>{156, 156, 156}));
    EXPECT_EQ(table_in(session, {0}).rows.size(), 2U);
    auto unknown = execute(session, "insert.table", obj({{"style", "Nope"}}));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "bad parameters: no table style `Nope`");

    CommandCase quick;
    quick.name = "the tabular list, whatever the kind's letter case";
    quick.text = "Hello";
    quick.id = "table.quick";
    quick.params = obj({{"kind", "Calendar"}});
    // The table is the second entry, at block 1, with one empty block before it.
    quick.paragraphs = {"", "", "Hello"};
    quick.check = [](const Session& s) {
        const auto& t = table_in(s, {1});
        EXPECT_EQ(t.rows.size(), 7U);
        EXPECT_EQ(t.grid, (std::vector<float>{234, 234}));
        EXPECT_EQ(texts_of(t)[6], (std::vector<std::string>{"Pencils", "2"}));
        EXPECT_TRUE(t.rows[0].props.header);
    };
    run_command_case(quick);
}


TEST(TableInsertion, CellMargins)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    ASSERT_TRUE(execute(session, "table.cellMargins", obj({{"left", 144}})));
    // Only left was given, and it is the second of the four values. The others are filled in as 0,
    // 0 and 5.4.
    EXPECT_EQ(table_in(session).props.cellMargins, (std::array<float, 4>{0, 144, 0, 5.4f}));
    // The first two values lie just outside the range from 0 to 144. In the third set top is valid
    // but right is not, and the whole command is refused, so the margins checked after the loop
    // have no top of 10.
    for (const auto& params : {obj({{"left", 144.01}}), obj({{"left", -1}}), obj({{"top", 10}, {"right", "x"}})}) {
        auto refused = execute(session, "table.cellMargins", params);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("must be a number from 0 to 144 points"), std::string::npos);
    }
    EXPECT_EQ(table_in(session).props.cellMargins, (std::array<float, 4>{0, 144, 0, 5.4f}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    EXPECT_EQ(execute(session, "table.cellMargins", obj({})).error().message(), "not available: not in a table");
}

}
}
