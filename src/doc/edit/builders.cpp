/*
 * Builds the values that edits put into a document: list levels, table cells and rows, paragraphs
 * from text, cleaned strings and adjusted drawing data. The functions share no state and return
 * new values, leaving the caller's input unchanged. List levels pass from default_list_levels
 * through number_level to preset_of, and table rows are filled by new_row_cells.
 */
#include "doc/edit/builders.h"

#include "base/utf8.h"
#include "doc/edit/table_edit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace calvera::doc {

namespace {

// Bullet, white circle, small black square; levels repeat them in threes.
constexpr std::array<char32_t, 3> kCycleBullets = {0x2022, 0x25CB, 0x25AA};

struct Preset {
    std::array<NumFormat, 3> cycle;
    char close;
};

// Outline lands in the default case too, but number_level takes only the closing full stop from it
// and picks its own formats.
Preset preset_of(ListKind::Tag tag)
{
    using F = NumFormat;
    switch (tag) {
    case ListKind::Tag::NumberedParen:
        return {{F::Decimal, F::LowerLetter, F::LowerRoman}, ')'};
    case ListKind::Tag::UpperLetter:
        return {{F::UpperLetter, F::LowerLetter, F::LowerRoman}, '.'};
    case ListKind::Tag::LowerLetter:
        return {{F::LowerLetter, F::LowerRoman, F::Decimal}, ')'};
    case ListKind::Tag::LowerLetterDot:
        return {{F::LowerLetter, F::LowerRoman, F::Decimal}, '.'};
    case ListKind::Tag::LowerRoman:
        return {{F::LowerRoman, F::LowerLetter, F::Decimal}, '.'};
    default:
        return {{F::Decimal, F::LowerLetter, F::LowerRoman}, '.'};
    }
}

// The index i is zero-based, while the %n placeholders count from 1.
Level number_level(ListKind::Tag tag, std::uint8_t i)
{
    Level level;
    level.start = 1;
    level.align = ParaAlign::Left;
    level.suffix = LevelSuffix::Tab;
    level.restart = true;
    level.legal = false;
    const float fi = static_cast<float>(i);
    if (tag == ListKind::Tag::Legal) {
        // Legal numbering shows all the levels above as well: i = 2 gives "%1.%2.%3.", with indent
        // 18 + 50 = 68 and hanging 18 + 14 = 32. The hanging part grows to fit the longer label.
        level.text = "%1.";
        for (unsigned k = 2; k <= i + 1u; ++k)
            level.text += "%" + std::to_string(k) + ".";
        level.format = NumFormat::Decimal;
        level.indent = 18.0f + 25.0f * fi;
        level.hanging = 18.0f + 7.0f * fi;
        return level;
    }
    const Preset preset = preset_of(tag);
    level.text = "%" + std::to_string(i + 1u) + preset.close;
    if (tag == ListKind::Tag::Outline) {
        constexpr std::array<NumFormat, 5> kOutline = {NumFormat::UpperRoman, NumFormat::UpperLetter,
                                                       NumFormat::Decimal, NumFormat::LowerLetter,
                                                       NumFormat::LowerRoman};
        // Only five outline formats exist, so the sixth level and deeper use Decimal.
        level.format = i < kOutline.size() ? kOutline[i] : NumFormat::Decimal;
    } else {
        level.format = preset.cycle[i % 3];
    }
    // Level 0 is indented 36, level 1 72, and so on.
    level.indent = (fi + 1.0f) * 36.0f;
    level.hanging = 18.0f;
    return level;
}

}

// Covers levels first up to but not including end; an empty range gives no levels.
std::vector<Level> default_list_levels(ListKind kind, std::uint8_t first, std::uint8_t end)
{
    std::vector<Level> levels;
    for (unsigned i = first; i < end; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        if (kind.tag == ListKind::Tag::Bullet || kind.tag == ListKind::Tag::CustomBullet) {
            // A custom bullet applies to level 0 alone; deeper levels take the cycle, so level 3
            // gets U+2022 again.
            const char32_t bullet =
                kind.tag == ListKind::Tag::CustomBullet && index == 0 ? kind.bullet : kCycleBullets[index % 3];
            levels.push_back(bullet_level(index, bullet));
        } else {
            levels.push_back(number_level(kind.tag, index));
        }
    }
    return levels;
}

