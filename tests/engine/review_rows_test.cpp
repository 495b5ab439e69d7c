// Whole table rows as tracked changes: accepting and rejecting inserted and deleted rows for all
// and at the selection, the rows the table commands mark while tracking, and the rows the
// reviewing pane lists.

#include "command_cases.h"
#include "flat_package.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/table_edit.h"
#include "doc/story.h"
#include "docx/flat_opc.h"
#include "engine/cmd/table_access.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::CommandCase;
using Rows = std::vector<std::string>;

constexpr std::uint32_t kInsert = 0;
constexpr std::uint32_t kDelete = 1;
constexpr std::uint32_t kFormat = 2;

// One cell per row, holding the row's text.
doc::Table one_column(const Rows& texts)
{
    doc::Table table = doc::new_table(texts.size(), 1, 200);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        auto& cell = table.rows[r].cells[0];
        cell.blocks.clear();
        cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(texts[r], {}))));
    }
    return table;
}

// Revisions 0 insert, 1 delete, 2 format, all by "A".
void add_revisions(doc::Document& document)
{
    auto& list = document.revisions.make_mut();
    list.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Format, "A", "2026-01-01T00:00:00Z", {}});
}

// "before", the table as block 1, "after", with the revisions above.
std::function<void(doc::Document&)> with_rows(Rows texts, std::function<void(doc::Table&)> mark)
{
    return [texts = std::move(texts), mark = std::move(mark)](doc::Document& document) {
        add_revisions(document);
        doc::Table table = one_column(texts);
        mark(table);
        MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(table))));
    };
}

doc::Pos cell_pos(std::uint32_t row, std::uint64_t off = 0)
{
    return doc::Pos{doc::StoryRef::body(), {1, row, 0, 0}, off};
}

const doc::Table* table_of(const Session& session)
{
    return doc::table_at(session.document, doc::StoryRef::body(), {1});
}

Rows rows_of(const Session& session)
{
    Rows out;
    if (const auto* table = table_of(session))
        for (const auto& row : table->rows)
            out.push_back(cell_text(row.cells[0]));
    return out;
}

bool marked(const doc::Table& table, std::size_t row)
{
    return row < table.rows.size() && (table.rows[row].props.ins || table.rows[row].props.del);
}

json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// A table "keep", "new" (inserted), "old" (deleted), "last".
void marked_rows(doc::Table& table)
{
    table.rows[1].props.ins = kInsert;
    table.rows[2].props.del = kDelete;
}

