/*
 * Draws the dropdown menus for WordArt looks, text fill, outline and effects, and shape fill,
 * outline and effects, inside a popup that is already open. Builder functions turn fixed tables
 * into choices that pair a label with a command and its JSON parameters, and the menu functions
 * draw those as rows or painted tiles. Hovering an enabled row previews its command on the
 * document, while a click runs it. The answer travels up through the submenus as a bool that is
 * true in the frame a choice ran. Nothing is kept here between frames: the theme, outline and
 * shape are read again from the session.
 */
#include "ui/ribbon/text_effect_menus.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/text_effects.h"
#include "engine/session.h"
#include "layout/paint/wordart.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/document_preview.h"
#include "ui/ribbon/menu_entries.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/palette.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace calvera::ui {

namespace {

// The id is sent as the "style" parameter, looked up as a preset for painting and used in the
// recorded widget id, so it must stay the same in all three. The label is only the tooltip, in
// English until it is translated.
constexpr std::array<WordArtLook, 8> kLooks{{
    {"solid", "Solid Accent"},
    {"outlined", "Light with Outline"},
    {"hollow", "Hollow"},
    {"gradient", "Accent Gradient"},
    {"shadowed", "Dark with Shadow"},
    {"glowing", "Soft Glow"},
    {"reflected", "Accent with Reflection"},
    {"sunset", "Warm Gradient with Outline"},
}};

// The preset goes both to the command and to the warp geometry that draws the tile. "none" is not
// in the table because it has a row of its own above the grid.
constexpr std::array<WarpChoice, 12> kWarps{{
    {"textArchUp", "Arch Up"},
    {"textArchDown", "Arch Down"},
    {"textCircle", "Circle"},
    {"textWave1", "Wave"},
    {"textSlantUp", "Slant Up"},
    {"textSlantDown", "Slant Down"},
    {"textInflate", "Inflate"},
    {"textDeflate", "Deflate"},
    {"textChevron", "Chevron Up"},
    {"textChevronInverted", "Chevron Down"},
    {"textTriangle", "Triangle Up"},
    {"textTriangleInverted", "Triangle Down"},
}};

// The key is what the command receives under "shadow"; the label is the English text that the row
// translates.
struct ShadowOffset {
    std::string_view key;
    std::string_view label;
};
constexpr std::array<ShadowOffset, 9> kShadowOffsets{{
    {"offsetBottomRight", "Offset: Bottom Right"},
    {"offsetBottom", "Offset: Bottom"},
    {"offsetBottomLeft", "Offset: Bottom Left"},
    {"offsetRight", "Offset: Right"},
    {"offsetCenter", "Offset: Center"},
    {"offsetLeft", "Offset: Left"},
    {"offsetTopRight", "Offset: Top Right"},
    {"offsetTop", "Offset: Top"},
    {"offsetTopLeft", "Offset: Top Left"},
}};

// These are percentages, while the glow, outline and soft edge sizes below are points, as the
// units passed to number_label show.
constexpr std::array<double, 3> kReflectionSizes{25, 50, 90};
constexpr std::array<double, 4> kTextGlowSizes{3, 5, 8, 11};
constexpr std::array<double, 4> kShapeGlowSizes{5, 8, 11, 18};
constexpr std::array<double, 7> kTextOutlineWeights{0.25, 0.5, 0.75, 1, 1.5, 2.25, 3};
constexpr std::array<double, 9> kShapeOutlineWeights{0.25, 0.5, 0.75, 1, 1.5, 2.25, 3, 4.5, 6};
constexpr std::array<double, 6> kSoftEdgeSizes{1, 2.5, 5, 10, 25, 50};

// Theme slots: dark 1, light 1, dark 2, light 2, accents 1 to 6.
enum Slot : std::size_t { Light1 = 1, Dark2 = 2, Accent1 = 4, Accent2, Accent3, Accent4, Accent5, Accent6 };
// Each pair gives the theme slots of the first and last colour. The length is tied to
// kGradientFillCount: an extra pair does not compile, but a missing one would silently become
// slots 0 and 0, a gradient of one colour.
constexpr std::array<std::pair<std::size_t, std::size_t>, kGradientFillCount> kGradients{{
    {Accent1, Accent4},
    {Accent2, Accent5},
    {Light1, Accent1},
    {Dark2, Accent6},
}};

// Besides being the command that is sent, this is compared against in the glow code to tell text
// from shapes.
constexpr std::string_view kTextEffects = "format.textEffects";
constexpr float kMenuWidth = 200;
constexpr float kRtlLabelInset = 24;
constexpr float kStyleTileW = 40, kStyleTileH = 36;
// Four warp tiles and three gaps of 4 take 4 * 46 + 3 * 4 = 196, which just fits the menu width of
// 200. A wider tile or a fifth column would widen the popup.
constexpr float kWarpTileW = 46, kWarpTileH = 32;
constexpr float kGradientTileW = 40, kGradientTileH = 18;
constexpr int kTilesPerRow = 4;
// Text glow colours are chosen at this size.
constexpr double kGlowColourSize = 5.0;
// A shape without a glow gets its colour at this size.
constexpr double kShapeGlowColourSize = 8.0;
// A text outline coloured without one having a width gets this one.
constexpr float kDefaultOutlineWidth = 0.75F;

ImU32 rgba(doc::Rgb c, int alpha = 255) { return IM_COL32(c.r, c.g, c.b, alpha); }
// Replaces the alpha instead of scaling it, so the colour's own transparency is lost.
ImU32 with_alpha(std::uint32_t colour, int alpha)
{
    return (colour & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

// A theme with fewer colours than the slot asks for gives black instead of a read past its end.
doc::Rgb slot_or_black(std::span<const doc::Rgb> theme, std::size_t slot)
{
    return slot < theme.size() ? theme[slot] : doc::Rgb{0, 0, 0};
}

struct TilePalette {
    ImU32 field, hover, border, accent;
};

// Worked out anew on each call, so a change between the light and dark interface shows the next
// time the menu is drawn. The accent is a paler blue on dark so that thin warp lines stay visible.
TilePalette tile_palette(const AppState& state)
{
    const bool dark = interface_is_dark(state);
    const UiPalette p = ui_palette(dark);
    return {p.base, p.hover, p.border_strong, dark ? IM_COL32(138, 180, 248, 255) : IM_COL32(24, 90, 189, 255)};
}

// Takes the rectangle of the last ImGui item, so it has to be called before another item is added
// to the same window.
void record(AppState& state, std::string id, bool enabled)
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    state.widgets.push_back({std::move(id), Rect{{lo.x, lo.y}, {hi.x, hi.y}}, enabled, false});
}

// A row that runs its command; true when it ran.
bool command_row(AppState& state, const EffectChoice& choice)
{
    if (choice.separator_before)
        ImGui::Separator();
    const std::string label(tr(choice.label));
    const bool enabled = is_entry_enabled(state, choice.command, choice.params);
    // In the right-to-left layout each row's selectable has the same name, "##row". The pushed
    // label is what keeps the rows' ids apart, so two rows of one menu need different labels.
    ImGui::PushID(label.c_str());
    ImGui::BeginDisabled(!enabled);
    const bool rtl = interface_is_rtl(state);
    const std::string shown = widget_label(label, rtl);
    bool clicked = false;
    if (rtl) {
        // Read from the right: the row's label stands at its right end.
        clicked = ImGui::Selectable("##row", false, 0, ImVec2(kMenuWidth, 0));
        // The label is painted by hand from the row's right edge. With the edge at 200 and a label
        // 60 wide, the text starts at 200 - 60 - 24 = 116.
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        // The label's own id after "##" is not drawn.
        const std::string_view visible = std::string_view(shown).substr(0, shown.find("##"));
        const ImVec2 extent = ImGui::CalcTextSize(visible.data(), visible.data() + visible.size());
        // A submenu opened leftwards slides under its parent's edge; the label keeps clear of it.
        ImGui::GetWindowDrawList()->AddText(ImVec2(hi.x - extent.x - kRtlLabelInset, lo.y),
                                            ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled),
                                            visible.data(), visible.data() + visible.size());
    } else {
        clicked = ImGui::Selectable(shown.c_str(), false, 0, ImVec2(kMenuWidth, 0));
    }
    // Closed before the tooltip so that the disabled style covers the row alone.
    ImGui::EndDisabled();
    // A disabled row still answers to hovering, so its tooltip can be read; only the preview below
    // asks for an enabled row.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::BeginTooltip();
        interface_text(item_hover_text(state, label, choice.command));
        ImGui::EndTooltip();
        // The effect shows on the selection while the row is hovered.
        if (enabled)
            preview_on_document(state, choice.command, choice.params);
    }
    // The label in this id is the translated one, so the recorded id changes with the interface
    // language. The gallery tiles record their untranslated ids instead.
    record(state, "menu:" + std::string(choice.command) + ":" + label, enabled);
    ImGui::PopID();
    // Runs last, after the row is recorded and its id popped, so the early return leaves the ImGui
    // id stack balanced.
    if (clicked && enabled) {
        run_ribbon_command(state, choice.command, choice.params);
        return true;
    }
    return false;
}

