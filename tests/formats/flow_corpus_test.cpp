// Real documents through the flow model and back: every corpus file that opens is flattened,
// built into a document and flattened again, and the second reading must keep the text, the
// paragraph kinds, the list kinds and levels and the table shapes of the first. The corpus lies
// beside the checkout and may be absent from a user's clone; the test then skips.

#include "corpus_files.h"

#include "docx/read/read_docx.h"
#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/flow/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

namespace fs = std::filesystem;

using corpus::read_file;

// The builder's cleaning: object characters and the controls a paragraph has no use for go.
std::string cleaned(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != 0x0E)
            continue;
        if (c == 0x7F)
            continue;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The expected changes of a round trip, applied to the first reading so that what remains must be
// equal. Each one is a rule of the builder, not a loss:
// - rows without cells are dropped, and so are tables left without rows;
// - a cell that is empty or ends with a table gets an empty paragraph;
// - one list definition serves a run of items, so a level keeps the kind of its first item in the
//   run (runs break where the top-level kind changes).
void expect_builder_rules(std::vector<FlowBlock>& blocks)
{
    std::vector<FlowBlock> out;
    for (auto& block : blocks) {
        if (auto* table = block.table()) {
            std::erase_if(table->rows, [](const FlowRow& row) { return row.cells.empty(); });
            if (table->rows.empty())
                continue;
            for (auto& row : table->rows) {
                for (auto& cell : row.cells) {
                    expect_builder_rules(cell.blocks);
                    if (cell.blocks.empty() || cell.blocks.back().table())
                        cell.blocks.emplace_back(FlowPara{});
                }
            }
        }
        out.push_back(std::move(block));
    }
    blocks = std::move(out);

    std::size_t i = 0;
    while (i < blocks.size()) {
        const FlowPara* first = blocks[i].para();
        if (!first || first->list == ListKind::None) {
            ++i;
            continue;
        }
        std::array<std::optional<ListKind>, kListLevelCount> kinds;
        std::optional<ListKind> top;
        for (; i < blocks.size(); ++i) {
            FlowPara* para = blocks[i].para();
            if (!para || para->list == ListKind::None)
                break;
            if (para->list_level == 0) {
                if (top && *top != para->list)
                    break;
                top = para->list;
            }
            auto& kind = kinds[std::min(para->list_level, kMaxListLevel)];
            if (!kind)
                kind = para->list;
            para->list = *kind;
        }
    }
}

std::string shape_of(const std::vector<FlowBlock>& blocks, std::size_t indent = 0);

std::string shape_of_para(const FlowPara& para, std::size_t indent)
{
    std::string line(indent, ' ');
    line += "para kind=" + std::to_string(static_cast<int>(para.kind));
    if (para.kind == ParaKind::Heading)
        line += " level=" + std::to_string(para.heading_level);
    if (para.list != ListKind::None)
        line += " list=" + std::to_string(static_cast<int>(para.list)) + ":" + std::to_string(para.list_level);
    return line + " text=" + cleaned(para_text(para)) + "\n";
}

std::string shape_of(const std::vector<FlowBlock>& blocks, std::size_t indent)
{
    std::string out;
    for (const auto& block : blocks) {
        if (const auto* para = block.para()) {
            out += shape_of_para(*para, indent);
            continue;
        }
        out += std::string(indent, ' ') + "table\n";
        for (const auto& row : block.table()->rows) {
            out += std::string(indent + 1, ' ') + "row\n";
            for (const auto& cell : row.cells) {
                out += std::string(indent + 2, ' ') + "cell span=" + std::to_string(cell.col_span) +
                       " rows=" + std::to_string(cell.row_span) + (cell.merged ? " merged" : "") + "\n";
                out += shape_of(cell.blocks, indent + 3);
            }
        }
    }
    return out;
}

TEST(FlowCorpus, RoundTripKeepsTextKindsListsAndTables)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no corpus beside the checkout (../shared/corpus/docx); the round trip is skipped";
    std::size_t checked = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = read_file(path);
        const auto document = docx::read_docx(bytes);
        if (!document)
            continue;  // whether refusing it is right is the corpus opening test's business
        FlowDoc first = export_blocks(*document, Revisions::Drop);
        const FlowDoc second = export_blocks(blocks_to_document(first, document->lastSection), Revisions::Drop);
        expect_builder_rules(first.blocks);
        const std::string expected = shape_of(first.blocks);
        const std::string got = shape_of(second.blocks);
        if (expected != got) {
            // The first differing line says more than two whole dumps.
            std::size_t at = 0;
            while (at < expected.size() && at < got.size() && expected[at] == got[at])
                ++at;
            const std::size_t line_start = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
            ADD_FAILURE() << "first difference near:\n  expected: "
                          << expected.substr(line_start, expected.find('\n', at) - line_start) << "\n  got:      "
                          << got.substr(line_start, got.find('\n', at) - line_start);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

}
}
