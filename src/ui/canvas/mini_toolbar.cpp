/*
 * Draws a two-row formatting toolbar that floats near the anchor the canvas gives for selected
 * text. Each call of draw_mini_toolbar first lets the pointer presses update the remembered
 * dismissal, then checks the setting and the editor's state, picks a place inside the canvas, and
 * only then opens an overlay window and fills it. The buttons read their checked state from the
 * session and send their commands through the dispatcher, and a failed command becomes a notice.
 * What outlasts a frame lives in AppState: the selection the toolbar was dismissed for, the
 * rectangle it was last shown in, and the last highlight colour chosen.
 */
#include "ui/canvas/mini_toolbar.h"

#include "engine/cmd/objects/object_refs.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/overlay_window.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/theme/appearance.h"
#include "ui/theme/command_icons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

constexpr const char* kWindowId = "zb_mini_toolbar";
constexpr const char* kContextMenuPopup = "canvas.context";
constexpr float kRowHeight = 24;
constexpr float kButton = 24;
constexpr float kCorner = 6;
constexpr float kArrow = 12;
constexpr const char* kHighlightPopup = "mini_hl_menu";

// All four edges count as inside, so a press exactly on the right or bottom edge is still a hit.
bool inside(const Rect& r, Point2 p)
{
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

bool same_pos(const doc::Pos& a, const doc::Pos& b) { return a.story == b.story && a.path == b.path && a.off == b.off; }

// The command is a view and owns nothing, so the text behind it must outlive the button; the
// toolbar builds its buttons from string literals. The checked flag only changes the background
// and the recorded widget, not what a click runs.
struct Button {
    std::string_view command;
    json::Value params;
    bool checked = false;
};

// A button of the toolbar: the command's icon, its label as the hover text, and the command run
// on a click. The keyboard stays with the document.
void toolbar_button(AppState& state, const Button& button, Point2 at, float width, const ThemePalette& palette)
{
    const Rect r{at, Point2{at.x + width, at.y + kRowHeight}};
    // The toolkit's item id and the recorded widget share this string, as in "mini:format.bold". A
    // command placed twice on the toolbar would give two items the same id, and the toolkit tells
    // items apart by id.
    const std::string id = "mini:" + std::string(button.command);
    ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
    // Hover is asked of the last submitted item, so this has to come before any other item is
    // added.
    const bool hovered = ImGui::IsItemHovered();
    const bool enabled = is_command_enabled(state, button.command);
    state.widgets.push_back({id, r, enabled, button.checked});
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (button.checked || hovered)
        list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y),
                            button.checked ? palette.accent_tint : palette.hover_fill, 3);
    // An inset of 4 on each side leaves a 16 by 16 icon in a 24 by 24 button.
    const Rect icon{{r.min.x + 4, r.min.y + 4}, {r.max.x - 4, r.max.y - 4}};
    paint_command_icon(list, icon, button.command, enabled ? palette.text : palette.text_faint, palette.accent);
    if (hovered) {
        // The hover text also appears for a disabled command, since only the click below looks at
        // enabled. A missing command table or an unknown command just gives no hover text.
        const engine::CommandSpec* spec = state.session.commands
                                      ? engine::command_spec_by_id(*state.session.commands, button.command)
                                      : nullptr;
        if (spec) {
            ImGui::BeginTooltip();
            interface_text(tr(spec->label));
            ImGui::EndTooltip();
        }
    }
    if (clicked && enabled) {
        const TabResult ran = dispatch_command(state, button.command, button.params);
        if (!ran)
            state.notices.push_back(ran.error());
        // The click may have taken the keyboard from the document, so focus is asked back whether
        // or not the command succeeded.
        state.canvas_focus_request = true;
    }
}

