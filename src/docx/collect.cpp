/*
 * Gathers small records from the children of an element and prepares names, offsets and style
 * pieces for writing. The free functions make one pass over their input and keep nothing between
 * calls. The two collector classes hold a cursor instead: each call resumes after the last item
 * returned, and an empty result means the input or the limit is used up. They refer to the
 * caller's children or style text without owning it, so that input has to outlive them and the
 * views they return.
 */
#include "docx/collect.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_values.h"

#include <algorithm>

namespace calvera::docx {

namespace {

constexpr std::int64_t kPolygonBound = 86400;

// Unlike std::isspace, this does not depend on the locale and accepts negative char values, which
// bytes of UTF-8 text can be.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_ascii(std::string_view text)
{
    while (!text.empty() && is_ascii_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Missing, unreadable, negative and NaN values end up as 0, since the comparison is false for NaN
// too.
float non_negative(const XmlNode& node, std::string_view name)
{
    const auto text = node.attr(name);
    const auto value = text ? attr_f64(*text, doc::kTwipsPerPoint) : std::nullopt;
    return value && *value > 0 ? *value : 0.0f;
}

}  // namespace

std::vector<std::pair<float, float>> collect_section_columns(std::span<const XmlChild> children, std::size_t limit)
{
    std::vector<std::pair<float, float>> out;
    for (const XmlChild& child : children) {
        const XmlNode* node = child.element();
        if (!node || node->name != w::kCol)
            continue;
        if (out.size() >= limit)
            break;
        out.emplace_back(non_negative(*node, w::kW), non_negative(*node, w::kSpace));
    }
    return out;
}

// The cut comes before the filter, so dropped characters use up the allowance: "A", a tab and "B"
// with a limit of 2 give just "A". Tabs and line breaks count as controls here.
std::string collect_printable(std::string_view text, std::size_t max_chars)
{
    // Invalid bytes are replaced first, so the loop below steps through well-formed UTF-8 only.
    const std::string whole = base::utf8::decode_lossy(text);
    const std::string_view head = base::utf8::take_chars(whole, max_chars);
    std::string out;
    for (std::size_t at = 0; at < head.size();) {
        const auto decoded = base::utf8::decode(head, at);
        const char32_t c = decoded.scalar;
        if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC))
            out.append(head.substr(at, decoded.length));
        at += decoded.length;
    }
    return out;
}

std::optional<doc::ListItem> ListItemCollector::next_list_item()
{
    while (m_pos < m_children.size() && m_taken < m_limit) {
        // The position moves on before the node is tested, so no child is looked at twice. Only
        // list items count towards the limit, including those whose attributes are missing and
        // become empty texts.
        const XmlNode* node = m_children[m_pos++].element();
        if (!node || node->name != w::kListItem)
            continue;
        ++m_taken;
        return doc::ListItem{collect_printable(node->attr(w::kDisplayText).value_or(""), 1024),
                             collect_printable(node->attr(w::kValue).value_or(""), 1024)};
    }
    return std::nullopt;
}

std::vector<std::array<std::int64_t, 2>> collect_wrap_polygon_points(std::span<const XmlChild> children,
                                                                     std::size_t limit)
{
    std::vector<std::array<std::int64_t, 2>> out;
    std::size_t examined = 0;
    for (const XmlChild& child : children) {
        const XmlNode* node = child.element();
        if (!node || (node->name != "wp:start" && node->name != "wp:lineTo"))
            continue;
        // The limit counts the vertices looked at, not those kept: with a limit of 3 and a second
        // vertex lacking y, two points come back.
        if (examined++ >= limit)
            break;
        const auto x_text = node->attr("x");
        const auto y_text = node->attr("y");
        const auto x = x_text ? attr_int(*x_text) : std::nullopt;
        const auto y = y_text ? attr_int(*y_text) : std::nullopt;
        if (x && y)
            out.push_back({*x, *y});
    }
    return out;
}

std::vector<std::array<std::int32_t, 2>> clamp_wrap_polygon_points(std::vector<std::array<std::int64_t, 2>> points,
                                                                   std::size_t limit)
{
    std::vector<std::array<std::int32_t, 2>> out;
    const std::size_t n = std::min(points.size(), limit);
    out.reserve(n);
    // Clamping happens in 64 bits, before the narrowing. 5000000000 becomes 86400, where a bare
    // cast would turn it into 705032704.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({static_cast<std::int32_t>(std::clamp(points[i][0], -kPolygonBound, kPolygonBound)),
                       static_cast<std::int32_t>(std::clamp(points[i][1], -kPolygonBound, kPolygonBound))});
    return out;
}

