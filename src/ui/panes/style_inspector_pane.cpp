/*
 * Shows the styles and direct formatting at the selection as four rows in two framed groups, and
 * sends the command that clears the row whose button was clicked. Each frame the engine's JSON
 * report is turned into a plain view, the view into rows, and the rows are drawn by hand on the
 * window's draw list. A click travels back up as the row's level name, from row to group to pane.
 * The pane runs that clear command after the body is closed, so both groups are drawn from the
 * same view.
 */
#include "ui/panes/style_inspector_pane.h"

#include "engine/cmd/styles/style_inspector.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_raster.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using panes_detail::im;

constexpr float kHeadingSize = 12.5f;
constexpr float kLabelSize = 11;
constexpr float kValueSize = 12.5f;
constexpr float kButtonSize = 12;
// Has to stay below kInspectorButtonRoom, which is the space the value cell leaves free for the
// button; 26 against 22 keeps a gap of 4.
constexpr float kClearWidth = 22;
constexpr float kClearHeight = 20;
constexpr float kFrameMargin = 8;

// A missing key and a value of another type both give null. text_at and texts_at accept that null,
// so a level absent from the data needs no check of its own.
const json::Value* object_at(const json::Value& data, std::string_view key)
{
    const json::Value* value = data.get(key);
    return value && value->is_object() ? value : nullptr;
}

std::optional<std::string> text_at(const json::Value* object, std::string_view key)
{
    const json::Value* value = object ? object->get(key) : nullptr;
    return value && value->is_string() ? std::optional<std::string>(std::string(value->str())) : std::nullopt;
}

std::vector<std::string> texts_at(const json::Value* object, std::string_view key)
{
    std::vector<std::string> out;
    const json::Value* value = object ? object->get(key) : nullptr;
    if (const json::Array* list = value ? value->as_array() : nullptr) {
        // A property is a text, or a record of its name and value (a switch that is on reads as
        // its name alone); anything else is left out.
        for (const json::Value& item : *list) {
            if (item.is_string()) {
                out.emplace_back(item.str());
                continue;
            }
            // An entry that is neither a text nor an object is passed on as null, so it comes back
            // without a name and is skipped, as is an object without a text under "property".
            const std::optional<std::string> name = text_at(item.is_object() ? &item : nullptr, "property");
            if (!name)
                continue;
            const json::Value* value = item.get("value");
            // A record without a value also reads as its name alone. A text value is added without
            // quotes, so a value "left" under "align" gives "align: left"; other values, a false
            // switch included, are added in their compact JSON form.
            if (!value || (value->is_bool() && value->boolean()))
                out.push_back(*name);
            else
                out.push_back(*name + ": " + (value->is_string() ? std::string(value->str()) : value->to_compact()));
        }
    }
    return out;
}

// Empty both when there is no id and when the sheet has no style with that id, so callers can fall
// back to the name in the data. Built-in names are translated; other names are shown as they are
// stored.
std::optional<std::string> sheet_name(const doc::StyleSheet& sheet, const std::optional<std::string>& id)
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(sheet.styles.begin(), sheet.styles.end(), [&](const doc::Style& s) { return s.id == *id; });
    if (found == sheet.styles.end())
        return std::nullopt;
    return found->builtin ? tr_placeholders(found->name) : found->name;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

void heading(std::string_view english, const ThemePalette& palette, bool rtl)
{
    const std::string_view shown = tr(english);
    note_drawn_text(shown);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ChromeTextSize extent = chrome_text_size(kHeadingSize, shown, rtl);
    // Drawing on the draw list does not move the layout cursor, so the Dummy below reserves the
    // heading's height plus a gap of 2.
    panes_detail::semibold_text(ImGui::GetWindowDrawList(), kHeadingSize,
                                ImVec2(rtl ? at.x + width - extent.width : at.x, at.y), palette.text, shown, rtl);
    ImGui::Dummy(ImVec2(width, extent.height + 2));
}