std::vector<Cell> new_row_cells(std::size_t count, float width)
{
    std::vector<Cell> cells;
    cells.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Cell cell = new_cell();
        cell.props.width = width;
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<Row> new_table_rows(std::size_t rows, std::size_t cols, float width)
{
    std::vector<Row> out(rows);
    for (Row& row : out)
        row.cells = new_row_cells(cols, width);
    return out;
}

// Returns one paragraph per piece, so an empty piece still makes an empty paragraph. Trailing
// carriage returns go, however many, which handles text split at line feeds from CRLF input.
std::vector<Paragraph> paragraphs_from_lines(std::span<const std::string_view> pieces)
{
    std::vector<Paragraph> out;
    out.reserve(pieces.size());
    for (std::string_view piece : pieces) {
        while (!piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        out.push_back(paragraph_from_text(piece, CharProps{}));
    }
    return out;
}

std::string strip_object_chars(std::string_view text)
{
    // U+FFFC, the object replacement character, in UTF-8.
    constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t found = text.find(kObjectChar, at);
        if (found == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, found - at));
        at = found + kObjectChar.size();
    }
    return out;
}

// Keeps the original bytes of letters and numbers: "a-1½" becomes "a1½". Invalid sequences are
// dropped.
std::string alphanumeric_chars(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const base::utf8::Decoded decoded = base::utf8::decode(text, at);
        const auto c = static_cast<UChar32>(decoded.scalar);
        const auto type = static_cast<UCharCategory>(u_charType(c));
        const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        if (decoded.valid && (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || numeric))
            out.append(text.substr(at, decoded.length));
        // Invalid input must advance too, or the loop would not end.
        at += decoded.length;
    }
    return out;
}

std::vector<GradStop> clamp_gradient_stops(std::span<const GradStop> stops, std::size_t count)
{
    // The finite test comes first because std::clamp would pass NaN through. Infinity therefore
    // becomes 0, not 100, while 140 becomes 100.
    const auto clamp = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 0.0f; };
    std::vector<GradStop> out;
    for (std::size_t i = 0; i < std::min(count, stops.size()); ++i) {
        GradStop stop = stops[i];
        stop.pos = clamp(stop.pos);
        stop.transparency = clamp(stop.transparency);
        out.push_back(stop);
    }
    return out;
}

std::vector<FreePath> transform_free_paths(std::span<const FreePath> paths, std::size_t count, float x_offset,
                                           float x_scale, float y_offset, float y_scale)
{
    std::vector<FreePath> out;
    for (std::size_t i = 0; i < std::min(count, paths.size()); ++i) {
        FreePath path;
        path.closed = paths[i].closed;
        // Points past the limit are cut off, not reported as an error.
        const std::size_t points = std::min(paths[i].pts.size(), kMaxFreePathPoints);
        path.pts.reserve(points);
        for (std::size_t p = 0; p < points; ++p) {
            const auto [x, y] = paths[i].pts[p];
            // Scale comes before offset: x = 10 with scale 2 and offset 5 gives 25.
            path.pts.push_back({x * x_scale + x_offset, y * y_scale + y_offset});
        }
        out.push_back(std::move(path));
    }
    return out;
}

// The divisor must not be zero; 50 with divisor 200 gives 0.25.
std::vector<std::array<float, 2>> wrap_points_to_fractions(std::span<const std::array<std::int32_t, 2>> points,
                                                           std::size_t count, float divisor)
{
    std::vector<std::array<float, 2>> out;
    for (std::size_t i = 0; i < std::min(count, points.size()); ++i)
        out.push_back({static_cast<float>(points[i][0]) / divisor, static_cast<float>(points[i][1]) / divisor});
    return out;
}

BlockList drop_empty_paragraphs(BlockList blocks)
{
    std::erase_if(blocks, [](const SharedBlock& block) {
        // Null for a block that is not a paragraph, such as a table, which is therefore kept. The
        // result may be an empty list.
        const Paragraph* paragraph = block->paragraph();
        return paragraph && paragraph->text().empty();
    });
    return blocks;
}

// Returns an owned string, so the result may outlive text.
std::string take_chars(std::string_view text, std::size_t n) { return std::string(base::utf8::take_chars(text, n)); }

}