bool command_rows(AppState& state, const std::vector<EffectChoice>& choices)
{
    bool ran = false;
    // The row stands to the left of the || so that it is drawn even when an earlier one ran. The
    // other way round, the rows after the clicked one would vanish for that frame. The menus below
    // keep the same order.
    for (const EffectChoice& choice : choices)
        ran = command_row(state, choice) || ran;
    return ran;
}

// A submenu of the open menu; its body runs while it is open. True when a choice inside ran.
template <typename Body>
bool submenu(AppState& state, std::string_view label_en, Body&& body)
{
    const std::string label(tr(label_en));
    ImGui::PushID(label.c_str());
    const bool open = ImGui::BeginMenu(widget_label(label, interface_is_rtl(state)).c_str());
    // Recorded whether or not the submenu is open, and before the body adds items of its own.
    record(state, "submenu:" + label, true);
    bool ran = false;
    // EndMenu may only be called when BeginMenu answered true. The choice lists are built inside
    // the body, so a closed submenu costs nothing beyond its own row.
    if (open) {
        ran = body();
        ImGui::EndMenu();
    }
    ImGui::PopID();
    return ran;
}

// An item with width but no height: it holds the popup at the row width even where the tiles below
// are narrower.
void widen_popup() { ImGui::Dummy(ImVec2(kMenuWidth, 0)); }