// One line of the inspector. The level doubles as the end of the widget's id and as the value sent
// with "styles.inspectorClear", so renaming it changes both. It is a view, and the pane fills it
// from literals, which keeps it valid after the rows are gone.
struct InspectorRow {
    std::string_view level;
    std::string_view label;   // English
    std::string value;
    bool dimmed = false;
    std::string_view button;  // English
    bool disabled = false;
};

// The label, then the value wrapped in its cell and the clear button at the far edge.
bool inspector_row(AppState& state, const InspectorRow& row, const ThemePalette& palette, float width, bool rtl)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const std::string_view label = tr(row.label);
    note_drawn_text(label);
    const ChromeTextSize label_size = chrome_text_size(kLabelSize, label, rtl);
    chrome_text(dl, kLabelSize, ImVec2(rtl ? origin.x + width - label_size.width : origin.x, origin.y), palette.text_muted,
                label, rtl);
    const float top = origin.y + label_size.height + 2;

    // A row 200 wide gives a cell of 174, and the button takes the last 22. In very narrow rows
    // the cell stops at its minimum width.
    const float cell = inspector_value_width(width);
    const std::vector<std::string> lines = panes_detail::wrap_lines(row.value, kValueSize, cell, rtl);
    // The height comes from a fixed sample, so the lines stay evenly spaced whatever letters they
    // hold.
    const float line_height = chrome_text_size(kValueSize, "Ag", false).height;
    float y = top;
    for (const std::string& line : lines) {
        const ChromeTextSize extent = chrome_text_size(kValueSize, line, rtl);
        chrome_text(dl, kValueSize, ImVec2(rtl ? origin.x + width - extent.width : origin.x, y),
                    row.dimmed ? palette.text_faint : palette.text, line, rtl);
        y += line_height;
    }
    note_drawn_text(row.value);

    // The button lines up with the first line of the value, not with the label above it.
    const float button_x = rtl ? origin.x : origin.x + width - kClearWidth;
    const Rect button{{button_x, top}, {button_x + kClearWidth, top + kClearHeight}};
    ImGui::SetCursorScreenPos(im(button.min));
    const std::string id = "inspector." + std::string(row.level);
    // A disabled row still submits its button, because the hover text depends on it; the click is
    // dropped instead.
    bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(kClearWidth, kClearHeight)) && !row.disabled;
    const std::string_view hover = tr(row.button);
    note_drawn_text(hover);
    if (ImGui::IsItemHovered()) {
        if (!row.disabled)
            dl->AddRectFilled(im(button.min), im(button.max), palette.hover_fill, 3);
        show_tooltip(hover, rtl);
    }
    const std::uint32_t tint = row.disabled ? palette.text_faint : palette.text;
    const Rect glyph{{button.min.x + 3, button.min.y + 2}, {button.max.x - 3, button.max.y - 2}};
    // When the icon cannot be painted, two crossing strokes in the same tint stand in for it, so
    // the button does not look empty.
    if (!paint_icon_texture(dl, glyph, "clear", tint, rtl)) {
        dl->AddLine(im(glyph.min), im(glyph.max), tint, 1.5f);
        dl->AddLine(ImVec2(glyph.min.x, glyph.max.y), ImVec2(glyph.max.x, glyph.min.y), tint, 1.5f);
    }
    state.widgets.push_back({id, button, !row.disabled, false});
    // A short value ends above the button's lower edge and a long one below it; the next row has
    // to clear whichever reaches further.
    const float bottom = std::max(y, button.max.y);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(width, 4));
    return clicked;
}

