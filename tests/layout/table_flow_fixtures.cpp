/*
 * Builds small documents out of tables and paragraphs, lays them out with the print options and
 * picks line runs back out of the resulting pages. Lines are exactly 12 pt with no paragraph
 * spacing, and the Letter page with 72 pt margins leaves 468 by 648 pt, or 54 lines, so a test can
 * work out positions by counting lines.
 */
#include "table_flow_fixtures.h"

#include "layout/para/para_layout.h"

#include <string>
#include <utility>

namespace calvera::layout {
namespace table_flow_fixtures {

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::SharedBlock lines_block(int lines, std::string_view word)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // The break goes between lines, not after the last one, so three lines hold two breaks and
        // no empty fourth line.
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceBefore = 0;
    e.props().spaceAfter = 0;
    // Without widow control a page break may fall after whichever line fits last, which the split
    // counts in the tests rely on.
    e.props().widowControl = false;
    return doc::share_block(doc::Block(std::move(paragraph)));
}

doc::Cell cell_of(int lines)
{
    doc::Cell cell;
    cell.blocks.push_back(lines_block(lines));
    return cell;
}

doc::Row row_of(std::size_t cells, int lines, doc::RowProps props)
{
    doc::Row row;
    row.props = std::move(props);
    for (std::size_t c = 0; c < cells; ++c)
        row.cells.push_back(cell_of(lines));
    return row;
}

doc::Document letter()
{
    doc::Document document = doc::new_document();
    auto& section = document.lastSection;
    section.pageW = 612;
    section.pageH = 792;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
    section.gutter = 0;
    // With an empty body the first block added gets index 0, the number that block paths in the
    // tests start from.
    document.body.clear();
    return document;
}

void add(doc::Document& document, doc::SharedBlock block) { document.body.push_back(std::move(block)); }

void add(doc::Document& document, doc::Table table)
{
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

// The pointers lead into `items`, so the layout that owns them must outlive the result.
std::vector<const LineRun*> runs(const std::vector<PageItem>& items)
{
    std::vector<const LineRun*> out;
    for (const auto& item : items) {
        if (const auto* run = item.get_if<LineRun>())
            out.push_back(run);
    }
    return out;
}

std::vector<const LineRun*> row_runs(const LayoutPage& page, std::uint32_t block, std::uint32_t row)
{
    std::vector<const LineRun*> out;
    for (const auto* run : runs(page.body)) {
        // A body paragraph's path holds just its block index, so the size check comes before
        // `path[1]` is read. Runs of a table nested in the row share its prefix and are returned
        // too.
        if (run->path.size() >= 3 && run->path[0] == block && run->path[1] == row)
            out.push_back(run);
    }
    return out;
}

}
}
