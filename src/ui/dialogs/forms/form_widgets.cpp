/*
 * Draws the shared rows, labels, boxes, text fields and colour menu that dialogs are assembled
 * from, in either reading direction. Each helper runs once per frame at ImGui's cursor and asks
 * dialog_rtl() again, so layout follows the current interface language. Controls are drawn first
 * and then passed to record_dialog_control, which reads ImGui's last item, so the two calls must
 * stay next to each other. Rows of a form grid also share one piece of state, the current row's
 * label, which gives unnamed controls a name for screen readers. Values live with the caller and
 * are edited through references.
 */
#include "ui/dialogs/forms/form_widgets.h"

#include "ui/dialogs/colors/colors_dialog.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

constexpr float kSwatch = 16;
// Floor for a field that takes the rest of the row, so it stays usable when almost no width is
// left.
constexpr float kFieldMinWidth = 60;

// The colour menu's grid: the standard colours of the formatting galleries, then greys.
constexpr std::array<std::string_view, 20> kMenuColours = {
    "C00000", "FF0000", "FFC000", "FFFF00", "92D050", "00B050", "00B0F0", "0070C0", "002060", "7030A0",
    "000000", "262626", "404040", "595959", "7F7F7F", "A6A6A6", "BFBFBF", "D9D9D9", "F2F2F2", "FFFFFF",
};

// Gives 0 to 15 for a digit of either case and -1 for anything else; parse_form_color relies on
// the negative value to reject the text.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ImGui takes a widget's identity from "###" onwards, so the id stays the same when the translated
// caption in front of it changes.
std::string control_label(std::string_view english, std::string_view id)
{
    return widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
}

// The part of a widget label that shows: what comes before its "###" id.
std::string_view shown_part(std::string_view label)
{
    const std::size_t ids = label.find("###");
    return ids == std::string_view::npos ? label : label.substr(0, ids);
}

// A line of interface text at the cursor, at the trailing edge of the available width in Arabic.
void line_label(std::string_view english, bool align_to_frame)
{
    const std::string label = widget_label(tr(english), dialog_rtl());
    const std::string_view shown = shown_part(label);
    // Lowers the text to the baseline of a framed control, so a row's label lines up with the
    // field beside it.
    if (align_to_frame)
        ImGui::AlignTextToFramePadding();
    if (dialog_rtl()) {
        const float width = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
        // Shifts by the free width: with 200 px available and 50 px of text the line starts 150 px
        // further right. Text wider than the row gets no shift rather than a negative one.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    }
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
}

std::uint32_t packed(const FormRgb& rgb)
{
    return IM_COL32(rgb.r, rgb.g, rgb.b, 255);
}

// A box with its caption: the toolkit's box and label, or in Arabic the label right-aligned with
// the box at its right, so the row reads from the right edge.
bool mirrored_checkbox(const std::string& label_id, std::string_view text, bool& value, bool mixed)
{
    // Makes ImGui draw the undetermined mark whatever `value` holds. The flag sits on a stack, so
    // the pop below must run under the same condition.
    if (mixed)
        ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
    bool clicked = false;
    if (!dialog_rtl()) {
        clicked = ImGui::Checkbox(label_id.c_str(), &value);
    } else {
        const std::string full = widget_label(text, true);
        const std::string label(shown_part(full));
        const float box = ImGui::GetFrameHeight();
        const float text_width = ImGui::CalcTextSize(label.c_str()).x;
        const float start = ImGui::GetCursorPosX();
        const float avail = ImGui::GetContentRegionAvail().x;
        // The label ends one inner spacing before the box. With start 10, 200 px available, a 20
        // px box, 4 px spacing and 60 px of text, the label begins at 126 and ends at 186, and the
        // box begins at 190. A label too long for the row stays at the start.
        ImGui::SetCursorPosX(std::max(start, start + avail - box - ImGui::GetStyle().ItemInnerSpacing.x - text_width));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label.c_str());
        ImGui::SameLine();
        ImGui::SetCursorPosX(start + std::max(0.0f, avail - box));
        // The leading "##" hides the caption, which is already drawn as text, while the "###"
        // inside `label_id` still gives the box the same identity as in the left-to-right branch.
        clicked = ImGui::Checkbox(("##" + label_id).c_str(), &value);
    }
    if (mixed)
        ImGui::PopItemFlag();
    return clicked;
}

}

