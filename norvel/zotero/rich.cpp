/*
 * Turns a string into paragraphs by one of two routes that append to the same output list. RTF and
 * HTML are read into a temporary document, whose top-level paragraphs are then copied run by run
 * with their formatting laid over that of the target place. Plain text, and RTF that fails to
 * parse, is split at its newlines instead. Whichever route ran, blank paragraphs at the end are
 * dropped and at least one paragraph is left.
 */
#include "zotero/rich.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/document.h"
#include "formats/html/html_reader.h"
#include "formats/rtf/rtf_reader.h"

#include <cstdint>
#include <span>
#include <string>

namespace calvera::zotero {

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

doc::Paragraph empty_paragraph(const doc::CharProps& base)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    paragraph.edit().set_mark(base);
    return paragraph;
}

// The formatting a citation keeps of its source: emphasis, case and links, nothing of fonts,
// sizes or colours, which belong to the document.
doc::CharProps overlay(const doc::CharProps& base, const doc::CharProps& source)
{
    // A property the source leaves unset keeps the value of the target place.
    doc::CharProps out = base;
    if (source.bold)
        out.bold = source.bold;
    if (source.italic)
        out.italic = source.italic;
    if (source.underline)
        out.underline = source.underline;
    if (source.strike)
        out.strike = source.strike;
    if (source.vertAlign)
        out.vertAlign = source.vertAlign;
    if (source.caps)
        out.caps = source.caps;
    if (source.smallCaps)
        out.smallCaps = source.smallCaps;
    if (source.link)
        out.link = source.link;
    return out;
}

// The objects themselves are not copied, so their characters would be left standing for nothing;
// "a", U+FFFC, "b" becomes "ab".
std::string without_object_chars(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found = text.find(kObjectChar); found != std::string_view::npos;
         found = text.find(kObjectChar, at)) {
        out.append(text.substr(at, found - at));
        at = found + kObjectChar.size();
    }
    out.append(text.substr(at));
    return out;
}

// Blocks that are not paragraphs, such as tables, are skipped but still count towards the limit.
// Paragraph formatting is not carried over: each copy starts as a new paragraph.
void convert_body(const doc::Document& source, const doc::CharProps& base, std::vector<doc::Paragraph>& out)
{
    const std::size_t count = std::min(source.body.size(), kMaxRichBlocks);
    for (std::size_t b = 0; b < count; ++b) {
        const doc::Paragraph* from = source.body[b]->paragraph();
        if (!from)
            continue;
        doc::Paragraph paragraph = empty_paragraph(base);
        const std::string_view text = from->text();
        std::uint64_t start = 0;
        for (const doc::Run& run : from->runs()) {
            const std::uint64_t end = start + run.len;
            // The length is tested first so that the subtraction can't wrap, and no sum is needed
            // that could overflow. In a text of 8 bytes, a run of 5 may start at 3 at the latest.
            const bool fits = run.len <= text.size() && start <= text.size() - run.len;
            if (fits && base::utf8::is_char_boundary(text, start) && base::utf8::is_char_boundary(text, end)) {
                const std::string piece = without_object_chars(text.substr(start, run.len));
                if (!piece.empty()) {
                    // The piece goes at the current end and not at `start`, because removed object
                    // characters or skipped runs make the copy shorter than its source.
                    const std::uint64_t at = paragraph.text().size();
                    (void)doc::insert_text_in_paragraph(paragraph, at, piece, overlay(base, *run.props));
                }
            }
            start = end;
        }
        out.push_back(std::move(paragraph));
    }
}

void read_plain(std::string_view text, const doc::CharProps& base, std::vector<doc::Paragraph>& out)
{
    std::size_t at = 0;
    // "a\r\nb\n" gives "a", "b" and an empty last piece, which the caller trims; an empty text
    // gives one empty paragraph. Lines past the limit are dropped.
    for (std::size_t pieces = 0; pieces < kMaxRichBlocks; ++pieces) {
        const std::size_t line_end = text.find('\n', at);
        std::string_view piece = text.substr(at, line_end == std::string_view::npos ? std::string_view::npos : line_end - at);
        while (piece.ends_with('\r'))
            piece.remove_suffix(1);
        doc::Paragraph paragraph = doc::paragraph_from_text(piece, base);
        paragraph.edit().set_mark(base);
        out.push_back(std::move(paragraph));
        if (line_end == std::string_view::npos)
            break;
        at = line_end + 1;
    }
}

bool is_blank(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = base::utf8::decode(text, at);
        if (!base::is_unicode_whitespace(decoded.scalar))
            return false;
        at += decoded.length;
    }
    return true;
}

}

std::vector<doc::Paragraph> rich_text_to_runs(std::string_view text, bool rich, const doc::CharProps& base)
{
    std::vector<doc::Paragraph> out;
    if (!rich) {
        read_plain(text, base, out);
    } else if (text.starts_with("{\\rtf")) {
        const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        auto document = formats::rtf::read_rtf(bytes);
        if (document) {
            convert_body(*document, base, out);
        } else {
            base::log::warn(kRichLog, "Zotero sent RTF we could not read (" + document.error().message +
                                          "); inserting it as text");
            read_plain(text, base, out);
        }
    } else if (text.find('<') != std::string_view::npos) {
        convert_body(formats::html::read_html(text), base, out);
    } else {
        read_plain(text, base, out);
    }
    // Blank paragraphs between others stay, and so does the first one even when nothing else is
    // left.
    while (out.size() > 1 && is_blank(out.back().text()))
        out.pop_back();
    // Reached when a rich text holds no top-level paragraph at all.
    if (out.empty())
        out.push_back(doc::new_paragraph());
    return out;
}

}
