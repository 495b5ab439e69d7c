/*
 * Computes column boxes and document-grid counts from section properties. Sizes that are not
 * finite get a fallback and the rest are held within bounds, so that divisions have a positive
 * divisor and counts come out as at least 1. Columns and characters per line both start from
 * section_text_width, so a change there moves both. The end of the file instantiates the boxes
 * that section.h declares extern.
 */
#include "doc/section.h"

#include "doc/props/bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::doc {
namespace {

constexpr float kMinPitch = 1;
constexpr float kMaxPitch = kMaxLength;  // the largest font size, 22 inches
constexpr float kFallbackFontSize = 10.5f;
constexpr float kFallbackLinePitch = 18;
// A quotient a hair below a whole number still counts as that number.
constexpr float kCountSlack = 0.001f;

// Raises to `low`; a value that is not a number takes `low` too.
float at_least(float value, float low)
{
    return value >= low ? value : low;
}

float finite_or(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

float pitch_of_size(float size)
{
    return std::isfinite(size) ? std::clamp(size, kMinPitch, kMaxPitch) : kFallbackFontSize;
}

float char_space_points(std::int32_t char_space)
{
    // Clamped as an integer, then scaled: 2048 gives 0.5 points.
    return static_cast<float>(std::clamp(char_space, -kMaxCharSpace, kMaxCharSpace)) / 4096.0f;
}

std::uint32_t whole_count(float quotient)
{
    // With the slack, 45.9995 counts as 46 and not 45.
    const float count = std::floor(quotient + kCountSlack);
    // The negated test also catches NaN, which would otherwise reach the cast below.
    if (!(count >= 1))
        return 1;
    // As a float the largest 32-bit value rounds up to 2^32, so whatever passes this test fits;
    // converting a larger float would be undefined.
    if (count >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(count);
}

}

float section_text_width(const SectionProps& section)
{
    // The default page gives 612 - 72 - 72 - 0 = 468 points.
    const float width = section.pageW - section.marginLeft - section.marginRight - section.gutter;
    // An infinite or undefined width would make every column position undefined too.
    return std::isfinite(width) ? at_least(width, kMinTextExtent) : kMinTextExtent;
}

std::vector<ColumnBox> section_column_widths(const SectionProps& section)
{
    const Columns& columns = section.columns;
    const std::uint32_t n = columns.count == 0 ? 1 : std::min(columns.count, kMaxColumns);
    const float text_width = section_text_width(section);

    std::vector<ColumnBox> boxes;
    boxes.reserve(n);
    // The comparison uses the capped count: 60 columns with 60 width pairs become 45 equal
    // columns.
    if (columns.widths.size() == n) {
        float x = 0;
        for (const auto& [width, space] : columns.widths) {
            boxes.push_back({x, at_least(finite_or(width, 0), kMinTextExtent)});
            // The unraised width: narrow explicit columns overlap rather than shift the rest.
            x += finite_or(width, 0) + finite_or(space, 0);
        }
    } else {
        const float gap = at_least(finite_or(columns.space, 0), 0);
        // Two columns with a gap of 36 in 468 points are (468 - 36) / 2 = 216 wide and start at 0
        // and 252. When the minimum width applies, the columns can run past the text area.
        const float width =
            at_least((text_width - static_cast<float>(n - 1) * gap) / static_cast<float>(n), kMinTextExtent);
        for (std::uint32_t i = 0; i < n; ++i)
            boxes.push_back({static_cast<float>(i) * (width + gap), width});
    }

    // Only x is mirrored, so the boxes stay in column order: in the example above the first column
    // moves to 252 and the second to 0.
    if (section.rtl) {
        for (auto& box : boxes)
            box.x = text_width - box.x - box.width;
    }
    return boxes;
}

// The index is cast straight to the enum, so the names must stay in enumerator order.
std::optional<DocGridType> parse_doc_grid_type(std::string_view name)
{
    const auto& names = json::Enum<DocGridType>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<DocGridType>(i);
    }
    return std::nullopt;
}

std::optional<float> doc_grid_char_pitch(const SectionProps& section, float font_size)
{
    if (!section.docGrid)
        return std::nullopt;
    const DocGrid& grid = *section.docGrid;
    if (grid.type != DocGridType::LinesAndChars && grid.type != DocGridType::SnapToChars)
        return std::nullopt;
    return std::clamp(pitch_of_size(font_size) + char_space_points(grid.charSpace), kMinPitch, kMaxPitch);
}

// Unlike doc_grid_char_pitch, this adds the grid's character space whatever the grid type. At size
// 10.5 without a grid, 468 / 10.5 = 44.57 gives 44.
std::uint32_t doc_grid_chars_per_line(const SectionProps& section, float font_size)
{
    const float extra = section.docGrid ? char_space_points(section.docGrid->charSpace) : 0;
    const float pitch = std::clamp(pitch_of_size(font_size) + extra, kMinPitch, kMaxPitch);
    return whole_count(section_text_width(section) / pitch);
}

// The default section without a grid has 792 - 144 = 648 points of height, and 648 / 18 gives 36
// lines.
std::uint32_t doc_grid_lines_per_page(const SectionProps& section)
{
    const float line_pitch = section.docGrid ? section.docGrid->linePitch : kFallbackLinePitch;
    const float pitch = std::isfinite(line_pitch) ? std::clamp(line_pitch, kMinPitch, kMaxPitch) : kFallbackLinePitch;
    const float height = section.pageH - section.marginTop - section.marginBottom;
    const float text_height = std::isfinite(height) ? at_least(height, kMinTextExtent) : kMinTextExtent;
    return whole_count(text_height / pitch);
}

}

namespace calvera::base {

// These match the extern declarations in section.h, which keep other source files from
// instantiating the boxes themselves.
template class Box<doc::SectionProps>;
template class Box<doc::PropChange<doc::SectionProps>>;

}
