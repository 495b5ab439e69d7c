/*
 * Changes the fill, outline, kind and effects of selected shapes, and the fill and outline of a
 * selected drawing canvas. A command reads its JSON parameters first and then edits the document
 * through a callback handed to the object helpers. Fill, outline and kind go through
 * update_selected_object, while effects collect the positions of selected shapes and update them
 * one by one. Effect values pass through normalize_effects before effect_extent turns them into
 * the margins kept in the shape's placement, so that order has to stay. Both of those functions
 * sit outside the unnamed namespace and can be called from elsewhere.
 */
#include "engine/cmd/objects/shape_format.h"

#include "base/try.h"
#include "doc/paragraph.h"
#include "doc/props/prop_values.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/params.h"
#include "engine/session.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace calvera::engine {

namespace {

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// An absent key and text that parse_color cannot read both come back as no value. Fill and outline
// store that result directly, so either one clears the colour instead of raising an error.
std::optional<doc::Rgb> colour_param(const json::Value& params, std::string_view key)
{
    const auto text = param_str(params, key);
    return text ? doc::parse_color(*text) : std::nullopt;
}

// An empty result means the command is available. A group counts only when it carries a canvas;
// everything else is left to need_shape_selected, which also supplies the reason for refusing.
AvailabilityReason need_shape_or_canvas(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (selected) {
        const auto* group = std::get_if<doc::InlineObject::Group>(&selected->object.value);
        if (group && group->canvas)
            return std::nullopt;
    }
    return need_shape_selected(session);
}

[[nodiscard]] Result<json::Value> shape_fill(Session& session, const json::Value& params)
{
    const auto colour = colour_param(params, "color");
    // The callback tests the object's kind itself and leaves anything other than a shape or a
    // canvas group untouched.
    return update_selected_object(session, [&colour](doc::InlineObject& object) {
        if (auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value))
            shape->fill = colour;
        else if (auto* group = std::get_if<doc::InlineObject::Group>(&object.value); group && group->canvas)
            group->canvas->fill = colour;
    });
}

[[nodiscard]] Result<json::Value> shape_outline(Session& session, const json::Value& params)
{
    const auto colour = colour_param(params, "color");
    // The two parameters treat absence differently: a missing width keeps the stroke width the
    // object has, while a missing colour removes the stroke. A width of 100 is stored as 72.
    auto width = param_f32(params, "width");
    if (width)
        width = std::clamp(*width, 0.0F, 72.0F);
    return update_selected_object(session, [&](doc::InlineObject& object) {
        if (auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value)) {
            shape->stroke = colour;
            if (width)
                shape->stroke_width = *width;
        } else if (auto* group = std::get_if<doc::InlineObject::Group>(&object.value); group && group->canvas) {
            group->canvas->stroke = colour;
            if (width)
                group->canvas->strokeWidth = *width;
        }
    });
}

[[nodiscard]] Result<json::Value> shape_change(Session& session, const json::Value& params)
{
    // Stays in force when the kind parameter is missing, so an empty request turns the shape into
    // a rectangle.
    doc::ShapeKind kind = doc::ShapeKind::Rectangle;
    if (const json::Value* value = param_member(params, "kind")) {
        const auto& names = json::Enum<doc::ShapeKind>::names;
        const auto text = value->as_string();
        // A value that is not a string takes the same path as an unknown name, because both end at
        // names.end().
        const auto found = text ? std::find(names.begin(), names.end(), *text) : names.end();
        if (found == names.end()) {
            // Builds a list such as "one of `a`, `b`" from the names table, so the message follows
            // the table when kinds are added.
            std::string expected = "one of ";
            for (std::size_t i = 0; i < names.size(); ++i)
                expected += (i ? ", `" : "`") + std::string(names[i]) + "`";
            // A non-string value has no text to quote, so its compact JSON form is shown instead.
            const std::string given = text ? std::string(*text) : value->to_compact();
            return tl::make_unexpected(bad("unknown variant `" + given + "`, expected " + expected));
        }
        // The index in the table becomes the enumerator, which requires the names to be in the
        // order of the ShapeKind values, starting at zero with no gaps.
        kind = static_cast<doc::ShapeKind>(found - names.begin());
    }
    return update_selected_object(session, [kind](doc::InlineObject& object) {
        if (auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value))
            shape->kind = kind;
    });
}

