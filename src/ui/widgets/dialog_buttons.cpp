/*
 * Draws the closing rows, single buttons and centred lines of dialogs, and merges three sources of
 * a press: the mouse click the toolkit reports, a press made through the accessibility frame, and
 * the keys. A row is measured first, so that start_row can place the cursor, and then drawn button
 * by button. Each button is described straight after it is drawn, because its rectangle and focus
 * are read from the toolkit's last item.
 */
#include "ui/widgets/dialog_buttons.h"

#include "ui/access/widget_access.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

namespace {

bool g_colour_picker_open = false;

constexpr float kButtonHeight = 28;
constexpr float kButtonMinWidth = 84;

bool arabic() { return ui_language().code == "ar"; }

ImVec4 colour(std::uint32_t packed) { return ImGui::ColorConvertU32ToFloat4(packed); }

// The false turns key repeat off: a key held down counts once, in the frame it goes down.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

float button_width(const std::string& label)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // The true leaves out whatever follows "##", so the id part of a label takes no width. Text 60
    // wide with a padding of 8 needs 76 and gets the minimum, 84.
    return std::max(kButtonMinWidth, ImGui::CalcTextSize(label.c_str(), nullptr, true).x + style.FramePadding.x * 2);
}

bool accent_button(const ThemePalette& palette, const std::string& label)
{
    ImGui::PushStyleColor(ImGuiCol_Button, colour(palette.accent));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour(palette.accent_shade));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour(palette.accent_strong));
    ImGui::PushStyleColor(ImGuiCol_Text, colour(palette.on_accent));
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(button_width(label), kButtonHeight));
    // The count must equal the pushes above, or the accent colours would leak into later widgets.
    ImGui::PopStyleColor(4);
    return clicked;
}

// Describes the button just drawn to screen readers; true when one pressed it since the last frame.
bool describe_button(std::string_view id, std::string_view name)
{
    // With no access frame there is no record to fill and no press to take, and the caller is left
    // with the toolkit's own click.
    WidgetAccessFrame* frame = drawing_access_frame();
    if (!frame)
        return false;
    (void)widget_access_info(*frame, id, last_item_rect(), [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.name = std::string(name);
        entry.focused = ImGui::IsItemFocused();
    });
    return take_access_press(*frame, id);
}

// Moves the cursor so a row of buttons of these widths ends at the trailing edge: the right one,
// or the left one in the mirrored Arabic window.
void start_row(float width)
{
    ImGui::Dummy(ImVec2(0, 8));
    // With 400 available and a row of 180 the cursor moves 220; a row wider than the space starts
    // where the cursor stands instead of moving left of it. The mirrored window needs no move, as
    // its trailing edge is where the cursor already is.
    if (!arabic())
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
}

}

void set_colour_picker_open(bool open) { g_colour_picker_open = open; }

DialogButtons dialog_button_row(const ThemePalette& palette, std::string_view caption)
{
    const bool rtl = arabic();
    // The toolkit restarts its id hash at each "###", so the last one decides: the button keeps
    // its id when the language changes, also when the shaped label brings a "###" of its own.
    const std::string cancel = widget_label(tr("Cancel"), rtl) + "###dialog.cancel";
    const std::string confirm = widget_label(caption, rtl) + "###dialog.confirm";
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    start_row(button_width(cancel) + spacing + button_width(confirm));
    DialogButtons out;
    // Reading from the trailing edge: Cancel, then the confirm button.
    const auto draw_cancel = [&] {
        out.cancel = ImGui::Button(cancel.c_str(), ImVec2(button_width(cancel), kButtonHeight));
        // The call stands left of the || on purpose: after a mouse click the other order would
        // skip it, and the button would go undescribed in that frame.
        out.cancel = describe_button("dialog.cancel", tr("Cancel")) || out.cancel;
        out.cancel_rect = last_item_rect();
    };
    const auto draw_confirm = [&] {
        out.confirm = accent_button(palette, confirm);
        out.confirm = describe_button("dialog.confirm", caption) || out.confirm;
        out.confirm_rect = last_item_rect();
    };
    // Items are laid out from left to right in both cases, so the mirrored row is made by swapping
    // the order of drawing.
    if (rtl) {
        draw_cancel();
        ImGui::SameLine();
        draw_confirm();
    } else {
        draw_confirm();
        ImGui::SameLine();
        draw_cancel();
    }
    // Only the keys are held back while the picker is open; clicks and accessibility presses found
    // above still count.
    if (!g_colour_picker_open) {
        out.cancel = out.cancel || key_pressed(ImGuiKey_Escape);
        out.confirm = out.confirm || key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    }
    return out;
}

bool dialog_close_row(const ThemePalette& palette)
{
    const bool escape = key_pressed(ImGuiKey_Escape);
    const std::string close = widget_label(tr("Close"), arabic()) + "###dialog.close";
    start_row(button_width(close));
    const bool clicked = accent_button(palette, close);
    WidgetAccessFrame* frame = drawing_access_frame();
    if (!frame)
        return clicked || escape;
    (void)access_fixed_widget(*frame, FixedAccessName::Close, "dialog.close", last_item_rect());
    return clicked || escape || take_access_press(*frame, "dialog.close");
}

void centred_label(std::string_view text, bool weak, float size)
{
    // A shaped label carries "###" and the plain text after the drawn part, for widget ids; a
    // line of text shows the drawn part alone.
    const std::string label = widget_label(text, arabic());
    const std::size_t ids = label.find("###");
    // When there is no "###", find gives npos and substr keeps the whole label.
    const std::string_view shown = std::string_view(label).substr(0, ids);
    ImFont* font = ImGui::GetFont();
    const float px = size > 0 ? size : ImGui::GetFontSize();
    const float width = font->CalcTextSizeA(px, 1e9f, 0, shown.data(), shown.data() + shown.size()).x;
    // Half of the spare width goes before the text; a line wider than the space starts at the
    // cursor.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (ImGui::GetContentRegionAvail().x - width) / 2));
    if (weak)
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    if (weak)
        ImGui::PopStyleColor();
}

bool dialog_button(std::string_view english, float min_width)
{
    // The English caption is both the translation key and the id, so two buttons with the same
    // caption at one level of the id stack would collide.
    const std::string label = widget_label(tr(english), arabic()) + "###" + std::string(english);
    const float width = std::max(min_width, ImGui::CalcTextSize(label.c_str(), nullptr, true).x +
                                                ImGui::GetStyle().FramePadding.x * 2);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(width, kButtonHeight));
    return describe_button("dialog:" + std::string(english), tr(english)) || clicked;
}

}
