#pragma once

// The Size groups of the object format tabs: a width and a height field for the selected picture,
// shape, text box, chart or SmartArt graphic, in points. A field shows the object's size as it is
// in this frame; dragging it or typing a number resizes the object at once, and a drag that goes
// on over several frames joins one undo step.

#include "engine/session.h"
#include "json/value.h"

#include <optional>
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

}
