#include "formats/plain_text.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "formats/text_decode.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace calvera::formats {

namespace {

constexpr std::size_t kMaxCellDepth = 8;

bool is_dropped_control(char32_t c)
{
    if (c < 0x20)
        return c != U'\t' && c != U'\n' && c != U'\f';
    return c >= 0x7F && c <= 0x9F;
}

// The text of a file as lines: CR LF and a lone CR both end a line, and control characters that
// have no meaning in a paragraph are dropped.
std::string clean_plain_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        const auto piece = text.substr(offset, decoded.length);
        offset += decoded.length;
        if (decoded.scalar == U'\r') {
            out += '\n';
            if (offset < text.size() && text[offset] == '\n')
                ++offset;
            continue;
        }
        if (is_dropped_control(decoded.scalar))
            continue;
        out += piece;
    }
    return out;
}

// The paragraph's text as a line: line breaks end a line inside it, and page and column breaks
// have no place in a text file.
std::string export_line_text(const flow::FlowPara& para)
{
    const std::string text = flow::paragraph_export_text(para);
    std::string out;
    out.reserve(text.size());
    // Copied a stretch at a time between the characters that change: a paragraph has few of them.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\f' && c != '\x0E')
            continue;
        out.append(text, from, i - from);
        if (c == '\n')
            out += "\r\n";
        from = i + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string join(const std::vector<std::string>& lines, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += separator;
        out += lines[i];
    }
    return out;
}

// A letter: an ASCII letter, or from U+00AA on a character with the Alphabetic property, so Arabic
// harakat count as letters too.
bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// The letters of the right-to-left scripts, by their blocks.
bool is_rtl_letter(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Decided by the explicit marks or the first letter; a text with neither reads left to right.
bool first_letter_is_rtl(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        offset += decoded.length;
        if (decoded.scalar == 0x200F)
            return true;
        if (decoded.scalar == 0x200E)
            return false;
        if (decoded.valid && is_letter(decoded.scalar))
            return is_rtl_letter(decoded.scalar);
    }
    return false;
}

void count_letters_by_direction(const doc::BlockList& blocks, LetterCounts& counts)
{
    for (const auto& block : blocks) {
        if (const auto* paragraph = block->paragraph()) {
            const std::string& text = paragraph->text();
            std::size_t offset = 0;
            while (offset < text.size()) {
                const auto decoded = base::utf8::decode(text, offset);
                offset += decoded.length;
                if (!decoded.valid || !is_letter(decoded.scalar))
                    continue;
                ++counts.letters;
                if (is_rtl_letter(decoded.scalar))
                    ++counts.rtl_letters;
            }
        } else if (const auto* table = block->table()) {
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells)
                    count_letters_by_direction(cell.blocks, counts);
            }
        }
    }
}

void mark_rtl_paragraphs(doc::BlockList& blocks, bool mostly_rtl)
{
    for (auto& handle : blocks) {
        if (const auto* paragraph = handle->paragraph()) {
            if (paragraph->props().bidi)
                continue;
            if (!mostly_rtl && !first_letter_is_rtl(paragraph->text()))
                continue;
            doc::make_block_mut(handle).paragraph()->edit().props().bidi = true;
        } else if (handle->is_table()) {
            auto* table = doc::make_block_mut(handle).table();
            for (auto& row : table->rows) {
                for (auto& cell : row.cells)
                    mark_rtl_paragraphs(cell.blocks, mostly_rtl);
            }
        }
    }
}

}

doc::Document read_plain_text(std::span<const std::uint8_t> bytes)
{
    return doc::document_from_plain_text(clean_plain_text(decode_text_bytes(bytes)));
}

FormatError text_bound_error(std::uint64_t max_text_bytes)
{
    return FormatError{"limit exceeded: the text has more than " + std::to_string(max_text_bytes) + " bytes",
                       FormatErrorKind::Unreadable};
}