bool dialog_rtl() { return ui_language().code == "ar"; }

void start_mirrored_row(float width)
{
    if (dialog_rtl())
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
}

// Measures each label without its "##" part, as ImGui will show it.
float labels_row_width(std::span<const std::string> labels)
{
    float total = 0;
    for (const std::string& label : labels)
        total += ImGui::CalcTextSize(label.c_str(), nullptr, true).x;
    // Gaps lie between labels, so there is one fewer than labels: widths 40, 50 and 60 with 8 px
    // spacing give 166. The empty case is split off because size() - 1 would wrap around on an
    // unsigned zero.
    return total + ImGui::GetStyle().ItemSpacing.x * static_cast<float>(labels.empty() ? 0 : labels.size() - 1);
}

// The translated label of the form row being drawn (interface thread only): a control with no
// name of its own is read by it, as the label beside it tells a sighted reader what it is.
namespace {
// Set by form_row and cleared when a grid begins or ends, so a control outside a grid does not
// inherit the name of an earlier row.
std::string g_row_label;
}

void record_dialog_control(AppState& state, std::string_view id, std::string_view name, WidgetRole role,
                           std::optional<bool> selected)
{
    // ImGui reports the rectangle of the last item submitted, so a call made after another item
    // has been drawn would record that one's place instead.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const Rect rect{{min.x, min.y}, {max.x, max.y}};
    std::string key = "dialog:" + std::string(id);
    // A control with neither a name nor a row label (a preview, a swatch) is left out rather than
    // read as a nameless button.
    const std::string_view read_as = name.empty() ? std::string_view(g_row_label) : name;
    if (!read_as.empty()) {
        (void)widget_access_info(state.widget_access, key, rect, [&](WidgetAccessEntry& entry) {
            entry.record.role = role;
            // Reads the item flags in force now, not those stored with the item, so a disabled
            // control must be recorded before its EndDisabled.
            entry.record.enabled = !(GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled);
            entry.record.selected = selected;
            entry.record.name = std::string(read_as);
            entry.focused = ImGui::IsItemActive() || ImGui::IsItemFocused();
            // The toolkit drew the control and took its clicks already; a screen reader cannot
            // press it.
            entry.pressable = false;
        });
    }
    // Unnamed controls are listed here too; only the screen reader entry is left out for them. The
    // key is moved, so this must come after its use above, and form_checkbox counts on the new
    // entry being the last one.
    state.widgets.push_back({std::move(key), rect, true, false});
}

void form_label(std::string_view english) { line_label(english, false); }

void form_text(std::string_view text)
{
    const std::string label = widget_label(text, dialog_rtl());
    const std::string_view shown = shown_part(label);
    if (dialog_rtl()) {
        // Measures just the visible part, since a hidden id would push the text too far from the
        // right edge.
        const float width = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    }
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
}

void section_heading(std::string_view english)
{
    ImGui::Dummy(ImVec2(0, 6));
    // The heavier look of a heading without a face of its own: the line drawn twice, a pixel apart.
    line_label(english, false);
    // The rectangle of the line just drawn already includes any shift to the right edge, so the
    // second pass lands on it in both directions.
    const ImVec2 min = ImGui::GetItemRectMin();
    const std::string label = widget_label(tr(english), dialog_rtl());
    const std::string_view shown = shown_part(label);
    // Painting through the draw list leaves the cursor and the last item alone, so the second pass
    // takes no room in the layout.
    ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + 1, min.y), ImGui::GetColorU32(ImGuiCol_Text), shown.data(),
                                        shown.data() + shown.size());

}