TEST(ReviewRows, AcceptAndRejectByIdWithUndo)
{
    const Rows four = {"keep", "new", "old", "last"};
    auto rows_are = [](Rows want, std::vector<std::size_t> still_marked = {}) {
        return [want = std::move(want), still_marked = std::move(still_marked)](const Session& s) {
            EXPECT_EQ(rows_of(s), want);
            const auto* table = table_of(s);
            ASSERT_NE(table, nullptr);
            for (std::size_t r = 0; r < table->rows.size(); ++r)
                EXPECT_EQ(marked(*table, r), std::find(still_marked.begin(), still_marked.end(), r) != still_marked.end())
                    << "row " << r;
        };
    };
    auto body_without_table = [](const Session& s) {
        EXPECT_EQ(testing::body_paragraphs(s), (std::vector<std::string>{"before", "after"}));
    };
    auto case_of = [](std::string name, Rows texts, std::function<void(doc::Table&)> mark, Selection selection,
                      std::string id, std::function<void(const Session&)> check,
                      std::vector<std::string> paragraphs = {"before", "", "after"}) {
        CommandCase c;
        c.name = std::move(name);
        c.text = "before\nafter";
        c.prepare = with_rows(std::move(texts), std::move(mark));
        c.exact_selection = selection;
        c.id = std::move(id);
        c.paragraphs = std::move(paragraphs);
        c.check = std::move(check);
        return c;
    };
    const auto caret = [](std::uint32_t row, std::uint64_t off = 0) { return selection_caret(cell_pos(row, off)); };
    const CommandCase cases[] = {
        case_of("accepting all keeps the inserted row and drops the deleted one", four, marked_rows, caret(0),
                "review.acceptAll", rows_are({"keep", "new", "last"})),
        case_of("rejecting all drops the inserted row and keeps the deleted one", four, marked_rows, caret(0),
                "review.rejectAll", rows_are({"keep", "old", "last"})),
        case_of("accepting at a caret inside a deleted row takes that row only", four, marked_rows, caret(2, 1),
                "review.accept", rows_are({"keep", "new", "last"}, {1})),
        case_of("rejecting at a caret inside an inserted row takes that row only", four, marked_rows, caret(1, 2),
                "review.reject", rows_are({"keep", "old", "last"}, {1})),
        case_of("rejecting a deleted row at the caret keeps it unmarked", four, marked_rows, caret(2),
                "review.reject", rows_are(four, {1})),
        case_of("accepting an inserted row at the caret keeps it unmarked", four, marked_rows, caret(1),
                "review.accept", rows_are(four, {2})),
        case_of("a selection over both rows resolves both", four, marked_rows, Selection{cell_pos(1, 1), cell_pos(2, 1)},
                "review.reject", rows_are({"keep", "old", "last"})),
        case_of("a row both inserted and deleted goes on reject", {"a", "b"},
                [](doc::Table& t) {
                    t.rows[0].props.ins = kInsert;
                    t.rows[0].props.del = kDelete;
                },
                caret(1), "review.rejectAll", rows_are({"b"})),
        case_of("a row both inserted and deleted goes on accept", {"a", "b"},
                [](doc::Table& t) {
                    t.rows[1].props.ins = kInsert;
                    t.rows[1].props.del = kDelete;
                },
                caret(0), "review.acceptAll", rows_are({"a"})),
        case_of("a table whose every row is deleted goes when accepted", {"a", "b"},
                [](doc::Table& t) {
                    t.rows[0].props.del = kDelete;
                    t.rows[1].props.del = kDelete;
                },
                caret(0), "review.acceptAll", body_without_table, {"before", "after"}),
        case_of("the last deleted row accepted at the caret takes its table", {"a"},
                [](doc::Table& t) { t.rows[0].props.del = kDelete; }, caret(0), "review.accept", body_without_table,
                {"before", "after"}),
        // Rejecting all gives the row its old height back and keeps it, unmarked.
        case_of("a deleted row's formatting is rejected with its deletion", {"a", "b"},
                [](doc::Table& t) {
                    t.rows[0].props.del = kDelete;
                    t.rows[0].props.height = 30;
                    doc::RowProps old;
                    old.height = 12;
                    t.rows[0].props.fmtChange = doc::PropChange<doc::RowProps>{kFormat, old};
                },
                caret(1), "review.rejectAll",
                [](const Session& s) {
                    ASSERT_EQ(rows_of(s), (Rows{"a", "b"}));
                    const auto& row = table_of(s)->rows[0];
                    EXPECT_EQ(row.props.height, std::optional(12.0f));
                    EXPECT_FALSE(row.props.del);
                    EXPECT_FALSE(row.props.fmtChange);
                }),
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(ReviewRows, NestedTablesAndHeadersResolveForAll)
{
    auto document = doc::document_from_plain_text("before\nafter");
    doc::Table inner = one_column({"inner keep", "inner new"});
    inner.rows[1].props.ins = kInsert;
    doc::Table outer = one_column({"outer", "outer old"});
    outer.rows[1].props.del = kDelete;
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("", {}))));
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
        auto session = session_new(document);
        run(session, accept ? "review.acceptAll" : "review.rejectAll");
        const auto* table = table_of(session);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows.size(), accept ? 1U : 2U);
        EXPECT_FALSE(marked(*table, 0) || marked(*table, 1));
        const auto* nested = table->rows[0].cells[0].blocks[1]->table();
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->rows.size(), accept ? 2U : 1U);
        const auto* head = session.document.parts->get(*header)->blocks[0]->table();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->rows.size(), accept ? 2U : 1U);
        EXPECT_TRUE(session.document.revisions->empty());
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
        MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(one_column(c.texts))));
        auto session = session_new(std::move(document));
        session.document.settings.make_mut().trackChanges = true;
        session.selection = selection_caret(cell_pos(c.row));
        run(session, c.id);
        EXPECT_EQ(rows_of(session), c.after_command);
        std::size_t marks = 0;
        for (std::size_t r = 0; r < table_of(session)->rows.size(); ++r)
            marks += marked(*table_of(session), r) ? 1 : 0;
        EXPECT_EQ(marks, c.id == "table.deleteTable" ? c.texts.size() : 1U);
        // The pane lists one change per marked row before the text changes inside it.
        const auto changes = run(session, "review.changes");
        ASSERT_TRUE(changes.as_array() && !changes.as_array()->empty());
        const bool deleting = c.id.starts_with("table.delete");
        EXPECT_EQ(*changes.at(0)->get("kind"), json::Value(deleting ? "delete" : "insert"));

        auto accepted = session;
        run(accepted, "review.acceptAll");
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
    auto again = execute(session, "table.deleteRow", json::Value::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(),
              "The table's text is already marked deleted; accept or reject the change first.");
    EXPECT_EQ(session.document, before);
}