// Blur and distance are in points and the angle is in degrees, clockwise from the right because y
// grows downwards: 0 throws the shadow right, 90 throws it below.
struct Preset {
    std::string_view name;
    float blur;
    float distance;
    float angle;
};
constexpr std::array<Preset, 9> kShadowPresets = {{
    {"offsetRight", 4, 3, 0},
    {"offsetBottomRight", 4, 3, 45},
    {"offsetBottom", 4, 3, 90},
    {"offsetBottomLeft", 4, 3, 135},
    {"offsetLeft", 4, 3, 180},
    {"offsetTopLeft", 4, 3, 225},
    {"offsetTop", 4, 3, 270},
    {"offsetTopRight", 4, 3, 315},
    {"offsetCenter", 5, 0, 45},
}};

// Matches the name exactly, case included. Only blur, distance and angle come from the table;
// colour and transparency keep the defaults of doc::Shadow.
[[nodiscard]] Result<doc::Shadow> shadow_preset(std::string_view name)
{
    for (const Preset& preset : kShadowPresets) {
        if (preset.name == name) {
            doc::Shadow shadow;
            shadow.blur = preset.blur;
            shadow.distance = preset.distance;
            shadow.angle = preset.angle;
            return shadow;
        }
    }
    return tl::make_unexpected(bad("unknown shadow preset `" + std::string(name) + "`"));
}

// An absent key, a non-number and a number too large for a float all give no value, so callers can
// fall back with value_or. The type test must come before as_f64 is dereferenced.
std::optional<float> finite_member(const json::Value& object, std::string_view key)
{
    const json::Value* value = object.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto narrowed = static_cast<float>(*value->as_f64());
    return std::isfinite(narrowed) ? std::optional<float>(narrowed) : std::nullopt;
}

// Brings an angle into the range from 0 up to but not including 360: 725 becomes 5, and -45
// becomes 315. A non-finite angle becomes 45.
float angle_in_turn(float angle)
{
    if (!std::isfinite(angle))
        angle = 45;
    angle = std::clamp(angle, -1'000'000.0F, 1'000'000.0F);
    float r = std::fmod(angle, 360.0F);
    if (r < 0)
        r += 360;
    // Adding 360 to a tiny negative remainder can round to exactly 360 in a float, which has to
    // wrap to 0 to stay in range.
    return r >= 360 ? 0 : r;
}

// Finite values are clamped and non-finite ones replaced. The finiteness test comes first because
// std::clamp would let NaN through.
void normalize_shadow(doc::Shadow& shadow)
{
    shadow.transparency = std::isfinite(shadow.transparency) ? std::clamp(shadow.transparency, 0.0F, 100.0F) : 60;
    shadow.blur = std::isfinite(shadow.blur) ? std::clamp(shadow.blur, 0.0F, 100.0F) : 0;
    shadow.distance = std::isfinite(shadow.distance) ? std::clamp(shadow.distance, 0.0F, 200.0F) : 0;
    shadow.angle = angle_in_turn(shadow.angle);
}

// The new value of one part: none when the key is absent, else the part to store (maybe none).
using ShadowChange = std::optional<std::optional<doc::Shadow>>;
using GlowChange = std::optional<std::optional<doc::Glow>>;
using SoftEdgeChange = std::optional<std::optional<float>>;

[[nodiscard]] Result<ShadowChange> read_shadow(const json::Value& params)
{
    const json::Value* value = params.get("shadow");
    if (!value)
        return ShadowChange{};
    // Null, false and "none" ask for removal: the outer optional is set and the inner one is
    // empty. "none" has to be caught before the preset lookup below, which would reject it as an
    // unknown name.
    if (value->is_null() || (value->is_bool() && !*value->as_bool()) || value->as_string() == "none")
        return ShadowChange{std::optional<doc::Shadow>{}};
    if (value->is_bool())
        return ShadowChange{doc::Shadow{}};
    if (const auto name = value->as_string())
        return ShadowChange{TRY(shadow_preset(*name))};
    if (!value->is_object())
        return tl::make_unexpected(bad("`shadow`: a preset name, an object or null"));
    // Values are layered: defaults, then the preset, then the single members. {"preset":
    // "offsetBottom", "distance": 6} gives blur 4, angle 90 and distance 6.
    doc::Shadow shadow;
    if (const json::Value* preset = value->get("preset"); preset && preset->is_string())
        shadow = TRY(shadow_preset(*preset->as_string()));
    // An unreadable colour is passed over and the default stays, whereas an unknown preset name
    // fails the whole command.
    if (const json::Value* colour = value->get("color"); colour && colour->is_string())
        if (const auto rgb = doc::parse_color(*colour->as_string()))
            shadow.color = *rgb;
    shadow.transparency = finite_member(*value, "transparency").value_or(shadow.transparency);
    shadow.blur = finite_member(*value, "blur").value_or(shadow.blur);
    shadow.distance = finite_member(*value, "distance").value_or(shadow.distance);
    shadow.angle = finite_member(*value, "angle").value_or(shadow.angle);
    normalize_shadow(shadow);
    return ShadowChange{shadow};
}

