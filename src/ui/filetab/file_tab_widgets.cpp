/*
 * Draws text lines, buttons and recent rows at the ImGui cursor, mirroring the layout for
 * right-to-left text. Each measures its text, claims space with an ImGui item and paints through
 * the current text layer, or through the chrome text functions where there is none. Lines and
 * buttons leave their rectangle in area.last; right to left, same_line turns it into area.rtl_row,
 * which the next line or button uses up, so a row grows leftwards. Buttons and rows also add their
 * rectangle to the frame's widget list.
 */
#include "ui/filetab/file_tab_widgets.h"

#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/item_rect.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui::filetab {

namespace {

constexpr float kRecentRowMaxWidth = 700;
constexpr float kRecentRowHeight = 40;
constexpr float kButtonPadX = 12;
constexpr float kButtonPadY = 6;

// Draws a line of text at the cursor, at the start edge of a `width` wide column.
void text_at_cursor(PageArea& area, std::string_view text, float px, std::uint32_t colour)
{
    note_drawn_text(text);
    const TextSize size = shaped_text_size(px, text, area.rtl);
    ImVec2 at = ImGui::GetCursorScreenPos();
    float x = area.rtl ? at.x + area.width - size.width : at.x;
    // A place left by same_line overrides the column's edge: the text ends at rtl_row->x and takes
    // its top. The place is cleared once used, so the line after it starts at the column's edge
    // again.
    if (area.rtl && area.rtl_row) {
        x = area.rtl_row->x - size.width;
        at = ImVec2(x, area.rtl_row->y);
        ImGui::SetCursorScreenPos(at);
        area.rtl_row.reset();
    }
    shaped_text(px, Point2{x, at.y}, colour, text, area.rtl);
    // The Dummy claims the line's space and moves the cursor below it. Its width is held to the
    // column, so a long text does not widen the content, and to at least 1 pixel for an empty one.
    ImGui::Dummy(ImVec2(std::max(1.0f, std::min(size.width, area.width)), std::max(size.height, px)));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // Right to left the Dummy may stand at the column's left edge while the text is drawn at its
    // right, so the rectangle is built from the text's own x.
    area.last = Rect{{x, a.y}, {x + (b.x - a.x), b.y}};
}

}

// Measures with the same source shaped_text draws with; the two must choose alike, or
// right-aligned texts and button boxes would not fit the painted glyphs.
TextSize shaped_text_size(float px, std::string_view text, bool rtl)
{
    if (TextLayer* layer = current_text_layer()) {
        const ShapedLine line = layer->shape(text, px, rtl);
        return {static_cast<float>(line.width), static_cast<float>(line.height)};
    }
    const ChromeTextSize size = chrome_text_size(px, text, rtl);
    return {size.width, size.height};
}

void shaped_text(float px, Point2 top_left, std::uint32_t colour, std::string_view text, bool rtl)
{
    if (TextLayer* layer = current_text_layer()) {
        (void)layer->draw(top_left, text, px, colour, rtl);
        return;
    }
    chrome_text(ImGui::GetWindowDrawList(), px, ImVec2(top_left.x, top_left.y), colour, text, rtl);
}

void page_heading(PageArea& area, std::string_view english)
{
    text_at_cursor(area, tr(english), pt(26), area.palette.text);
    page_space(16);
}

void section_heading(PageArea& area, std::string_view english, float points)
{
    text_at_cursor(area, tr(english), pt(points), area.palette.text);
    page_space(points >= 15 ? 6 : 8);
}

void page_label(PageArea& area, std::string_view text, float points, std::uint32_t colour)
{
    text_at_cursor(area, text, pt(points), colour);
}

void page_space(float pixels) { ImGui::Dummy(ImVec2(1, pixels)); }

// Right to left the cursor stays put and only the place is noted: with the last item's left edge
// at 500 and a gap of 8, the next item ends at 492.
void same_line(PageArea& area, float gap)
{
    if (area.rtl)
        area.rtl_row = Point2{area.last.min.x - gap, area.last.min.y};
    else
        ImGui::SameLine(0, gap);
}

