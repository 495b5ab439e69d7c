/*
 * Builds the text of the File tab's hover cards as plain data and draws such a card in a tooltip.
 * The builders only fill a HoverCard, with sizes in points and lines in reading order;
 * show_hover_card converts the sizes through pt, measures all lines for one common width, then
 * places each line itself.
 */
#include "ui/filetab/hover_cards.h"

#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui::filetab {

namespace {

// Whether the text holds Hebrew, Arabic or another right-to-left script (U+0580 to U+07FF): only
// such a line is laid out right to left, in either interface; a path keeps its own order.
bool holds_rtl_letters(std::string_view text)
{
    // In UTF-8, U+0580 to U+07FF are the two-byte characters led by 0xD6 to 0xDF. Continuation
    // bytes stay within 0x80 to 0xBF, so testing single bytes cannot mistake the middle of another
    // character for a match.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD6 && byte <= 0xDF;
    });
}

}

HoverCard recent_row_card(const RecentRow& row, float window_width,
                          const std::function<std::string(std::string_view)>& translate)
{
    HoverCard card;
    // A window 300 points wide gives a card of 260; one of 1000 stops at 420.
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
        const bool rtl = holds_rtl_letters(line.text);
        const TextSize size = shaped_text_size(pt(line.points), line.text, rtl);
        const float x = area.rtl ? start.x + width - size.width : start.x;
        shaped_text(pt(line.points), Point2{x, y}, line.strong ? area.palette.text : area.palette.text_muted, line.text,
                    rtl);
        // A line measured lower than its nominal size still takes that size, so rows never
        // collapse together.
        y += std::max(size.height, pt(line.points)) + 3;
    }
    // The lines are placed at explicit positions, so this item claims their area and makes the
    // tooltip window grow around them.
    ImGui::Dummy(ImVec2(width, y - start.y));
    const ImVec2 min = ImGui::GetWindowPos(), max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
    area.state.widgets.push_back({"filetab.hoverCard", Rect{{min.x, min.y}, {max.x, max.y}}, true, false});
    ImGui::EndTooltip();
}

}