// A framed group of rows; the level of the row whose button was clicked.
std::optional<std::string_view> inspector_group(AppState& state, std::span<const InspectorRow> rows,
                                                const ThemePalette& palette, bool rtl)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // The frame's height is known once the rows are laid out, yet it must lie beneath them. The
    // rows therefore go into channel 1, the frame into channel 0 afterwards, and the merge puts
    // channel 0 first. A draw list does not nest splits, so a row must not split this one again.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(top.x + kFrameMargin, top.y + kFrameMargin));
    // The group makes following rows start at the inset position, and its rectangle gives the
    // rows' lower edge after EndGroup.
    ImGui::BeginGroup();
    std::optional<std::string_view> level;
    // The loop goes on after a click, so the remaining rows are still drawn and recorded in that
    // frame.
    for (const InspectorRow& row : rows)
        if (inspector_row(state, row, palette, width - 2 * kFrameMargin, rtl))
            level = row.level;
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + kFrameMargin;
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(top, ImVec2(top.x + width, bottom), palette.raised_fill, 4);
    dl->AddRect(top, ImVec2(top.x + width, bottom), palette.border, 4);
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
    // The empty item registers the space down to the frame's lower edge with the window, since
    // moving the cursor alone does not count as content.
    ImGui::Dummy(ImVec2(width, 0));
    return level;
}

// "Clear All" (hover "Clear All Formatting") and "Styles Pane", from the start edge.
void style_inspector_buttons(AppState& state, const ThemePalette& palette, bool rtl)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    struct Button {
        std::string_view id, label, hover;
    };
    const Button buttons[] = {{"inspector.clearAll", tr_noop("Clear All"), tr_noop("Clear All Formatting")},
                              {"inspector.stylesPane", tr_noop("Styles Pane"), {}}};
    // The edge where the next button begins: its left side, or its right side when mirrored. In a
    // width of 200 a button 60 wide covers 0 to 60 and the next starts at 66; mirrored it covers
    // 140 to 200 and the next ends at 134.
    float x = rtl ? origin.x + width : origin.x;
    float bottom = origin.y;
    std::optional<std::string_view> clicked;
    for (const Button& b : buttons) {
        const std::string_view label = tr(b.label);
        note_drawn_text(label);
        const ChromeTextSize extent = chrome_text_size(kButtonSize, label, rtl);
        // The extra 20 and 10 are twice the text's offset of 10 and 5, which centres the label.
        const float w = extent.width + 20, h = extent.height + 10;
        const float left = rtl ? x - w : x;
        const Rect rect{{left, origin.y}, {left + w, origin.y + h}};
        ImGui::SetCursorScreenPos(im(rect.min));
        if (ImGui::InvisibleButton(std::string(b.id).c_str(), ImVec2(w, h)))
            clicked = b.id;
        const bool hovered = ImGui::IsItemHovered();
        if (hovered && !b.hover.empty()) {
            note_drawn_text(tr(b.hover));
            show_tooltip(tr(b.hover), rtl);
        }
        dl->AddRectFilled(im(rect.min), im(rect.max), hovered ? palette.hover_fill : palette.raised_fill, 4);
        dl->AddRect(im(rect.min), im(rect.max), palette.border, 4);
        chrome_text(dl, kButtonSize, ImVec2(rect.min.x + 10, rect.min.y + 5), palette.text, label, rtl);
        state.widgets.push_back({std::string(b.id), rect, true, false});
        x = rtl ? rect.min.x - 6 : rect.max.x + 6;
        bottom = std::max(bottom, rect.max.y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(width, 4));
    // The command waits until both buttons are drawn. Clearing hands the keyboard back to the
    // canvas; opening the styles pane does not.
    if (clicked == "inspector.clearAll") {
        (void)dispatch_command(state, "format.clear", json::Value::object());
        state.canvas_focus_request = true;
    } else if (clicked == "inspector.stylesPane") {
        (void)dispatch_command(state, "view.stylesPane", json::Value::object({{"value", true}}));
    }
}

}