void form_message_label(const AppState& state, std::string_view text)
{
    // Without a message the function submits no item, so the dialog keeps no empty line for it.
    if (text.empty())
        return;
    const ThemePalette palette = current_palette(state);
    // The error colour of the palette is its strong accent on a light theme; a plain red reads on both.
    (void)palette;
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.77f, 0.0f, 0.0f, 1.0f));
    // The wrap position is a window coordinate, not a width, which is why the cursor is added. The
    // minimum keeps a long message from being wrapped into a narrow strip when little width is
    // free.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(kDialogMinWidth, ImGui::GetContentRegionAvail().x));
    bidi_label(text, dialog_rtl());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// When this returns false no table is open, and neither form_row nor end_form_grid may be called.
bool begin_form_grid(std::string_view id)
{
    g_row_label.clear();
    // ImGui keeps column state by table id. The two directions have their columns swapped, so
    // separate ids keep the width of one direction's label column from being applied to the
    // other's field column.
    const std::string table = std::string(id) + (dialog_rtl() ? "-rtl" : "-ltr");
    if (!ImGui::BeginTable(table.c_str(), 2, ImGuiTableFlags_SizingFixedFit, ImVec2(ImGui::GetContentRegionAvail().x, 0)))
        return false;
    // Columns are set up from left to right, so the order is reversed here; in both cases the
    // label column fits its text and the field column takes the rest.
    if (dialog_rtl()) {
        ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    } else {
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
    }
    return true;
}

void form_row(std::string_view english)
{
    // Stored before the row's controls are drawn, because record_dialog_control reads it for those
    // that pass no name.
    g_row_label = std::string(tr(english));
    ImGui::TableNextRow();
    const bool rtl = dialog_rtl();
    ImGui::TableSetColumnIndex(rtl ? 1 : 0);
    line_label(english, true);
    // Leaves the cursor in the field column, so the caller can draw its control straight away.
    ImGui::TableSetColumnIndex(rtl ? 0 : 1);
}

// Ends what begin_form_grid opened, and only after it returned true. Clearing the label first
// keeps later controls from being read out under the last row's name.
void end_form_grid()
{
    g_row_label.clear();
    ImGui::EndTable();
}

bool form_checkbox(AppState& state, std::string_view id, std::string_view english, bool& value)
{
    const bool clicked = mirrored_checkbox(control_label(english, id), tr(english), value, false);
    // ImGui has already toggled `value` by now, so the record shows the state after the click.
    record_dialog_control(state, id, tr(english), WidgetRole::CheckBox, value);
    // The record says whether the box is ticked, as the radio buttons' records do.
    state.widgets.back().checked = value;
    return clicked;
}

bool mixed_has(const json::Value& mixed, std::string_view key)
{
    // A value that is not an array, such as a missing set, counts as nothing mixed.
    if (!mixed.is_array())
        return false;
    for (const json::Value& item : *mixed.as_array())
        if (item.is_string() && item.str() == key)
            return true;
    return false;
}

void mixed_remove(json::Value& mixed, std::string_view key)
{
    // Removes every entry equal to the key, so a duplicate cannot leave the box undetermined after
    // a click. Entries that are not strings are left in place.
    if (json::Array* items = mixed.as_array())
        std::erase_if(*items, [&](const json::Value& item) { return item.is_string() && item.str() == key; });
}

bool mixed_option_checkbox(AppState& state, std::string_view id, std::string_view english, bool& value,
                           std::string_view key, json::Value& mixed)
{
    const bool is_mixed = mixed_has(mixed, key);
    // The box works on a copy, because ImGui toggles what it is given and the new value depends on
    // whether the key was mixed. With `value` true and the key mixed, the first click leaves
    // `value` true and drops the key; the next click sets it to false.
    bool shown = is_mixed ? false : value;
    const bool clicked = mirrored_checkbox(control_label(english, id), tr(english), shown, is_mixed);
    record_dialog_control(state, id, tr(english), WidgetRole::CheckBox, shown);
    if (!clicked)
        return false;
    if (is_mixed) {
        // The first click of an undetermined box sets the option, whatever the toolkit toggled.
        value = true;
        mixed_remove(mixed, key);
    } else {
        value = shown;
    }
    return true;
}

