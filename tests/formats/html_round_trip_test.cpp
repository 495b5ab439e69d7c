// Our HTML read back by our reader: every corpus document that opens, written with write_html and
// read with the HTML reader, keeps its words, the kinds of its paragraphs outside lists (a title
// comes back as a first-level heading, a numbered heading as a heading starting with its label),
// the kinds and levels of its list paragraphs, and the shapes of its tables; tracked deletions come
// back deleted. Paragraphs without text are not compared: HTML drops empty headings and
// list items. Each line of a code paragraph counts as one, as a preformatted block reads.

#include "corpus_files.h"

#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using flow::FlowBlock;
using flow::FlowPara;
using flow::FlowTable;

struct Shape {
    std::vector<std::string> words;
    std::vector<std::string> paragraph_kinds;  // outside lists
    std::vector<std::string> list_items;       // kind and level
    std::vector<std::string> tables;           // cells per row
};

void add_words(std::string_view text, std::vector<std::string>& words)
{
    std::string word;
    std::size_t offset = 0;
    while (offset <= text.size()) {
        const auto decoded = offset < text.size() ? base::utf8::decode(text, offset) : base::utf8::Decoded{' ', 1, true};
        if (base::is_unicode_whitespace(decoded.scalar) || decoded.scalar == U'\uFFFC' || decoded.scalar == '\f') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word.append(text.substr(offset, decoded.length));
        }
        offset += decoded.length;
    }
}

// What a reader sees: span and equation texts, and the alternative text that stands for a drawing
// or a picture a browser cannot show. Deleted text is no longer the document's, and a note's mark
// stands for text kept apart.
std::string visible_text(const FlowPara& para)
{
    std::string out;
    for (const auto& item : para.inlines) {
        if (const auto* span = std::get_if<flow::FlowSpan>(&item.value)) {
            if (!span->style.del)
                out += span->text;
        } else if (std::holds_alternative<flow::FlowInline::Note>(item.value)) {
        } else if (const auto* equation = std::get_if<flow::FlowInline::Equation>(&item.value)) {
            out += equation->linear;
        } else if (const auto* drawing = std::get_if<flow::FlowInline::DrawingText>(&item.value)) {
            out += ' ' + drawing->text + ' ';
        } else if (const auto* image = std::get_if<flow::FlowImage>(&item.value)) {
            // A picture a page cannot show is written with its alternative text alone, which reads
            // back as text run into what stands beside it, as a browser shows it.
            if (!image->data || !flow::raster_format(*image->data))
                out += image->alt;
        } else {
            out += ' ';
        }
    }
    return out;
}

void collect(const std::vector<FlowBlock>& blocks, Shape& shape, std::size_t depth)
{
    for (const FlowBlock& block : blocks) {
        if (const FlowPara* para = block.para()) {
            if (para->kind == flow::ParaKind::Rule)
                continue;
            const std::string text = visible_text(*para);
            if (para->kind == flow::ParaKind::Code && para->list == flow::ListKind::None) {
                // A preformatted block cannot tell a line break from a new line of code: each
                // line counts as a code paragraph.
                std::size_t start = 0;
                while (start <= text.size()) {
                    const std::size_t end = std::min(text.find('\n', start), text.size());
                    const std::size_t before = shape.words.size();
                    add_words(std::string_view(text).substr(start, end - start), shape.words);
                    if (shape.words.size() != before)
                        shape.paragraph_kinds.push_back("code:" + shape.words[before]);
                    start = end + 1;
                }
                continue;
            }
            const std::size_t before = shape.words.size();
            // A numbered heading is written as a heading with its label spelled out.
            const bool numbered_heading = para->kind == flow::ParaKind::Heading && para->list != flow::ListKind::None;
            add_words(numbered_heading ? para->label + " " + text : text, shape.words);
            if (shape.words.size() == before)
                continue;
            if (para->list != flow::ListKind::None && !numbered_heading) {
                shape.list_items.push_back(fmt::format("{}{}", para->list == flow::ListKind::Ordered ? "ol" : "ul",
                                                       std::min<int>(para->list_level, 8)));
                continue;
            }
            std::string kind;
            switch (para->kind) {
            case flow::ParaKind::Title:
                kind = "h1";
                break;
            case flow::ParaKind::Heading:
                kind = fmt::format("h{}", std::clamp<int>(para->heading_level, 1, 6));
                break;
            case flow::ParaKind::Quote:
                kind = "quote";
                break;
            case flow::ParaKind::Code:
                kind = "code";
                break;
            default:
                kind = "p";
            }
            shape.paragraph_kinds.push_back(kind + ":" + shape.words[before]);
            continue;
        }
        if (depth >= flow::kMaxNesting)
            continue;
        std::string table;
        for (const auto& row : block.table()->rows) {
            // Placeholders of a vertical merge are not written; a row of them alone is no row.
            const auto cells = std::count_if(row.cells.begin(), row.cells.end(), [](const auto& c) { return !c.merged; });
            if (cells == 0)
                continue;
            table += fmt::format("{} ", cells);
            for (const auto& cell : row.cells)
                collect(cell.blocks, shape, depth + 1);
        }
        if (!table.empty())
            shape.tables.push_back(table);
    }
}

