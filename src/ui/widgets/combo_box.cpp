/*
 * Draws an editable field with an arrow button that opens every item as a menu, and a filtered
 * list under the field while the person types. State between frames lives in the caller's
 * ComboMemory: the field's text, the filter result, the highlight, and the list's rectangle from
 * the frame before. Each frame runs the field first, then settles Enter, Escape and lost focus,
 * then draws the menu and the list, so a choice made early keeps the list from being drawn. A
 * separate helper wraps ImGui's own combo and mirrors it for right-to-left interfaces.
 */
#include "ui/widgets/combo_box.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace calvera::ui {

namespace {

constexpr float kArrowWidth = 16;
constexpr float kArrowIcon = 10;
// The tallest the menu and the filtered list may grow; longer ones scroll.
constexpr float kListHeight = 320;
// From a row's leading edge to its text, as the font list's names stand.
constexpr float kActionPadding = 8;

// Runs inside InputText, with UserData pointing at the steps counter of combo_box, which applies
// the net count after the field is drawn.
int on_history_key(ImGuiInputTextCallbackData* data)
{
    // The field has no history: the arrow keys walk the list instead.
    int& steps = *static_cast<int*>(data->UserData);
    if (data->EventKey == ImGuiKey_DownArrow)
        ++steps;
    else if (data->EventKey == ImGuiKey_UpArrow)
        --steps;
    return 0;
}

void set_field(ComboMemory& memory, std::string_view text)
{
    // One byte is kept for the terminator.
    const std::size_t n = std::min(text.size(), memory.field.size() - 1);
    // Never cut a character in half.
    std::size_t end = n;
    // Backs off while the first byte left out is a UTF-8 continuation byte. With a field of 8
    // bytes and a two-byte character at 6 and 7, the cut moves from 7 to 6 and drops the whole
    // character. A text that fits is not touched.
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    std::memcpy(memory.field.data(), text.data(), end);
    memory.field[end] = '\0';
}

// Uses the last item's rectangle, so it must directly follow the row, and a caller's paint
// function must not submit items of its own.
void record_row(ComboMemory& memory, const std::string& item)
{
    const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
    memory.rows.emplace_back(item, Rect{{low.x, low.y}, {high.x, high.y}});
}

// One row of the list or the menu: the toolkit's selectable, or the caller's drawing over an
// unlabelled one. The item's text stays the row's id, so rows of equal text behave as before.
bool list_row(const ComboSpec& spec, const std::string& item, bool selected, ComboRowPlace place)
{
    if (!spec.rows || !spec.rows->paint)
        return ImGui::Selectable(item.c_str(), selected);
    // Zero width lets the row fill the space available, while the height is the caller's.
    const bool clicked = ImGui::Selectable(("##" + item).c_str(), selected, 0, ImVec2(0, spec.rows->height));
    if (!ImGui::IsItemVisible())
        return clicked;
    const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
    const Rect row{{low.x, low.y}, {high.x, high.y}};
    // A painter that returns false leaves the row to the plain text drawn here, centred in height.
    if (!spec.rows->paint(item, row, place)) {
        const float y = low.y + (row.height() - ImGui::GetFontSize()) / 2;
        ImGui::GetWindowDrawList()->AddText(ImVec2(low.x + ImGui::GetStyle().FramePadding.x, y),
                                            ImGui::GetColorU32(ImGuiCol_Text), item.c_str());
    }
    return clicked;
}

// An action row under the items: its label shaped by the text layer where the toolkit would draw it
// wrongly, and standing at the reading start like the rows above it, at the right end of the row
// in a right-to-left interface. The row is at least as wide as its label.
bool action_row(const ComboSpec& spec, const ComboAction& action)
{
    const float size = ImGui::GetFontSize();
    TextLayer* layer = current_text_layer();
    const bool shaped = layer && needs_text_layer(action.label);
    ShapedLine line;
    float width = 0, height = size;
    if (shaped) {
        // The label is shaped in the direction of its first strong character, which may differ
        // from the interface's.
        line = layer->shape(action.label, size, doc::first_strong_char_class(action.label));
        width = static_cast<float>(line.width);
        height = static_cast<float>(line.height);
    } else {
        width = ImGui::CalcTextSize(action.label.c_str()).x;
    }
    // The explicit width makes the popup wide enough for the label, and the flag stretches the row
    // over the rest. The value is the id, so two actions with equal values would share one.
    const bool clicked = ImGui::Selectable(("##" + action.value).c_str(), false, ImGuiSelectableFlags_SpanAvailWidth,
                                           ImVec2(width + 2 * kActionPadding, 0));
    if (!ImGui::IsItemVisible())
        return clicked;
    const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
    const float x = spec.rtl ? high.x - kActionPadding - width : low.x + kActionPadding;
    const float y = low.y + (high.y - low.y - height) / 2;
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
    if (shaped)
        layer->draw({x, y}, line, size, ink);
    else
        ImGui::GetWindowDrawList()->AddText(ImVec2(x, y), ink, action.label.c_str());
    return clicked;
}

// The right and bottom edges are outside.
bool inside(const Rect& r, ImVec2 p) { return p.x >= r.min.x && p.x < r.max.x && p.y >= r.min.y && p.y < r.max.y; }

}