// The highlight button's drop-down: the highlight swatches in a grid, then "No Color". A choice
// runs its command, becomes the colour the button gives, and closes the menu.
void mini_highlight_menu(AppState& state, const ThemePalette& palette)
{
    constexpr float kSwatch = 18;
    ImGui::PushID("mini_hl");
    int column = 0;
    // Stays empty until a choice with readable parameters is made. The command runs after the loop
    // and after PopID, so the early return for no choice cannot leave the id stack unbalanced.
    std::optional<json::Value> chosen;
    std::string colour;
    for (const MenuEntry& entry : colour_choices(MainParams::LastHighlight)) {
        // Entries without a swatch are not drawn here; "No Color" gets its own button below the
        // swatches.
        if (entry.swatch.empty())
            continue;
        if (column++ > 0)
            ImGui::SameLine(0, 3);
        const std::string id = "mini_hl:" + std::string(entry.swatch);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Parameters that do not parse leave the choice empty, so such a click runs nothing and
        // the menu stays open.
        if (ImGui::InvisibleButton(id.c_str(), ImVec2(kSwatch, kSwatch))) {
            if (auto params = json::parse(entry.params))
                chosen = std::move(*params);
        }
        state.widgets.push_back({id, Rect{{at.x, at.y}, {at.x + kSwatch, at.y + kSwatch}}, true, false});
        // The swatch is read as hexadecimal RRGGBB: "FFFF00" becomes 0xFFFF00, which the shifts
        // split into red 255, green 255 and blue 0.
        const unsigned rgb = static_cast<unsigned>(std::strtoul(std::string(entry.swatch).c_str(), nullptr, 16));
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(at, ImVec2(at.x + kSwatch, at.y + kSwatch),
                            IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255), 2);
        list->AddRect(at, ImVec2(at.x + kSwatch, at.y + kSwatch),
                      ImGui::IsItemHovered() ? palette.text : palette.border, 2);
    }
    const std::string none = widget_label(tr("No Color"));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::Button(none.c_str()))
        chosen = json::Value::object({{"color", "none"}});
    // The button's width follows its translated label, so the size is known only once the item has
    // been submitted.
    const ImVec2 size = ImGui::GetItemRectSize();
    state.widgets.push_back({"mini_hl:none", Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, true, false});
    ImGui::PopID();
    if (!chosen)
        return;
    // "No Color" clears the highlight but does not become the remembered colour, so the toolbar's
    // highlight button goes on giving the last real one. The colour is remembered before the
    // command runs, even if the command then fails.
    if (const json::Value* c = chosen->get("color"); c && c->as_string() && *c->as_string() != "none")
        state.last_highlight_colour = std::string(*c->as_string());
    const TabResult ran = dispatch_command(state, "format.highlight", *chosen);
    if (!ran)
        state.notices.push_back(ran.error());
    state.canvas_focus_request = true;
    ImGui::CloseCurrentPopup();
}

// A box showing a value of the formatting (the font, the size) that opens the Font dialog.
void value_box(AppState& state, const char* id, std::string_view text, Point2 at, float width,
               const ThemePalette& palette)
{
    const Rect r{at, Point2{at.x + width, at.y + kRowHeight}};
    ImGui::SetCursorScreenPos(ImVec2(r.min.x, r.min.y));
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(r.width(), r.height()));
    const bool hovered = ImGui::IsItemHovered();
    state.widgets.push_back({id, r, true, false});
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y),
                        hovered ? palette.hover_fill : palette.input_fill, 3);
    list->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), palette.input_border, 3);
    const std::string shown = text.empty() ? std::string() : std::string(text);
    // A long font name is cut off 4 units inside the box instead of running over its border and
    // into the next control.
    list->PushClipRect(ImVec2(r.min.x + 4, r.min.y), ImVec2(r.max.x - 4, r.max.y), true);
    const float size = ImGui::GetFontSize();
    // Centres the text vertically: with a font size of 14 in the 24-unit row, it starts 5 below
    // the top.
    list->AddText(ImVec2(r.min.x + 6, r.min.y + (r.height() - size) / 2), palette.text, shown.c_str());
    list->PopClipRect();
    if (clicked) {
        (void)dispatch_command(state, "ui.dialog", json::Value::object({{"name", "font"}}));
        state.canvas_focus_request = true;
    }
}

// Reads a formatting value as on or off. Without a format, without the key, or with a value that
// is neither a boolean nor text, the answer is off; "single" is on, while "none" and empty text
// are off.
bool flag_of(const std::optional<json::Value>& format, std::string_view key)
{
    const json::Value* v = format ? format->get(key) : nullptr;
    if (!v)
        return false;
    if (v->is_bool())
        return v->boolean();
    // Underline answers its kind; anything but none is on.
    if (const auto text = v->as_string())
        return !text->empty() && *text != "none";
    return false;
}

