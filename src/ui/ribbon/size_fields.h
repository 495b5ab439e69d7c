#pragma once

// The Size groups of the object format tabs: a width and a height field for the selected picture,
// shape, text box, chart or SmartArt graphic, in points, and for a picture its crop and alternative
// text, for a shape its rotation. A field shows the object as it is in this frame; dragging it or
// typing a number changes the object at once, and a drag that goes on over several frames joins
// one undo step.

#include "engine/session.h"
#include "json/value.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::ui {

struct AppState;

struct SizeFieldSpec {
    std::string_view id;     // the catalogue item's state key: "picture.width" and the like
    std::string_view key;    // the command's parameter: "width" or "height"
    std::string_view label;  // "W:" or "H:"
    std::string_view name;   // what a screen reader calls the field: "Width:" or "Height:"
    float min = 4;           // points; the most is kSizeFieldMax
    // Pictures keep their proportions as the command's default has it; shapes, charts and
    // graphics take the one side alone.
    bool keeps_aspect = true;
    // The picture fields translate their unit; the others show " pt" as it stands.
    bool translated_unit = false;
};

inline constexpr float kSizeFieldMax = 2000;
// The number's part of a field; its label takes its own width and this padding before it.
inline constexpr float kSizeFieldWidth = 74;
inline constexpr float kSizeFieldLabelPadding = 6;

// The field for a state key; null for an unknown one.
[[nodiscard]] const SizeFieldSpec* size_field_spec(std::string_view id);

// The parameters of "picture.size" for a new value: {key: points}, with "lockAspect": false for
// the fields that take one side alone; a value that is not finite is sent as null.
[[nodiscard]] json::Value size_field_params(const SizeFieldSpec& spec, float points);

// The selected object's display size in points (width, height); none without one.
[[nodiscard]] std::optional<std::pair<float, float>> selected_object_size(const engine::Session& session);

// The value a field shows: its side of the selected object, within the field's range.
[[nodiscard]] std::optional<float> size_field_value(const SizeFieldSpec& spec, const engine::Session& session);

// ---- The picture's crop and alternative text, the shape's rotation -------------------------------

// A crop field shows its edge's fraction as a percentage, 0 to 45, moving half a point a pixel.
inline constexpr float kCropFieldMax = 45;
inline constexpr float kCropFieldSpeed = 0.5f;
inline constexpr float kCropFieldWidth = 50;
inline constexpr float kAltTextFieldWidth = 120;
inline constexpr float kRotationFieldWidth = 74;

// The edge a crop field's state key names, in the command's order (left, top, right, bottom);
// none for another key.
[[nodiscard]] std::optional<std::size_t> crop_edge(std::string_view state_key);
// The selected picture's crop fractions (left, top, right, bottom); none unless a picture is selected.
[[nodiscard]] std::optional<std::array<float, 4>> selected_picture_crop(const engine::Session& session);
// The parameters of "picture.crop" after one edge was set to `percent`: all four edges, the
// changed one as percent / 100 kept within 0 and 0.45; a value that is not finite goes as null.
[[nodiscard]] json::Value crop_field_params(const std::array<float, 4>& crop, std::size_t edge, float percent);

// The selected picture's alternative text and a key naming that picture, so that a text typed for
// one picture is never given to another; none unless a picture is selected.
struct SelectedPictureText {
    std::string key;
    std::string alt;
};
[[nodiscard]] std::optional<SelectedPictureText> selected_picture_text(const engine::Session& session);

// The selected picture's, shape's or text box's rotation in degrees, clockwise; none without one.
[[nodiscard]] std::optional<float> selected_object_rotation(const engine::Session& session);
// {"degrees": value}, null for a value that is not finite.
[[nodiscard]] json::Value rotation_field_params(float degrees);

}