// Ranks exact matches before prefixes and prefixes before other matches, keeping item order within
// each rank. For "ar", the items "Bar", "Arial" and "AR" give 2, 1, 0. Case is folded for ASCII
// letters only, and a blank query returns all items in order.
std::vector<std::uint32_t> combo_filter(std::string_view query, const std::vector<std::string>& items)
{
    const std::string wanted = base::to_ascii_lower(base::trim_whitespace(query));
    std::vector<std::uint32_t> exact, prefix, contains;
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (wanted.empty()) {
            exact.push_back(i);
            continue;
        }
        const std::string text = base::to_ascii_lower(items[i]);
        if (text == wanted)
            exact.push_back(i);
        else if (text.starts_with(wanted))
            prefix.push_back(i);
        else if (text.find(wanted) != std::string::npos)
            contains.push_back(i);
    }
    exact.insert(exact.end(), prefix.begin(), prefix.end());
    exact.insert(exact.end(), contains.begin(), contains.end());
    return exact;
}

// Moves by one row at most, however many steps came in, then clamps: a highlight of 5 over 3 rows
// becomes 2, and an empty list gives 0. The UINT32_MAX test keeps the increment from wrapping to
// 0.
std::uint32_t combo_highlight(std::uint32_t highlighted, int steps, std::size_t count)
{
    if (steps < 0 && highlighted > 0)
        --highlighted;
    else if (steps > 0 && highlighted < UINT32_MAX)
        ++highlighted;
    const std::uint32_t last = count == 0 ? 0 : static_cast<std::uint32_t>(count - 1);
    return std::min(highlighted, last);
}

std::string combo_enter_choice(std::string_view field, std::uint32_t highlighted,
                               const std::vector<std::uint32_t>& filtered, const std::vector<std::string>& items)
{
    // A blank field or one without matches is returned as typed, so the result need not be one of
    // the items.
    if (!base::trim_whitespace(field).empty() && highlighted < filtered.size() && filtered[highlighted] < items.size())
        return items[filtered[highlighted]];
    return std::string(field);
}

// For left 100 and width 80, the field covers 100 to 164 with the arrow at 164; right to left, the
// arrow is at 100 and the field covers 116 to 180.
ComboParts combo_parts(float left, float width, bool rtl)
{
    const float field_width = std::max(1.0f, width - kArrowWidth);
    return rtl ? ComboParts{left + kArrowWidth, field_width, left} : ComboParts{left, field_width, left + field_width};
}