// The frame every gallery tile shares; true when it was activated in this frame.
bool tile(const TilePalette& pal, std::string_view id, float w, float h, std::string_view tooltip,
          ImVec2& lo, ImVec2& hi)
{
    // Every tile's button is named "##tile", so the pushed id tells them apart. It is passed as a
    // range because a string_view need not end in a null character.
    ImGui::PushID(id.data(), id.data() + id.size());
    const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(w, h));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    // The rectangle goes back to the caller, who paints over the background drawn here. The button
    // is the last item in the window, which lets callers ask IsItemHovered for the tile right
    // after this returns.
    lo = ImGui::GetItemRectMin();
    hi = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(lo, hi, hovered ? pal.hover : pal.field, 3);
    dl->AddRect(lo, hi, pal.border, 3, 0, 1);
    if (hovered) {
        ImGui::BeginTooltip();
        interface_text(tr(tooltip));
        ImGui::EndTooltip();
    }
    // A press that began outside the tile (on the button that opened the menu) still picks it.
    return clicked || (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Left));
}

// Indices 0 to 2 keep the next tile on the line, and index 3 ends the row. The grids hold 8 and 12
// tiles, so the last one always ends a row; with a count that is not a multiple of four, whatever
// follows the grid would land beside the last tile.
void next_in_row(int index)
{
    if ((index + 1) % kTilesPerRow != 0)
        ImGui::SameLine(0, 4);
    else
        ImGui::Dummy(ImVec2(0, 0));
}

