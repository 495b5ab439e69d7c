/*
 * Supplies table tests with document builders and a layout whose sizes are plain arithmetic on the
 * text. TableFixture points a LayoutState at its own document, context and options, and lay_out
 * hands a table to layout_table. Cell contents come back through env.lay_out_cell to
 * stub_cell_flow, which stacks paragraphs and calls layout_table again for nested tables, so the
 * two recurse with a growing depth. The resulting items end up in the outer row's list, where
 * cell_boxes picks out the boxes.
 */
#include "table_fixture.h"

#include <charconv>

namespace calvera::layout::test {

// Always makes exactly one line, even for empty text, which gives no clusters and height 12. For
// "h30 w120.5 ab" the line is 30 high and the positions are 0, 0, 120.5, 120.5, 121.5, 122.5.
std::shared_ptr<ParaLayout> stub_paragraph(const doc::Paragraph& paragraph, const ParagraphLayoutRequest&)
{
    auto para = std::make_shared<ParaLayout>();
    const std::string& text = paragraph.text();
    para->text_len = text.size();
    float line_height = 12;
    LayoutLine line;
    float x = 0;
    // Positions start with the left edge, so there is one more of them than clusters.
    line.positions.push_back(0);
    const auto push = [&](ClusterKind kind, float advance, bool break_after, std::size_t at) {
        Cluster c;
        c.kind = kind;
        c.advance = advance;
        c.break_after = break_after;
        c.start = static_cast<std::uint32_t>(at);
        // A cluster covers one byte of text, so a "w" word's cluster spans just its first letter.
        c.end = static_cast<std::uint32_t>(at + 1);
        para->clusters.push_back(c);
        x += advance;
        line.positions.push_back(x);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            push(ClusterKind::Space, 0, true, i);
            ++i;
            continue;
        }
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + i, end - i);
        float value = 0;
        // Text after the number is ignored, and a lone "h" or "w" is ordinary text.
        const bool numbered = word.size() > 1 &&
                              std::from_chars(word.data() + 1, word.data() + word.size(), value).ec == std::errc{};
        if (numbered && word[0] == 'h') {
            line_height = value;
        } else if (numbered && word[0] == 'w') {
            push(ClusterKind::Text, value, false, i);
        } else {
            for (std::size_t k = i; k < end; ++k)
                push(ClusterKind::Text, 1, false, k);
        }
        i = end;
    }
    line.first_cluster = 0;
    line.end_cluster = para->clusters.size();
    line.end = text.size();
    line.height = line_height;
    line.end_kind = LineEnd::ParagraphEnd;
    para->lines.push_back(std::move(line));
    para->height = line_height;
    return para;
}

CellFlow stub_cell_flow(LayoutState& state, const CellFlowRequest& request, const TableEnv& env)
{
    CellFlow flow;
    float y = 0;
    for (std::size_t i = 0; i < request.cell->blocks.size(); ++i) {
        const doc::SharedBlock& block = request.cell->blocks[i];
        // After the loop this is the top of the last block, not the bottom of the flow.
        flow.last_top = y;
        std::vector<std::uint32_t> path(request.path.begin(), request.path.end());
        path.push_back(static_cast<std::uint32_t>(i));
        if (block->paragraph()) {
            auto para = layout_paragraph_cached(state, block, request.cell_text, {}, std::nullopt, request.width);
            LineRun run;
            run.path = path;
            run.story = request.story;
            run.first_line = 0;
            run.end_line = para->lines.size();
            run.origin = {0, y};
            // The height has to be read before the pointer is moved into the run below.
            y += para->height;
            run.para = std::move(para);
            flow.items.push_back(std::move(run));
        } else if (const auto* table = block->table()) {
            // Passing the same env on brings nested cells back through this flow, and the extra
            // depth lets layout_table stop the recursion.
            const TableLayout laid =
                layout_table(state, env, request.story, *table, path, request.width, request.depth + 1);
            for (const auto& row : laid.rows) {
                for (auto item : row.items) {
                    // Row items are relative to their own table and row, so they move by the
                    // table's x and the height stacked so far.
                    offset_item(item, laid.x, y);
                    flow.items.push_back(std::move(item));
                }
                y += row.height;
            }
        }
    }
    flow.height = y;
    return flow;
}

doc::Cell cell(std::vector<std::string> paragraphs, doc::CellProps props)
{
    doc::Cell c;
    c.props = props;
    for (const auto& text : paragraphs)
        c.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
    return c;
}

// An empty string still gives one empty paragraph, not a cell without blocks.
doc::Cell cell(std::string text, doc::CellProps props)
{
    return cell(std::vector<std::string>{std::move(text)}, std::move(props));
}

doc::Row row(std::vector<doc::Cell> cells, doc::RowProps props)
{
    doc::Row r;
    r.props = std::move(props);
    r.cells = std::move(cells);
    return r;
}

doc::Border single_border(float width)
{
    doc::Border b;
    b.style = doc::BorderStyle::Single;
    b.width = width;
    return b;
}

doc::Table fixed_table(std::vector<float> grid)
{
    doc::Table table;
    table.props.fixed = true;
    table.props.cellMargins = kNoMargins;
    table.grid = std::move(grid);
    return table;
}

// The state keeps pointers to sibling members and the callback captures this, so a fixture must
// stay where it was built; that is why copying is deleted.
TableFixture::TableFixture()
{
    state.document = &document;
    state.context = &context;
    state.options = &options;
    state.paragraph_layouter = stub_paragraph;
    env.lay_out_cell = [this](LayoutState& s, const CellFlowRequest& request) { return stub_cell_flow(s, request, env); };
}

TableFixture::~TableFixture() = default;

TableLayout TableFixture::lay_out(const doc::Table& table, float available, std::uint32_t depth)
{
    const std::vector<std::uint32_t> path{0};
    return layout_table(state, env, doc::StoryRef::body(), table, path, available, depth);
}

// Boxes of nested tables are included, because the stub flow puts their items into the same row.
std::vector<CellBox> cell_boxes(const RowLayout& row)
{
    std::vector<CellBox> boxes;
    for (const auto& item : row.items) {
        if (const auto* box = item.get_if<CellBox>())
            boxes.push_back(*box);
    }
    return boxes;
}

}
