/*
 * Draws the small parts the side panes are built from, in immediate mode: each call measures its
 * text, submits an ImGui item for the hit test, paints through the window's draw list and answers
 * whether it was pressed in this frame. Painting does not move the cursor, so the helpers that lay
 * out freely put the cursor back and submit a Dummy to claim the room they used. The check box and
 * the two button helpers also enter their rectangles in state.widgets and state.widget_access, and
 * take presses that arrive through the latter. Callers pass the mirroring flag down.
 */
#include "ui/panes/pane_drawing.h"

#include "base/utf8.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/tooltip.h"

#include <string>
#include <vector>

namespace calvera::ui::panes_detail {

// Compares the whole language code, so only exactly "ar" mirrors the panes.
bool panes_mirrored(const AppState& state) { return state.interface_language == "ar"; }

// Fills lines greedily, measuring the joined line each time rather than adding up word widths. The
// space at a wrap is dropped, and so are spaces at the start of a paragraph. Empty text gives one
// empty line.
std::vector<std::string> wrap_lines(std::string_view text, float size, float width, bool rtl)
{
    std::vector<std::string> out;
    // Paragraphs break at line feeds, lines between words; a word wider than the width breaks below.
    std::size_t start = 0;
    // With <= a closing line feed still yields its empty last line: "a\n" gives "a" and "", then
    // start is 3 and the loop ends.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string_view word = paragraph.substr(at, space - at);
            std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
            // An empty line takes the word whatever its width, so no empty line is pushed before
            // an overlong word; the loop below cuts it instead.
            if (!line.empty() && chrome_text_size(size, tried, rtl).width > width) {
                out.push_back(std::move(line));
                line = std::string(word);
            } else {
                line = std::move(tried);
            }
            // A word wider than the whole width breaks between its characters.
            while (chrome_text_size(size, line, rtl).width > width) {
                // Byte length of the longest beginning that fits, moved on by whole UTF-8
                // characters so that none is split.
                std::size_t keep = 0;
                for (std::size_t next = 0; next < line.size();) {
                    next += base::utf8::decode(line, next).length;
                    // The first character is kept even when it alone is too wide; otherwise
                    // nothing would be cut off and the outer loop could not advance.
                    if (keep > 0 && chrome_text_size(size, std::string_view(line).substr(0, next), rtl).width > width)
                        break;
                    keep = next;
                }
                // Reached with the whole line kept when a single character is wider than the
                // width: it stays as it is, since cutting would leave the loop turning forever.
                if (keep == 0 || keep >= line.size())
                    break;
                out.push_back(line.substr(0, keep));
                // The rest stays in the line, so the next word can still join it.
                line.erase(0, keep);
            }
            at = space + 1;
        }
        // Pushed even when empty, which keeps blank paragraphs as blank lines.
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

void wrapped_text(std::string_view text, float size, float width, ImU32 colour, bool rtl)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // One height for every line, taken from a fixed sample, so blank lines take as much room as
    // the others.
    const float line_height = chrome_text_size(size, "Ag", false).height;
    float y = origin.y;
    for (const std::string& line : wrap_lines(text, size, width, rtl)) {
        if (!line.empty()) {
            const ChromeTextSize extent = chrome_text_size(size, line, rtl);
            chrome_text(dl, size, ImVec2(rtl ? origin.x + width - extent.width : origin.x, y), colour, line, rtl);
        }
        y += line_height;
    }
    // The draw list reserves no space; the Dummy makes the layout count the text and moves the
    // cursor below it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, y - origin.y));
}

void semibold_text(ImDrawList* dl, float size, ImVec2 top_left, ImU32 colour, std::string_view text, bool rtl)
{
    chrome_text(dl, size, top_left, colour, text, rtl);
    // The second pass reaches one pixel beyond the width chrome_text_size gives for the text.
    chrome_text(dl, size, ImVec2(top_left.x + 1, top_left.y), colour, text, rtl);
}

