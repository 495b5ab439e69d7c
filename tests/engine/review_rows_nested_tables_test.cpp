/*
 * Checks that row marks are resolved in body, nested and header tables alike, that table commands
 * mark rows while tracking is on, and that a new row takes no mark from its neighbour. Each test
 * builds a document, opens a session on it, runs commands by id and inspects the table at body
 * block 1. Where accepting and rejecting are compared, each starts from its own session holding
 * the same document state, so one outcome can't disturb the other.
 */
#include "review_rows_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_rows_fixtures;

TEST(ReviewRows, NestedTablesAndHeadersResolveForAll)
{
    auto document = doc::document_from_plain_text("before\nafter");
    doc::Table inner = one_column({"inner keep", "inner new"});
    inner.rows[1].props.ins = kInsert;
    doc::Table outer = one_column({"outer", "outer old"});
    outer.rows[1].props.del = kDelete;
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    // A table cell in WordprocessingML ends with a paragraph, so one follows the nested table. The
    // cell's blocks are then text, table, empty paragraph, which is why the nested table is read
    // back at index 1.
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("", {}))));
    // The marks in the outer, nested and header tables all point into this one list.
    add_revisions(document);
    MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(outer))));
    doc::Table header_table = one_column({"head", "head new"});
    header_table.rows[1].props.ins = kInsert;
    auto header = doc::add_part(document, doc::PartKind::Header,
                                {doc::share_block(doc::Block(std::move(header_table))),
                                 doc::share_block(doc::Block(doc::paragraph_from_text("", {})))});
    ASSERT_TRUE(header.has_value());

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        // Each pass opens a new session on the same document, so rejecting doesn't start from what
        // accepting left.
        auto session = session_new(document);
        run(session, accept ? "review.acceptAll" : "review.rejectAll");
        const auto* table = table_of(session);
        ASSERT_NE(table, nullptr);
        // Accepting removes "outer old", leaving 1 row, and keeps "inner new" and "head new";
        // rejecting does the reverse, so the outer table has 2 rows and the other two have 1 each.
        ASSERT_EQ(table->rows.size(), accept ? 1U : 2U);
        // After accepting there is no row 1; marked answers false for it, so the same check serves
        // both passes.
        EXPECT_FALSE(marked(*table, 0) || marked(*table, 1));
        const auto* nested = table->rows[0].cells[0].blocks[1]->table();
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->rows.size(), accept ? 2U : 1U);
        const auto* head = session.document.parts->get(*header)->blocks[0]->table();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->rows.size(), accept ? 2U : 1U);
        // The list empties completely, including the format revision that no row refers to.
        EXPECT_TRUE(session.document.revisions->empty());
        // A single undo must bring back the outer row along with its mark, whichever command ran.
        run(session, "edit.undo");
        EXPECT_TRUE(marked(*table_of(session), 1));
    }
}

TEST(ReviewRows, TableCommandsMarkRowsWhileTracking)
{
    struct Case {
        std::string name;
        Rows texts;
        std::uint32_t row;
        std::string id;
        Rows after_command;  // the rows right after the command; deleted text still reads
        Rows accepted;
        Rows rejected;
    };
    // Inserting below row 0 and above row 1 both put the empty row at index 1, so those two cases
    // expect the same rows.
    const Case cases[] = {
        {"a deleted row stays, marked", {"a", "b", "c"}, 1, "table.deleteRow", {"a", "b", "c"}, {"a", "c"},
         {"a", "b", "c"}},
        {"an inserted row below is marked", {"a", "b"}, 0, "table.insertRowBelow", {"a", "", "b"}, {"a", "", "b"},
         {"a", "b"}},
        {"an inserted row above is marked", {"a", "b"}, 1, "table.insertRowAbove", {"a", "", "b"}, {"a", "", "b"},
         {"a", "b"}},
        {"a deleted table keeps its rows, all marked", {"a", "b"}, 0, "table.deleteTable", {"a", "b"}, {},
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = doc::document_from_plain_text("before\nafter");
        // The fixture revisions aren't added here, so the marks counted below come from the
        // command itself.
        MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(one_column(c.texts))));
        auto session = session_new(std::move(document));
        session.document.settings.make_mut().trackChanges = true;
        session.selection = selection_caret(cell_pos(c.row));
        run(session, c.id);
        EXPECT_EQ(rows_of(session), c.after_command);
        std::size_t marks = 0;
        for (std::size_t r = 0; r < table_of(session)->rows.size(); ++r)
            marks += marked(*table_of(session), r) ? 1 : 0;
        // Deleting the table marks each of its rows, 2 here; the other commands mark just the row
        // they delete or add.
        EXPECT_EQ(marks, c.id == "table.deleteTable" ? c.texts.size() : 1U);
        // The pane lists one change per marked row before the text changes inside it.
        const auto changes = run(session, "review.changes");
        // Stops here if the list is missing or empty, because the next check dereferences its
        // first entry.
        ASSERT_TRUE(changes.as_array() && !changes.as_array()->empty());
        const bool deleting = c.id.starts_with("table.delete");
        EXPECT_EQ(*changes.at(0)->get("kind"), json::Value(deleting ? "delete" : "insert"));

        // Accept and reject each work on a copy, so both start from the state the command left.
        auto accepted = session;
        run(accepted, "review.acceptAll");
        // rows_of gives an empty list both for a missing table and for one without rows, so the
        // table's absence is checked directly.
        if (c.accepted.empty())
            EXPECT_EQ(table_of(accepted), nullptr);
        else
            EXPECT_EQ(rows_of(accepted), c.accepted);
        auto rejected = session;
        run(rejected, "review.rejectAll");
        EXPECT_EQ(rows_of(rejected), c.rejected);
        for (std::size_t r = 0; r < c.rejected.size(); ++r)
            EXPECT_FALSE(marked(*table_of(rejected), r));
    }
}

TEST(ReviewRows, NewRowsTakeNoMarkFromTheirModel)
{
    // Without tracking, a row inserted beside a deleted one is plain, and the deleted row keeps its mark.
    auto document = doc::document_from_plain_text("before\nafter");
    with_rows({"a", "b"}, [](doc::Table& t) { t.rows[0].props.del = kDelete; })(document);
    auto session = session_new(std::move(document));
    session.selection = selection_caret(cell_pos(0));
    // The rows are now "a" (deleted), the new empty one, and "b", which moves from index 1 to 2.
    run(session, "table.insertRowBelow");
    const auto* table = table_of(session);
    ASSERT_EQ(table->rows.size(), 3U);
    EXPECT_TRUE(marked(*table, 0));
    EXPECT_FALSE(marked(*table, 1));

    // A tracked second deletion of a row whose text is already deleted is refused as before.
    session.document.settings.make_mut().trackChanges = true;
    session.selection = selection_caret(cell_pos(2));
    run(session, "table.deleteRow");
    EXPECT_TRUE(marked(*table_of(session), 2));
    const auto before = session.document;
    // Calls execute directly because a refusal is expected here, and run would record it as a test
    // failure.
    auto again = execute(session, "table.deleteRow", json::Value::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(),
              "The table's text is already marked deleted; accept or reject the change first.");
    // A refused command must leave the document equal to what it was, with no half-made change.
    EXPECT_EQ(session.document, before);
}

}
}
