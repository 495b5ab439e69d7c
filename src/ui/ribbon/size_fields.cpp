/*
 * Links the size, crop, rotation and picture text fields to the selected object. The readers look
 * up the first selected object in the session on each call and return an empty optional when
 * nothing suitable is selected. The parameter builders work from plain numbers without touching
 * the session, and replace a non-finite number with a default json::Value. Nothing is kept between
 * calls.
 */
#include "ui/ribbon/size_fields.h"

#include "engine/cmd/objects/object_refs.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <variant>

namespace calvera::ui {

namespace {

// Charts below an inch lose their axes and legend, so their fields start there.
constexpr float kChartMin = 36;

// The number in each row is the smallest value its field shows: 4 for pictures and shapes,
// kChartMin for the rest.
constexpr SizeFieldSpec kFields[] = {
    {"picture.width", "width", tr_noop("W:"), tr_noop("Width:"), 4, true, true},
    {"picture.height", "height", tr_noop("H:"), tr_noop("Height:"), 4, true, true},
    {"shape.width", "width", tr_noop("W:"), tr_noop("Width:"), 4, false, false},
    {"shape.height", "height", tr_noop("H:"), tr_noop("Height:"), 4, false, false},
    {"chart.height", "height", tr_noop("H:"), tr_noop("Height:"), kChartMin, false, false},
    {"chart.width", "width", tr_noop("W:"), tr_noop("Width:"), kChartMin, false, false},
    {"smartArt.width", "width", tr_noop("W:"), tr_noop("Width:"), kChartMin, false, false},
    {"smartArt.height", "height", tr_noop("H:"), tr_noop("Height:"), kChartMin, false, false},
};

}

// The pointer leads into the constant table, so it stays valid for the whole run; an id without a
// row gives null.
const SizeFieldSpec* size_field_spec(std::string_view id)
{
    const auto it = std::ranges::find(kFields, id, &SizeFieldSpec::id);
    return it == std::end(kFields) ? nullptr : &*it;
}

// For 72 points "picture.width" yields only a width of 72, while "shape.width" adds lockAspect
// false so that the other side is left out of it. The number is passed on without clamping.
json::Value size_field_params(const SizeFieldSpec& spec, float points)
{
    json::Value params = json::Value::object();
    params.set(std::string(spec.key), std::isfinite(points) ? json::Value(static_cast<double>(points)) : json::Value());
    if (!spec.keeps_aspect)
        params.set("lockAspect", json::Value(false));
    return params;
}

std::optional<std::pair<float, float>> selected_object_size(const engine::Session& session)
{
    const auto selected = engine::first_selected_object(session);
    if (!selected)
        return std::nullopt;
    return engine::object_size(selected->object);
}

// Clamping affects only the number returned: a chart 20 high reads as 36 while the object keeps
// its size. A non-finite side reads as the field's minimum.
std::optional<float> size_field_value(const SizeFieldSpec& spec, const engine::Session& session)
{
    const auto size = selected_object_size(session);
    if (!size)
        return std::nullopt;
    const float side = spec.key == "width" ? size->first : size->second;
    return std::isfinite(side) ? std::clamp(side, spec.min, kSizeFieldMax) : spec.min;
}

namespace {

// The order is that of the crop array: an edge's index here is also its index there.
constexpr std::string_view kCropEdges[] = {"left", "top", "right", "bottom"};

// The result points into the object reached through `selected`, so callers hold that optional in a
// local while they use it. An object of another type gives null, just like no selection.
const doc::InlineObject::Image* image_of(const std::optional<engine::ObjectRef>& selected)
{
    return selected ? std::get_if<doc::InlineObject::Image>(&selected->object.value) : nullptr;
}

json::Value number_or_null(float value)
{
    return std::isfinite(value) ? json::Value(static_cast<double>(value)) : json::Value();
}

}

// "crop.right" gives 2; a key without the prefix or with an unknown edge gives nothing.
std::optional<std::size_t> crop_edge(std::string_view state_key)
{
    if (!state_key.starts_with("crop."))
        return std::nullopt;
    const auto it = std::ranges::find(kCropEdges, state_key.substr(5));
    return it == std::end(kCropEdges) ? std::nullopt
                                      : std::optional<std::size_t>(static_cast<std::size_t>(it - std::begin(kCropEdges)));
}

std::optional<std::array<float, 4>> selected_picture_crop(const engine::Session& session)
{
    const auto selected = engine::first_selected_object(session);
    const auto* image = image_of(selected);
    if (!image)
        return std::nullopt;
    return image->crop;
}

// All four edges are sent, the three untouched ones exactly as they came in. The edited one turns
// from a percentage into a fraction held between 0 and 0.45: 30 becomes 0.3, 60 becomes 0.45 and
// -5 becomes 0.
json::Value crop_field_params(const std::array<float, 4>& crop, std::size_t edge, float percent)
{
    json::Value params = json::Value::object();
    for (std::size_t i = 0; i < std::size(kCropEdges); ++i) {
        if (i != edge) {
            params.set(std::string(kCropEdges[i]), number_or_null(crop[i]));
            continue;
        }
        params.set(std::string(kCropEdges[i]),
                   std::isfinite(percent) ? json::Value(static_cast<double>(std::clamp(percent / 100, 0.0f, 0.45f)))
                                          : json::Value());
    }
    return params;
}

std::optional<SelectedPictureText> selected_picture_text(const engine::Session& session)
{
    const auto selected = engine::first_selected_object(session);
    const auto* image = image_of(selected);
    if (!image)
        return std::nullopt;
    // Where the picture stands and what it shows: another picture differs in one or the other.
    std::string key = selected->pos.story.is_body() ? "body" : "part" + std::to_string(selected->pos.story.id);
    // The slash keeps steps apart, so 1, 12 and 11, 2 give different keys. A body picture at path
    // 2, 0 and offset 5 starts with "body/2/0@5:".
    for (const std::uint32_t step : selected->pos.path)
        key += "/" + std::to_string(step);
    key += "@" + std::to_string(selected->pos.off) + ":" + image->media;
    return SelectedPictureText{std::move(key), image->alt};
}

// An object without a placement has no rotation to show and gives nothing, whereas a placement
// with a non-finite angle reads as 0.
std::optional<float> selected_object_rotation(const engine::Session& session)
{
    const auto selected = engine::first_selected_object(session);
    if (!selected)
        return std::nullopt;
    const doc::Float* placement = engine::placement_of(selected->object);
    if (!placement)
        return std::nullopt;
    return std::isfinite(placement->rot) ? placement->rot : 0.0f;
}

// Degrees are neither wrapped nor clamped here: 450 is sent as 450.
json::Value rotation_field_params(float degrees)
{
    return json::Value::object({{"degrees", number_or_null(degrees)}});
}

}