// A bare number sets only the size and leaves the rest at the defaults of doc::Glow; an object
// without a size gets 5. Ranges are not checked here but in normalize_effects, where a size of 0
// or less removes the glow.
[[nodiscard]] Result<GlowChange> read_glow(const json::Value& params)
{
    const json::Value* value = params.get("glow");
    if (!value)
        return GlowChange{};
    if (value->is_null() || value->as_string() == "none")
        return GlowChange{std::optional<doc::Glow>{}};
    doc::Glow glow;
    if (value->is_number()) {
        glow.size = static_cast<float>(*value->as_f64());
    } else if (value->is_object()) {
        if (const json::Value* colour = value->get("color"); colour && colour->is_string())
            if (const auto rgb = doc::parse_color(*colour->as_string()))
                glow.color = *rgb;
        glow.size = finite_member(*value, "size").value_or(5);
        glow.transparency = finite_member(*value, "transparency").value_or(60);
    } else {
        return tl::make_unexpected(bad("`glow`: a size in points, an object or null"));
    }
    return GlowChange{glow};
}

// Null removes the soft edge. A radius of 0 ends the same way, since normalize_effects drops it
// once it is stored.
[[nodiscard]] Result<SoftEdgeChange> read_soft_edge(const json::Value& params)
{
    const json::Value* value = params.get("softEdge");
    if (!value)
        return SoftEdgeChange{};
    if (value->is_null())
        return SoftEdgeChange{std::optional<float>{}};
    if (!value->is_number())
        return tl::make_unexpected(bad("`softEdge`: a radius in points or null"));
    return SoftEdgeChange{static_cast<float>(*value->as_f64())};
}

float round_hundredth(float value) { return static_cast<float>(std::round(static_cast<double>(value) * 100) / 100); }

[[nodiscard]] Result<json::Value> shape_effects(Session& session, const json::Value& params)
{
    // All three parameters are read before any shape is touched, so a malformed one returns its
    // error with the document unchanged.
    const ShadowChange shadow = TRY(read_shadow(params));
    const GlowChange glow = TRY(read_glow(params));
    const SoftEdgeChange soft = TRY(read_soft_edge(params));
    std::vector<doc::Pos> targets;
    for (const ObjectRef& ref : selected_objects(session, 10000))
        if (ref.object.kind() == doc::InlineObjectKind::Shape)
            targets.push_back(ref.pos);
    // Adds shapes known only by their selected positions. Positions already collected are skipped,
    // otherwise a shape would be updated twice and counted twice in the result.
    for (const doc::Pos& pos : selected_object_positions(session)) {
        if (std::find(targets.begin(), targets.end(), pos) != targets.end())
            continue;
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
        // A position may not resolve to a paragraph or an object, so both pointers are tested
        // before use.
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        if (object && object->kind() == doc::InlineObjectKind::Shape)
            targets.push_back(pos);
    }
    if (targets.empty())
        return tl::make_unexpected(CommandError::not_available("no shape selected"));
    doc::ShapeEffects last;
    for (const doc::Pos& pos : targets) {
        TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
            auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value);
            if (!shape)
                return;
            // The outer optional tells whether the key was given; the inner one is assigned as it
            // is, so an empty inner value clears the effect and an omitted key preserves it.
            if (shadow)
                shape->effects.shadow = *shadow;
            if (glow)
                shape->effects.glow = *glow;
            if (soft)
                shape->effects.softEdge = *soft;
            // The extent is computed from the cleaned values, and must be computed again whenever
            // the effects change because it is stored beside them.
            normalize_effects(shape->effects);
            shape->placement.effect = effect_extent(shape->effects);
            // Shapes may differ in the effects they already had, so the reply describes the last
            // one updated, while "shapes" gives the number of targets.
            last = shape->effects;
        }));
    }
    json::Value result = json::Value::object();
    result.set("shapes", json::Value(static_cast<std::uint64_t>(targets.size())));
    result.set("effects", json::to_tree(last));
    return result;
}

constexpr ParamSpec kFillParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB; left out or null, no fill"}};
constexpr ParamSpec kOutlineParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB; left out or null, no outline"},
    {.name = "width", .type = ParamType::Number, .min = 0, .max = 72, .description = "points"},
};
// These accept several JSON types, so they are declared as Any and the read functions do the type
// checks.
constexpr ParamSpec kEffectsParams[] = {
    {.name = "shadow", .type = ParamType::Any, .description = "a preset name, {preset?, color?, transparency?, blur?, distance?, angle?} or null"},
    {.name = "glow", .type = ParamType::Any, .description = "a size in points, {color?, size?, transparency?} or null"},
    {.name = "softEdge", .type = ParamType::Any, .description = "a radius in points, or null"},
};
// Other kinds are refused with the list of shapes.
constexpr ParamSpec kChangeParams[] = {
    {.name = "kind", .type = ParamType::String, .description = "a shape's name; left out, a rectangle"}};