// The capital A in one WordArt look, layer by layer: glow, shadow, reflection, outline, fill.
void paint_look(ImDrawList* dl, const TilePalette& pal, ImVec2 lo, ImVec2 hi, const doc::TextEffects& look)
{
    const ImVec2 in_lo(lo.x + 3, lo.y + 3), in_hi(hi.x - 3, hi.y - 3);
    ImFont* font = icon_faces().semibold ? icon_faces().semibold : ImGui::GetFont();
    // Four fifths of the height inside the margin: a tile 36 high leaves 30, so the letter is 24
    // high.
    const float size = 0.8F * (in_hi.y - in_lo.y);
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, "A");
    const ImVec2 at((in_lo.x + in_hi.x - extent.x) / 2, (in_lo.y + in_hi.y - extent.y) / 2);
    auto glyph = [&](float dx, float dy, ImU32 colour) { dl->AddText(font, size, ImVec2(at.x + dx, at.y + dy), colour, "A"); };
    // The glow is the letter drawn eight times around its place in a translucent colour, so the
    // overlaps grow denser towards the middle.
    if (look.glow) {
        const ImU32 c = rgba(look.glow->color, 89);
        for (const auto& [dx, dy] : std::array<std::pair<float, float>, 8>{
                 {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1.5F, -1.5F}, {1.5F, -1.5F}, {-1.5F, 1.5F}, {1.5F, 1.5F}}})
            glyph(dx, dy, c);
    }
    if (look.shadow)
        glyph(1.5F, 1.5F, IM_COL32(0, 0, 0, 110));
    // A reflection is only hinted at by a grey bar along the bottom, half as wide as the inner
    // tile: 34 inside gives a quarter of 8.5 on each side of the centre, 17 in all.
    if (look.reflection) {
        const float half = (in_hi.x - in_lo.x) / 4, cx = (in_lo.x + in_hi.x) / 2;
        dl->AddRectFilled(ImVec2(cx - half, in_hi.y - 3), ImVec2(cx + half, in_hi.y), IM_COL32(0xBE, 0xBE, 0xBE, 255), 1);
    }
    // Four copies shifted by 0.8 make the outline. The fill has to come after them, since it
    // covers their middle and leaves just the rim. An outline without a colour is not drawn.
    if (look.outline && look.outline->color) {
        const ImU32 c = rgba(*look.outline->color);
        for (const auto& [dx, dy] : std::array<std::pair<float, float>, 4>{{{-0.8F, 0}, {0.8F, 0}, {0, -0.8F}, {0, 0.8F}}})
            glyph(dx, dy, c);
    }
    if (!look.fill)
        return;
    // No fill is still painted, in the tile's field colour; otherwise the outline copies would run
    // together into a solid letter.
    if (std::holds_alternative<doc::NoFill>(look.fill->value)) {
        glyph(0, 0, pal.field);
    } else if (const auto* solid = std::get_if<doc::SolidFill>(&look.fill->value)) {
        glyph(0, 0, rgba(solid->color));
    } else if (const auto* gradient = std::get_if<doc::GradientFill>(&look.fill->value); gradient && !gradient->stops.empty()) {
        // Two colours stand for the gradient: the whole letter in the middle stop, then its top
        // half again in the first stop under a clip. With three stops the middle is index 1; with
        // two it is also index 1, the last one. An empty list of stops draws nothing.
        glyph(0, 0, rgba(gradient->stops[gradient->stops.size() / 2].color));
        dl->PushClipRect(in_lo, ImVec2(in_hi.x, (in_lo.y + in_hi.y) / 2), true);
        glyph(0, 0, rgba(gradient->stops.front().color));
        dl->PopClipRect();
    }
}

// The warp's band sketched through its edges, middle line and four letter strokes.
void paint_warp(ImDrawList* dl, const TilePalette& pal, ImVec2 lo, ImVec2 hi, std::string_view preset)
{
    // The size is held at zero or more, so a tile smaller than its margins does not give a
    // negative box.
    const layout::Rect box{lo.x + 5, lo.y + 5, std::max(hi.x - lo.x - 10, 0.0F), std::max(hi.y - lo.y - 10, 0.0F)};
    const layout::paint::TextWarp warp =
        layout::paint::text_warp_params(doc::TextWarp{std::string(preset), {}}, box, 0.3F);
    // A preset that gives no warp leaves the tile with its plain background.
    if (warp.mode == layout::paint::WarpMode::None)
        return;
    // Maps u, running along the text from 0 to 1, and v, running from one edge of the band to the
    // other, to a point in the tile.
    auto at = [&](float u, float v) {
        const layout::Point p = layout::paint::warp_point(warp, {u, v});
        return ImVec2(p.x, p.y);
    };
    auto edge = [&](float v, ImU32 colour) {
        // 25 points make 24 segments, and the division by 24 below brings the last point to
        // exactly u = 1. The two numbers must change together.
        std::array<ImVec2, 25> points;
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = at(static_cast<float>(i) / 24, v);
        dl->AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, 1);
    };
    edge(0, pal.accent);
    edge(1, pal.accent);
    edge(0.5F, with_alpha(pal.accent, 128));
    for (const float u : {0.0F, 0.25F, 0.5F, 0.75F})
        dl->AddLine(at(u, 0), at(u, 1), with_alpha(pal.accent, 153), 1);
}

// The shape the shape menus act on: the first selected one.
std::optional<doc::InlineObject::Shape> selected_shape(const engine::Session& session)
{
    // Gives nothing when there is no selected object or the first one is not a shape, even if a
    // later one is. The result is a copy, so it outlives ref.
    const auto ref = engine::first_selected_object(session);
    const auto* shape = ref ? std::get_if<doc::InlineObject::Shape>(&ref->object.value) : nullptr;
    return shape ? std::optional(*shape) : std::nullopt;
}

