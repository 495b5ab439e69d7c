/*
 * Paints the frame of an idle text field and then its text line by line, choosing direction and
 * edge anew for each line, and reports the whole text once through note_drawn_text.
 */
#include "ui/widgets/shaped_field.h"

#include "doc/text/char_class.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/theme/theme_palette.h"

#include <imgui.h>

namespace calvera::ui {

void draw_shaped_field(const ThemePalette& palette, Rect frame, std::string_view text, float font_size, float line_height,
                       bool enabled)
{
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float rounding = ImGui::GetStyle().FrameRounding;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 at(frame.min.x, frame.min.y), end(frame.max.x, frame.max.y);
    dl->AddRectFilled(at, end, enabled ? palette.input_fill : palette.raised_fill, rounding);
    dl->AddRect(at, end, palette.input_border, rounding);
    // Inside the border, so a long line does not draw over it.
    dl->PushClipRect(ImVec2(at.x + 1, at.y + 1), ImVec2(end.x - 1, end.y - 1), true);
    float y = at.y + padding.y;
    std::string_view rest = text;
    // Lines whose top lies at or below the frame's bottom are not measured. Text ending in a line
    // feed gives one last empty line.
    while (y < end.y) {
        // Without a line feed cut is npos, which substr takes as "to the end". "ab\ncd" gives cut
        // 2, and dropping 3 bytes leaves "cd".
        const std::size_t cut = rest.find('\n');
        const std::string_view shown = rest.substr(0, cut);
        const bool rtl = doc::first_strong_char_class(shown);
        const ChromeTextSize extent = chrome_text_size(font_size, shown, rtl);
        const float x = rtl ? end.x - padding.x - extent.width : at.x + padding.x;
        chrome_text(dl, font_size, ImVec2(x, y), enabled ? palette.text : palette.text_muted, shown, rtl);
        y += line_height;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    dl->PopClipRect();
    note_drawn_text(text);
}

}
