/*
 * Builds and edits SmartArt graphics from an outline of items with levels, a layout and a colour
 * variant. The outline is the source and the drawing is derived from it: an edit changes a copy of
 * the outline, build_smart_art_graphic repairs and draws it, and the result replaces the old
 * graphic in the document. Handlers parse their parameters first, so malformed input is refused
 * before the document is touched. The commands that edit an existing graphic share
 * change_selected_smart_art, while insert_smart_art adds a new one at the caret and selects it.
 */
#include "engine/cmd/insert/smart_art.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/inline_object_fields.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/drawing/diagram_drawing.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

// Text for layout errors. kLayoutNames repeats these names for the declared parameters, so a new
// layout has to be added to both.
constexpr std::string_view kLayoutList = "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn";
constexpr std::string_view kColorsList = "accent1|accent2|accent3|accent4|accent5|accent6|colorful";
constexpr std::string_view kItemsSketch = R"([string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))";
// parse_items_param and normalize_smart_art cut a longer outline to this size without an error,
// while add_smart_art_item refuses to grow one past it.
constexpr std::size_t kMaxItems = 100;
// Levels run from 0, the top, to this one. Parsing, normalizing and adding clamp to it; a demotion
// that would pass it is refused.
constexpr std::uint8_t kMaxLevel = 7;
// How far past the insertion point insert_smart_art puts the focus, so that the selection covers
// the new object.
constexpr std::uint64_t kAnchorBytes = 3;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// An empty optional means no layout was given, which insert_smart_art turns into BasicList and
// smart_art_layout refuses.
[[nodiscard]] Result<std::optional<doc::SmartArtLayout>> parse_layout_param(const json::Value& params)
{
    const json::Value* value = param_member(params, "layout");
    if (!value)
        return std::optional<doc::SmartArtLayout>{};
    const auto text = value->as_string();
    if (!text)
        return tl::make_unexpected(bad("`layout`: " + std::string(kLayoutList)));
    // "list" is accepted as a short form of basicList. It is tested before the enum lookup and is
    // not among the names listed in the error.
    if (base::equals_ignore_ascii_case(base::trim_whitespace(*text), "list"))
        return std::optional(doc::SmartArtLayout::BasicList);
    const auto layout = json::enum_from_name_ignoring_case<doc::SmartArtLayout>(base::trim_whitespace(*text));
    if (!layout)
        return tl::make_unexpected(
            bad("unknown layout `" + doc::sanitize_label_text(*text) + "`: " + std::string(kLayoutList)));
    return layout;
}

// The result is empty when no colours were given, so the caller decides between keeping its
// default and refusing.
[[nodiscard]] Result<std::optional<doc::SmartArtColors>> parse_colors_param(const json::Value& params)
{
    const json::Value* value = nullptr;
    // "variant" wins whenever its key is present, even with null; "colors" is read when "variant"
    // is missing.
    if (params.is_object())
        value = params.get("variant") ? params.get("variant") : params.get("colors");
    if (!value || value->is_null())
        return std::optional<doc::SmartArtColors>{};
    const auto text = value->as_string();
    if (!text)
        return tl::make_unexpected(bad("`variant`: " + std::string(kColorsList)));
    const auto colors = json::enum_from_name_ignoring_case<doc::SmartArtColors>(base::trim_whitespace(*text));
    if (!colors)
        return tl::make_unexpected(
            bad("unknown colours `" + doc::sanitize_label_text(*text) + "`: " + std::string(kColorsList)));
    return colors;
}