bool form_text_field(AppState& state, std::string_view id, std::string& value, float width)
{
    // The width applies to the next item alone, so it has to be set right before the field.
    ImGui::SetNextItemWidth(width > 0 ? width : std::max(kFieldMinWidth, ImGui::GetContentRegionAvail().x));
    const std::string widget = "##" + std::string(id);
    const bool changed = ImGui::InputText(widget.c_str(), &value, ImGuiInputTextFlags_AutoSelectAll);
    record_dialog_control(state, id, {}, WidgetRole::TextInput);
    return changed;
}

// Turns pairs of digits into bytes: "#1F497D" gives 31, 73 and 125, the first from 1 * 16 + 15.
// Both letter cases are accepted.
std::optional<FormRgb> parse_form_color(std::string_view text)
{
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Short forms such as "FFF" and forms with more than six digits are refused, so the loop below
    // can index six characters without another check.
    if (text.size() != 6)
        return std::nullopt;
    std::array<int, 6> d{};
    for (std::size_t i = 0; i < 6; ++i) {
        d[i] = hex_digit(text[i]);
        // One bad character rejects the whole text, so a caller never gets a partly read colour.
        if (d[i] < 0)
            return std::nullopt;
    }
    return FormRgb{static_cast<unsigned char>(d[0] * 16 + d[1]), static_cast<unsigned char>(d[2] * 16 + d[3]),
                   static_cast<unsigned char>(d[4] * 16 + d[5])};
}