bool glow_submenu(AppState& state, std::string_view command, std::span<const doc::Rgb> theme)
{
    bool ran = command_rows(state, glow_choices(command));
    ImGui::Separator();
    ran = submenu(state, "Glow Colors", [&] {
              // For text, the picked colour is sent with a fixed size of 5 points, whatever glow
              // the text had. Until a colour is picked the submenu answers false and sends
              // nothing.
              if (command == kTextEffects) {
                  const auto picked = theme_colour_gallery(state, theme, "glow");
                  if (!picked)
                      return false;
                  (void)dispatch_command(state, command,
                                             json::Value::object({{"glow", json::Value::object({{"color", *picked},
                                                                                                {"size", kGlowColourSize}})}}));
                  return true;
              }
              // A shape that glows keeps its size; a size that is not a number is sent as null.
              json::Value size(kShapeGlowColourSize);
              // A shape glowing at 18 points is sent 18 with the new colour; one without a glow
              // gets 8.
              if (const auto shape = selected_shape(state.session); shape && shape->effects.glow)
                  size = std::isfinite(shape->effects.glow->size) ? json::Value(shape->effects.glow->size) : json::Value();
              // The colour is left null in these parameters, at the place the path "/glow/color"
              // names.
              return colour_gallery_menu(
                  state, ColourTarget{"shape.effects",
                                      json::Value::object({{"glow", json::Value::object({{"color", json::Value()},
                                                                                         {"size", std::move(size)}})}}),
                                      "/glow/color"});
          }) ||
          ran;
    return ran;
}

}

// Both spans view constant tables that live as long as the program, so callers may keep them.
std::span<const WordArtLook> wordart_looks() { return kLooks; }
std::span<const WarpChoice> warp_choices() { return kWarps; }

std::string number_label(double value, std::string_view unit)
{
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string out(buffer.data(), ec == std::errc() ? end : buffer.data());
    if (!unit.empty() && unit != "%")
        out += ' ';
    out += unit;
    return out;
}

// Lets a weight be chosen where no outline colour is known: the command then gets black along with
// the width.
std::string colour_text(std::optional<doc::Rgb> colour) { return colour ? colour_hex(*colour) : "000000"; }

std::vector<EffectChoice> shadow_choices(std::string_view command)
{
    std::vector<EffectChoice> out{{"No Shadow", command, json::Value::object({{"shadow", json::Value()}})}};
    // The size is read before the entry is added, so it is 1 only for the first offset. That puts
    // a single separator below "No Shadow". The reflection, glow and soft edge lists use the same
    // test.
    for (const ShadowOffset& offset : kShadowOffsets)
        out.push_back({std::string(offset.label), command, json::Value::object({{"shadow", offset.key}}),
                       out.size() == 1});
    return out;
}

std::vector<EffectChoice> text_reflection_choices()
{
    std::vector<EffectChoice> out{{"No Reflection", kTextEffects, json::Value::object({{"reflection", json::Value()}})}};
    // The size is wrapped in an object, as in {"reflection": {"size": 50}}, unlike the glow and
    // soft edge sizes, which are sent as bare numbers.
    for (const double size : kReflectionSizes)
        out.push_back({number_label(size, "%"), kTextEffects,
                       json::Value::object({{"reflection", json::Value::object({{"size", size}})}}), out.size() == 1});
    return out;
}

std::vector<EffectChoice> glow_choices(std::string_view command)
{
    std::vector<EffectChoice> out{{"No Glow", command, json::Value::object({{"glow", json::Value()}})}};
    // Any command other than the text one gets the shape sizes.
    const std::span<const double> sizes = command == kTextEffects ? std::span<const double>(kTextGlowSizes)
                                                                  : std::span<const double>(kShapeGlowSizes);
    for (const double size : sizes)
        out.push_back({number_label(size, "pt"), command, json::Value::object({{"glow", size}}), out.size() == 1});
    return out;
}

// Each weight carries the colour too, so a choice sends a complete outline: 1.5 points on black
// text gives {"outline": {"color": "000000", "width": 1.5}}.
std::vector<EffectChoice> text_outline_weights(std::optional<doc::Rgb> colour)
{
    const std::string text = colour_text(colour);
    std::vector<EffectChoice> out;
    for (const double w : kTextOutlineWeights)
        out.push_back({number_label(w, "pt"), kTextEffects,
                       json::Value::object({{"outline", json::Value::object({{"color", text}, {"width", w}})}})});
    return out;
}