bool pane_check_box(AppState& state, const std::string& id, std::string_view label, std::string_view hover, bool& value,
                    bool rtl)
{
    constexpr float kBox = 14;
    constexpr float kLabelSize = 12;
    const ThemePalette palette = current_palette(state);
    note_drawn_text(label);
    const ChromeTextSize extent = chrome_text_size(kLabelSize, label, rtl);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    // The hit area covers box, gap and label but not the rest of the row: a label 80 wide gives
    // 100, or less when the pane is narrower.
    const float width = std::min(avail, kBox + 6 + extent.width);
    const float height = std::max(kBox, extent.height) + 4;
    const float left = rtl ? at.x + avail - width : at.x;
    ImGui::SetCursorScreenPos(ImVec2(left, at.y));
    bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, height));
    const Rect box{{left, at.y}, {left + width, at.y + height}};
    (void)widget_access_info(state.widget_access, id, box, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::CheckBox;
        entry.record.selected = value;
        entry.record.name = std::string(label);
    });
    // The access press is asked for first, so a mouse click in the same frame does not skip the
    // call, and both together flip the value once. The flip comes before the painting, which
    // therefore shows the new state at once.
    clicked = take_access_press(state.widget_access, id) || clicked;
    if (clicked)
        value = !value;
    if (!hover.empty() && ImGui::IsItemHovered()) {
        note_drawn_text(hover);
        show_tooltip(hover, rtl);
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float box_x = rtl ? left + width - kBox : left;
    const float box_y = at.y + (height - kBox) / 2;
    dl->AddRectFilled(ImVec2(box_x, box_y), ImVec2(box_x + kBox, box_y + kBox), value ? palette.accent : palette.input_fill, 3);
    dl->AddRect(ImVec2(box_x, box_y), ImVec2(box_x + kBox, box_y + kBox), value ? palette.accent : palette.input_border, 3);
    if (value) {
        const ImVec2 tick[] = {ImVec2(box_x + 3, box_y + 7.5f), ImVec2(box_x + 6, box_y + 10.5f), ImVec2(box_x + 11, box_y + 4)};
        dl->AddPolyline(tick, 3, palette.on_accent, ImDrawFlags_None, 2);
    }
    const float text_x = rtl ? box_x - 6 - extent.width : box_x + kBox + 6;
    chrome_text(dl, kLabelSize, ImVec2(text_x, at.y + (height - extent.height) / 2), palette.text, label, rtl);
    state.widgets.push_back({id, box, true, value});
    // When mirrored, the button was submitted away from the start of the row; going back and
    // claiming the full width puts the next item below at the usual left edge.
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(avail, height));
    return clicked;
}

bool wide_button(AppState& state, const std::string& id, std::string_view label, bool enabled, bool rtl)
{
    const std::string_view shown = tr(label);
    note_drawn_text(shown);
    ImGui::BeginDisabled(!enabled);
    // ImGui shows only what stands before "##" but hashes the whole string, so two buttons with
    // the same label stay apart by their ids.
    const std::string imgui_id = widget_label(shown, rtl) + "##" + id;
    const bool clicked = ImGui::Button(imgui_id.c_str(), ImVec2(ImGui::GetContentRegionAvail().x, 0)) && enabled;
    ImGui::EndDisabled();
    // The height of 0 lets ImGui choose, so the rectangle is read back from the item; no other
    // item may be submitted in between.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    const Rect rect{{lo.x, lo.y}, {hi.x, hi.y}};
    (void)access_node_set_label(state.widget_access, id, rect, shown, enabled);
    state.widgets.push_back({id, rect, enabled, false});
    return clicked || (enabled && take_access_press(state.widget_access, id));
}

void text_line(std::string_view text, float size, ImU32 colour, bool rtl)
{
    note_drawn_text(text);
    wrapped_text(text, size, ImGui::GetContentRegionAvail().x, colour, rtl);
}

// ImGui adds its item spacing to this height.
void gap(float points) { ImGui::Dummy(ImVec2(1, points)); }