std::optional<std::string> combo_box(ComboMemory& memory, const ComboSpec& spec)
{
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& items = spec.items ? *spec.items : kNone;
    // Outside editing the field follows the caller's value every frame.
    if (!memory.editing)
        set_field(memory, spec.current);
    const std::string id(spec.id);
    std::optional<std::string> chosen;

    memory.rows.clear();
    ImGui::PushID(id.c_str());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ComboParts parts = combo_parts(origin.x, spec.width, spec.rtl);
    int steps = 0;
    const std::string before(memory.field.data());
    // The focus request applies to the next item, so it has to come before the field.
    if (memory.refocus) {
        ImGui::SetKeyboardFocusHere();
        memory.refocus = false;
    }
    ImGui::SetCursorScreenPos(ImVec2(parts.field_left, origin.y));
    ImGui::SetNextItemWidth(parts.field_width);
    // Padding fills the field up to the wanted height: 24 with a font of 14 gives 5 above and
    // below.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(4, std::max(0.0f, (spec.height - ImGui::GetFontSize()) / 2)));
    // The arrow keys are taken over only while the list is open.
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll |
                                      (memory.open ? ImGuiInputTextFlags_CallbackHistory : 0);
    const bool entered =
        ImGui::InputText("##combo_edit", memory.field.data(), memory.field.size(), flags, on_history_key, &steps);
    ImGui::PopStyleVar();
    // The state and rectangle of the field must be read before the arrow button becomes the last
    // item.
    const bool focused = ImGui::IsItemActive();
    const bool changed = ImGui::IsItemEdited();
    const ImVec2 field_min = ImGui::GetItemRectMin();
    const ImVec2 field_max = ImGui::GetItemRectMax();
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    if (escape && !focused) {
        // Escape reverts the field; the person's typing stays, only the list goes.
        set_field(memory, before);
    }

    // An edit puts the highlight back on the best match.
    if (spec.search && changed) {
        memory.open = true;
        memory.highlighted = 0;
    }
    if (memory.open) {
        const std::string text(memory.field.data());
        // The item count is part of the test because the filter holds indices: after the list
        // shrinks, old ones could point past its end.
        if (text != memory.filter_text || items.size() != memory.filter_count) {
            memory.filtered = combo_filter(text, items);
            memory.filter_text = text;
            memory.filter_count = items.size();
        }
        memory.highlighted = combo_highlight(memory.highlighted, steps, memory.filtered.size());
        // Enter is tested first because it also takes the focus from the field, and would
        // otherwise be handled as a click elsewhere.
        if (entered) {
            chosen = combo_enter_choice(text, memory.highlighted, memory.filtered, items);
            memory.open = false;
        } else if (escape) {
            memory.open = false;
        } else if (!focused) {
            // A click in the list takes the focus from the field; the list stays for it.
            memory.open = memory.list_area && inside(*memory.list_area, ImGui::GetIO().MousePos);
            memory.refocus = memory.open;
        }
    } else if (entered) {
        chosen = std::string(memory.field.data());
    }

    // The arrow opens the whole list as a menu.
    ImGui::SetCursorScreenPos(ImVec2(parts.arrow_left, field_min.y));
    if (ImGui::Button("##combo_arrow", ImVec2(kArrowWidth, field_max.y - field_min.y)))
        ImGui::OpenPopup("combo_menu");
    {
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        memory.field_area = Rect{{field_min.x, field_min.y}, {field_max.x, field_max.y}};
        memory.arrow_area = Rect{{a.x, a.y}, {b.x, b.y}};
        const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, half = kArrowIcon / 2;
        const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
        paint_icon(ImGui::GetWindowDrawList(), Rect{{cx - half, cy - half}, {cx + half, cy + half}}, "dropdown", colour,
                   colour);
    }
    // At least as wide as the whole combo, and free to grow for longer rows.
    ImGui::SetNextWindowSizeConstraints(ImVec2(spec.width, 0), ImVec2(FLT_MAX, kListHeight));
    if (ImGui::BeginPopup("combo_menu")) {
        for (const std::string& item : items) {
            if (list_row(spec, item, item == spec.current, ComboRowPlace{&item == &items.front(), false})) {
                chosen = item;
                memory.open = false;
            }
            record_row(memory, item);
        }
        if (!spec.actions.empty())
            ImGui::Separator();
        for (const ComboAction& action : spec.actions) {
            if (action_row(spec, action)) {
                chosen = action.value;
                memory.open = false;
            }
            record_row(memory, action.value);
        }
        ImGui::EndPopup();
    }

    // Cleared each frame so that a list no longer drawn cannot keep itself open through an old
    // rectangle.
    memory.list_area.reset();
    if (memory.open && !memory.filtered.empty() && !chosen) {
        ImGui::SetNextWindowPos(ImVec2(origin.x, field_max.y));
        ImGui::SetNextWindowSizeConstraints(ImVec2(spec.width, 0), ImVec2(FLT_MAX, kListHeight));
        // Appearing without focus leaves the keyboard with the field, so typing goes on.
        const ImGuiWindowFlags list_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                            ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                            ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;
        // ImGui finds windows by name regardless of the id stack, so combos shown together need
        // different ids. End is called even when Begin returns false.
        if (ImGui::Begin(("list##" + id).c_str(), nullptr, list_flags)) {
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
            for (std::uint32_t row = 0; row < memory.filtered.size(); ++row) {
                const std::string& item = items[memory.filtered[row]];
                if (list_row(spec, item, row == memory.highlighted, ComboRowPlace{row == 0, !base::trim_whitespace(memory.filter_text).empty()})) {
                    chosen = item;
                    memory.open = false;
                }
                record_row(memory, item);
                // Scrolls only after an arrow key, so that the highlight does not undo scrolling
                // by wheel.
                if (row == memory.highlighted && steps != 0)
                    ImGui::SetScrollHereY();
            }
            const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
            memory.list_area = Rect{{pos.x, pos.y}, {pos.x + size.x, pos.y + size.y}};
        }
        ImGui::End();
    }
    ImGui::PopID();
    // A choice ends editing, and the next frame shows spec.current again, so the caller must store
    // the returned value there for it to stay visible.
    memory.editing = (memory.open || focused) && !chosen;
    return chosen;
}

