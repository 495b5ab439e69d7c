#pragma once

// The interface's icon set: named entries of one compiled-in table, each pointing to one of the
// set's vector drawings and, for icons that turn with the writing direction, to a second drawing
// for right-to-left contexts. The drawings are the project's own (data/icons), each an SVG text of
// one fixed shape: a 20 x 20 canvas holding a single filled outline.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace calvera::ui {

inline constexpr std::uint16_t kNoIconAsset = 0xFFFF;

struct IconAsset {
    std::string_view file_name;  // informational: position, artwork name, "_20_regular.svg"
    std::string_view svg;
};

struct IconEntry {
    std::string_view name;
    std::uint16_t asset = kNoIconAsset;      // the drawing for left-to-right contexts and the default
    std::uint16_t rtl_asset = kNoIconAsset;  // the drawing for right-to-left contexts
    bool follows_paragraph = false;          // the paragraph at the caret may turn it as well

    [[nodiscard]] std::optional<std::size_t> asset_position() const
    {
        return asset == kNoIconAsset ? std::nullopt : std::optional<std::size_t>(asset);
    }
    [[nodiscard]] std::optional<std::size_t> rtl_position() const
    {
        return rtl_asset == kNoIconAsset ? std::nullopt : std::optional<std::size_t>(rtl_asset);
    }
};

// Every drawing, by position.
[[nodiscard]] std::span<const IconAsset> icon_assets();
// Every entry, in ascending byte order of the names.
[[nodiscard]] std::span<const IconEntry> icon_table();

// The entry named exactly `name` (byte for byte) and its position; none for any other name.
[[nodiscard]] std::optional<std::pair<std::size_t, const IconEntry*>> icon_by_name(std::string_view name);

// The drawing for the direction: the right-to-left one when asked and present, else the default.
[[nodiscard]] std::optional<std::size_t> icon_drawing(const IconEntry& entry, bool rtl);

// Whether the set has a drawing for the name.
[[nodiscard]] bool icon_in_set(std::string_view name);

}
