/*
 * Puts a single bidi_label inside a tooltip window opened and closed here.
 */
#include "ui/widgets/tooltip.h"

#include "ui/widgets/ui_text.h"

#include <imgui.h>

namespace calvera::ui {

void show_tooltip(std::string_view text, bool rtl)
{
    ImGui::BeginTooltip();
    bidi_label(text, rtl);
    ImGui::EndTooltip();
}

}