// Reads texts and objects, mixed freely, into items. Levels are clamped one by one here and not
// compared with their neighbours; normalize_smart_art does that when the graphic is built.
[[nodiscard]] Result<std::vector<doc::SmartArtItem>> parse_items_param(const json::Value& value)
{
    const auto* list = value.as_array();
    const CommandError wrong = bad("`items`: " + std::string(kItemsSketch));
    if (!list)
        return tl::make_unexpected(wrong);
    std::vector<doc::SmartArtItem> items;
    // Entries past the limit are not looked at, so a malformed one there causes no error.
    for (std::size_t i = 0; i < list->size() && i < kMaxItems; ++i) {
        const json::Value& entry = (*list)[i];
        doc::SmartArtItem item;
        if (const auto text = entry.as_string()) {
            std::size_t tabs = 0;
            // Leading tabs give the level: "\t\tCode" becomes level 2, and nine tabs become level
            // 7.
            while (tabs < text->size() && (*text)[tabs] == '\t')
                ++tabs;
            item.level = static_cast<std::uint8_t>(std::min<std::size_t>(tabs, kMaxLevel));
            item.text = doc::sanitize_label_text(*text);
        } else if (entry.is_object()) {
            // A text that is not a string is kept as its compact JSON, so the number 12 gives the
            // label "12". A missing or null text is no error.
            if (const json::Value* text = entry.get("text"); text && !text->is_null())
                item.text = doc::sanitize_label_text(text->as_string() ? *text->as_string() : text->to_compact());
            if (const json::Value* level = entry.get("level"); level && level->is_number()) {
                const double number = *level->as_f64();
                // Fractions are cut and the range is clamped before the cast, which is undefined
                // for a double that does not fit: 2.9 gives 2, -1 gives 0 and 12 gives 7.
                item.level = static_cast<std::uint8_t>(
                    std::isfinite(number) ? std::clamp(std::trunc(number), 0.0, double{kMaxLevel}) : 0);
            }
        } else {
            // One entry of another type, such as a number or null, refuses the whole list.
            return tl::make_unexpected(wrong);
        }
        items.push_back(std::move(item));
    }
    if (items.empty())
        return tl::make_unexpected(bad("`items` needs at least one item"));
    return items;
}

// Reads an index without comparing it to the outline's size, which is not known yet. An index past
// the end is handled later: add_smart_art_item takes the last item instead, and branch_index
// reports an error.
[[nodiscard]] Result<std::optional<std::uint64_t>> parse_item_index_param(const json::Value& params,
                                                                          std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value)
        return std::optional<std::uint64_t>{};
    const CommandError wrong = bad("`" + std::string(key) + "`: an item index (0 is the first)");
    if (!value->is_number())
        return tl::make_unexpected(wrong);
    // Whole numbers are taken exactly here; a detour through double would round large ones.
    if (const auto whole = value->as_u64())
        return std::optional(*whole);
    const double number = *value->as_f64();
    // Written as a negated comparison so that NaN is refused along with negative numbers.
    if (!(number >= 0))
        return tl::make_unexpected(wrong);
    // As a double this literal is 2 to the 64th, the first value that no longer fits the cast
    // below. Such numbers become the largest index, which is past the end of any outline.
    if (number >= 18446744073709551615.0)
        return std::optional(UINT64_MAX);
    // A fraction is cut, so 2.7 means item 2.
    return std::optional(static_cast<std::uint64_t>(std::trunc(number)));
}

// Width between the margins of the first section, whichever section the caret is in. A 612-point
// page with 72-point margins and no gutter gives 468, the same as the value used when there are no
// sections.
float text_width(const doc::Document& document)
{
    const auto sections = doc::section_list(document);
    if (sections.empty())
        return 468;
    const doc::SectionProps& s = sections.front().props;
    const float width = s.pageW - s.marginLeft - s.marginRight - s.gutter;
    // Margins wider than the page would give a negative width, so the result is held at 36 or
    // more; that matches the smallest width insert_smart_art accepts.
    return std::isfinite(width) ? std::max(width, 36.0F) : 36.0F;
}

// Gives JSON null for a graphic without an outline.
json::Value outline_json(const doc::Graphic& graphic)
{
    return graphic.smartArt ? json::to_tree(*graphic.smartArt) : json::Value();
}

