/*
 * Checks how tracked rows appear in the change list and to navigation, how a vertical merge
 * survives the loss of one of its rows, and how rows read from Flat OPC markup are accepted or
 * rejected with their text. The first two tests build their tables in memory, while the last one
 * parses markup. Commands run by id on a session, and the results are compared as row texts or as
 * the compact string from merge_shape.
 */
#include "review_rows_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_rows_fixtures;

TEST(ReviewRows, PaneListsRowsAndNavigationSelectsThem)
{
    auto document = doc::document_from_plain_text("before\nafter");
    with_rows({"keep", "new", "old"}, marked_rows)(document);
    auto session = session_new(std::move(document));
    const auto changes = run(session, "review.changes");
    // "keep" has no mark, so the three rows give two changes, listed in row order.
    ASSERT_EQ(changes.as_array()->size(), 2U);
    EXPECT_EQ(*changes.at(0)->get("kind"), json::Value("insert"));
    EXPECT_EQ(*changes.at(0)->get("text"), json::Value("new"));
    EXPECT_EQ(*changes.at(0)->get("author"), json::Value("A"));
    EXPECT_EQ(*changes.at(1)->get("kind"), json::Value("delete"));
    EXPECT_EQ(*changes.at(1)->get("text"), json::Value("old"));

    // The caret starts in "before", ahead of the table, so the first step lands on row 1 and the
    // second goes on from that selection to row 2.
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.nextChange");
    // The whole cell text is selected: "new" has three characters, so the offsets run from 0 to 3.
    EXPECT_EQ(session.selection, (Selection{cell_pos(1, 0), cell_pos(1, 3)}));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, (Selection{cell_pos(2, 0), cell_pos(2, 3)}));
}

// "r merged|a / c |b": each row's first cell's vertical merge ("r", "c" or "-") and text, then the
// second cell's text.
std::string merge_shape(const doc::Table* table)
{
    // A missing table gets a text of its own, so a case can expect that there is none.
    if (!table)
        return "no table";
    std::string out;
    for (const auto& row : table->rows) {
        if (!out.empty())
            out += " / ";
        // Reads cells 0 and 1 unchecked, so it suits tables with at least two columns.
        const auto merge = row.cells[0].props.vmerge;
        out += merge == doc::VMerge::Restart ? "r " : merge == doc::VMerge::Continue ? "c " : "- ";
        out += cell_text(row.cells[0]) + "|" + cell_text(row.cells[1]);
    }
    return out;
}

TEST(ReviewRows, RemovingARowLeavesNoMergeWithoutItsStart)
{
    // The first column merged over all three rows, its text in the first row as merging leaves it.
    auto merged_table = [](std::function<void(doc::Table&)> mark) {
        // Before any mark or command the table's shape is "r merged|a / c |b / c |c", the state
        // the cases below start from.
        return [mark = std::move(mark)](doc::Document& document) {
            add_revisions(document);
            doc::Table table = doc::new_table(3, 2, 200);
            const char* texts[] = {"a", "b", "c"};
            for (std::size_t r = 0; r < 3; ++r) {
                // The first row starts the merge and the later ones continue it; a continuing cell
                // with no starting cell above it is what this test rules out.
                table.rows[r].cells[0].props.vmerge = r == 0 ? doc::VMerge::Restart : doc::VMerge::Continue;
                table.rows[r].cells[1].blocks = {doc::share_block(doc::Block(doc::paragraph_from_text(texts[r], {})))};
            }
            table.rows[0].cells[0].blocks = {doc::share_block(doc::Block(doc::paragraph_from_text("merged", {})))};
            mark(table);
            MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(table))));
        };
    };
    const auto none = [](doc::Table&) {};
    const auto first_deleted = [](doc::Table& t) { t.rows[0].props.del = kDelete; };
    const auto first_inserted = [](doc::Table& t) { t.rows[0].props.ins = kInsert; };
    // Puts the caret in the second column, where each row has an unmerged cell of its own, so the
    // row it names is unambiguous.
    const auto second_cell = [](std::uint32_t row) {
        return selection_caret(doc::Pos{doc::StoryRef::body(), {1, row, 1, 0}, 0});
    };
    // The merge's start row gone: the merge runs on from the next row, its content gone with the row.
    const std::string shortened = "r |b / c |c";
    struct Case {
        std::string name;
        std::function<void(doc::Table&)> mark;
        bool tracking;
        std::uint32_t row;  // the caret's, in the second cell
        std::vector<std::string> ids;
        std::string first_table;
        // Expected at body block 3. Unsplit, the body is "before", table, "after", so that index
        // is past the end; after a split, one block lies between the halves and the second half is
        // found there.
        std::string second_table = "no table";
    };
    // Removing the last row leaves the start in place, so the rest stays merged. Splitting at row
    // 1 leaves the first half with a single row, whose merge is dropped, while "b" starts a new
    // merge in the second half.
    const Case cases[] = {
        {"accepting the start row's deletion", first_deleted, false, 1, {"review.acceptAll"}, shortened},
        {"accepting it at a caret in the row", first_deleted, false, 0, {"review.accept"}, shortened},
        {"rejecting the start row's insertion", first_inserted, false, 1, {"review.rejectAll"}, shortened},
        {"deleting the start row", none, false, 0, {"table.deleteRow"}, shortened},
        {"deleting it while tracking, then accepting", none, true, 0, {"table.deleteRow", "review.acceptAll"},
         shortened},
        {"deleting the last row of the merge", none, false, 2, {"table.deleteRow"}, "r merged|a / c |b"},
        {"splitting the table through the merge", none, false, 1, {"table.splitTable"}, "- merged|a", "r |b / c |c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = doc::document_from_plain_text("before\nafter");
        merged_table(c.mark)(document);
        auto session = session_new(std::move(document));
        session.document.settings.make_mut().trackChanges = c.tracking;
        session.selection = second_cell(c.row);
        // The ids run in order on one session, so in the tracked case the first marks the row and
        // the second removes it.
        for (const auto& id : c.ids)
            run(session, id);
        EXPECT_EQ(merge_shape(table_of(session)), c.first_table);
        EXPECT_EQ(merge_shape(doc::table_at(session.document, doc::StoryRef::body(), {3})), c.second_table);
    }
}

