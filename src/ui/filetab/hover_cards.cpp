#include "ui/filetab/hover_cards.h"

#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui::filetab {

HoverCard recent_row_card(const RecentRow& row, float window_width,
                          const std::function<std::string(std::string_view)>& translate)
{
    HoverCard card;
    card.min_width = std::clamp(window_width - 40, 100.0f, 420.0f);
    card.lines.push_back({row.name, 12, true});
    card.lines.push_back({translate(row.recoveryCopy ? tr_noop("Recovery copy") : tr_noop("Saved file")), 11, false});
    if (row.location)
        card.lines.push_back({*row.location, 11, false});
    if (!row.available)
        card.lines.push_back({translate(tr_noop("File unavailable")), 11, false});
    card.lines.push_back({translate(tr_noop("Drag to another folder to save a copy.")), 11, false});
    return card;
}

HoverCard gallery_hover_card(std::string text)
{
    HoverCard card;
    card.min_width = 260;
    card.lines.push_back({std::move(text), 13, false});
    return card;
}

void show_hover_card(PageArea& area, const HoverCard& card)
{
    if (card.lines.empty())
        return;
    // The card's own width: at least its least, wide enough for its longest line.
    float width = pt(card.min_width);
    for (const CardLine& line : card.lines)
        width = std::max(width, shaped_text_size(pt(line.points), line.text, area.rtl).width);
    ImGui::BeginTooltip();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float y = start.y;
    for (const CardLine& line : card.lines) {
        note_drawn_text(line.text);
        const TextSize size = shaped_text_size(pt(line.points), line.text, area.rtl);
        const float x = area.rtl ? start.x + width - size.width : start.x;
        shaped_text(pt(line.points), Point2{x, y}, line.strong ? area.palette.text : area.palette.text_muted, line.text,
                    area.rtl);
        y += std::max(size.height, pt(line.points)) + 3;
    }
    ImGui::Dummy(ImVec2(width, y - start.y));
    const ImVec2 min = ImGui::GetWindowPos(), max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
    area.state.widgets.push_back({"filetab.hoverCard", Rect{{min.x, min.y}, {max.x, max.y}}, true, false});
    ImGui::EndTooltip();
}

}