// Starts from the sample outline of the layout and replaces its items and colours by those given.
// The parameters are all parsed before the insertion point is asked for, so an error in them
// leaves the document as it was.
[[nodiscard]] Result<json::Value> insert_smart_art(Session& session, const json::Value& params)
{
    const auto layout = TRY(parse_layout_param(params));
    doc::SmartArtSpec spec = sample_smart_art(layout.value_or(doc::SmartArtLayout::BasicList));
    if (const json::Value* items = param_member(params, "items"))
        spec.items = TRY(parse_items_param(*items));
    if (const auto colors = TRY(parse_colors_param(params)))
        spec.colors = *colors;
    // The requested width is clamped first and then capped by the text width: 3000 becomes 2000
    // and, on a 468-point column, 468. The height has no such cap from the page.
    const float w =
        std::min(std::clamp(param_f32(params, "width").value_or(432), 36.0F, 2000.0F), text_width(session.document));
    const float h = std::clamp(param_f32(params, "height").value_or(252), 36.0F, 2000.0F);
    doc::Graphic graphic = build_smart_art_graphic(std::move(spec), session.document.settings->themeColors, w, h);
    json::Value result = json::Value::object();
    // The reply shows the outline as normalized, which can differ from the items sent in. It has
    // to be taken here, before the graphic is moved into the object.
    result.set("smartArt", outline_json(graphic));
    result.set("width", finite_or_null(w));
    result.set("height", finite_or_null(h));
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    doc::InlineObject::Graphic object;
    object.w = w;
    object.h = h;
    object.graphic = doc::Shared<doc::Graphic>(std::move(graphic));
    if (auto inserted = doc::insert_object_at(session.document, at, doc::InlineObject{std::move(object)}, props);
        !inserted)
        return tl::make_unexpected(command_error_from_doc(std::move(inserted.error())));
    // The selection is set after the insertion succeeded. With the object selected, the smartArt
    // commands can act on it straight away.
    doc::Pos focus = at;
    focus.off += kAnchorBytes;
    session.selection = Selection{at, focus};
    return result;
}

// Returns nothing when the command can run, else the reason to show. An outline is what makes a
// graphic editable; a diagram without one gets its own message because the user did select
// SmartArt.
AvailabilityReason need_smart_art_selected(const Session& session)
{
    const auto selected = first_selected_object(session);
    const auto* object = selected ? std::get_if<doc::InlineObject::Graphic>(&selected->object.value) : nullptr;
    if (!object || !object->graphic)
        return "select a SmartArt graphic first";
    if (object->graphic->smartArt)
        return std::nullopt;
    if (object->graphic->kind == doc::GraphicKind::Diagram)
        return "this SmartArt was made in another program: Norvel Calvera shows it but can't edit it";
    return "select a SmartArt graphic first";
}

// Common path of the outline commands: copy the selected outline, let the callback change the
// copy, rebuild at the object's current size and put the result back. The callback runs before
// this function returns, so callers can capture their locals by reference.
[[nodiscard]] Result<json::Value> change_selected_smart_art(
    Session& session, const std::function<Result<void>(doc::SmartArtSpec&)>& change)
{
    const auto selected = first_selected_object(session);
    const auto* object = selected ? std::get_if<doc::InlineObject::Graphic>(&selected->object.value) : nullptr;
    if (!object)
        return tl::make_unexpected(CommandError::not_available("select a SmartArt graphic first"));
    // Checked again here, apart from need_smart_art_selected, because the outline is dereferenced
    // just below.
    if (!object->graphic || !object->graphic->smartArt)
        return tl::make_unexpected(CommandError::not_available("this SmartArt graphic can't be edited"));
    // Work happens on a copy, so a callback may move the items out and then fail: the copy is
    // dropped and the document keeps its graphic.
    doc::SmartArtSpec spec = *object->graphic->smartArt;
    TRY(change(spec));
    doc::Graphic graphic =
        build_smart_art_graphic(std::move(spec), session.document.settings->themeColors, object->w, object->h);
    json::Value result = json::Value::object();
    result.set("smartArt", outline_json(graphic));
    doc::Shared<doc::Graphic> shared(std::move(graphic));
    // Only the graphic is replaced; the object's width, height and other properties stay.
    TRY(update_object_at(session, selected->pos, [&shared](doc::InlineObject& target) {
        if (auto* drawn = std::get_if<doc::InlineObject::Graphic>(&target.value))
            drawn->graphic = shared;
    }));
    return result;
}

[[nodiscard]] Result<json::Value> smart_art_items(Session& session, const json::Value& params)
{
    // insert_smart_art can fall back on sample items, but here there is nothing to fall back on,
    // so a missing list is an error.
    if (!params.is_object() || !params.get("items"))
        return tl::make_unexpected(bad("`items` is required: " + std::string(kItemsSketch)));
    auto items = TRY(parse_items_param(*params.get("items")));
    return change_selected_smart_art(session, [&items](doc::SmartArtSpec& spec) -> Result<void> {
        spec.items = std::move(items);
        return {};
    });
}

