#pragma once

// Small tables and a stand-in paragraph layout and block flow whose sizes follow from the text, so
// that table tests can ask for exact widths and heights.
//
// Paragraph text: words separated by spaces; "h30" makes the paragraph's one line 30 high (12
// otherwise) and adds nothing; "w120.5" is one cluster 120.5 wide; any other word is one 1-point
// cluster per byte. A space is a zero-width space cluster after which a line may break.

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/table/table_layout.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout::test {

inline std::shared_ptr<ParaLayout> stub_paragraph(const doc::Paragraph& paragraph, const ParagraphLayoutRequest&)
{
    auto para = std::make_shared<ParaLayout>();
    const std::string& text = paragraph.text();
    para->text_len = text.size();
    float line_height = 12;
    LayoutLine line;
    float x = 0;
    line.positions.push_back(0);
    const auto push = [&](ClusterKind kind, float advance, bool break_after, std::size_t at) {
        Cluster c;
        c.kind = kind;
        c.advance = advance;
        c.break_after = break_after;
        c.start = static_cast<std::uint32_t>(at);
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

// Paragraphs stacked through the paragraph cache; tables laid out one level deeper.
inline CellFlow stub_cell_flow(LayoutState& state, const CellFlowRequest& request, const TableEnv& env)
{
    CellFlow flow;
    float y = 0;
    for (std::size_t i = 0; i < request.cell->blocks.size(); ++i) {
        const doc::SharedBlock& block = request.cell->blocks[i];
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
            y += para->height;
            run.para = std::move(para);
            flow.items.push_back(std::move(run));
        } else if (const auto* table = block->table()) {
            const TableLayout laid =
                layout_table(state, env, request.story, *table, path, request.width, request.depth + 1);
            for (const auto& row : laid.rows) {
                for (auto item : row.items) {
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

inline doc::Cell cell(std::vector<std::string> paragraphs, doc::CellProps props = {})
{
    doc::Cell c;
    c.props = props;
    for (const auto& text : paragraphs)
        c.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
    return c;
}

inline doc::Cell cell(std::string text, doc::CellProps props = {})
{
    return cell(std::vector<std::string>{std::move(text)}, std::move(props));
}

inline doc::Row row(std::vector<doc::Cell> cells, doc::RowProps props = {})
{
    doc::Row r;
    r.props = std::move(props);
    r.cells = std::move(cells);
    return r;
}

inline constexpr std::array<float, 4> kNoMargins = {0, 0, 0, 0};

inline doc::Border single_border(float width)
{
    doc::Border b;
    b.style = doc::BorderStyle::Single;
    b.width = width;
    return b;
}

struct TableFixture {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    TableEnv env;

    TableFixture()
    {
        state.document = &document;
        state.context = &context;
        state.options = &options;
        state.paragraph_layouter = stub_paragraph;
        env.lay_out_cell = [this](LayoutState& s, const CellFlowRequest& request) {
            return stub_cell_flow(s, request, env);
        };
    }
    TableFixture(const TableFixture&) = delete;
    TableFixture& operator=(const TableFixture&) = delete;

    TableLayout lay_out(const doc::Table& table, float available = 500, std::uint32_t depth = 1)
    {
        const std::vector<std::uint32_t> path{0};
        return layout_table(state, env, doc::StoryRef::body(), table, path, available, depth);
    }
};

// The cell boxes of a row, in item order.
inline std::vector<CellBox> cell_boxes(const RowLayout& row)
{
    std::vector<CellBox> boxes;
    for (const auto& item : row.items) {
        if (const auto* box = item.get_if<CellBox>())
            boxes.push_back(*box);
    }
    return boxes;
}

}