bool page_button(PageArea& area, const std::string& id, std::string_view caption, float points, bool selected,
                 bool enabled, std::optional<FixedAccessName> fixed)
{
    note_drawn_text(caption);
    const float px = pt(points);
    const TextSize size = shaped_text_size(px, caption, area.rtl);
    const ImVec2 box(size.width + 2 * kButtonPadX, std::max(size.height, px) + 2 * kButtonPadY);
    // Right to left, a button stands at the right edge, or before the last item of its row.
    if (area.rtl) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const Point2 end = area.rtl_row ? *area.rtl_row : Point2{at.x + area.width, at.y};
        ImGui::SetCursorScreenPos(ImVec2(end.x - box.x, end.y));
        area.rtl_row.reset();
    }
    // The button is submitted even when disabled, so it keeps its place in the layout; only the
    // click is dropped.
    bool clicked = ImGui::InvisibleButton(id.c_str(), box) && enabled;
    const bool hovered = enabled && ImGui::IsItemHovered();
    const Rect r = last_item_rect();
    WidgetAccessFrame& access = area.state.widget_access;
    if (fixed)
        (void)access_fixed_widget(access, *fixed, id, r, enabled);
    else
        (void)access_node_set_label(access, id, r, caption, enabled);
    // A press through the accessibility tree counts like a mouse click. It is asked for after the
    // widget is registered above, and not for a disabled button.
    clicked = clicked || (enabled && take_access_press(access, id));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const std::uint32_t fill = selected ? area.palette.accent_tint : hovered ? area.palette.hover_fill : area.palette.raised_fill;
    dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), fill, 4);
    dl->AddRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), selected ? area.palette.accent : area.palette.border, 4);
    shaped_text(px, Point2{r.min.x + kButtonPadX, r.min.y + (r.height() - size.height) / 2},
                enabled ? area.palette.text : area.palette.text_faint, caption, area.rtl);
    area.state.widgets.push_back({id, r, enabled, selected});
    area.last = r;
    return clicked;
}

bool recent_row(PageArea& area, const std::string& id, std::string_view name, std::string_view detail)
{
    const float w = std::min(area.width, kRecentRowMaxWidth);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    if (area.rtl)
        ImGui::SetCursorScreenPos(ImVec2(start.x + area.width - w, start.y));
    // ImGui asserts on an invisible button of zero width, so a column without width still gets 1
    // pixel.
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(w, 1.0f), kRecentRowHeight));
    const Rect r = last_item_rect();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered())
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), area.palette.hover_fill, 4);
    // The icon's centre stands 18 px in from the leading edge; the texts begin 40 px in.
    const float icon_cx = area.rtl ? r.max.x - 18 : r.min.x + 18;
    const float cy = (r.min.y + r.max.y) / 2;
    paint_icon(dl, Rect{{icon_cx - 11, cy - 11}, {icon_cx + 11, cy + 11}}, "printLayout", area.palette.text_muted,
               area.palette.accent);
    const float name_px = pt(13), detail_px = pt(11) * 0.9f;
    const TextSize name_size = shaped_text_size(name_px, name, area.rtl);
    const TextSize detail_size = shaped_text_size(detail_px, detail, area.rtl);
    const float name_x = area.rtl ? r.max.x - 40 - name_size.width : r.min.x + 40;
    const float detail_x = area.rtl ? r.max.x - 40 - detail_size.width : r.min.x + 40;
    // A long name or path is cut at the row's edge; the clip also stays within the one already in
    // force.
    dl->PushClipRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), true);
    shaped_text(name_px, Point2{name_x, r.min.y + 13 - name_size.height / 2}, area.palette.text, name, area.rtl);
    shaped_text(detail_px, Point2{detail_x, r.min.y + 29 - detail_size.height / 2}, area.palette.text_muted, detail,
                area.rtl);
    dl->PopClipRect();
    note_drawn_text(name);
    note_drawn_text(detail);
    area.state.widgets.push_back({id, r, true, false});
    return clicked;
}

}
