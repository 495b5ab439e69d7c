#pragma once

// Small stateless collectors over the children of one element, each selecting children of one
// exact qualified name and turning them into plain records in document order, and the collectors
// the writer uses while it turns the model back into markup. Their bounds are the callers'
// arguments; going past one is silent.

#include "doc/content_control.h"
#include "doc/review.h"
#include "docx/xml.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

// (width, space after) in points per "w:col", both at least 0; a missing or unreadable value is 0.
[[nodiscard]] std::vector<std::pair<float, float>> collect_section_columns(std::span<const XmlChild> children,
                                                                           std::size_t limit);

// Whether the first word of a field instruction is "TOC", in any ASCII case: the table-of-contents
// field that both the reader's repairs and the writer's wrapper look for.
[[nodiscard]] bool is_toc_instruction(std::string_view instr);

// The first `max_chars` characters with every control (below U+0020, U+007F to U+009F) and U+FFFC
// dropped from them.
[[nodiscard]] std::string collect_printable(std::string_view text, std::size_t max_chars);

// Yields one "w:listItem" per call, its texts made printable; none once `limit` items were taken.
class ListItemCollector {
public:
    ListItemCollector(std::span<const XmlChild> children, std::size_t limit) : m_children(children), m_limit(limit) {}
    [[nodiscard]] std::optional<doc::ListItem> next_list_item();

private:
    std::span<const XmlChild> m_children;
    std::size_t m_pos = 0;
    std::size_t m_taken = 0;
    std::size_t m_limit;
};

// The vertices of "wp:start" and "wp:lineTo" as written; one without a readable x or y is skipped.
[[nodiscard]] std::vector<std::array<std::int64_t, 2>> collect_wrap_polygon_points(std::span<const XmlChild> children,
                                                                                   std::size_t limit);
// At most `limit` vertices, each coordinate clamped to -86400..86400.
[[nodiscard]] std::vector<std::array<std::int32_t, 2>> clamp_wrap_polygon_points(
    std::vector<std::array<std::int64_t, 2>> points, std::size_t limit);

// The bytes of a font key without "-", "{" and "}".
[[nodiscard]] std::vector<std::uint8_t> guid_hex_digits(std::string_view text);

// --- For the writer ---------------------------------------------------------------------------

using RevisionRef = std::optional<std::uint32_t>;

// The revision elements around a paragraph mark, the insertion first: "w:ins" or "w:del", renamed
// "w:moveTo" or "w:moveFrom" for a move; absent, out-of-range and formatting revisions give none.
[[nodiscard]] std::vector<std::pair<std::uint32_t, std::string_view>> paragraph_mark_revision_elements(
    std::span<const std::pair<RevisionRef, std::string_view>, 2> refs, std::span<const doc::Revision> revisions);
// The references that belong to moves, with their tags.
[[nodiscard]] std::vector<std::pair<std::uint32_t, std::uint8_t>> move_revision_refs(
    std::span<const std::pair<RevisionRef, std::uint8_t>, 2> refs, std::span<const doc::Revision> revisions);
// Each offset moved back by the character's UTF-8 length; offsets smaller than it are dropped.
[[nodiscard]] std::vector<std::uint64_t> offsets_before_char(std::span<const std::uint64_t> offsets, char32_t ch);
// The second numbers of the pairs whose first number is the key, in no particular order.
template <typename PairSet>
[[nodiscard]] std::vector<std::int64_t> values_for_key(const PairSet& pairs, std::int64_t key)
{
    std::vector<std::int64_t> out;
    for (const auto& [first, second] : pairs)
        if (first == key)
            out.push_back(second);
    return out;
}

// Whether a declaration of a VML style is kept as written: the writer computes size, rotation and
// flip itself, and with absolute positioning the position too.
[[nodiscard]] bool keep_style_declaration(std::string_view piece, bool absolute);

// Yields the kept declarations of a VML "style" attribute, trimmed, one per call.
class StyleDeclarationCollector {
public:
    StyleDeclarationCollector(std::string_view style, bool absolute) : m_style(style), m_absolute(absolute) {}
    [[nodiscard]] std::optional<std::string_view> next_kept_style_declaration();

private:
    std::string_view m_style;
    std::size_t m_pos = 0;
    bool m_done = false;
    bool m_absolute;
};

// "accent" + i for each i of the inclusive range.
[[nodiscard]] std::vector<std::string> accent_color_names(int first, int last);
// base + counter + suffix for each base, in order.
[[nodiscard]] std::vector<std::string> diagram_part_name_candidates(std::span<const std::string_view> bases,
                                                                    std::uint32_t counter, std::string_view suffix);

}