// A missing text gives an item with an empty label, and a missing "after" means the last item.
[[nodiscard]] Result<json::Value> smart_art_add_shape(Session& session, const json::Value& params)
{
    const auto after = TRY(parse_item_index_param(params, "after"));
    std::string text = doc::sanitize_label_text(param_str(params, "text").value_or(""));
    const bool below = param_bool(params, "below").value_or(false);
    return change_selected_smart_art(session, [&](doc::SmartArtSpec& spec) -> Result<void> {
        spec.items = TRY(add_smart_art_item(std::move(spec.items), after, std::move(text), below));
        return {};
    });
}

[[nodiscard]] Result<json::Value> smart_art_promote(Session& session, const json::Value& params)
{
    const auto index = TRY(parse_item_index_param(params, "index"));
    return change_selected_smart_art(session, [&](doc::SmartArtSpec& spec) -> Result<void> {
        spec.items = TRY(promote_smart_art_branch(std::move(spec.items), index));
        return {};
    });
}

[[nodiscard]] Result<json::Value> smart_art_demote(Session& session, const json::Value& params)
{
    const auto index = TRY(parse_item_index_param(params, "index"));
    return change_selected_smart_art(session, [&](doc::SmartArtSpec& spec) -> Result<void> {
        spec.items = TRY(demote_smart_art_branch(std::move(spec.items), index));
        return {};
    });
}

// Only the layout changes. The items and their levels are kept and drawn in the new arrangement.
[[nodiscard]] Result<json::Value> smart_art_layout(Session& session, const json::Value& params)
{
    const auto layout = TRY(parse_layout_param(params));
    if (!layout)
        return tl::make_unexpected(bad("`layout` is required: " + std::string(kLayoutList)));
    return change_selected_smart_art(session, [layout](doc::SmartArtSpec& spec) -> Result<void> {
        spec.layout = *layout;
        return {};
    });
}

[[nodiscard]] Result<json::Value> smart_art_colors(Session& session, const json::Value& params)
{
    const auto colors = TRY(parse_colors_param(params));
    if (!colors)
        return tl::make_unexpected(bad("`variant` is required: " + std::string(kColorsList)));
    return change_selected_smart_art(session, [colors](doc::SmartArtSpec& spec) -> Result<void> {
        spec.colors = *colors;
        return {};
    });
}

// Sets the colours to Accent1. It reads no parameters.
[[nodiscard]] Result<json::Value> smart_art_reset(Session& session, const json::Value&)
{
    return change_selected_smart_art(session, [](doc::SmartArtSpec& spec) -> Result<void> {
        spec.colors = doc::SmartArtColors::Accent1;
        return {};
    });
}

// Flips the session's flag when "value" is left out. The flag belongs to the session, so neither
// the document nor the selection is involved.
[[nodiscard]] Result<json::Value> smart_art_text_pane(Session& session, const json::Value& params)
{
    session.smart_art_text_pane = param_bool(params, "value").value_or(!session.smart_art_text_pane);
    return json::Value::object({{"value", json::Value(session.smart_art_text_pane)}});
}

constexpr std::string_view kCreate = "SmartArt Design › Create Graphic";