std::variant<doc::Document, FormatError> read_plain_text_bounded(std::span<const std::uint8_t> bytes,
                                                                 const PlainTextLimits& limits)
{
    const std::optional<std::string> decoded = decode_text_bytes_within(bytes, limits.max_text_bytes);
    if (!decoded)
        return text_bound_error(limits.max_text_bytes);
    const std::string text = clean_plain_text(*decoded);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (lines > limits.max_lines)
        return FormatError{"limit exceeded: the text has more than " + std::to_string(limits.max_lines) + " lines",
                           FormatErrorKind::Unreadable};
    return doc::document_from_plain_text(text);
}

void plain_text_lines(std::span<const flow::FlowBlock> blocks, std::vector<std::string>& lines,
                      flow::ListMarkerState& state, std::size_t depth)
{
    for (const auto& block : blocks) {
        if (const auto* table = block.table()) {
            state = flow::ListMarkerState{};
            for (const auto& row : table->rows) {
                std::vector<std::string> cells;
                for (const auto& cell : row.cells) {
                    if (depth > kMaxCellDepth) {
                        cells.emplace_back();
                        continue;
                    }
                    std::vector<std::string> cell_lines;
                    flow::ListMarkerState cell_state;
                    plain_text_lines(cell.blocks, cell_lines, cell_state, depth + 1);
                    cells.push_back(join(cell_lines, " "));
                }
                lines.push_back(join(cells, "\t"));
            }
            continue;
        }
        const auto& para = *block.para();
        if (para.list == flow::ListKind::None) {
            state = flow::ListMarkerState{};
            lines.push_back(export_line_text(para));
            continue;
        }
        std::string line(para.list_level, '\t');
        line += flow::list_marker_text(state, para.list, para.list_level);
        line += '\t';
        line += export_line_text(para);
        lines.push_back(std::move(line));
    }
}

namespace {

// The text bytes of the blocks' paragraphs, table cells included.
std::size_t paragraph_text_bytes(const doc::BlockList& blocks, std::size_t depth)
{
    std::size_t bytes = 0;
    for (const auto& block : blocks) {
        if (const auto* paragraph = block->paragraph()) {
            bytes += paragraph->text().size() + 2;
        } else if (const auto* table = block->table(); table && depth <= kMaxCellDepth) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    bytes += paragraph_text_bytes(cell.blocks, depth + 1) + 1;
        }
    }
    return bytes;
}

// `Out` is a std::string or a byte vector.
template <typename Out>
void write_plain_text_into(const doc::Document& document, Out& out)
{
    // Room for what the paragraphs hold and a quarter more: a text that grew by doubling would
    // hold its old copy and its new one at once at the end. Room not written to costs no memory.
    const std::size_t estimate = paragraph_text_bytes(document.body, 0);
    out.reserve(estimate + estimate / 4 + 4096);
    // A body block at a time, each line appended as it is made: the flow and the lines of a long
    // document are never all held beside the text.
    bool first = true;
    flow::ListMarkerState state;
    std::vector<std::string> lines;
    const auto append = [&out](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    flow::export_blocks_in_turn(document, flow::Revisions::Drop, [&](std::vector<flow::FlowBlock>& blocks) {
        lines.clear();
        plain_text_lines(blocks, lines, state, 0);
        for (const std::string& line : lines) {
            if (!first)
                append("\r\n");
            first = false;
            append(line);
        }
    });
}

}

std::string write_plain_text(const doc::Document& document)
{
    std::string out;
    write_plain_text_into(document, out);
    return out;
}

std::vector<std::uint8_t> write_plain_text_bytes(const doc::Document& document)
{
    std::vector<std::uint8_t> out;
    write_plain_text_into(document, out);
    return out;
}

LetterCounts count_text_direction_letters(const doc::Document& document)
{
    LetterCounts counts;
    count_letters_by_direction(document.body, counts);
    return counts;
}

void detect_plain_text_direction(doc::Document& document)
{
    const auto counts = count_text_direction_letters(document);
    if (counts.rtl_letters == 0)
        return;
    mark_rtl_paragraphs(document.body, 2 * counts.rtl_letters > counts.letters);
}

}
