#pragma once

// Cropping a picture on the page: "ui.crop" turns crop mode on for the selected, unturned
// picture; the canvas then shows the whole picture with the cut-away parts dimmed and marks at
// its corners and edge middles, and dragging a mark proposes a new crop that the release sends
// as one "picture.crop". The arithmetic of a drag is kept apart so that it can be checked alone.

#include "doc/document.h"
#include "ui/shell/shell.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// Crop fractions never pass this, on any side.
inline constexpr float kMaxCropFraction = 0.45f;

// The selected picture as crop mode sees it.
struct CropPicture {
    doc::Pos pos;
    std::array<float, 4> crop{};  // left, top, right, bottom fractions
    std::array<float, 2> size{};  // shown width and height, points
    std::string media;
    bool mirror_x = false;
    bool mirror_y = false;
};

struct CropDrag {
    doc::Pos target;
    std::size_t page = 0;
    std::array<float, 2> rect_pos{};   // top-left of the shown part on the page, points
    std::array<float, 2> rect_size{};
    std::array<float, 4> start_crop{};
    Point2 press;  // screen points
    std::array<float, 4> crop{};
    std::array<float, 2> size{};
    std::array<float, 2> shift{};
    std::array<float, 2> start_size{};
    std::int8_t handle_x = 0;
    std::int8_t handle_y = 0;
    bool mirror_x = false;
    bool mirror_y = false;
    bool moved = false;
};

struct CropSession {
    std::optional<doc::Pos> target;
    std::optional<CropDrag> drag;
};

struct CropGeometry {
    std::array<float, 4> crop{};
    float width = 0;
    float height = 0;
    float shift_x = 0;
    float shift_y = 0;
};

// The crop and shown size after dragging the mark (handle_x, handle_y) by (dx, dy) points: the
// opposite edge stays where it is, the fractions stay within 0 to 0.45 and the shown size within
// 1 and 4000 points; the shifts say how far the shown part's top-left moves.
[[nodiscard]] CropGeometry crop_drag_geometry(std::array<float, 4> start_crop, bool mirror_x, bool mirror_y,
                                              std::int8_t handle_x, std::int8_t handle_y,
                                              std::array<float, 2> start_size, float dx, float dy);

// The selected picture when one picture in the body, a header or a footer is selected.
[[nodiscard]] std::optional<CropPicture> selected_crop_picture(const AppState& state);
// The selected picture while crop mode is on for it.
[[nodiscard]] std::optional<CropPicture> crop_target(const AppState& state);
// "ui.crop" can run: crop mode is on for the selection, or one picture in the body, a header or
// a footer is selected.
[[nodiscard]] bool crop_command_enabled(const AppState& state);
// A key while crop mode may be on: Escape and Enter end it and are used up; every other key goes
// on. A session whose picture is no longer selected ends here too.
bool crop_session_key(AppState& state, std::string_view key);
void clear_crop_session(AppState& state);

}