// Kept in step with kLayoutList. A new layout also needs a case in sample_smart_art, or inserting
// it without items gives an empty outline.
constexpr std::string_view kLayoutNames[] = {"basicList", "process", "cycle", "hierarchy", "pyramid", "radial", "matrix", "venn"};
constexpr std::string_view kColorsNames[] = {"accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "colorful"};
// Names in any case; other texts, and members of other types, are refused.
constexpr ParamSpec kLayoutParam{.name = "layout", .type = ParamType::String, .choices = kLayoutNames};
constexpr ParamSpec kItemsParam{
    .name = "items", .type = ParamType::Array, .description = "texts, or {\"text\", \"level\"?: 0-7} entries"};
// The fallbacks and limits for width and height repeat the numbers in insert_smart_art, which
// applies its own; change them together.
constexpr ParamSpec kInsertParams[] = {
    kLayoutParam,
    kItemsParam,
    {.name = "colors", .type = ParamType::String, .choices = kColorsNames},
    {.name = "variant", .type = ParamType::String, .choices = kColorsNames, .description = "the same as colors, read first"},
    {.name = "width", .type = ParamType::Number, .fallback = "432", .min = 36, .max = 2000, .description = "points"},
    {.name = "height", .type = ParamType::Number, .fallback = "252", .min = 36, .max = 2000, .description = "points"},
};
constexpr ParamSpec kItemsParams[] = {
    {.name = "items", .type = ParamType::Array, .required = true, .description = "texts, or {\"text\", \"level\"?: 0-7} entries"}};
constexpr ParamSpec kTextPaneParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};
constexpr ParamSpec kAddShapeParams[] = {
    {.name = "after", .type = ParamType::Count, .description = "an item index; left out, the last"},
    {.name = "text", .type = ParamType::String, .fallback = "\"\""},
    {.name = "below", .type = ParamType::Boolean, .fallback = "false", .description = "a sub-item instead of the next item"},
};
// Shared by promote and demote.
constexpr ParamSpec kIndexParams[] = {
    {.name = "index", .type = ParamType::Count, .description = "an item index; left out, the last"}};
constexpr ParamSpec kLayoutParams[] = {
    {.name = "layout", .type = ParamType::String, .required = true, .choices = kLayoutNames}};
constexpr ParamSpec kColorsParams[] = {
    {.name = "variant", .type = ParamType::String, .required = true, .choices = kColorsNames},
    {.name = "colors", .type = ParamType::String, .choices = kColorsNames, .description = "read when variant is not given"},
};

// Inserting and the Text Pane switch are always available; the others wait for an editable graphic
// to be selected. The flag after the handler is false just for smartArt.textPane, which leaves the
// document alone.
constexpr std::array kSmartArtCommands = {
    CommandSpec{"insert.smartArt", "SmartArt", "Insert › Illustrations", "",
                R"({"layout"?: "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn", "items"?: [string | {"text": string, "level"?: 0-7}], "colors"?: "accent1…accent6|colorful", "width"?: pt, "height"?: pt} (no items: sample items for the layout))",
                always_available, insert_smart_art, true, {}, declare_params(kInsertParams)},
    CommandSpec{"smartArt.items", "Edit Items", kCreate, "",
                R"({"items": [string | {"text": string, "level"?: 0-7}]} (replaces the outline))", need_smart_art_selected,
                smart_art_items, true, {}, declare_params(kItemsParams)},
    CommandSpec{"smartArt.textPane", "Text Pane", kCreate, "", R"({"value"?: bool} (no value: show or hide the Text Pane))",
                always_available, smart_art_text_pane, false, {}, declare_params(kTextPaneParams)},
    CommandSpec{"smartArt.addShape", "Add Shape", kCreate, "",
                R"({"after"?: item index (default: the last), "text"?: string, "below"?: bool (a sub-item instead of the next item)})",
                need_smart_art_selected, smart_art_add_shape, true, {}, declare_params(kAddShapeParams)},
    CommandSpec{"smartArt.promote", "Promote", kCreate, "",
                R"({"index"?: item index (default: the last)} (the item and the items under it move up a level))",
                need_smart_art_selected, smart_art_promote, true, {}, declare_params(kIndexParams)},
    CommandSpec{"smartArt.demote", "Demote", kCreate, "",
                R"({"index"?: item index (default: the last)} (the item and the items under it move down a level))",
                need_smart_art_selected, smart_art_demote, true, {}, declare_params(kIndexParams)},
    CommandSpec{"smartArt.layout", "Change Layout", "SmartArt Design › Layouts", "",
                R"({"layout": "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn"})", need_smart_art_selected,
                smart_art_layout, true, {}, declare_params(kLayoutParams)},
    CommandSpec{"smartArt.colors", "Change Colors", "SmartArt Design › SmartArt Styles", "",
                R"({"variant": "accent1|accent2|accent3|accent4|accent5|accent6|colorful"})", need_smart_art_selected,
                smart_art_colors, true, {}, declare_params(kColorsParams)},
    CommandSpec{"smartArt.reset", "Reset Graphic", "SmartArt Design › Reset", "",
                "{} (back to the default colours; the items and layout stay)", need_smart_art_selected,
                smart_art_reset, true, {}, kNoParams},
};

}