// Leaves the cursor below the row and records nothing in AppState. The fill is painted here, so
// the caller's text, drawn afterwards, lies on top of it.
bool pane_row(const char* id, float height, bool selected, const ThemePalette& palette, Rect& rect)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // InvisibleButton does not accept a zero width, which a pane squeezed shut would give.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(width, height));
    rect = Rect{{at.x, at.y}, {at.x + width, at.y + height}};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected)
        dl->AddRectFilled(at, ImVec2(rect.max.x, rect.max.y), palette.accent_tint, 3);
    else if (ImGui::IsItemHovered())
        dl->AddRectFilled(at, ImVec2(rect.max.x, rect.max.y), palette.hover_fill, 3);
    return clicked;
}

// Takes the label already translated, and `at` is the top-left corner even when mirrored. The
// cursor is left wherever the button's item puts it, so a caller placing several sets it again
// afterwards.
bool pane_text_button(AppState& state, const std::string& id, std::string_view label, Point2 at, bool rtl, bool enabled,
                      bool framed, Rect& rect)
{
    const ThemePalette palette = current_palette(state);
    note_drawn_text(label);
    const ChromeTextSize extent = chrome_text_size(kPaneButtonTextSize, label, rtl);
    // A label of 40 by 14 gives a button of 60 by 24 with a frame and 50 by 18 without.
    const float pad_x = framed ? 10 : 5;
    const float pad_y = framed ? 5 : 2;
    rect = Rect{at, {at.x + extent.width + 2 * pad_x, at.y + extent.height + 2 * pad_y}};
    ImGui::SetCursorScreenPos(im(rect.min));
    // The item itself is not disabled in ImGui, so `enabled` has to filter the click here.
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(rect.width(), rect.height())) && enabled;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool hovered = enabled && ImGui::IsItemHovered();
    if (framed || hovered)
        dl->AddRectFilled(im(rect.min), im(rect.max), hovered ? palette.hover_fill : palette.raised_fill, 4);
    if (framed)
        dl->AddRect(im(rect.min), im(rect.max), palette.border, 4);
    chrome_text(dl, kPaneButtonTextSize, ImVec2(rect.min.x + pad_x, rect.min.y + pad_y), enabled ? palette.text : palette.text_faint,
                label, rtl);
    (void)access_node_set_label(state.widget_access, id, rect, label, enabled);
    state.widgets.push_back({id, rect, enabled, false});
    return clicked || (enabled && take_access_press(state.widget_access, id));
}

std::optional<std::string_view> pane_button_row(AppState& state, std::span<const PaneButton> buttons, bool rtl)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // The edge where the next button begins: its left one, or its right one when mirrored.
    float x = rtl ? origin.x + width : origin.x;
    float y = origin.y;
    float bottom = origin.y;
    std::optional<std::string_view> clicked;
    for (const PaneButton& button : buttons) {
        const std::string_view shown = tr(button.label);
        // The 20 is twice the framed pad_x of pane_text_button; the two must change together or
        // the fit test goes wrong.
        const float w = chrome_text_size(kPaneButtonTextSize, shown, rtl).width + 20;
        const bool fits = rtl ? x - w >= origin.x : x + w <= origin.x + width;
        // Before the first button bottom equals origin.y, so one too wide for the pane is still
        // placed on the first row. In 200 of width, three buttons of 90 take 0 to 90 and 96 to
        // 186; the third would end at 282 and wraps.
        if (!fits && bottom > origin.y) {
            x = rtl ? origin.x + width : origin.x;
            y = bottom + 6;
        }
        Rect rect;
        // The answer is the caller's own id view, not a copy, so it lasts as long as the text
        // behind it.
        if (pane_text_button(state, std::string(button.id), shown, Point2{rtl ? x - w : x, y}, rtl, button.enabled, true,
                             rect))
            clicked = button.id;
        x = rtl ? rect.min.x - 6 : rect.max.x + 6;
        bottom = std::max(bottom, rect.max.y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(width, 4));
    return clicked;
}

}