// As with ImGui's BeginCombo, the caller ends the combo only when open is true.
ToolkitCombo begin_toolkit_combo(const char* id, const std::string& shown, bool rtl, int flags)
{
    // The box's own measures, as the toolkit takes them: the item width and a frame's height.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Read before BeginCombo, which uses up a width set for the next item.
    const float width = ImGui::CalcItemWidth();
    const float height = ImGui::GetFrameHeight();
    ToolkitCombo out;
    out.frame = Rect{{at.x, at.y}, {at.x + width, at.y + height}};
    if (!rtl) {
        out.arrow = Rect{{at.x + width - height, at.y}, {at.x + width, at.y + height}};
        out.open = ImGui::BeginCombo(id, shown.c_str(), flags);
        return out;
    }
    out.arrow = Rect{{at.x, at.y}, {at.x + height, at.y + height}};
    // The list opens in a window of its own: the box is drawn into the list of the window it stands in.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The empty preview and the missing arrow leave a bare frame for the mirrored arrow and text
    // below.
    out.open = ImGui::BeginCombo(id, "", flags | ImGuiComboFlags_NoArrowButton);
    dl->AddRectFilled(ImVec2(out.arrow.min.x, out.arrow.min.y), ImVec2(out.arrow.max.x, out.arrow.max.y),
                      ImGui::GetColorU32(out.open ? ImGuiCol_ButtonHovered : ImGuiCol_Button), style.FrameRounding,
                      ImDrawFlags_RoundCornersLeft);
    // Without room inside the padding, no arrow is drawn.
    if (height > style.FramePadding.y * 2)
        ImGui::RenderArrow(dl, ImVec2(at.x + style.FramePadding.y, at.y + style.FramePadding.y),
                           ImGui::GetColorU32(ImGuiCol_Text), ImGuiDir_Down, 1.0f);
    // The part from "##" on is an id and stays hidden; when there is none, find returns npos and
    // substr keeps the whole string.
    const std::size_t hidden = shown.find("##");
    const std::string visible = shown.substr(0, hidden);
    const float text_width = ImGui::CalcTextSize(visible.c_str()).x;
    const float right = out.frame.max.x - style.FramePadding.x;
    // Right-aligned until the text is too long, then pinned beside the arrow. In a frame from 0 to
    // 200 with an arrow of 20 and padding of 4, a text of 60 starts at 136, and one of 300 starts
    // at 24 and is clipped on the right.
    const float x = std::max(out.arrow.max.x + style.FramePadding.x, right - text_width);
    dl->PushClipRect(ImVec2(out.arrow.max.x, at.y), ImVec2(out.frame.max.x, out.frame.max.y), true);
    dl->AddText(ImVec2(x, at.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_Text), visible.c_str());
    dl->PopClipRect();
    return out;
}

}
