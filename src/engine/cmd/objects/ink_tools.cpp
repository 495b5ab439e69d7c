#include "engine/cmd/objects/ink_tools.h"

#include "doc/props/prop_values.h"
#include "engine/session.h"
#include "engine/view_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

constexpr float kMinWidth = 0.25F;
constexpr float kMaxWidth = 72;

// {"mode", "pen", "pencil", "highlighter", "pens", "inkToShape"}: the view's drawing tools.
json::Value ink_state_json(const Session& session)
{
    const json::Value view = view_state_to_json(session.view);
    const json::Value* draw = view.get("draw");
    return draw ? *draw : json::Value::object();
}

[[nodiscard]] Result<json::Value> draw_select(Session& session, const json::Value&)
{
    session.view.draw.mode = "select";
    return ink_state_json(session);
}

// The colour is checked before anything changes; a width that is no finite number keeps the old.
[[nodiscard]] Result<json::Value> select_pen_tool(Session& session, const json::Value& params, InkPen& pen,
                                                  std::string_view mode)
{
    const json::Value* color = params.is_object() ? params.get("color") : nullptr;
    if (color && color->is_string()) {
        const auto parsed = doc::parse_color(color->str());
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("`color` is RRGGBB"));
        pen.color[0] = parsed->r;
        pen.color[1] = parsed->g;
        pen.color[2] = parsed->b;
    }
    if (const json::Value* width = params.is_object() ? params.get("width") : nullptr; width && width->is_number()) {
        const auto v = static_cast<float>(*width->as_f64());
        if (std::isfinite(v))
            pen.width = std::clamp(v, kMinWidth, kMaxWidth);
    }
    session.view.draw.mode = std::string(mode);
    return ink_state_json(session);
}

[[nodiscard]] Result<json::Value> draw_pencil(Session& session, const json::Value& params)
{
    return select_pen_tool(session, params, session.view.draw.pencil, "pencil");
}

[[nodiscard]] Result<json::Value> draw_highlighter(Session& session, const json::Value& params)
{
    return select_pen_tool(session, params, session.view.draw.highlighter, "highlighter");
}

[[nodiscard]] Result<json::Value> draw_ink_to_shape(Session& session, const json::Value& params)
{
    const json::Value* value = params.is_object() ? params.get("value") : nullptr;
    // Converting lasso-selected strokes comes with the lasso; until then the command turns the
    // switch over, or sets it to a given value.
    session.view.draw.inkToShape = value && value->is_bool() ? value->boolean() : !session.view.draw.inkToShape;
    return json::Value::object({{"value", json::Value(session.view.draw.inkToShape)}});
}

[[nodiscard]] Result<json::Value> review_hide_ink(Session& session, const json::Value& params)
{
    const json::Value* value = params.is_object() ? params.get("value") : nullptr;
    session.view.hideInk = value && value->is_bool() ? value->boolean() : !session.view.hideInk;
    return json::Value::object({{"value", json::Value(session.view.hideInk)}});
}

constexpr std::string_view kPenParams = R"({"color"?: "RRGGBB", "width"?: pt})";

constexpr std::array kInkToolCommands = {
    CommandSpec{"draw.select", "Select", "Draw › Tools", "", "{}", always_available, draw_select, false},
    CommandSpec{"draw.pencil", "Pencil", "Draw › Pens", "", kPenParams, always_available, draw_pencil, false},
    CommandSpec{"draw.highlighter", "Highlighter", "Draw › Pens", "", kPenParams, always_available, draw_highlighter,
                false},
    CommandSpec{"draw.inkToShape", "Ink to Shape", "Draw › Convert", "",
                R"({"value"?: bool}  (no value: convert the lasso-selected strokes, or turn Ink to Shape on or off))",
                always_available, draw_ink_to_shape, false},
    CommandSpec{"review.hideInk", "Hide Ink", "Review › Ink", "", R"({"value"?: bool})", always_available,
                review_hide_ink, false},
};

}

std::span<const CommandSpec> ink_tool_commands() { return kInkToolCommands; }

}
