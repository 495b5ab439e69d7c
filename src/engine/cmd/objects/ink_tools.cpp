/*
 * Keeps the drawing tools' state in `session.view.draw`: the current mode, one pen per ink tool,
 * the pen gallery and the Ink to Shape and replay switches. The three pen commands share
 * `select_pen_tool`, which changes that tool's pen and then the mode, while gallery pens are built
 * by `pen_from_params` and then copied over the tool's own pen. Most handlers answer with the
 * state they leave behind, either whole through `ink_state_json` or as a small object of their
 * own. The eraser with a point and Ink to Shape over chosen ink pass the work to another command
 * through `execute`. The tables at the end bind the handlers to command names and declare their
 * parameters.
 */
#include "engine/cmd/objects/ink_tools.h"

#include "base/try.h"
#include "doc/props/prop_values.h"
#include "doc/story.h"
#include "engine/cmd/objects/ink_strokes.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

// The handlers clamp to these limits and the parameter tables declare them, so both change
// together. A width of 0.1 becomes 0.25 and one of 100 becomes 72.
constexpr float kMinWidth = 0.25F;
constexpr float kMaxWidth = 72;
// `draw_add_pen` refuses the pen that would be number 25.
constexpr std::size_t kMaxGalleryPens = 24;

// Reads the pen from a freshly made DrawTools, not from the session, so a new gallery pen starts
// from the built-in colour and width even after the user has changed that tool's pen.
InkPen default_pen(doc::InkTool tool)
{
    const DrawTools defaults;
    switch (tool) {
    case doc::InkTool::Pen: return defaults.pen;
    case doc::InkTool::Pencil: return defaults.pencil;
    case doc::InkTool::Highlighter: return defaults.highlighter;
    }
    // Reached only by a value outside the listed tools; it falls back to the pen.
    return defaults.pen;
}

// Returns a reference into `tools`, so writing through it changes the session's own pen for that
// tool. `draw_add_pen` relies on this to replace the whole pen in one assignment.
InkPen& tool_pen(DrawTools& tools, doc::InkTool tool)
{
    switch (tool) {
    case doc::InkTool::Pen: return tools.pen;
    case doc::InkTool::Pencil: return tools.pencil;
    case doc::InkTool::Highlighter: return tools.highlighter;
    }
    return tools.pen;
}

// Uses the same three keys that `pen_from_params` reads, with the colour's channels joined into
// one hex text.
json::Value gallery_pen_json(const GalleryPen& pen)
{
    return json::Value::object(
        {{"kind", json::Value(pen.kind)},
         {"color", json::Value(doc::rgb_to_hex({pen.pen.color[0], pen.pen.color[1], pen.pen.color[2]}))},
         {"width", json::Value(pen.pen.width)}});
}

// Changes the mode alone; each tool keeps its colour and width for the next time it is picked up.
[[nodiscard]] Result<json::Value> draw_select(Session& session, const json::Value&)
{
    session.view.draw.mode = "select";
    return ink_state_json(session);
}

// The colour is checked before anything changes; a width that is no finite number keeps the old.
[[nodiscard]] Result<json::Value> select_pen_tool(Session& session, const json::Value& params, doc::InkTool tool)
{
    // A colour or width left out keeps what this tool last had, so a call with no parameters just
    // picks the tool up again as it was.
    InkPen& pen = tool_pen(session.view.draw, tool);
    if (const auto color = param_str(params, "color")) {
        const auto parsed = doc::parse_color(*color);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("`color` is RRGGBB"));
        pen.color[0] = parsed->r;
        pen.color[1] = parsed->g;
        pen.color[2] = parsed->b;
    }
    // An out-of-range width is pulled to the nearest limit instead of being refused, unlike a bad
    // colour.
    if (const auto width = param_f32(params, "width"))
        pen.width = std::clamp(*width, kMinWidth, kMaxWidth);
    session.view.draw.mode = std::string(ink_tool_name(tool));
    return ink_state_json(session);
}

[[nodiscard]] Result<json::Value> draw_pen(Session& session, const json::Value& params)
{
    return select_pen_tool(session, params, doc::InkTool::Pen);
}

[[nodiscard]] Result<json::Value> draw_pencil(Session& session, const json::Value& params)
{
    return select_pen_tool(session, params, doc::InkTool::Pencil);
}

