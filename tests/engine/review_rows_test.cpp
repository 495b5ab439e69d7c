/*
 * Runs the accept and reject commands over tables with marked rows, as a list of cases handed to
 * the shared command-case runner. Each case pairs a table prepared by with_rows with a selection,
 * a command id, the expected body paragraphs and a check on the resulting session. The checks
 * compare row texts and remaining marks, so they show both which rows went and which changes were
 * left pending.
 */
#include "review_rows_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace review_rows_fixtures;

using testing::CommandCase;

// Index of the format revision, the third that add_revisions puts in the list.
constexpr std::uint32_t kFormat = 2;

TEST(ReviewRows, AcceptAndRejectByIdWithUndo)
{
    const Rows four = {"keep", "new", "old", "last"};
    // still_marked holds indexes into the resulting table, not the original one. Rejecting "new"
    // at row 1 removes it and moves "old" up from 2 to 1, so the mark still pending is expected at
    // 1.
    auto rows_are = [](Rows want, std::vector<std::size_t> still_marked = {}) {
        return [want = std::move(want), still_marked = std::move(still_marked)](const Session& s) {
            EXPECT_EQ(rows_of(s), want);
            const auto* table = table_of(s);
            // A fatal assertion returns from the function it stands in without a value, so this
            // lambda has to return void.
            ASSERT_NE(table, nullptr);
            for (std::size_t r = 0; r < table->rows.size(); ++r)
                EXPECT_EQ(marked(*table, r), std::find(still_marked.begin(), still_marked.end(), r) != still_marked.end())
                    << "row " << r;
        };
    };
    // Used where the last row goes: the table must go with it, leaving just the two paragraphs.
    auto body_without_table = [](const Session& s) {
        EXPECT_EQ(testing::body_paragraphs(s), (std::vector<std::string>{"before", "after"}));
    };
    // The default paragraph list has an empty entry between "before" and "after" for the table;
    // cases that remove the table pass a list without it.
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
    // In the first two cases the caret is in "keep", which has no mark, so the changes are
    // resolved because the command covers the whole document. The single accept and reject cases
    // depend on the selection instead, and leave the other row's mark pending.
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
                    // Rejecting undoes the insertion, so the row goes even though its deletion is
                    // rejected as well.
                    t.rows[0].props.ins = kInsert;
                    t.rows[0].props.del = kDelete;
                },
                caret(1), "review.rejectAll", rows_are({"b"})),
        case_of("a row both inserted and deleted goes on accept", {"a", "b"},
                [](doc::Table& t) {
                    // Accepting carries out the deletion, so the row goes even though its
                    // insertion is accepted as well.
                    t.rows[1].props.ins = kInsert;
                    t.rows[1].props.del = kDelete;
                },
                caret(0), "review.acceptAll", rows_are({"a"})),
        case_of("a table whose every row is deleted goes when accepted", {"a", "b"},
                [](doc::Table& t) {
                    // With both rows deleted nothing is left to hold, so the table itself is
                    // expected to go.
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
                    // Pairs the format revision with the properties to restore: the height is 30
                    // now and must be 12 again after rejection.
                    t.rows[0].props.fmtChange = doc::PropChange<doc::RowProps>{kFormat, old};
                },
                caret(1), "review.rejectAll",
                [](const Session& s) {
                    // Stops if the rows are wrong, since the lines below read row 0 without a
                    // check.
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

}
}