// Gives the text a value box shows: text as it is, a number in its shortest form, and nothing for
// an absent value or one of another kind.
std::string text_of(const std::optional<json::Value>& format, std::string_view key)
{
    const json::Value* v = format ? format->get(key) : nullptr;
    if (!v)
        return {};
    if (const auto text = v->as_string())
        return std::string(*text);
    if (v->is_number()) {
        const double n = v->as_f64().value_or(0);
        // "%g" drops trailing zeros, so 11 shows as "11" and 10.5 as "10.5". It keeps six
        // significant digits, which fits the buffer for any double.
        char buffer[32];
        const int written = std::snprintf(buffer, sizeof buffer, "%g", n);
        return written > 0 ? std::string(buffer, static_cast<std::size_t>(written)) : std::string();
    }
    return {};
}

void mini_toolbar_body(AppState& state, const Rect& inner, const ThemePalette& palette)
{
    // If the query fails this stays empty, and the toolbar is still drawn, with blank font and
    // size boxes and no character format checked.
    std::optional<json::Value> format;
    if (auto got = engine::execute(state.session, "format.state", json::Value::object()))
        format = std::move(*got);
    const ParagraphState paragraph = caret_paragraph_state(state.session);
    const bool rtl = interface_is_rtl(state);
    // Rows run from the reading direction's start.
    const auto place = [&](float offset, float width) {
        return rtl ? inner.max.x - offset - width : inner.min.x + offset;
    };
    float y = inner.min.y;
    // The running offset within a row; each control adds its width plus a gap of 1. The first
    // row's last button ends at 245.
    float x = 0;
    value_box(state, "mini:font", text_of(format, "font"), Point2{place(x, 150), y}, 150, palette);
    x += 151;
    value_box(state, "mini:size", text_of(format, "size"), Point2{place(x, 44), y}, 44, palette);
    x += 45;
    for (const char* id : {"format.growFont", "format.shrinkFont"}) {
        toolbar_button(state, Button{id, json::Value::object(), false}, Point2{place(x, kButton), y}, kButton,
                       palette);
        x += kButton + 1;
    }
    y += kRowHeight + 2;
    x = 0;
    // Until a colour has been chosen the highlight button gives yellow, and the font colour button
    // below gives red.
    const std::string highlight = state.last_highlight_colour.empty() ? "yellow" : state.last_highlight_colour;
    const std::string colour = state.last_font_colour.empty() ? "FF0000" : state.last_font_colour;
    // The second row, in reading order. At most one of the four alignment buttons is checked, and
    // none for an alignment outside 0 to 3. With the highlight's arrow the row ends at offset 287,
    // so a further button needs a wider toolbar.
    const std::vector<Button> buttons = {
        {"format.bold", json::Value::object(), flag_of(format, "bold")},
        {"format.italic", json::Value::object(), flag_of(format, "italic")},
        {"format.underline", json::Value::object(), flag_of(format, "underline")},
        {"format.strikethrough", json::Value::object(), flag_of(format, "strike")},
        {"format.highlight", json::Value::object({{"color", highlight}}), false},
        {"format.color", json::Value::object({{"color", colour}}), false},
        {"para.alignLeft", json::Value::object(), paragraph.alignment == 0},
        {"para.alignCenter", json::Value::object(), paragraph.alignment == 1},
        {"para.alignRight", json::Value::object(), paragraph.alignment == 2},
        {"para.justify", json::Value::object(), paragraph.alignment == 3},
        {"review.readAloud", json::Value::object({{"scope", "selection"}}), false},
    };
    for (const Button& button : buttons) {
        toolbar_button(state, button, Point2{place(x, kButton), y}, kButton, palette);
        x += kButton + 1;
        if (button.command != "format.highlight")
            continue;
        // The highlight's arrow opens its colours.
        const Rect arrow{{place(x, kArrow), y}, {place(x, kArrow) + kArrow, y + kRowHeight}};
        ImGui::SetCursorScreenPos(ImVec2(arrow.min.x, arrow.min.y));
        if (ImGui::InvisibleButton("mini:highlightMenu", ImVec2(arrow.width(), arrow.height())))
            ImGui::OpenPopup(kHighlightPopup);
        const bool hovered = ImGui::IsItemHovered();
        state.widgets.push_back({"mini:highlightMenu", arrow, true, false});
        ImDrawList* list = ImGui::GetWindowDrawList();
        if (hovered)
            list->AddRectFilled(ImVec2(arrow.min.x, arrow.min.y), ImVec2(arrow.max.x, arrow.max.y), palette.hover_fill, 3);
        const float cx = (arrow.min.x + arrow.max.x) / 2, cy = (arrow.min.y + arrow.max.y) / 2;
        list->AddTriangleFilled(ImVec2(cx - 3, cy - 1.5f), ImVec2(cx + 3, cy - 1.5f), ImVec2(cx, cy + 2), palette.text);
        x += kArrow + 1;
    }
    // The popup is begun in the same window and at the same id level as the OpenPopup call above,
    // since the toolkit derives a popup's identity from both.
    if (ImGui::BeginPopup(kHighlightPopup)) {
        mini_highlight_menu(state, palette);
        ImGui::EndPopup();
    }
}

}