[[nodiscard]] Result<json::Value> draw_highlighter(Session& session, const json::Value& params)
{
    return select_pen_tool(session, params, doc::InkTool::Highlighter);
}

// Adds a pen and picks it up in one step. Both refusals, a bad pen and a full gallery, come before
// the first change to the session, so a failed call leaves gallery, tool and mode as they were.
[[nodiscard]] Result<json::Value> draw_add_pen(Session& session, const json::Value& params)
{
    const GalleryPen pen = TRY(pen_from_params(params));
    DrawTools& tools = session.view.draw;
    if (tools.pens.size() >= kMaxGalleryPens)
        return tl::make_unexpected(
            CommandError::failed("the pen gallery holds at most " + std::to_string(kMaxGalleryPens) + " pens"));
    tools.pens.push_back(pen);
    // `pen.kind` is a name written by `ink_tool_name`; the fallback matters only if that name did
    // not parse back.
    const doc::InkTool tool = parse_ink_tool(pen.kind).value_or(doc::InkTool::Pen);
    // The tool's own pen is overwritten too, so drawing starts with the added colour and width.
    // Removing the pen from the gallery later does not bring the earlier ones back.
    tool_pen(tools, tool) = pen.pen;
    tools.mode = pen.kind;
    // The new pen is the last one: adding a third gives index 2 and pens 3.
    return json::Value::object({{"pen", gallery_pen_json(pen)},
                                {"index", json::Value(static_cast<std::uint64_t>(tools.pens.size() - 1))},
                                {"pens", json::Value(static_cast<std::uint64_t>(tools.pens.size()))}});
}

[[nodiscard]] Result<json::Value> draw_remove_pen(Session& session, const json::Value& params)
{
    // Only a JSON number counts as an index, so the text "1" is refused just as a missing index
    // is.
    const json::Value* member = param_member(params, "index");
    const auto index = member && member->is_number() ? param_u64(params, "index") : std::nullopt;
    if (!index)
        return tl::make_unexpected(CommandError::bad_params("`index` (0-based) is required"));
    auto& pens = session.view.draw.pens;
    if (*index >= pens.size())
        return tl::make_unexpected(CommandError::bad_params("no pen " + std::to_string(*index)));
    // Copied before the erase, because erasing moves the later pens down one place and the slot
    // would then show the next pen. With three pens, removing index 0 turns the former index 1
    // into index 0.
    const GalleryPen removed = pens[*index];
    pens.erase(pens.begin() + static_cast<std::ptrdiff_t>(*index));
    return json::Value::object(
        {{"removed", gallery_pen_json(removed)}, {"pens", json::Value(static_cast<std::uint64_t>(pens.size()))}});
}

// With a point, the parameters go to draw.erase untouched, which leaves their checking to that
// command, and the mode is not set here. Without one, only the mode changes.
[[nodiscard]] Result<json::Value> draw_eraser(Session& session, const json::Value& params)
{
    // Any of the point's members, of whatever type, asks for the erasing itself.
    if (params.is_object() && (params.get("page") || params.get("x") || params.get("y")))
        return execute(session, "draw.erase", params);
    session.view.draw.mode = "eraser";
    return ink_state_json(session);
}

// Tells whether the lasso chose at least one ink stroke, since it can also hold floating objects
// that are not ink. `lasso_live` must come first: it establishes that the optional is filled,
// which the loop dereferences, and that its positions belong to the current revision.
bool lasso_holds_ink(const Session& session)
{
    if (!lasso_live(session))
        return false;
    for (const doc::Pos& pos : *session.view.draw.lasso) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        const auto* shape = object ? std::get_if<doc::InlineObject::Shape>(&object->value) : nullptr;
        if (shape && shape->freeform && shape->freeform->ink)
            return true;
    }
    return false;
}

// Three cases in a fixed order: an explicit value sets the switch even when ink is chosen, chosen
// ink is converted and the switch stays as it is, and otherwise the switch flips.
[[nodiscard]] Result<json::Value> draw_ink_to_shape(Session& session, const json::Value& params)
{
    if (const auto value = param_bool(params, "value")) {
        session.view.draw.inkToShape = *value;
        return json::Value::object({{"value", json::Value(*value)}});
    }
    if (lasso_holds_ink(session))
        return execute(session, "draw.convertInk", json::Value::object());
    session.view.draw.inkToShape = !session.view.draw.inkToShape;
    return json::Value::object({{"value", json::Value(session.view.draw.inkToShape)}});
}