// Fill and outline also accept a canvas; effects and change require a shape, matching what their
// callbacks can edit.
constexpr std::array kShapeFormatCommands = {
    CommandSpec{"shape.fill", "Shape Fill", "Shape Format › Shape Styles", "",
                R"({"color": "RRGGBB" | null}  (a selected drawing canvas: its background))", need_shape_or_canvas,
                shape_fill, true, carrying_connectors({}), declare_params(kFillParams)},
    CommandSpec{"shape.outline", "Shape Outline", "Shape Format › Shape Styles", "",
                R"({"color": "RRGGBB" | null, "width"?: pt}  (a selected drawing canvas: its border))",
                need_shape_or_canvas, shape_outline, true, carrying_connectors({}), declare_params(kOutlineParams)},
    CommandSpec{"shape.effects", "Shape Effects", "Shape Format › Shape Styles", "",
                R"({"shadow"?: preset|{"preset"?, "color"?: "RRGGBB", "transparency"?: %, "blur"?: pt, "distance"?: pt, "angle"?: deg}|null, "glow"?: pt|{"color"?: "RRGGBB", "size"?: pt, "transparency"?: %}|null, "softEdge"?: pt|null}  (shadow presets: offsetBottomRight, offsetBottom, offsetBottomLeft, offsetRight, offsetCenter, offsetLeft, offsetTopRight, offsetTop, offsetTopLeft; an omitted key is left as it is; applies to every shape in the selection))",
                need_shape_selected, shape_effects, true, carrying_connectors({}), declare_params(kEffectsParams)},
    CommandSpec{"shape.change", "Change Shape", "Shape Format › Insert Shapes", "", R"({"kind"?: string (default rectangle)})",
                need_shape_selected, shape_change, true, carrying_connectors({}), declare_params(kChangeParams)},
};

}

// Clamps the parts that are present and drops a glow or soft edge that comes to 0, so a glow of -3
// disappears. A shadow is kept even with zero blur and distance.
void normalize_effects(doc::ShapeEffects& effects)
{
    if (effects.shadow)
        normalize_shadow(*effects.shadow);
    if (effects.glow) {
        doc::Glow& glow = *effects.glow;
        glow.size = std::isfinite(glow.size) ? std::clamp(glow.size, 0.0F, 150.0F) : 0;
        glow.transparency = std::isfinite(glow.transparency) ? std::clamp(glow.transparency, 0.0F, 100.0F) : 60;
        if (glow.size == 0)
            effects.glow.reset();
    }
    if (effects.softEdge) {
        const float radius = *effects.softEdge;
        effects.softEdge = std::isfinite(radius) ? std::clamp(radius, 0.0F, 100.0F) : 0;
        if (*effects.softEdge == 0)
            effects.softEdge.reset();
    }
}

// Gives the room the effects need beyond the shape's box, as left, top, right, bottom. Half the
// blur spreads each way and the offset shifts it. For blur 4, distance 3 and angle 45 the shift is
// about 2.12 on both axes, giving 0, 0, 4.12, 4.12. Expects normalized effects, since non-finite
// values are not handled here.
std::array<float, 4> effect_extent(const doc::ShapeEffects& effects)
{
    const float g = effects.glow ? effects.glow->size : 0;
    std::array<float, 4> sides = {g, g, g, g};
    if (effects.shadow) {
        const float h = effects.shadow->blur / 2;
        const float d = effects.shadow->distance;
        const double a = static_cast<double>(effects.shadow->angle) * std::numbers::pi / 180;
        const auto dx = static_cast<float>(d * std::cos(a));
        const auto dy = static_cast<float>(d * std::sin(a));
        sides = {std::max(h - dx, 0.0F), std::max(h - dy, 0.0F), std::max(h + dx, 0.0F), std::max(h + dy, 0.0F)};
        // Glow and shadow overlap instead of adding up, so the larger one decides each side: with
        // a glow of 5, the example above becomes 5 all round.
        for (float& side : sides)
            side = std::max(side, g);
    }
    for (float& side : sides)
        side = round_hundredth(side);
    return sides;
}

// The span refers to a constant array with static storage, so it stays valid for the life of the
// program.
std::span<const CommandSpec> shape_format_commands() { return kShapeFormatCommands; }

}
