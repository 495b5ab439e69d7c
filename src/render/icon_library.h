#pragma once

// The line icons a writer can insert into a document. Each is drawn on a 24 x 24 unit grid from
// path strings in a small path language of the library's own; the outlines live in
// icon_library_data.cpp, made from data/icons/library.txt.

#include "render/pixmap.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::render {

enum class IconCategory : std::uint8_t {
    Arrows,
    Communication,
    Office,
    People,
    Nature,
    Weather,
    Shapes,
    Symbols,
    Technology,
    Transport,
};

inline constexpr std::array<std::string_view, 10> kIconCategoryNames = {
    "Arrows", "Communication", "Office", "People", "Nature", "Weather", "Shapes", "Symbols", "Technology", "Transport",
};

[[nodiscard]] constexpr std::string_view icon_category_name(IconCategory category)
{
    return kIconCategoryNames[static_cast<std::size_t>(category)];
}

enum class IconLayerKind : std::uint8_t { Stroke, Fill };

struct IconLayer {
    IconLayerKind kind = IconLayerKind::Stroke;
    std::string_view path;
};

struct IconRecord {
    std::string_view name;   // the id: kebab-case, unique
    std::string_view label;  // the display name
    IconCategory category = IconCategory::Arrows;
    std::array<std::string_view, 5> keywords{};
    std::uint8_t keyword_count = 0;
    std::array<IconLayer, 4> layers{};
    std::uint8_t layer_count = 0;

    [[nodiscard]] std::span<const std::string_view> keyword_list() const { return {keywords.data(), keyword_count}; }
    [[nodiscard]] std::span<const IconLayer> layer_list() const { return {layers.data(), layer_count}; }
};

// The 61 icons in library order.
[[nodiscard]] std::span<const IconRecord> icon_table();
[[nodiscard]] const IconRecord* find_icon(std::string_view name);

struct IconPoint {
    float x = 0;
    float y = 0;

    friend bool operator==(const IconPoint&, const IconPoint&) = default;
};

// Points in grid units, y pointing down. `filled` is the kind of the layer the subpath came from.
struct IconSubpath {
    std::vector<IconPoint> points;
    bool closed = false;
    bool filled = false;

    friend bool operator==(const IconSubpath&, const IconSubpath&) = default;
};

class IconPathError {
public:
    explicit IconPathError(std::string text) : m_text(std::move(text)) {}
    // The icon's name, ": " and what is wrong ("bad number 1x", "L without a current point", …).
    [[nodiscard]] const std::string& message() const { return m_text; }

private:
    std::string m_text;
};

// Every layer of the record, parsed on its own, its subpaths concatenated in layer order.
[[nodiscard]] tl::expected<std::vector<IconSubpath>, IconPathError> parse_icon_path(const IconRecord& record);

// One entry per table record, at the same index: its subpaths, or none when a path string of it
// does not parse (logged once). Built on first use by one thread; read-only afterwards.
[[nodiscard]] const std::vector<std::vector<IconSubpath>>& icon_library();

// The icon drawn in `colour` (red in the lowest byte, then green and blue; the top byte is ignored)
// on a transparent square of `size` pixels, kept within 8 to 4096. An unknown name, or an icon
// whose outline does not parse, gives the transparent square.
[[nodiscard]] Pixmap render_icon(std::string_view name, std::uint32_t size, std::uint32_t colour);

}