TEST(ReviewRows, PaneListsRowsAndNavigationSelectsThem)
{
    auto document = doc::document_from_plain_text("before\nafter");
    with_rows({"keep", "new", "old"}, marked_rows)(document);
    auto session = session_new(std::move(document));
    const auto changes = run(session, "review.changes");
    ASSERT_EQ(changes.as_array()->size(), 2U);
    EXPECT_EQ(*changes.at(0)->get("kind"), json::Value("insert"));
    EXPECT_EQ(*changes.at(0)->get("text"), json::Value("new"));
    EXPECT_EQ(*changes.at(0)->get("author"), json::Value("A"));
    EXPECT_EQ(*changes.at(1)->get("kind"), json::Value("delete"));
    EXPECT_EQ(*changes.at(1)->get("text"), json::Value("old"));

    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, (Selection{cell_pos(1, 0), cell_pos(1, 3)}));
    run(session, "review.nextChange");
    EXPECT_EQ(session.selection, (Selection{cell_pos(2, 0), cell_pos(2, 3)}));
}

// "r merged|a / c |b": each row's first cell's vertical merge ("r", "c" or "-") and text, then the
// second cell's text.
std::string merge_shape(const doc::Table* table)
{
    if (!table)
        return "no table";
    std::string out;
    for (const auto& row : table->rows) {
        if (!out.empty())
            out += " / ";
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
        return [mark = std::move(mark)](doc::Document& document) {
            add_revisions(document);
            doc::Table table = doc::new_table(3, 2, 200);
            const char* texts[] = {"a", "b", "c"};
            for (std::size_t r = 0; r < 3; ++r) {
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
        std::string second_table = "no table";
    };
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
        for (const auto& id : c.ids)
            run(session, id);
        EXPECT_EQ(merge_shape(table_of(session)), c.first_table);
        EXPECT_EQ(merge_shape(doc::table_at(session.document, doc::StoryRef::body(), {3})), c.second_table);
    }
}

// A Flat OPC package whose body is "before", a one-column table of the given rows, "after".
std::vector<std::uint8_t> package_with_rows(std::string_view rows)
{
    return testing::flat_package(R"(<w:p><w:r><w:t>before</w:t></w:r></w:p>)"
                                 R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)" +
                                 std::string(rows) + R"(</w:tbl><w:p><w:r><w:t>after</w:t></w:r></w:p>)");
}

TEST(ReviewRows, RowsReadFromDocxGoWithAllTheirText)
{
    const std::string keep = R"(<w:tr><w:tc><w:p><w:r><w:t>keep</w:t></w:r></w:p></w:tc></w:tr>)";
    struct Case {
        std::string name;
        std::string row;
        Rows accepted;
        Rows rejected;
    };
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
        ASSERT_TRUE(document.has_value()) << document.error().message();
        const auto session = session_new(std::move(*document));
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