// Gives a new graphic something to show when no items were sent. The colours are left at the
// spec's own default.
doc::SmartArtSpec sample_smart_art(doc::SmartArtLayout layout)
{
    using L = doc::SmartArtLayout;
    doc::SmartArtSpec spec;
    spec.layout = layout;
    const auto items = [](std::initializer_list<std::pair<const char*, std::uint8_t>> list) {
        std::vector<doc::SmartArtItem> out;
        for (const auto& [text, level] : list)
            out.push_back({text, level});
        return out;
    };
    // There is no default case, so compilers that check switches over enums can point out a layout
    // without a sample.
    switch (layout) {
    case L::BasicList:
        spec.items = items({{"Ideas", 0}, {"Notes", 0}, {"Drafts", 0}, {"Edits", 0}, {"Final", 0}});
        break;
    case L::Process:
    case L::Cycle:
        spec.items = items({{"Plan", 0}, {"Build", 0}, {"Test", 0}, {"Ship", 0}});
        break;
    case L::Hierarchy:
        // The one sample with three levels: Design and Build are under Lead, Sketches is under
        // Design, and Code and Tests are under Build.
        spec.items = items({{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}});
        break;
    case L::Pyramid:
    case L::Venn:
        spec.items = items({{"People", 0}, {"Process", 0}, {"Tools", 0}});
        break;
    case L::Radial:
        // One top item with four items directly under it.
        spec.items = items({{"Goal", 0}, {"Plan", 1}, {"Build", 1}, {"Test", 1}, {"Ship", 1}});
        break;
    case L::Matrix:
        spec.items = items({{"Strengths", 0}, {"Weaknesses", 0}, {"Chances", 0}, {"Risks", 0}});
        break;
    }
    return spec;
}

// Brings any outline into the shape the branch functions expect, where an item is at most one
// level below the item before it.
doc::SmartArtSpec normalize_smart_art(doc::SmartArtSpec spec)
{
    if (spec.items.size() > kMaxItems)
        spec.items.resize(kMaxItems);
    // Starting at -1 forces the first item to level 0.
    int previous = -1;
    for (doc::SmartArtItem& item : spec.items) {
        item.text = doc::sanitize_label_text(item.text);
        // Compares with the level already corrected, not the one that came in: levels 3, 3, 9
        // become 0, 1, 2.
        item.level = static_cast<std::uint8_t>(std::min<int>({item.level, previous + 1, kMaxLevel}));
        previous = item.level;
    }
    return spec;
}

// The one place where an outline becomes a graphic, used for inserting, editing and refreshing.
doc::Graphic build_smart_art_graphic(doc::SmartArtSpec spec, std::span<const doc::Rgb> theme, float w, float h)
{
    doc::Graphic graphic;
    graphic.kind = doc::GraphicKind::Diagram;
    // Normalized before drawing, so the shapes and the stored outline describe the same items.
    spec = normalize_smart_art(std::move(spec));
    graphic.items = docx::smart_art_graphic_items(spec, theme, w, h);
    graphic.w = w;
    graphic.h = h;
    // The outline is moved in last, since the drawing step above still reads it.
    graphic.smartArt = std::move(spec);
    return graphic;
}

// Draws the graphic again with the theme colours given, at its present size. Objects of other
// kinds and graphics without an outline are left as they are.
void refresh_smart_art_graphic(doc::InlineObject& object, std::span<const doc::Rgb> theme)
{
    auto* drawn = std::get_if<doc::InlineObject::Graphic>(&object.value);
    if (!drawn || !drawn->graphic || !drawn->graphic->smartArt)
        return;
    drawn->graphic =
        doc::Shared<doc::Graphic>(build_smart_art_graphic(*drawn->graphic->smartArt, theme, drawn->w, drawn->h));
}

// Returns the index just past the item and its sub-items. The branch ends at the first later item
// that is not deeper: with levels 0, 1, 2, 1, 2, 2, index 1 gives 3 and index 3 gives 6. The index
// must be within the list.
std::size_t smart_art_branch_end(const std::vector<doc::SmartArtItem>& items, std::size_t index)
{
    std::size_t end = index + 1;
    while (end < items.size() && items[end].level > items[index].level)
        ++end;
    return end;
}

