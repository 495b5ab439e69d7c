/*
 * Builds documents whose one-column body table carries tracked row marks, and reads the rows back
 * after a command has run. with_rows gives a preparation step that adds the revisions, builds the
 * table, lets the caller mark rows and then inserts it as body block 1. cell_pos and table_of
 * address that same block, so its place in the body and the paths they use must change together.
 */
#include "review_rows_fixtures.h"

namespace calvera::engine {
namespace review_rows_fixtures {

doc::Table one_column(const Rows& texts)
{
    doc::Table table = doc::new_table(texts.size(), 1, 200);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        auto& cell = table.rows[r].cells[0];
        // Drops the blocks the new cell came with, so the text is block 0, where cell_pos points.
        cell.blocks.clear();
        cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(texts[r], {}))));
    }
    return table;
}

void add_revisions(doc::Document& document)
{
    auto& list = document.revisions.make_mut();
    // Row marks are indexes into this list, so kInsert and kDelete fit just when the list starts
    // empty and keeps this order.
    list.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", {}});
    list.push_back({doc::RevisionKind::Format, "A", "2026-01-01T00:00:00Z", {}});
}

std::function<void(doc::Document&)> with_rows(Rows texts, std::function<void(doc::Table&)> mark)
{
    return [texts = std::move(texts), mark = std::move(mark)](doc::Document& document) {
        add_revisions(document);
        doc::Table table = one_column(texts);
        mark(table);
        MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(table))));
    };
}

doc::Pos cell_pos(std::uint32_t row, std::uint64_t off)
{
    return doc::Pos{doc::StoryRef::body(), {1, row, 0, 0}, off};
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
    // A row past the end counts as unmarked, so callers may ask about a row that a command has
    // removed.
    return row < table.rows.size() && (table.rows[row].props.ins || table.rows[row].props.del);
}

json::Value run(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    // Records a failure without ending the test; the caller then gets a default value.
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

void marked_rows(doc::Table& table)
{
    table.rows[1].props.ins = kInsert;
    table.rows[2].props.del = kDelete;
}

}
}