std::vector<EffectChoice> shape_outline_weights(std::optional<doc::Rgb> colour)
{
    const std::string text = colour_text(colour);
    std::vector<EffectChoice> out;
    // For a shape, colour and width sit at the top level of the parameters, not inside an
    // "outline" object as they do for text.
    for (const double w : kShapeOutlineWeights)
        out.push_back({number_label(w, "pt"), "shape.outline", json::Value::object({{"color", text}, {"width", w}})});
    return out;
}

std::vector<EffectChoice> soft_edge_choices()
{
    std::vector<EffectChoice> out{{"No Soft Edges", "shape.effects", json::Value::object({{"softEdge", json::Value()}})}};
    for (const double size : kSoftEdgeSizes)
        out.push_back({number_label(size, "pt"), "shape.effects", json::Value::object({{"softEdge", size}}),
                       out.size() == 1});
    return out;
}

std::pair<doc::Rgb, doc::Rgb> gradient_fill_colours(std::span<const doc::Rgb> theme, std::size_t preset)
{
    // A preset number past the end falls back to the last pair instead of reading outside the
    // table.
    const auto [from, to] = kGradients[std::min(preset, kGradients.size() - 1)];
    return {slot_or_black(theme, from), slot_or_black(theme, to)};
}

// The theme slots are turned into hex colours here, so the command receives the colours themselves
// and no reference to the theme.
json::Value gradient_fill_params(std::span<const doc::Rgb> theme, std::size_t preset)
{
    const auto [from, to] = gradient_fill_colours(theme, preset);
    return json::Value::object(
        {{"fill", json::Value::object({{"gradient", json::Value::array({colour_hex(from), colour_hex(to)})},
                                       {"angle", 90}})}});
}

std::optional<TextOutlineNow> current_text_outline(const engine::Session& session)
{
    // A selected text box takes precedence over the story holding the selection's focus.
    doc::StoryRef story = session.selection.focus.story;
    if (const auto box = engine::selected_text_box(session))
        story = doc::StoryRef::part(box->second);
    const doc::Pos start = doc::story_start_pos(session.document, story);
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, story, start.path);
    if (!paragraph)
        return std::nullopt;
    // A paragraph without text has no first run to ask, so the properties of its paragraph mark
    // are used.
    const doc::CharProps& props = paragraph->runs().empty() ? paragraph->mark() : *paragraph->runs().front().props;
    // An outline with no colour counts as none, so the width is then dropped as well and callers
    // use their defaults.
    if (!props.textEffects || !props.textEffects->outline || !props.textEffects->outline->color)
        return std::nullopt;
    return TextOutlineNow{*props.textEffects->outline->color, props.textEffects->outline->width};
}