// Reduces the report to what the rows show. The sheet's name for the style id comes first, then
// the report's "styleName", then the translated "Normal". An id the sheet does not know therefore
// still shows a name.
InspectorView inspector_view(const json::Value& data, const doc::StyleSheet& sheet)
{
    const json::Value* paragraph = object_at(data, "paragraph");
    const json::Value* character = object_at(data, "character");
    InspectorView view;
    const std::optional<std::string> para_id = text_at(paragraph, "style");
    const std::optional<std::string> para_name = text_at(paragraph, "styleName");
    view.paragraph_style_id = para_id.value_or("");
    // Kept untranslated, because paragraph_style_resettable compares it with the English "Normal";
    // the translated name would fail that test in other languages.
    view.paragraph_fallback = para_name.value_or("Normal");
    if (auto name = sheet_name(sheet, para_id))
        view.paragraph_style = std::move(*name);
    else
        view.paragraph_style = para_name.value_or(std::string(tr("Normal")));
    // The report's "styleName" decides whether there is a character style at all; an id without it
    // leaves the field empty, and the row then shows "None".
    if (const std::optional<std::string> char_name = text_at(character, "styleName")) {
        const std::optional<std::string> name = sheet_name(sheet, text_at(character, "style"));
        view.character_style = name ? *name : *char_name;
    }
    view.paragraph_direct = texts_at(paragraph, "direct");
    view.character_direct = texts_at(character, "direct");
    return view;
}

bool paragraph_style_resettable(const InspectorView& view)
{
    // Both the name and the id must be "Normal" for the button to be disabled. A style named
    // "Normal" under another id can still be reset.
    return !(view.paragraph_fallback == "Normal" && view.paragraph_style_id == "Normal");
}

float inspector_value_width(float available) { return std::max(available - kInspectorButtonRoom, kInspectorMinValueWidth); }

void style_inspector_pane(AppState& state)
{
    if (side_pane_header(state, "style_inspector", "Style Inspector")) {
        (void)dispatch_command(state, "styles.inspector", json::Value::object({{"value", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    // Read anew each frame, so the rows follow the selection and any change to the document. The
    // document must have a style sheet here, as the pointer is dereferenced unchecked.
    const InspectorView view = inspector_view(engine::inspect_styles(state.session), *state.session.document.styles);
    const std::string none(tr("None"));

    std::optional<std::string_view> pending;
    ImGui::BeginChild("inspector_body", ImVec2(0, 0), false);
    heading(tr_noop("Paragraph"), palette, rtl);
    // The values follow the field order of InspectorRow: level, label, value, dimmed, button,
    // disabled. The two flags are neighbours of the button text, and swapping them compiles
    // without complaint.
    const InspectorRow paragraph_rows[] = {
        {"paragraphStyle", tr_noop("Style"), view.paragraph_style, false, tr_noop("Reset to Normal"),
         !paragraph_style_resettable(view)},
        {"paragraphFormatting", tr_noop("Direct formatting"),
         view.paragraph_direct.empty() ? none : joined(view.paragraph_direct), view.paragraph_direct.empty(),
         tr_noop("Clear Paragraph Formatting"), view.paragraph_direct.empty()},
    };
    if (auto level = inspector_group(state, paragraph_rows, palette, rtl))
        pending = level;
    ImGui::Dummy(ImVec2(1, 8));
    heading(tr_noop("Characters"), palette, rtl);
    // Here dimmed and disabled go together: without a style or direct formatting the row shows a
    // faint "None" and its button does nothing. The paragraph style row above differs, since its
    // name stays in full colour even when it cannot be reset.
    const InspectorRow character_rows[] = {
        {"characterStyle", tr_noop("Style"), view.character_style.value_or(none), !view.character_style,
         tr_noop("Clear Character Style"), !view.character_style},
        {"characterFormatting", tr_noop("Direct formatting"),
         view.character_direct.empty() ? none : joined(view.character_direct), view.character_direct.empty(),
         tr_noop("Clear Character Formatting"), view.character_direct.empty()},
    };
    if (auto level = inspector_group(state, character_rows, palette, rtl))
        pending = level;
    ImGui::Dummy(ImVec2(1, 10));
    style_inspector_buttons(state, palette, rtl);
    ImGui::EndChild();
    // A click beside the paragraph's direct formatting sends {"level": "paragraphFormatting"}. The
    // canvas then gets the keyboard back, so typing goes on in the document.
    if (pending) {
        (void)dispatch_command(state, "styles.inspectorClear", json::Value::object({{"level", std::string(*pending)}}));
        state.canvas_focus_request = true;
    }
}

}
