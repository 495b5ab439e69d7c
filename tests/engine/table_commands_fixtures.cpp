/*
 * Builds the small tables, selections and command cases that the table tests share. Every document
 * made here has the same layout: "before" as block 0, the table as block 1 and "after" as block 2.
 * The position helpers fix the leading 1 in their paths, so they fit only a table placed there by
 * with_table.
 */
#include "table_commands_fixtures.h"

namespace calvera::engine {
namespace table_commands_fixtures {

// Rows may differ in length. The longest sets the column count, then each row is resized to its
// own: {{"a"}, {"b", "c"}} gives two columns but a single cell in row 0.
doc::Table make_table(const Texts& texts, float width)
{
    // Starting at 1 keeps the column count from being zero when there are no texts.
    std::size_t columns = 1;
    for (const auto& row : texts)
        columns = std::max(columns, row.size());
    doc::Table table = doc::new_table(texts.size(), columns, width);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        table.rows[r].cells.resize(texts[r].size());
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            auto& cell = table.rows[r].cells[c];
            // The cell's initial content has to go first, or the text would become an additional
            // paragraph.
            cell.blocks.clear();
            cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(texts[r][c], {}))));
        }
    }
    return table;
}

std::function<void(doc::Document&)> with_table(Texts texts, std::function<void(doc::Table&)> shape)
{
    // The closure owns its texts and shape, so it can run after the caller's arguments are gone.
    // An empty shape is skipped, since calling an empty std::function throws.
    return [texts = std::move(texts), shape = std::move(shape)](doc::Document& document) {
        doc::Table table = make_table(texts);
        if (shape)
            shape(table);
        MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(table))));
    };
}

doc::Pos cell_pos(std::uint32_t row, std::uint32_t cell, std::uint64_t off, std::uint32_t para)
{
    // The path reads block, row, cell, paragraph within the cell.
    return doc::Pos{doc::StoryRef::body(), {1, row, cell, para}, off};
}

Selection in_cell(std::uint32_t row, std::uint32_t cell) { return selection_caret(cell_pos(row, cell)); }

Selection cells(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2)
{
    return Selection{cell_pos(r1, c1), cell_pos(r2, c2)};
}

Texts texts_of(const doc::Table& table)
{
    Texts out;
    for (const auto& row : table.rows) {
        out.emplace_back();
        for (const auto& cell : row.cells)
            out.back().push_back(cell_text(cell));
    }
    return out;
}

CommandCase table_case(std::string name, Texts texts, Selection selection, std::string id, json::Value params,
                       std::function<void(const Session&)> check, std::function<void(doc::Table&)> shape)
{
    CommandCase c;
    c.name = std::move(name);
    c.text = "before\nafter";
    c.prepare = with_table(std::move(texts), std::move(shape));
    // A position in a cell needs a full path, which paragraph and offset pairs cannot express.
    c.exact_selection = selection;
    c.id = std::move(id);
    c.params = std::move(params);
    c.paragraphs = kAround;
    c.check = std::move(check);
    return c;
}

json::Value obj(std::initializer_list<std::pair<std::string_view, json::Value>> members)
{
    return json::Value::object(members);
}

Session table_session(Texts texts, Selection selection, std::function<void(doc::Table&)> shape)
{
    auto document = doc::document_from_plain_text("before\nafter");
    with_table(std::move(texts), std::move(shape))(document);
    auto session = session_new(std::move(document));
    session.selection = selection;
    return session;
}

doc::Style table_style(std::string id, std::string name, std::optional<std::string> based)
{
    doc::Style style;
    style.id = std::move(id);
    style.name = std::move(name);
    style.kind = doc::StyleKind::Table;
    if (based)
        style.basedOn = doc::OptStr(*based);
    return style;
}

}
}