// `stroke.freeform` must be set, as it is read without a test. The points of all paths are added
// up, so paths of 10 and 5 points report 15; a missing order or tool is written as null.
json::Value ink_stroke_json(std::size_t page, const InkStrokeRef& stroke)
{
    std::uint64_t points = 0;
    for (const doc::FreePath& path : stroke.freeform->paths)
        points += path.pts.size();
    const auto& ink = stroke.freeform->ink;
    return json::Value::object(
        {{"page", json::Value(static_cast<std::uint64_t>(page))},
         {"pos", pos_value(stroke.pos)},
         {"order", stroke.freeform->order ? json::Value(static_cast<std::uint64_t>(*stroke.freeform->order))
                                          : json::Value()},
         {"tool", ink ? json::Value(std::string(ink_tool_name(*ink))) : json::Value()},
         {"points", json::Value(points)}});
}

[[nodiscard]] Result<json::Value> draw_replay(Session& session, const json::Value& params)
{
    // Without a value the command toggles: it starts when no replay is running and stops when one
    // is.
    const bool start = param_bool(params, "value").value_or(!session.view.draw.replaying);
    if (!start) {
        session.view.draw.replaying = false;
        return json::Value::object({{"replaying", json::Value(false)}, {"strokes", json::Value::array()}});
    }
    // The strokes are gathered before the flag is set, so a start that finds no ink fails without
    // marking a replay as running.
    const auto strokes = ink_strokes_in_drawing_order(session);
    if (strokes.empty())
        return tl::make_unexpected(CommandError::failed("there is no ink to replay"));
    session.view.draw.replaying = true;
    json::Value list = json::Value::array();
    for (const auto& [page, stroke] : strokes)
        list.push(ink_stroke_json(page, stroke));
    return json::Value::object({{"replaying", json::Value(true)}, {"strokes", std::move(list)}});
}

// The flag lies beside the draw state, not in it. While it is set `ink_strokes_in_drawing_order`
// yields nothing, so starting a replay then fails as if there were no ink.
[[nodiscard]] Result<json::Value> review_hide_ink(Session& session, const json::Value& params)
{
    session.view.hideInk = param_bool(params, "value").value_or(!session.view.hideInk);
    return json::Value::object({{"value", json::Value(session.view.hideInk)}});
}

constexpr std::string_view kPenParams = R"({"color"?: "RRGGBB", "width"?: pt})";
// A colour that is not RRGGBB is refused.
constexpr ParamSpec kPenDecl[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "width", .type = ParamType::Number, .min = kMinWidth, .max = kMaxWidth, .description = "points"},
};
// Has to list the names that `parse_ink_tool` accepts, since `pen_from_params` decides through
// that function.
constexpr std::string_view kPenKinds[] = {"pen", "pencil", "highlighter"};
// The declared fallback for kind matches the tool `pen_from_params` starts from.
constexpr ParamSpec kAddPenDecl[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"pen\"", .choices = kPenKinds, .description = "other texts are refused"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "width", .type = ParamType::Number, .min = kMinWidth, .max = kMaxWidth, .description = "points"},
};
constexpr ParamSpec kRemovePenDecl[] = {
    {.name = "index", .type = ParamType::Count, .required = true, .hint = "0-based"}};
