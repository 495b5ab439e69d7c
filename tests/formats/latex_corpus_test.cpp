// Real documents through LaTeX and back: the paragraph kinds, list levels, table shapes, texts and
// equations that our writer puts into a source file must be what our reader takes out of it. The
// corpus lies beside the checkout and may be absent from a user's clone; the test then skips.

#include "corpus_files.h"

#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/latex/latex_math.h"
#include "formats/latex/latex_reader.h"
#include "formats/latex/latex_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::ListKind;
using flow::ParaKind;

std::string normalized(std::string_view text) { return collapse_whitespace(text); }

// Whether the blocks show a picture: the writer writes one as "[Picture]" text, so a cell holding
// only a picture is not white space to the reader.
bool holds_picture(std::span<const FlowBlock> blocks)
{
    for (const auto& block : blocks) {
        if (const auto* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    if (holds_picture(cell.blocks))
                        return true;
            continue;
        }
        for (const auto& item : block.para()->inlines)
            if (std::holds_alternative<flow::FlowImage>(item.value))
                return true;
    }
    return false;
}

// One line per paragraph or table, in a form that both sides can be brought to. What the writer
// leaves out on purpose (empty paragraphs, empty items that only carry a skipped list level) is
// left out here too; a paragraph with a display equation stands as its pieces, because LaTeX
// sets such an equation apart.
void describe(std::span<const FlowBlock> blocks, bool written, std::vector<std::string>& out)
{
    for (const auto& block : blocks) {
        if (const auto* table = block.table()) {
            std::string shape = "table";
            std::size_t rows = 0;
            for (const auto& row : table->rows) {
                // A row of one empty cell is white space to the reader.
                if (row.cells.size() == 1 && !row.cells[0].merged
                    && base::trim_whitespace(flow::blocks_plain_text(row.cells[0].blocks)).empty()
                    && !holds_picture(row.cells[0].blocks))
                    continue;
                ++rows;
                shape += " |";
                for (const auto& cell : row.cells)
                    shape += " " + std::to_string(std::clamp<std::uint32_t>(cell.col_span, 1, 63));
            }
            if (rows > 0)
                out.push_back(shape);
            continue;
        }
        const FlowPara& para = *block.para();
        // A list item is written as an item whatever its kind.
        const ParaKind kind = para.list == ListKind::None ? para.kind : ParaKind::Normal;
        // Only the chosen title comes back as a title; the others are centred text.
        if (kind == ParaKind::Title && !written)
            continue;
        const std::string head = std::to_string(static_cast<int>(kind)) + "/" + std::to_string(static_cast<int>(para.list))
            + "/" + (para.list == ListKind::None ? "" : std::to_string(std::min<int>(para.list_level, 3))) + ": ";
        std::string text;
        auto flush = [&] {
            // Each line of a code paragraph is a line of the verbatim block, and comes back alone.
            std::vector<std::string> pieces;
            if (kind == ParaKind::Code) {
                std::size_t start = 0;
                while (true) {
                    const std::size_t end = text.find('\n', start);
                    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
                    if (end == std::string::npos)
                        break;
                    start = end + 1;
                }
            } else {
                pieces.push_back(text);
            }
            text.clear();
            for (const auto& piece : pieces)
                if (const std::string line = normalized(piece); !line.empty())
                    out.push_back(head + line);
        };
        for (const auto& item : para.inlines) {
            if (const auto* span = std::get_if<flow::FlowSpan>(&item.value)) {
                text += span->text;
            } else if (const auto* eq = std::get_if<FlowInline::Equation>(&item.value)) {
                // Both sides as the writer would write them: the linear forms may differ in
                // parentheses LaTeX does not need.
                const std::string latex = "$" + math_linear_to_latex(eq->linear, 0) + "$";
                if (eq->display && para.list == ListKind::None) {
                    flush();
                    if (!latex.empty())
                        out.push_back("eq: " + latex);
                } else {
                    text += latex;
                }
            } else if (const auto* image = std::get_if<flow::FlowImage>(&item.value)) {
                const std::string alt(base::trim_whitespace(image->alt));
                text += alt.empty() ? "[Picture]" : "[Picture: " + alt + "]";
            }
        }
        flush();
    }
}

TEST(latex_corpus, our_latex_reads_back_to_the_same_structure)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no DOCX corpus beside the checkout";
    std::size_t compared = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto document = docx::read_docx(corpus::read_file(path));
        if (!document)
            continue;
        const flow::FlowDoc flow = flow::export_blocks(*document, flow::Revisions::Drop);
        const flow::FlowDoc back = parse_latex_document(write_latex_flow(flow));
        std::vector<std::string> expected;
        std::vector<std::string> got;
        describe(flow.blocks, false, expected);
        describe(back.blocks, true, got);
        // Titles come back as one title paragraph at most; compare the rest.
        std::erase_if(got, [](const std::string& line) { return line.starts_with("2/"); });
        // The first difference says more than two long lists.
        std::size_t same = 0;
        while (same < got.size() && same < expected.size() && got[same] == expected[same])
            ++same;
        if (same < got.size() || same < expected.size())
            ADD_FAILURE() << "line " << same << " of " << expected.size() << ": wrote \""
                          << (same < expected.size() ? expected[same] : "(end)") << "\", read \""
                          << (same < got.size() ? got[same] : "(end)") << "\"";
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

}
}