bool color_field(AppState& state, std::string_view id, std::string& value, std::string_view no_colour)
{
    const ThemePalette palette = current_palette(state);
    // Scopes the fixed names used below, such as "menu" and "##swatch", to this field, so that
    // several colour fields can share a window. The two pops at the end match these two pushes.
    ImGui::PushID(std::string(id).c_str());
    ImGui::PushID("colorField");
    // A colour accepted in the Colors dialog this field opened comes back first.
    const ImGuiID field = ImGui::GetID("more");
    bool changed = false;
    // Taken before the value is parsed, so the swatch and the caption show the accepted colour in
    // the same frame and the caller hears of the change through the return value.
    if (auto accepted = take_colors_field_result(state, field)) {
        value = std::move(*accepted);
        changed = true;
    }
    // Parsed once for the frame: a colour picked in the menu below reaches the swatch and the
    // caption on the next frame.
    const std::optional<FormRgb> rgb = parse_form_color(value);
    const auto swatch = [&] {
        ImGui::AlignTextToFramePadding();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Centres the square in the row's height: a 24 px frame puts the 16 px square 4 px down.
        const float top = at.y + (ImGui::GetFrameHeight() - kSwatch) / 2;
        ImGui::Dummy(ImVec2(kSwatch, ImGui::GetFrameHeight()));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (rgb)
            dl->AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + kSwatch, top + kSwatch), packed(*rgb), 2);
        else
            dl->AddRect(ImVec2(at.x, top), ImVec2(at.x + kSwatch, top + kSwatch), palette.border_strong, 0, 0, 1);
    };
    std::string text;
    if (rgb) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        text = "#";
        // Rebuilds the caption from the bytes, so a stored "c00000" shows as "#C00000": 192 gives
        // 12 from its high half, the letter C, and 0 from its low half.
        for (unsigned char byte : {rgb->r, rgb->g, rgb->b}) {
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xF];
        }
    } else {
        // Whatever does not parse is shown as no colour, "auto" included.
        text = widget_label(tr(no_colour), dialog_rtl());
    }
    // Room at the end of the caption for the menu's triangle.
    const std::string button = dialog_rtl() ? "      " + std::string(shown_part(text)) + "###button"
                                            : std::string(shown_part(text)) + "      ###button";
    bool open = false;
    if (dialog_rtl()) {
        open = ImGui::Button(button.c_str());
        record_dialog_control(state, id);
        ImGui::SameLine();
        swatch();
    } else {
        swatch();
        ImGui::SameLine();
        open = ImGui::Button(button.c_str());
        record_dialog_control(state, id);
    }
    {
        // The triangle points away from the reading start, where the menu opens.
        const ImVec2 a = ImGui::GetItemRectMin();
        const ImVec2 b = ImGui::GetItemRectMax();
        const float size = ImGui::GetFontSize() * 0.6f;
        const float pad = ImGui::GetStyle().FramePadding.x + size / 2;
        const float cx = dialog_rtl() ? a.x + pad : b.x - pad;
        const float cy = (a.y + b.y) / 2;
        const float dir = dialog_rtl() ? -1.0f : 1.0f;
        ImGui::GetWindowDrawList()->AddTriangleFilled(ImVec2(cx - dir * size / 3, cy - size / 2),
                                                      ImVec2(cx - dir * size / 3, cy + size / 2),
                                                      ImVec2(cx + dir * size / 2, cy), ImGui::GetColorU32(ImGuiCol_Text));
    }
    if (open)
        ImGui::OpenPopup("menu");
    if (ImGui::BeginPopup("menu")) {
        set_colour_picker_open(true);
        // Selectable closes the popup by itself, unlike the colour buttons below, which have to
        // ask for it. "auto" does not parse as a colour, so the field then shows its no-colour
        // look.
        if (ImGui::Selectable(control_label(no_colour, "none").c_str())) {
            value = "auto";
            changed = true;
        }
        record_dialog_control(state, std::string(id) + ".none");
        for (std::size_t i = 0; i < kMenuColours.size(); ++i) {
            // Entries 0 and 10 start a line, which gives two rows of ten.
            if (i % 10 != 0)
                ImGui::SameLine();
            // Dereferenced without a check, so each entry of kMenuColours has to be exactly six
            // hexadecimal digits.
            const FormRgb c = *parse_form_color(kMenuColours[i]);
            const ImVec4 colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
            // The swatches share one label, so the index is what tells them apart for ImGui.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::ColorButton("##swatch", colour, ImGuiColorEditFlags_NoTooltip, ImVec2(18, 18))) {
                value = std::string(kMenuColours[i]);
                changed = true;
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
            record_dialog_control(state, std::string(id) + "." + std::string(kMenuColours[i]));
        }
        // Starts from the caption without its "#", or empty for no colour. The string is rebuilt
        // each frame, yet half-typed digits survive, because ImGui keeps its own text while the
        // field is being edited.
        std::string typed = rgb ? text.substr(1) : std::string();
        ImGui::SetNextItemWidth(18 * 10 + ImGui::GetStyle().ItemSpacing.x * 9);
        // The value changes only once six digits are there; until then the previous colour stays.
        // The popup is left open so that typing can go on.
        if (ImGui::InputTextWithHint("##hex", "RRGGBB", &typed, ImGuiInputTextFlags_CharsHexadecimal) &&
            parse_form_color(typed)) {
            value = typed;
            changed = true;
        }
        const std::vector<doc::Rgb> recent = recent_colours(state);
        for (std::size_t i = 0; i < recent.size(); ++i) {
            if (i > 0)
                ImGui::SameLine();
            const std::string hex = colour_hex(recent[i]);
            const ImVec4 colour(recent[i].r / 255.0f, recent[i].g / 255.0f, recent[i].b / 255.0f, 1.0f);
            // The prefix and the hex text form an id of their own, apart from the numbered
            // swatches of the grid.
            ImGui::PushID(("recent" + hex).c_str());
            if (ImGui::ColorButton("##swatch", colour, ImGuiColorEditFlags_NoTooltip, ImVec2(18, 18))) {
                value = hex;
                changed = true;
                ImGui::CloseCurrentPopup();
            }
            ImGui::PopID();
            record_dialog_control(state, std::string(id) + ".recent." + hex);
        }
        if (ImGui::Selectable(control_label(tr_noop("More Colors…"), "more").c_str())) {
            std::optional<doc::Rgb> current;
            if (rgb)
                current = doc::Rgb{rgb->r, rgb->g, rgb->b};
            // The dialog outlives this call, so the field's id goes along with it;
            // take_colors_field_result above uses the same id to collect the answer on a later
            // frame.
            open_colors_dialog_for_field(state, field, current);
            ImGui::CloseCurrentPopup();
        }
        record_dialog_control(state, std::string(id) + ".more");
        ImGui::EndPopup();
    } else {
        // The Colors dialog over this window holds the keys while it is open.
        set_colour_picker_open(colors_dialog_open(state));
    }
    ImGui::PopID();
    ImGui::PopID();
    return changed;
}

}