// Any of the point's members asks for the stroke there to be erased, as draw.erase does.
constexpr ParamSpec kEraserDecl[] = {
    {.name = "page", .type = ParamType::Any, .description = "0-based"},
    {.name = "x", .type = ParamType::Any, .description = "points"},
    {.name = "y", .type = ParamType::Any, .description = "points"},
};
// Shared by three commands. For draw.inkToShape a missing value toggles only when the lasso holds
// no ink; otherwise it converts the strokes.
constexpr ParamSpec kValueDecl[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

constexpr std::array kInkSelectCommands = {
    CommandSpec{"draw.select", "Select", "Draw › Tools", "", "{}", always_available, draw_select, false,
                carrying_connectors({}), kNoParams},
};

constexpr std::array kInkToolCommands = {
    CommandSpec{"draw.eraser", "Eraser", "Draw › Tools", "",
                R"({"page"?: n, "x"?: pt, "y"?: pt}  (no point: use the eraser; a point: delete the ink stroke there))",
                always_available, draw_eraser, false, carrying_connectors({}), declare_params(kEraserDecl)},
    CommandSpec{"draw.pen", "Pen", "Draw › Pens", "", kPenParams, always_available, draw_pen, false, carrying_connectors({}),
                declare_params(kPenDecl)},
    CommandSpec{"draw.pencil", "Pencil", "Draw › Pens", "", kPenParams, always_available, draw_pencil, false, carrying_connectors({}),
                declare_params(kPenDecl)},
    CommandSpec{"draw.highlighter", "Highlighter", "Draw › Pens", "", kPenParams, always_available, draw_highlighter,
                false, carrying_connectors({}), declare_params(kPenDecl)},
    CommandSpec{"draw.addPen", "Add Pen", "Draw › Pens", "",
                R"({"kind"?: "pen|pencil|highlighter", "color"?: "RRGGBB", "width"?: pt}  (adds the pen to the gallery and picks it up))",
                always_available, draw_add_pen, false, carrying_connectors({}), declare_params(kAddPenDecl)},
    CommandSpec{"draw.removePen", "Remove Pen", "Draw › Pens", "", R"({"index": n (0-based)})", always_available,
                draw_remove_pen, false, carrying_connectors({}), declare_params(kRemovePenDecl)},
};

constexpr std::array kInkToShapeCommands = {
    CommandSpec{"draw.inkToShape", "Ink to Shape", "Draw › Convert", "",
                R"({"value"?: bool}  (no value: convert the lasso-selected strokes, or turn Ink to Shape on or off))",
                always_available, draw_ink_to_shape, false, carrying_connectors({}), declare_params(kValueDecl)},
};

constexpr std::array kInkReplayCommands = {
    CommandSpec{"draw.replay", "Ink Replay", "Draw › Replay", "",
                R"({"value"?: bool}  (starts or stops Ink Replay; returns the strokes in the order they were drawn))",
                always_available, draw_replay, false, carrying_connectors({}), declare_params(kValueDecl)},
    CommandSpec{"review.hideInk", "Hide Ink", "Review › Ink", "", R"({"value"?: bool})", always_available,
                review_hide_ink, false, {}, declare_params(kValueDecl)},
};

}

// Serialises the whole view and copies out its "draw" member, so the tool state has a single JSON
// form. Without that member the answer is an empty object.
json::Value ink_state_json(const Session& session)
{
    const json::Value view = view_state_to_json(session.view);
    const json::Value* draw = view.get("draw");
    return draw ? *draw : json::Value::object();
}

// Strict about kind and colour, which are refused when they don't parse, but a width is clamped.
Result<GalleryPen> pen_from_params(const json::Value& params)
{
    if (!params.is_object())
        return tl::make_unexpected(CommandError::bad_params(R"(a pen is {"kind", "color", "width"})"));
    // The kind is settled before anything else because the default colour and width depend on it.
    doc::InkTool tool = doc::InkTool::Pen;
    if (const auto kind = param_str(params, "kind")) {
        const auto parsed = parse_ink_tool(*kind);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("`kind` is pen, pencil or highlighter"));
        tool = *parsed;
    }
    // Stores the tool's own name instead of the text given, so a kind typed in capitals is kept in
    // the one spelling used for the mode.
    GalleryPen pen{std::string(ink_tool_name(tool)), default_pen(tool)};
    if (const auto color = param_str(params, "color")) {
        const auto parsed = doc::parse_color(*color);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("`color` is RRGGBB"));
        pen.pen.color[0] = parsed->r;
        pen.pen.color[1] = parsed->g;
        pen.pen.color[2] = parsed->b;
    }
    if (const auto width = param_f32(params, "width"))
        pen.pen.width = *width;
    // Clamped outside the branch so that the tool's default width is held to the limits as well.
    pen.pen.width = std::clamp(pen.pen.width, kMinWidth, kMaxWidth);
    return pen;
}

// The spans point at constant tables with static storage, so callers may keep them.
std::span<const CommandSpec> ink_select_commands() { return kInkSelectCommands; }
std::span<const CommandSpec> ink_tool_commands() { return kInkToolCommands; }
std::span<const CommandSpec> ink_to_shape_commands() { return kInkToShapeCommands; }
std::span<const CommandSpec> ink_replay_commands() { return kInkReplayCommands; }

}