// Adds a sibling after the anchor's whole branch or, with "below", a first sub-item right under
// the anchor.
Result<std::vector<doc::SmartArtItem>> add_smart_art_item(std::vector<doc::SmartArtItem> items,
                                                          std::optional<std::uint64_t> after, std::string text,
                                                          bool below)
{
    if (items.size() >= kMaxItems)
        return tl::make_unexpected(
            CommandError::failed("a SmartArt graphic holds at most " + std::to_string(kMaxItems) + " items"));
    // With no item to stand next to, the new one goes to the top level whatever "after" and
    // "below" say.
    if (items.empty()) {
        items.push_back({std::move(text), 0});
        return items;
    }
    // A missing index and one past the end both mean the last item.
    const std::size_t anchor = after && *after < items.size() ? static_cast<std::size_t>(*after) : items.size() - 1;
    const std::uint8_t level = items[anchor].level;
    // In the Hierarchy sample with Design as the anchor, "below" puts the item at index 2 and
    // level 2, before Sketches. Under an anchor at level 7 the new item stays at 7 and so becomes
    // its sibling.
    if (below)
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(anchor + 1),
                     {std::move(text), static_cast<std::uint8_t>(std::min<int>(level + 1, kMaxLevel))});
    else
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(smart_art_branch_end(items, anchor)),
                     {std::move(text), level});
    return items;
}

namespace {

// Resolves the optional index for promote and demote. Unlike adding, an index past the end is an
// error here, because moving some other item would be a surprise.
[[nodiscard]] Result<std::size_t> branch_index(const std::vector<doc::SmartArtItem>& items,
                                               std::optional<std::uint64_t> index)
{
    if (items.empty())
        return tl::make_unexpected(CommandError::failed("the graphic has no items"));
    if (index && *index >= items.size())
        return tl::make_unexpected(CommandError::bad_params("no item " + std::to_string(*index) + ": the graphic has " +
                                                            std::to_string(items.size()) + " items"));
    return index ? static_cast<std::size_t>(*index) : items.size() - 1;
}

}

// Moves a branch up one level. Siblings that followed the item become its sub-items: promoting
// Design in the Hierarchy sample turns levels 0, 1, 2, 1, 2, 2 into 0, 0, 1, 1, 2, 2, and Build is
// now under Design.
Result<std::vector<doc::SmartArtItem>> promote_smart_art_branch(std::vector<doc::SmartArtItem> items,
                                                                std::optional<std::uint64_t> index)
{
    const std::size_t i = TRY(branch_index(items, index));
    // The levels are unsigned, so going below 0 would wrap round. Sub-items are deeper than the
    // item, so this one check covers the branch.
    if (items[i].level == 0)
        return tl::make_unexpected(CommandError::failed("this item is already at the top level"));
    // The end is found before the loop, as it depends on the levels that the loop changes.
    const std::size_t end = smart_art_branch_end(items, i);
    for (std::size_t k = i; k < end; ++k)
        --items[k].level;
    return items;
}

// Moves a branch down one level, under the sibling before it. Demoting Build in the Hierarchy
// sample gives levels 0, 1, 2, 2, 3, 3.
Result<std::vector<doc::SmartArtItem>> demote_smart_art_branch(std::vector<doc::SmartArtItem> items,
                                                               std::optional<std::uint64_t> index)
{
    const std::size_t i = TRY(branch_index(items, index));
    const std::size_t end = smart_art_branch_end(items, i);
    // The deepest sub-item decides whether there is room, not the item itself: an item at level 5
    // with a sub-item at 7 can't move.
    std::uint8_t deepest = 0;
    for (std::size_t k = i; k < end; ++k)
        deepest = std::max(deepest, items[k].level);
    // If the item before is higher up, this one is already its first sub-item and would end up two
    // levels below it. Design, right after Lead, is refused for that reason.
    if (i == 0 || items[i - 1].level < items[i].level || deepest >= kMaxLevel)
        return tl::make_unexpected(
            CommandError::failed("this item can't go down a level (it needs an item before it at its level)"));
    for (std::size_t k = i; k < end; ++k)
        ++items[k].level;
    return items;
}

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const CommandSpec> smart_art_commands() { return kSmartArtCommands; }

}
