/*
 * Walks the body's blocks in reading order and writes one line for each paragraph with visible
 * text and one for each table. A table's line comes before the lines of its cells, which go back
 * through the same block walk, so nested tables unfold in place. One style resolver and one output
 * list are passed through the whole recursion.
 */
#include "formatting_signature.h"

#include "doc/block.h"
#include "doc/props/resolve.h"
#include "doc/table.h"

#include <cmath>
#include <string_view>

namespace calvera::docx::corpus {
namespace {

// Empty text counts as white space too, which is what drops empty paragraphs and zero-length runs.
bool only_white_space(std::string_view text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// Bold text of 10.5 points gives "b-21": the size is doubled and rounded to a whole number.
std::string run_label(const doc::ResolvedRunFormat& format)
{
    std::string label = format.bold ? "b" : "-";
    label += format.italic ? "i" : "-";
    // Half points are what both formats store; a peer's rounding must not show.
    label += std::to_string(static_cast<int>(std::lround(format.size * 2)));
    return label;
}

void add_blocks(const doc::BlockList& blocks, doc::StyleResolver& resolver, std::vector<std::string>& out);

void add_paragraph(const doc::Paragraph& paragraph, doc::StyleResolver& resolver, std::vector<std::string>& out)
{
    const doc::ResolvedParaFormat para = resolver.para(paragraph.props());
    std::string line = "P";
    if (para.numbering)
        line += " L" + std::to_string(para.numbering->level);
    const std::string_view style = doc::paragraph_style_id(paragraph.props());
    const std::string_view text = paragraph.text();
    std::string last;
    std::uint64_t at = 0;
    for (const doc::Run& run : paragraph.runs()) {
        const std::string_view piece = text.substr(at, run.len);
        // Advance before the white-space check, or a skipped run would shift the text of the runs
        // after it.
        at += run.len;
        if (only_white_space(piece))
            continue;
        const std::string label = run_label(doc::resolve_char_style(resolver.sheet(), style, nullptr, *run.props));
        // Neighbouring runs with the same look share one label, so a peer that splits or joins
        // runs does not change the line. Skipped white space leaves the last label in place, so
        // two bold words with a plain space between them still give one label.
        if (label != last)
            line += " " + label;
        last = label;
    }
    out.push_back(std::move(line));
}

void add_table(const doc::Table& table, doc::StyleResolver& resolver, std::vector<std::string>& out)
{
    // A table with a merged pair in its first row of three columns gives "T 2 3": cells are
    // counted, not the columns they span.
    std::string line = "T";
    for (const doc::Row& row : table.rows)
        line += " " + std::to_string(row.cells.size());
    out.push_back(std::move(line));
    for (const doc::Row& row : table.rows)
        for (const doc::Cell& cell : row.cells)
            add_blocks(cell.blocks, resolver, out);
}

void add_blocks(const doc::BlockList& blocks, doc::StyleResolver& resolver, std::vector<std::string>& out)
{
    for (const auto& shared : blocks) {
        const doc::Block& block = *shared;
        if (const doc::Paragraph* paragraph = block.paragraph()) {
            // Empty paragraphs are where peers differ most (a trailing one, one around a table) and
            // carry no visible formatting.
            if (!only_white_space(paragraph->text()))
                add_paragraph(*paragraph, resolver, out);
        } else if (const doc::Table* table = block.table()) {
            add_table(*table, resolver, out);
        }
    }
}

}

std::vector<std::string> formatting_signature(const doc::Document& document)
{
    doc::StyleResolver resolver(*document.styles);
    std::vector<std::string> out;
    add_blocks(document.body, resolver, out);
    return out;
}

}