bool wordart_style_grid(AppState& state, std::string_view command)
{
    const TilePalette pal = tile_palette(state);
    // A copy, so the colours stay valid for the remaining tiles if a command run inside the loop
    // changes the document.
    const std::vector<doc::Rgb> theme = state.session.document.settings->themeColors;
    bool ran = false;
    ImGui::PushID("wordart-styles");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (std::size_t i = 0; i < kLooks.size(); ++i) {
        ImVec2 lo, hi;
        const bool activated = tile(pal, kLooks[i].id, kStyleTileW, kStyleTileH, kLooks[i].label, lo, hi);
        // A look shows on the selected text while hovered; a new WordArt box does not exist yet.
        if (ImGui::IsItemHovered() && command != "insert.wordArt")
            preview_on_document(state, command, json::Value::object({{"style", kLooks[i].id}}));
        // A look without a preset keeps its bare tile, which can still be picked.
        if (const auto look = engine::wordart_preset(theme, kLooks[i].id))
            paint_look(ImGui::GetWindowDrawList(), pal, lo, hi, *look);
        record(state, "menu:" + std::string(command) + ":" + std::string(kLooks[i].id), true);
        // The loop goes on after a choice, so the other tiles are drawn in that frame and the
        // style and id pushed above are popped.
        if (activated) {
            run_ribbon_command(state, command, json::Value::object({{"style", kLooks[i].id}}));
            ran = true;
        }
        next_in_row(static_cast<int>(i));
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    return ran;
}

bool wordart_transform_grid(AppState& state)
{
    const TilePalette pal = tile_palette(state);
    bool ran = command_row(state, {"No Transform", "wordArt.transform", json::Value::object({{"preset", "none"}})});
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PushID("wordart-warps");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    // Asked once for the grid, since the tiles differ only in their preset.
    const bool enabled = is_command_enabled(state, "wordArt.transform");
    for (std::size_t i = 0; i < kWarps.size(); ++i) {
        ImVec2 lo, hi;
        const bool activated = tile(pal, kWarps[i].preset, kWarpTileW, kWarpTileH, kWarps[i].label, lo, hi);
        if (ImGui::IsItemHovered() && enabled)
            preview_on_document(state, "wordArt.transform", json::Value::object({{"preset", kWarps[i].preset}}));
        paint_warp(ImGui::GetWindowDrawList(), pal, lo, hi, kWarps[i].preset);
        record(state, "menu:wordArt.transform:" + std::string(kWarps[i].preset), enabled);
        if (activated) {
            run_ribbon_command(state, "wordArt.transform", json::Value::object({{"preset", kWarps[i].preset}}));
            ran = true;
        }
        next_in_row(static_cast<int>(i));
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    return ran;
}

bool text_fill_menu(AppState& state, std::span<const doc::Rgb> theme)
{
    widen_popup();
    // Automatic sends null and "No Fill" sends the text "none". The command tells the two apart,
    // so they must not be merged; the outline menu makes the same distinction.
    bool ran = command_row(state, {"Automatic", kTextEffects, json::Value::object({{"fill", json::Value()}})});
    ran = command_row(state, {"No Fill", kTextEffects, json::Value::object({{"fill", "none"}})}) || ran;
    if (const auto picked = theme_colour_gallery(state, theme, "textFill")) {
        run_ribbon_command(state, kTextEffects, json::Value::object({{"fill", *picked}}));
        ran = true;
    }
    ImGui::Dummy(ImVec2(0, 4));
    const TilePalette pal = tile_palette(state);
    ImGui::PushID("gradient-fills");
    for (std::size_t i = 0; i < kGradientFillCount; ++i) {
        ImVec2 lo, hi;
        const bool activated =
            tile(pal, std::to_string(i), kGradientTileW, kGradientTileH, "Text Fill", lo, hi);
        const auto [from, to] = gradient_fill_colours(theme, i);
        // Twelve strips share the width inside the margin: (40 - 6) / 12, about 2.8 each.
        const float x0 = lo.x + 3, y0 = lo.y + 3, width = (hi.x - lo.x - 6) / 12;
        for (int strip = 0; strip < 12; ++strip) {
            // Dividing by 11 makes strip 0 exactly the first colour and strip 11 exactly the last.
            // From 0 to 255, strip 5 gives 255 * 5 / 11 = 115 in whole numbers. The difference is
            // taken as an int because it is negative when a channel falls.
            auto channel = [&](std::uint8_t a, std::uint8_t b) {
                return std::clamp(static_cast<int>(a + (static_cast<int>(b) - a) * strip / 11), 0, 255);
            };
            const float left = x0 + width * static_cast<float>(strip);
            // Each strip reaches half a pixel into the next, which hides seams between them.
            ImGui::GetWindowDrawList()->AddRectFilled(
                ImVec2(left, y0), ImVec2(left + width + 0.5F, hi.y - 3),
                IM_COL32(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), 255));
        }
        // Recorded ids count from 1, so the first tile is "gradient1", while the ImGui ids above
        // count from 0.
        record(state, "menu:format.textEffects:gradient" + std::to_string(i + 1), true);
        if (activated) {
            run_ribbon_command(state, kTextEffects, gradient_fill_params(theme, i));
            ran = true;
        }
        // Only between tiles, so that whatever is drawn after the row starts on a new line.
        if (i + 1 < kGradientFillCount)
            ImGui::SameLine(0, 4);
    }
    ImGui::PopID();
    return ran;
}

bool text_outline_menu(AppState& state, std::span<const doc::Rgb> theme, std::optional<TextOutlineNow> current)
{
    widen_popup();
    bool ran = command_row(state, {"Automatic", kTextEffects, json::Value::object({{"outline", json::Value()}})});
    ran = command_row(state, {"No Outline", kTextEffects, json::Value::object({{"outline", "none"}})}) || ran;
    if (const auto picked = theme_colour_gallery(state, theme, "textOutline")) {
        // Recolouring keeps the present width: an outline of 2.25 points stays at 2.25, and text
        // without one gets 0.75.
        const double width = current ? current->width : kDefaultOutlineWidth;
        run_ribbon_command(state, kTextEffects,
                           json::Value::object({{"outline", json::Value::object({{"color", *picked}, {"width", width}})}}));
        ran = true;
    }
    // The reverse of the gallery above: a new weight keeps the present colour, or black when there
    // is none.
    const std::optional<doc::Rgb> colour = current ? std::optional(current->colour) : std::nullopt;
    ran = submenu(state, "Weight", [&] { return command_rows(state, text_outline_weights(colour)); }) || ran;
    return ran;
}

// The flag is true for the ribbon's own text effects menu and false for the dropdown that begins
// with the style grid, which therefore has no Transform entry.
bool text_effect_submenus(AppState& state, std::span<const doc::Rgb> theme, bool with_transform)
{
    bool ran = submenu(state, "Shadow", [&] { return command_rows(state, shadow_choices(kTextEffects)); });
    ran = submenu(state, "Glow", [&] { return glow_submenu(state, kTextEffects, theme); }) || ran;
    ran = submenu(state, "Reflection", [&] { return command_rows(state, text_reflection_choices()); }) || ran;
    if (with_transform)
        ran = submenu(state, "Transform", [&] { return wordart_transform_grid(state); }) || ran;
    return ran;
}

bool text_effects_dropdown(AppState& state)
{
    widen_popup();
    const std::vector<doc::Rgb> theme = state.session.document.settings->themeColors;
    bool ran = wordart_style_grid(state, kTextEffects);
    ImGui::Separator();
    ran = submenu(state, "Text Fill", [&] { return text_fill_menu(state, theme); }) || ran;
    const auto outline = current_text_outline(state.session);
    ran = submenu(state, "Text Outline", [&] { return text_outline_menu(state, theme, outline); }) || ran;
    ran = text_effect_submenus(state, theme, false) || ran;
    ImGui::Separator();
    // These rows run plain character format commands without parameters. "Shadow" here is
    // "format.shadow", not the submenu of the same name above; the recorded ids differ too, as
    // "menu:format.shadow:" and the label against "submenu:" and the label.
    for (const auto& [label, command] : std::array<std::pair<std::string_view, std::string_view>, 5>{{
             {"Outline", "format.outline"},
             {"Shadow", "format.shadow"},
             {"Small Caps", "format.smallCaps"},
             {"All Caps", "format.allCaps"},
             {"Double Strikethrough", "format.doubleStrikethrough"},
         }})
        ran = command_row(state, {std::string(label), command, json::Value::object()}) || ran;
    return ran;
}

bool effect_menu(AppState& state, EffectMenu menu)
{
    const std::vector<doc::Rgb> theme = state.session.document.settings->themeColors;
    switch (menu) {
    case EffectMenu::InsertWordArt:
        widen_popup();
        return wordart_style_grid(state, "insert.wordArt");
    case EffectMenu::WordArtStyles:
        widen_popup();
        return wordart_style_grid(state, "wordArt.style");
    // The fill and outline menus widen the popup themselves, so these two cases do not call
    // widen_popup first.
    case EffectMenu::TextFill:
        return text_fill_menu(state, theme);
    case EffectMenu::TextOutline:
        return text_outline_menu(state, theme, current_text_outline(state.session));
    case EffectMenu::TextEffects:
        widen_popup();
        return text_effect_submenus(state, theme, true);
    case EffectMenu::ShapeFill:
    case EffectMenu::ShapeOutline: {
        widen_popup();
        // Fill and outline take the same colour parameter and differ only in the command, so one
        // body serves both, and the outline adds its weights below.
        const std::string_view command = menu == EffectMenu::ShapeFill ? "shape.fill" : "shape.outline";
        bool ran = command_row(state, {"No Color", command, json::Value::object({{"color", json::Value()}})});
        ran = colour_gallery_menu(state, ColourTarget{std::string(command), json::Value::object({{"color", json::Value()}})}) ||
              ran;
        if (menu == EffectMenu::ShapeOutline) {
            ImGui::Separator();
            const auto shape = selected_shape(state.session);
            // Without a selected shape, or with one that has no stroke, the weights are offered in
            // black.
            const std::optional<doc::Rgb> colour = shape ? shape->stroke : std::nullopt;
            ran = submenu(state, "Weight", [&] { return command_rows(state, shape_outline_weights(colour)); }) || ran;
        }
        return ran;
    }
    case EffectMenu::ShapeEffects: {
        widen_popup();
        bool ran = submenu(state, "Shadow", [&] { return command_rows(state, shadow_choices("shape.effects")); });
        ran = submenu(state, "Glow", [&] { return glow_submenu(state, "shape.effects", theme); }) || ran;
        ran = submenu(state, "Soft Edges", [&] { return command_rows(state, soft_edge_choices()); }) || ran;
        return ran;
    }
    }
    // Each case returns by itself, so this is reached only by a value outside the enumerators
    // listed above.
    return false;
}

}