// Direction counts: the same text selected from 2 to 5 and from 5 to 2 makes two different
// selections, because anchor is compared with anchor and focus with focus.
bool selection_equals(const engine::Selection& a, const engine::Selection& b)
{
    return same_pos(a.anchor, b.anchor) && same_pos(a.focus, b.focus);
}

// Places the toolbar around an anchor point, above it if that fits in the canvas, else below it,
// else wherever clamping puts it. Coordinates that are not finite and a canvas without area give
// no rectangle.
std::optional<Rect> mini_toolbar_rect(const Rect& canvas, float ax, float ay)
{
    const float l = canvas.min.x, r = canvas.max.x, t = canvas.min.y, b = canvas.max.y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(l) || !std::isfinite(r) || !std::isfinite(t) ||
        !std::isfinite(b) || !(r > l) || !(b > t))
        return std::nullopt;
    const float centre = std::clamp(ax + 4, l, r);
    float left = std::max(centre - kMiniToolbarWidth / 2, l);
    // Pulls the toolbar back from the right edge. In a canvas narrower than the toolbar the inner
    // maximum keeps it at the left edge, and it hangs over on the right.
    left = std::min(left, std::max(l, r - kMiniToolbarWidth));
    const float above = ay - kMiniToolbarGap - kMiniToolbarHeight;
    const float below = ay + kMiniToolbarGap;
    const auto fits = [&](float top) { return top >= t && top + kMiniToolbarHeight <= b; };
    // Were the height 56 and the gap 10, in a canvas from 100 to 700: an anchor at 300 gives a top
    // of 234, above it; an anchor at 120 would give 54, outside the canvas, so the top becomes
    // 130, below it. When neither fits, the clamp's upper bound is never less than the canvas top,
    // which keeps its bounds in order even for a canvas shorter than the toolbar.
    float top = 0;
    if (fits(above))
        top = above;
    else if (fits(below))
        top = below;
    else
        top = std::clamp(above >= t ? above : below, t, std::max(t, b - kMiniToolbarHeight));
    return Rect{{left, top}, {left + kMiniToolbarWidth, top + kMiniToolbarHeight}};
}

// Tells whether the current state leaves room for the toolbar: no Read Mode, dialog, backstage,
// context menu, drag, key tips or cell selection, and a selection that is neither dismissed nor
// collapsed. The canvas pointer must be set.
bool mini_toolbar_allowed(const AppState& state)
{
    const engine::Session& session = state.session;
    if (session.view.readMode || state.dialog || state.backstage || ImGui::IsPopupOpen(kContextMenuPopup) ||
        state.canvas->dragging || state.keytips.phase != KeyTipPhase::Off || engine::cell_selection(session))
        return false;
    if (state.mini_toolbar.dismissed && selection_equals(*state.mini_toolbar.dismissed, session.selection))
        return false;
    // A selected object is no selected text: its frame, handles and rotation knob take the place
    // above it, where the toolbar would cover them.
    if (engine::selected_inline_object(session))
        return false;
    return !same_pos(session.selection.anchor, session.selection.focus);
}

