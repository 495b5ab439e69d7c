/*
 * Draws a button, a framed text box and a language drop-down in immediate mode, so one call both
 * paints the control and handles its input for that frame. After its ImGui item, a control is
 * recorded in AppState by record_dialog_control; where the enabled flag is set, it goes to
 * state.widgets.back() straight after, so nothing may be recorded in between. The line breaker at
 * the end touches no state and returns a new string.
 */
#include "ui/panes/ai/pane_controls.h"

#include "ocr/ocr_job.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/pane_text.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

constexpr float kButtonHeight = 28;
constexpr float kButtonMinWidth = kPaneButtonMinWidth;
constexpr std::size_t kShownLines = 8;

// The third argument leaves the "###" tail out of the measure. With a frame padding of 4, a text
// 60 wide needs 68 and gets the minimum of 84, while one 100 wide gets 108.
float button_width(const std::string& label)
{
    return std::max(kButtonMinWidth,
                    ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
}

}

bool pane_button(AppState& state, std::string_view english, std::string_view id, bool enabled, bool accent)
{
    // ImGui takes the id from "###" on and ignores the text before it, so the button keeps its
    // identity when the interface language changes its label.
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const ThemePalette palette = current_palette(state);
    if (accent) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::ColorConvertU32ToFloat4(palette.accent));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(palette.accent_shade));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::ColorConvertU32ToFloat4(palette.accent_strong));
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.on_accent));
    }
    if (!enabled)
        ImGui::BeginDisabled();
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(button_width(label), kButtonHeight));
    if (!enabled)
        ImGui::EndDisabled();
    if (accent)
        ImGui::PopStyleColor(4);
    record_dialog_control(state, id);
    state.widgets.back().enabled = enabled;
    return clicked && enabled;
}

void text_box(AppState& state, std::string_view id, std::string_view text, float width)
{
    const ThemePalette palette = current_palette(state);
    const float line_height = ImGui::GetTextLineHeightWithSpacing();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // One more than the number of line feeds, capped at 8; the height then allows for at least 2.
    // Text without a line feed gets a box of 2 lines, text with 11 gets 8.
    const std::size_t lines = std::min<std::size_t>(
        kShownLines, 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    const float height = static_cast<float>(std::max<std::size_t>(lines, 2)) * line_height + 2 * padding.y;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 end(at.x + width, at.y + height);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, end, palette.input_fill, ImGui::GetStyle().FrameRounding);
    dl->AddRect(at, end, palette.input_border, ImGui::GetStyle().FrameRounding);
    dl->PushClipRect(at, end, true);
    const float size = ImGui::GetFontSize();
    float y = at.y + padding.y;
    std::string_view rest = text;
    // The cap limits the box, not the text: the loop stops at the bottom edge or after the last
    // line, and the clip rectangle cuts a line that starts inside the bottom padding.
    while (y < end.y) {
        const std::size_t cut = rest.find('\n');
        const std::string_view line = rest.substr(0, cut);
        const bool rtl = ocr::is_mostly_arabic(line);
        const ChromeTextSize extent = chrome_text_size(size, line, rtl);
        chrome_text(dl, size, ImVec2(rtl ? end.x - padding.x - extent.width : at.x + padding.x, y), palette.text, line, rtl);
        y += line_height;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    dl->PopClipRect();
    ImGui::Dummy(ImVec2(width, height));
    record_dialog_control(state, id);
    note_drawn_text(text);
}

bool language_picker_row(AppState& state, std::string_view id, std::string_view caption, std::string& code,
                         bool disabled)
{
    const std::string before = code;
    const bool rtl = dialog_rtl();
    form_label(caption);
    constexpr float kPickerWidth = 220;
    start_mirrored_row(kPickerWidth);
    ImGui::SetNextItemWidth(kPickerWidth);
    // Taken before the list runs, so a language picked in this frame shows on the closed control
    // from the next one.
    const std::string face(tr(translation_language_name(code)));
    note_drawn_text(face);
    ImGui::BeginDisabled(disabled);
    // All of the languages at once, so that none hides below the list's fold.
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), widget_label(face, rtl).c_str(),
                          ImGuiComboFlags_HeightLargest)) {
        for (std::string_view entry : translation_language_codes()) {
            const std::string name(tr(translation_language_name(entry)));
            note_drawn_text(name);
            if (ImGui::Selectable((widget_label(name, rtl) + "##" + std::string(entry)).c_str(), entry == code))
                code = std::string(entry);
            record_dialog_control(state, std::string(id) + "=" + std::string(entry));
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    record_dialog_control(state, id, tr(caption));
    state.widgets.back().enabled = !disabled;
    return code != before;
}

// The label draws one shaped line per line feed and does not wrap, and a provider's message is
// longer than the panel is wide.
std::string wrapped(std::string_view text, float width, bool rtl)
{
    const float size = ImGui::GetFontSize();
    std::string out;
    std::string line;
    std::size_t at = 0;
    // The bound is inclusive, so empty text or a trailing space gives one last empty word; "at"
    // then becomes size + 1 and the loop ends.
    while (at <= text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // An empty line takes any word, so a word wider than the limit stands alone and is not
        // split. With room for 7 equally wide characters, "one two three" becomes "one two" and
        // "three".
        if (!line.empty() && chrome_text_size(size, longer, rtl).width > width) {
            out += line + "\n";
            line = std::string(word);
        } else {
            line = std::move(longer);
        }
        at = space + 1;
    }
    return out + line;
}

}