// The result holds character codes, not digit values, and nothing checks that they are
// hexadecimal: "{0A-1B}" gives the four characters 0, A, 1, B. Callers have to check the length
// and the digits.
std::vector<std::uint8_t> guid_hex_digits(std::string_view text)
{
    std::vector<std::uint8_t> out;
    for (char c : text)
        if (c != '-' && c != '{' && c != '}')
            out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

std::vector<std::pair<std::uint32_t, std::string_view>> paragraph_mark_revision_elements(
    std::span<const std::pair<RevisionRef, std::string_view>, 2> refs, std::span<const doc::Revision> revisions)
{
    std::vector<std::pair<std::uint32_t, std::string_view>> out;
    for (const auto& [ref, element] : refs) {
        if (!ref || *ref >= revisions.size())
            continue;
        const doc::Revision& revision = revisions[*ref];
        if (revision.kind == doc::RevisionKind::Format)
            continue;
        std::string_view name = element;
        // Only the insertion and deletion names have a counterpart for moves; another element name
        // passes through unchanged.
        if (revision.move_name)
            name = element == w::kIns ? std::string_view(w::kMoveTo)
                   : element == w::kDel ? std::string_view(w::kMoveFrom)
                                        : element;
        out.emplace_back(*ref, name);
    }
    return out;
}

// The kind of the revision is not tested here, unlike in paragraph_mark_revision_elements: having
// a move name is enough.
std::vector<std::pair<std::uint32_t, std::uint8_t>> move_revision_refs(
    std::span<const std::pair<RevisionRef, std::uint8_t>, 2> refs, std::span<const doc::Revision> revisions)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    for (const auto& [ref, tag] : refs)
        if (ref && *ref < revisions.size() && revisions[*ref].move_name)
            out.emplace_back(*ref, tag);
    return out;
}

std::vector<std::uint64_t> offsets_before_char(std::span<const std::uint64_t> offsets, char32_t ch)
{
    const std::uint64_t n = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    std::vector<std::uint64_t> out;
    // For U+FFFC, three bytes long, the offsets 2, 3 and 10 give 0 and 7. Dropping the small ones
    // keeps the unsigned subtraction from wrapping, but the result may be shorter and no longer
    // line up with the input.
    for (std::uint64_t offset : offsets)
        if (offset >= n)
            out.push_back(offset - n);
    return out;
}

// The name is compared without case or surrounding blanks, so " Width : 10pt" is dropped. A piece
// without a colon has an empty name and is kept unless it is blank.
bool keep_style_declaration(std::string_view piece, bool absolute)
{
    if (trim_ascii(piece).empty())
        return false;
    const std::size_t colon = piece.find(':');
    const std::string name =
        base::to_ascii_lower(trim_ascii(colon == std::string_view::npos ? std::string_view() : piece.substr(0, colon)));
    if (name == "flip" || name == "width" || name == "height" || name == "rotation")
        return false;
    return !(absolute && (name == "top" || name == "left" || name == "margin-top" || name == "margin-left"));
}

std::optional<std::string_view> StyleDeclarationCollector::next_kept_style_declaration()
{
    while (!m_done) {
        const std::size_t semi = m_style.find(';', m_pos);
        const std::string_view piece =
            m_style.substr(m_pos, semi == std::string_view::npos ? std::string_view::npos : semi - m_pos);
        // The last piece has no semicolon after it, so the end is recorded before the piece is
        // returned; otherwise the next call would yield it again. "a:1;;b:2" gives "a:1", then
        // "b:2", as the empty piece between them is not kept.
        if (semi == std::string_view::npos)
            m_done = true;
        else
            m_pos = semi + 1;
        if (keep_style_declaration(piece, m_absolute))
            return trim_ascii(piece);
    }
    return std::nullopt;
}

std::vector<std::string> accent_color_names(int first, int last)
{
    std::vector<std::string> out;
    // Counted in a wider type so that a range ending at the largest int still ends.
    for (std::int64_t i = first; i <= last; ++i)
        out.push_back("accent" + std::to_string(i));
    return out;
}

std::vector<std::string> diagram_part_name_candidates(std::span<const std::string_view> bases, std::uint32_t counter,
                                                      std::string_view suffix)
{
    std::vector<std::string> out;
    for (std::string_view base : bases)
        out.push_back(std::string(base) + std::to_string(counter) + std::string(suffix));
    return out;
}

bool is_toc_instruction(std::string_view instr)
{
    std::size_t at = 0;
    // Skip leading white space, then take the first word.
    std::size_t begin = std::string_view::npos;
    std::size_t end = instr.size();
    while (at < instr.size()) {
        const auto decoded = base::utf8::decode(instr, at);
        // An invalid byte is treated as part of a word, never as a separator.
        const bool space = decoded.valid && base::is_unicode_whitespace(decoded.scalar);
        if (begin == std::string_view::npos) {
            if (!space)
                begin = at;
        } else if (space) {
            end = at;
            break;
        }
        at += decoded.length;
    }
    if (begin == std::string_view::npos)
        return false;
    // The whole first word has to match, so "  toc \o" is accepted and "TOCX" is not. If no white
    // space follows the word, it runs to the end of the text.
    return base::equals_ignore_ascii_case(instr.substr(begin, end - begin), "toc");
}

}