// A press outside the canvas hides the toolbar for the current selection, and a press inside lifts
// that. The dismissal is tied to the selection itself, so any change of selection ends it too.
void mini_toolbar_dismissal(AppState& state, std::span<const InputEvent> events, const Rect& canvas)
{
    MiniToolbarState& mini = state.mini_toolbar;
    if (mini.dismissed && !selection_equals(*mini.dismissed, state.session.selection))
        mini.dismissed.reset();
    // Only the first press of the frame decides, whichever button it was; the canvas's own events
    // are asked before the toolkit.
    std::optional<Point2> press;
    for (const InputEvent& event : events) {
        if (const auto* button = std::get_if<PointerButtonEvent>(&event); button && button->pressed) {
            press = button->pos;
            break;
        }
    }
    // A press that a window of the interface took never reaches the canvas's events; the toolkit
    // saw it all the same.
    const ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < IM_ARRAYSIZE(io.MouseClicked) && !press; ++i) {
        if (io.MouseClicked[i])
            press = Point2{io.MouseClickedPos[i].x, io.MouseClickedPos[i].y};
    }
    if (!press || !std::isfinite(press->x) || !std::isfinite(press->y))
        return;
    // A press on a popup, a menu or a hover text belongs to that layer.
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        return;
    if (inside(canvas, *press))
        mini.dismissed.reset();
    else
        mini.dismissed = state.session.selection;
}

// Has to be called in every frame in which the toolbar should be visible, as nothing drawn here
// persists.
void draw_mini_toolbar(AppState& state, std::span<const InputEvent> events)
{
    const std::optional<Rect> canvas = state.canvas->view_rect;
    if (!canvas) {
        state.mini_toolbar.shown.reset();
        return;
    }
    // Runs before the checks below, so presses are followed even in frames where the toolbar has
    // no anchor or is switched off, and a dismissal takes effect in the same frame.
    mini_toolbar_dismissal(state, events, *canvas);
    // Cleared ahead of the early returns and set again only once the overlay has been drawn, so no
    // stale rectangle remains after a frame without the toolbar.
    state.mini_toolbar.shown.reset();
    const std::optional<Rect>& anchor = state.canvas->mini_toolbar_anchor;
    if (!anchor || !setting(state.ui, kMiniToolbar) || !mini_toolbar_allowed(state))
        return;
    const std::optional<Rect> rect = mini_toolbar_rect(*canvas, anchor->min.x, anchor->min.y);
    if (!rect)
        return;
    const float visible_w = std::min(rect->max.x, canvas->max.x) - std::max(rect->min.x, canvas->min.x);
    const float visible_h = std::min(rect->max.y, canvas->max.y) - std::max(rect->min.y, canvas->min.y);
    if (!(visible_w > 0) || !(visible_h > 0))
        return;
    const ThemePalette palette = current_palette(state);
    if (begin_canvas_overlay(kWindowId, *rect, OverlayInput::Takes)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 lo(rect->min.x, rect->min.y), hi(rect->max.x, rect->max.y);
        // The shadow is the same shape moved down by 2 and drawn first, so the fill covers all but
        // a strip along the bottom.
        list->AddRectFilled(ImVec2(lo.x, lo.y + 2), ImVec2(hi.x, hi.y + 2), palette.shadow, kCorner);
        list->AddRectFilled(lo, hi, palette.raised_fill, kCorner);
        list->AddRect(ImVec2(lo.x + 0.5f, lo.y + 0.5f), ImVec2(hi.x - 0.5f, hi.y - 0.5f), palette.border, kCorner, 0,
                      1);
        state.widgets.push_back({"mini_toolbar", *rect, true, false});
        // The two rows take 50 in height (24 + 2 + 24) and up to 287 in width, so with these
        // margins the toolbar must measure at least 295 by 56 to hold them.
        const Rect inner{{rect->min.x + 4, rect->min.y + 3}, {rect->max.x - 4, rect->max.y - 3}};
        mini_toolbar_body(state, inner, palette);
        state.mini_toolbar.shown = *rect;
    }
    // Called whether or not the overlay opened, so it must stay outside the condition.
    end_canvas_overlay();
}

}
