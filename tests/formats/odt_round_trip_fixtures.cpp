/*
 * Helpers for checking that a document survives being written as ODT and read again. One of them
 * turns a document into its flow form and removes or evens out what the format can't carry as
 * written, so that two such forms can be compared field by field. It works from the blocks down
 * through nested tables to paragraphs and their runs, and finishes with the creation date and
 * keywords. Another does the saving and reading, with the same fixed clock the first uses for
 * undated revisions, so the two have to stay in step. The rest list the DOCX fixtures and reduce a
 * document to its words for a looser comparison.
 */
#include "odt_round_trip_fixtures.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"
#include "test_paths.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace odt_round_trip_fixtures {

namespace fs = std::filesystem;

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ParaKind;

namespace {

// Facts about the whole document that single paragraphs need, handed down unchanged through the
// nested tables.
struct Normalise {
    bool document_rtl = false;
    std::string clock_date;
};

// Rounds to two decimals, 12.346 to 12.35, so that smaller differences in image sizes don't count.
float round_hundredth(float v) { return std::round(v * 100.0f) / 100.0f; }

void normalise_blocks(std::vector<FlowBlock>& blocks, const Normalise& n, std::size_t depth);

// Changes the paragraph in place. The order matters: run styles are settled before runs are
// merged, and edges are trimmed before the kind is checked, since each later step looks at the
// result of the one before.
void normalise_para(FlowPara& para, const Normalise& n)
{
    // Spacing, indents, borders and mid-document sections are not written.
    para.space_before.reset();
    para.space_after.reset();
    para.indent_left.reset();
    para.indent_right.reset();
    para.indent_first.reset();
    para.line_spacing.reset();
    para.borders.reset();
    para.section.reset();
    // Headings have levels 1 to 6; other kinds none.
    if (para.kind == ParaKind::Heading)
        para.heading_level = static_cast<std::uint8_t>(std::clamp<int>(para.heading_level, 1, 6));
    else
        para.heading_level = 0;
    // Levels count from 0, so this leaves nine of them; a deeper item joins the last.
    para.list_level = std::min<std::uint8_t>(para.list_level, 8);
    if (para.align == doc::ParaAlign::Distribute)
        para.align = doc::ParaAlign::Justify;
    // A paragraph without a direction in a right-to-left document is written left-to-right.
    if (!para.rtl && n.document_rtl)
        para.rtl = false;
    // Revision numbers only keep marks apart; dates of undated revisions come from the clock.
    auto revision = [&](flow::FlowRevision& r) {
        r.source_id.reset();
        r.author = std::string(base::trim_whitespace(r.author));
        // A date of only spaces counts as missing and gets the clock's date. This has to come
        // before the trim, which would otherwise leave an empty date.
        if (base::trim_whitespace(r.date).empty())
            r.date = n.clock_date;
        r.date = std::string(base::trim_whitespace(r.date));
    };
    if (para.mark_ins)
        revision(*para.mark_ins);
    if (para.mark_del)
        revision(*para.mark_del);

    // Equations as their text, drawing texts dropped, spans merged again.
    std::vector<FlowInline> inlines = flow::inlines_with_equations_as_text(para.inlines);
    // Rebuilt from spans, images and bookmarks; an inline of another kind is left out.
    std::vector<FlowInline> merged;
    for (FlowInline& item : inlines) {
        if (auto* span = std::get_if<FlowSpan>(&item.value)) {
            auto& style = span->style;
            if (style.link && !doc::is_safe_link_target(*style.link))
                style.link.reset();
            // A monospace font and the code flag mean the same here. The flag is set first and the
            // font removed after, so a run in such a font ends up as code without a font, just
            // like a run that was marked as code from the start.
            if (style.font && flow::is_monospace_font(*style.font))
                style.code = true;
            if (style.code)
                style.font.reset();
            if (style.font) {
                // Works on a copy of the name and puts it back without its single quotes.
                std::string font = style.font.str();
                std::erase(font, '\'');
                style.font = font;
            }
            // A run can't be both; superscript wins.
            if (style.superscript)
                style.subscript = false;
            if (para.kind == ParaKind::Heading || para.kind == ParaKind::Title || para.kind == ParaKind::Code)
                style.size.reset();
            // The whole paragraph is code already, so the flag that may have been set just above
            // is taken off its runs again.
            if (para.kind == ParaKind::Code) {
                style.font.reset();
                style.code = false;
            }
            if (style.ins)
                revision(*style.ins);
            if (style.del)
                revision(*style.del);
            // Drops control characters below 0x20 except tab and line feed. The cast to unsigned
            // keeps the bytes of multi-byte UTF-8 characters, which would be negative where char
            // is signed.
            std::string text;
            for (char c : span->text)
                if (!(c >= 0x0B && c <= 0x0E) && !(static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n'))
                    text += c;
            // Joins the run to the one before it when their styles match, which works only because
            // the style is in its final form by now.
            flow::push_text_run(merged, text, style);
        } else if (auto* image = std::get_if<flow::FlowImage>(&item.value)) {
            image->width = round_hundredth(image->width);
            image->height = round_hundredth(image->height);
            image->alt = std::string(base::trim_whitespace(image->alt));
            merged.push_back(std::move(item));
        } else if (std::holds_alternative<FlowInline::Bookmark>(item.value)) {
            merged.push_back(std::move(item));
        }
    }
    para.inlines = std::move(merged);
    // A change counts whether it is on the paragraph mark or on one of its runs. Such paragraphs
    // keep the spaces at their edges, as code does.
    const bool revised = para.mark_ins || para.mark_del ||
                         std::any_of(para.inlines.begin(), para.inlines.end(), [](const FlowInline& item) {
                             const auto* span = std::get_if<FlowSpan>(&item.value);
                             return span && (span->style.ins || span->style.del);
                         });
    if (!revised && para.kind != ParaKind::Code)
        flow::trim_para_edges(para, U" \t\r\n", U" \t\r\n");
    // Checked after the trim, so a rule that held only blanks stays a rule and one with real
    // content becomes a normal paragraph.
    if (para.kind == ParaKind::Rule && !para.inlines.empty())
        para.kind = ParaKind::Normal;
}

// Builds a new list, because some blocks are left out. Blocks are moved across one at a time, and
// the look ahead to the next block is sound since that one has not been moved yet.
void normalise_blocks(std::vector<FlowBlock>& blocks, const Normalise& n, std::size_t depth)
{
    std::vector<FlowBlock> out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        FlowBlock& block = blocks[i];
        if (FlowPara* para = block.para()) {
            // A deleted mark is written only between two paragraphs.
            if (para->mark_del && (i + 1 >= blocks.size() || !blocks[i + 1].para()))
                para->mark_del.reset();
            normalise_para(*para, n);
            out.push_back(std::move(block));
            continue;
        }
        flow::FlowTable& table = *block.table();
        // The outermost table is at depth 0, so eight levels are kept and a table nested deeper is
        // dropped with all it holds.
        if (depth >= 8)
            continue;
        // Column widths and borders are the writer's own.
        table.widths.clear();
        table.borderless = false;
        // Starts at 1, so a row without cells still gets one when the rows are filled up.
        std::uint32_t columns = 1;
        for (flow::FlowRow& row : table.rows) {
            std::vector<FlowCell> cells;
            std::uint32_t used = 0;
            for (FlowCell& cell : row.cells) {
                cell.borders.reset();
                // Clamped before it is added to the count, so a span of 0 still takes up one
                // column.
                cell.col_span = std::clamp<std::uint32_t>(cell.col_span, 1, 63);
                used += cell.col_span;
                if (cell.merged) {
                    // A merged placeholder is one covered cell per column.
                    for (std::uint32_t k = 0; k < cell.col_span; ++k) {
                        // A placeholder spanning 3 becomes three covered cells. They keep the
                        // header flag but no content, and their columns were counted above.
                        FlowCell covered;
                        covered.merged = true;
                        covered.header = cell.header;
                        cells.push_back(covered);
                    }
                    continue;
                }
                // A cell without blocks is given the single empty paragraph that an empty cell has
                // after reading.
                if (cell.blocks.empty())
                    cell.blocks.emplace_back(FlowPara{});
                normalise_blocks(cell.blocks, n, depth + 1);
                cells.push_back(std::move(cell));
            }
            row.cells = std::move(cells);
            columns = std::max(columns, used);
            (void)used;
        }
        // A second pass, since the widest row is known only after all have been seen. With rows of
        // 3 and 1 columns, the shorter one gets two cells with an empty paragraph each.
        for (flow::FlowRow& row : table.rows) {
            std::uint32_t used = 0;
            for (const FlowCell& cell : row.cells)
                used += cell.col_span;
            for (; used < columns; ++used) {
                FlowCell filler;
                filler.blocks.emplace_back(FlowPara{});
                row.cells.push_back(std::move(filler));
            }
        }
        out.push_back(std::move(block));
    }
    blocks = std::move(out);
}

}

// Keeps tracked changes in the export, so that their authors and dates are compared as well.
flow::FlowDoc normalised(const doc::Document& document)
{
    flow::FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep);
    // The direction of the last section stands for that of the whole document.
    Normalise n{document.lastSection.rtl, format_utc_time(kClock)};
    normalise_blocks(flow.blocks, n, 0);
    if (!flow.created.empty()) {
        // Dates are written without their zone letter and read back in UTC, to the second.
        while (flow.created.ends_with('Z'))
            flow.created.pop_back();
        // "10:20:30.123" becomes "10:20:30". A time with a + offset is left alone, because cutting
        // at the dot would take the offset with it.
        if (const auto dot = flow.created.find('.'); dot != std::string::npos && flow.created.find('+') == std::string::npos)
            flow.created.resize(dot);
        if (flow.created.find('+') == std::string::npos)
            flow.created += 'Z';
    }
    // Splits at semicolons and commas, drops empty pieces and joins again: "a; b,,c" becomes "a,
    // b, c". The result is collected apart because rest still points into flow.keywords until the
    // loop ends.
    std::string keywords;
    std::string_view rest = flow.keywords;
    while (!rest.empty()) {
        const std::size_t cut = rest.find_first_of(";,");
        const auto piece = base::trim_whitespace(rest.substr(0, cut));
        if (!piece.empty())
            keywords += (keywords.empty() ? "" : ", ") + std::string(piece);
        // Leaving here is needed: npos + 1 wraps to 0, so the line below would remove nothing and
        // the loop would never end.
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    flow.keywords = keywords;
    return flow;
}

// A failure to write comes back in the same way as a failure to read, so the caller handles one
// kind of result.
tl::expected<doc::Document, FormatError> save_and_read(const doc::Document& document)
{
    auto bytes = write_odt(document, kClock);
    if (!bytes)
        return tl::unexpected(bytes.error());
    return read_odt(*bytes);
}

std::vector<fs::path> docx_fixtures()
{
    std::vector<fs::path> files;
    // With an error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(CALVERA_SOURCE_DIR) / "tests" / "data", ec))
        if (entry.path().extension() == ".docx")
            files.push_back(entry.path());
    // Directory order is not specified, so sorting keeps the list the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Leaves tracked changes out and splits at white space, so that layout, styles and the number of
// spaces don't matter.
std::vector<std::string> words_of(const doc::Document& document)
{
    const flow::FlowDoc flow = flow::export_blocks(document, flow::Revisions::Drop);
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed.
    for (const char c : flow::blocks_plain_text(flow.blocks) + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has no certain content, so it is cleared before the next word
            // starts.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return words;
}

}
}