// A Flat OPC package whose body is "before", a one-column table of the given rows, "after".
std::vector<std::uint8_t> package_with_rows(std::string_view rows)
{
    // The rows are spliced in as raw markup, so they must be complete row elements. The paragraph
    // before the table makes it body block 1, where table_of looks.
    return testing::flat_package(R"(<w:p><w:r><w:t>before</w:t></w:r></w:p>)"
                                 R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)" +
                                 std::string(rows) + R"(</w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>)");
}

TEST(ReviewRows, RowsReadFromDocxGoWithAllTheirText)
{
    // This row has no tracked change, so it must come through both outcomes and shows that just
    // the row after it is affected.
    const std::string keep = R"(<w:tr><w:tc><w:p><w:r><w:t>keep</w:t></w:r></w:p></w:tc></w:tr>)";
    struct Case {
        std::string name;
        std::string row;
        Rows accepted;
        Rows rejected;
    };
    // In the second case the cell holds "part-" inserted, "2" plain and "1" deleted. Accepting
    // gives "part-2"; rejecting the text alone would leave "21", but the row's own insertion is
    // rejected too, so the row goes with it.
    const Case cases[] = {
        // Text moved into a row and deleted there is gone once both are accepted, and was never
        // there once both are rejected; the row's own deletion decides whether the row stays.
        {"a deleted row whose text was moved in and then deleted",
         R"(<w:tr><w:trPr><w:del w:id="1" w:author="A"/></w:trPr><w:tc><w:p><w:moveTo w:id="2" w:author="A">)"
         R"(<w:del w:id="3" w:author="A"><w:r><w:delText>moved</w:delText></w:r></w:del></w:moveTo></w:p></w:tc></w:tr>)",
         {"keep"},
         {"keep", ""}},
        // An inserted row goes whole on rejection, its untracked text too.
        {"an inserted row holding untracked and deleted text besides the inserted",
         R"(<w:tr><w:trPr><w:ins w:id="1" w:author="A"/></w:trPr><w:tc><w:p><w:ins w:id="2" w:author="A">)"
         R"(<w:r><w:t>part-</w:t></w:r></w:ins><w:r><w:t>2</w:t></w:r><w:del w:id="3" w:author="A"><w:r>)"
         R"(<w:delText>1</w:delText></w:r></w:del></w:p></w:tc></w:tr>)",
         {"keep", "part-2"},
         {"keep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = docx::read_flat_opc(package_with_rows(keep + c.row));
        // The document is dereferenced next, so a package that can't be read ends the test with
        // its error message.
        ASSERT_TRUE(document.has_value()) << document.error().message();
        const auto session = session_new(std::move(*document));
        // Both rows must load, the deleted one included, before the outcomes mean anything.
        ASSERT_EQ(rows_of(session).size(), 2U);
        auto accepted = session;
        run(accepted, "review.acceptAll");
        EXPECT_EQ(rows_of(accepted), c.accepted);
        auto rejected = session;
        run(rejected, "review.rejectAll");
        EXPECT_EQ(rows_of(rejected), c.rejected);
    }
}

}
}
