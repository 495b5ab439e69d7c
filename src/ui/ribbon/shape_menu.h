#pragma once

// The Shapes drop-down of the ribbon: fifteen shape buttons in four rows, each previewing its
// shape as a line drawing and inserting it when clicked, and an entry for a new drawing canvas.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace calvera::ui {

struct AppState;

// A shape button: its English label and code, the shape kind in the low byte and, in the next,
// whether the connector ends in an arrowhead.
struct ShapeGalleryItem {
    std::string_view label;
    std::uint16_t code = 0;
};

inline constexpr std::uint16_t kShapeArrowFlag = 256;

inline constexpr std::array<std::array<ShapeGalleryItem, 4>, 3> kShapeRows = {{
    {{{"Rectangle", 0}, {"Rounded Rectangle", 1}, {"Oval", 2}, {"Triangle", 4}}},
    {{{"Diamond", 6}, {"Line", 7}, {"Arrow", 8}, {"Star", 9}}},
    {{{"Heart", 10}, {"Straight Connector", 13}, {"Straight Arrow Connector", 269}, {"Elbow Connector", 14}}},
}};
inline constexpr std::array<ShapeGalleryItem, 3> kShapeLastRow = {{
    {"Elbow Arrow Connector", 270}, {"Curved Connector", 15}, {"Curved Arrow Connector", 271}}};

// The parameters "insert.shape" runs with for the item.
struct ShapeInsert {
    std::string_view kind;
    std::string_view arrow;
};
[[nodiscard]] ShapeInsert shape_insert_params(const ShapeGalleryItem& item);

// The arrowhead's direction at the preview box's bottom-right corner, of length 1.
[[nodiscard]] std::array<float, 2> shape_arrow_direction(std::uint8_t kind, float width, float height);

// One row of buttons in the current toolkit layout; `enabled` is the availability of "insert.shape".
void shape_gallery_buttons(std::span<const ShapeGalleryItem> items, bool enabled, AppState& state);

// The menu's content, drawn inside the open drop-down.
void shape_menu(AppState& state);

}
