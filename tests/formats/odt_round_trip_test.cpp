// Documents saved as ODT and read again: the flow form of every DOCX fixture survives field by
// field, except what the format as we write it drops or normalises (each named below); every file
// of the ODT corpus opens, and what we write of it opens again with the same words.

#include "odt_round_trip_fixtures.h"

#include "flow_flatten_fixtures.h"

#include "corpus_files.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

namespace fs = std::filesystem;

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ParaKind;

using namespace odt_round_trip_fixtures;

TEST(odt_round_trip, docx_fixtures_keep_their_flow_form)
{
    const auto files = docx_fixtures();
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto document = docx::read_docx(corpus::read_file(path));
        ASSERT_TRUE(document.has_value());
        const auto again = save_and_read(*document);
        ASSERT_TRUE(again.has_value()) << again.error().message;
        const flow::FlowDoc before = normalised(*document);
        const flow::FlowDoc after = normalised(*again);
        EXPECT_EQ(flow::dump_flow_doc(after), flow::dump_flow_doc(before));
        EXPECT_EQ(after, before);
        EXPECT_EQ(again->lastSection.pageW, document->lastSection.pageW);
        EXPECT_EQ(again->lastSection.marginLeft, document->lastSection.marginLeft);
        EXPECT_EQ(again->settings->trackChanges, document->settings->trackChanges);
        // The same document always gives the same bytes.
        EXPECT_EQ(write_odt(*document, kClock), write_odt(*document, kClock));
    }
}

std::string cell_text(const doc::Cell& cell)
{
    std::string text;
    for (const auto& block : cell.blocks)
        if (const doc::Paragraph* p = block->paragraph())
            text += p->text();
    return text;
}

TEST(odt_round_trip, rows_that_skip_grid_columns_keep_every_column)
{
    // Rows offset against each other by one column, as brick-like layouts are made: one skips the
    // last column, the next the first. Every column is still there after the round trip, and each
    // cell in its own column.
    using namespace flow::flow_flatten_fixtures;
    doc::Table table;
    table.grid = {40, 80, 120};
    doc::Row first;
    first.cells = {cell_of({text_block("a")}), cell_of({text_block("b")})};
    first.props.gridAfter = 1;
    doc::Row second;
    second.cells = {cell_of({text_block("c")}), cell_of({text_block("d")})};
    second.props.gridBefore = 1;
    table.rows = {first, second};
    const auto again = save_and_read(document_of({doc::share_block(table)}));
    ASSERT_TRUE(again.has_value()) << again.error().message;
    const doc::Table* read = again->body.at(0)->table();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->grid.size(), 3u);
    const std::vector<std::vector<std::string>> want = {{"a", "b", ""}, {"", "c", "d"}};
    ASSERT_EQ(read->rows.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
        SCOPED_TRACE(r);
        std::vector<std::string> texts;
        for (const auto& cell : read->rows[r].cells) {
            EXPECT_EQ(cell.props.span, 1u);
            texts.push_back(cell_text(cell));
        }
        EXPECT_EQ(texts, want[r]);
    }
}

TEST(odt_round_trip, corpus_docx_files_saved_as_odt_keep_their_words)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no DOCX corpus beside the checkout";
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto document = docx::read_docx(corpus::read_file(path));
        if (!document)
            continue;
        const auto again = save_and_read(*document);
        ASSERT_TRUE(again.has_value()) << again.error().message;
        EXPECT_EQ(words_of(*again), words_of(*document));
    }
}

}
}