// The words of the notes, note by note in the order of their references.
void note_words(const std::vector<FlowBlock>& blocks, std::vector<std::string>& words)
{
    for (const FlowBlock& block : blocks) {
        if (const FlowTable* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    note_words(cell.blocks, words);
            continue;
        }
        for (const auto& item : block.para()->inlines) {
            const auto* note = std::get_if<flow::FlowInline::Note>(&item.value);
            if (!note)
                continue;
            words.push_back(note->endnote ? "[endnote]" : "[footnote]");
            for (const FlowBlock& inner : note->blocks) {
                if (const FlowPara* para = inner.para())
                    add_words(visible_text(*para), words);
                else
                    words.push_back("[table]");
            }
        }
    }
}

Shape shape_of(const flow::FlowDoc& flow)
{
    Shape shape;
    collect(flow.blocks, shape, 0);
    return shape;
}

// The items before and after a difference, to see at once what was lost or gained.
std::string context(const std::vector<std::string>& expected, const std::vector<std::string>& got, std::size_t at)
{
    std::string out;
    const auto window = [&](const std::vector<std::string>& items, std::string_view name) {
        out += fmt::format("\n  {}:", name);
        for (std::size_t i = at >= 3 ? at - 3 : 0; i < std::min(items.size(), at + 4); ++i)
            out += " [" + items[i] + "]";
    };
    window(expected, "expected");
    window(got, "got");
    return out;
}

template <typename T>
void expect_same(const std::vector<T>& expected, const std::vector<T>& got, std::string_view what)
{
    if (expected == got)
        return;
    std::size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at])
        ++at;
    ADD_FAILURE() << what << " differ at " << at << ": expected \"" << (at < expected.size() ? expected[at] : "(end)")
                  << "\", got \"" << (at < got.size() ? got[at] : "(end)") << "\" (" << expected.size() << " vs "
                  << got.size() << ")" << context(expected, got, at);
}

TEST(html_round_trip, corpus_documents_read_back_alike)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no corpus beside the checkout (../shared/corpus/docx); the round trip is not checked";
    std::size_t checked = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto document = docx::read_docx(corpus::read_file(path));
        if (!document)
            continue;
        const flow::FlowDoc written = flow::export_blocks(*document, flow::Revisions::Drop);
        const std::string html = write_html(*document);
        const ResourceLoader none;
        const flow::FlowDoc read = parse_html(html, none);
        const Shape expected = shape_of(written);
        const Shape got = shape_of(read);
        expect_same(expected.words, got.words, "words");
        expect_same(expected.paragraph_kinds, got.paragraph_kinds, "paragraph kinds");
        expect_same(expected.list_items, got.list_items, "list items");
        expect_same(expected.tables, got.tables, "tables");
        std::vector<std::string> expected_notes;
        std::vector<std::string> got_notes;
        note_words(flow::export_blocks(*document, flow::Revisions::Drop, flow::Notes::Keep).blocks, expected_notes);
        note_words(read.blocks, got_notes);
        expect_same(expected_notes, got_notes, "notes");
        // The document builder takes what the reader made.
        EXPECT_FALSE(read_html(html).body.empty());
        ++checked;
    }
    EXPECT_GT(checked, 0u) << "no corpus file opened";
}

}
}
