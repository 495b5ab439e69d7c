/*
 * Draws the short documents bar and returns the user's request instead of carrying it out, apart
 * from opening a file and going back to tabs, which are handled on the spot. Each frame
 * draw_document_chip finds the active row, tests the mouse, paints the chip and then, when other
 * documents are open, adds the count button and runs others_popup inside the popup. The width and
 * title helpers serve both the drawing and document_chip_row_width, so the room measured
 * beforehand is the room used. At most one action comes back per frame, and one from the popup
 * replaces one from the chip.
 */
#include "ui/chrome/document_chip.h"

#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace calvera::ui {

namespace {

// The chip is 28 high in a slot of 30, so 1 is left above and below it; a close box of 18 in a
// list row of 24 leaves 3.
constexpr float kChipHeight = 28, kTitleSize = 11.5f, kCloseBox = 18, kPopupWidth = 280, kRowHeight = 24;
constexpr std::int64_t kDayMs = 86'400'000;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// Filled by position in chip_colours. The members all have the same type, so a changed order here
// compiles silently and gives wrong colours unless both palettes change with it.
struct ChipColours {
    ImU32 fill, active_fill, border, text, muted, icon, hover, close_hover, accent, on_accent;
};

ChipColours chip_colours(bool dark)
{
    return dark ? ChipColours{IM_COL32(44, 45, 49, 255),  IM_COL32(52, 54, 58, 255),   IM_COL32(70, 72, 78, 255),
                              IM_COL32(225, 226, 228, 255), IM_COL32(150, 152, 156, 255), IM_COL32(214, 215, 218, 255),
                              IM_COL32(60, 63, 68, 255),  IM_COL32(90, 60, 64, 255),   IM_COL32(110, 170, 240, 255),
                              IM_COL32(20, 24, 30, 255)}
                : ChipColours{IM_COL32(244, 244, 244, 255), IM_COL32(255, 255, 255, 255), IM_COL32(208, 208, 208, 255),
                              IM_COL32(50, 49, 48, 255),    IM_COL32(120, 120, 120, 255), IM_COL32(60, 59, 58, 255),
                              IM_COL32(225, 228, 232, 255), IM_COL32(240, 205, 208, 255), IM_COL32(43, 87, 154, 255),
                              IM_COL32(255, 255, 255, 255)};
}

// A point `offset` in from the leading edge of `r`.
float from_start(const Rect& r, float offset, bool rtl) { return rtl ? r.max.x - offset : r.min.x + offset; }

// Adds a control to state.widgets with its screen rectangle. The last field marks the active one
// among the tabs of the full bar and stays false for everything recorded here.
void record(AppState& state, std::string id, const Rect& r, bool enabled)
{
    state.widgets.push_back({std::move(id), r, enabled, false});
}

// Two strokes reach 3.5 each way from the centre, so the cross is 7 across and stays well inside
// the 18 wide close box.
void paint_cross(ImDrawList* dl, ImVec2 centre, ImU32 colour)
{
    dl->AddLine(ImVec2(centre.x - 3.5f, centre.y - 3.5f), ImVec2(centre.x + 3.5f, centre.y + 3.5f), colour, 1.3f);
    dl->AddLine(ImVec2(centre.x + 3.5f, centre.y - 3.5f), ImVec2(centre.x - 3.5f, centre.y + 3.5f), colour, 1.3f);
}

// The list of the other documents and its actions, inside the open popup.
std::optional<DocumentsAction> others_popup(AppState& state, const std::vector<DocumentsRow>& others, bool rtl,
                                            const ChipColours& colours, std::int64_t now_ms)
{
    // Holds one request for the frame; a later assignment replaces an earlier one.
    std::optional<DocumentsAction> action;
    const std::string count = std::to_string(others.size());
    const std::array<FillArgument, 1> args{FillArgument{"count", count}};
    const std::string header = tr_fill(tr("Other open documents ({count})"), args);
    note_drawn_text(header);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ChromeTextSize extent = chrome_text_size(11, header, rtl);
        // Text painted through the draw list does not move ImGui's layout cursor, so this empty
        // item reserves the header's height, and its width holds the popup's content at 280.
        ImGui::Dummy(ImVec2(kPopupWidth, extent.height + 4));
        chrome_text(dl, 11, ImVec2(rtl ? at.x + kPopupWidth - extent.width : at.x, at.y + 2), colours.muted, header, rtl);
    }
    for (const DocumentsRow& row : others) {
        // ImGui ids are built from the document id, not the name, so two documents with the same
        // name still get separate rows and close boxes.
        const std::string id = std::to_string(row.id);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The row gives up 22 of the 280 to the close box and its gap, which leaves 258. In a
        // mirrored list the row starts 22 further right, because the close box then stands at the
        // left.
        const float row_width = kPopupWidth - kCloseBox - 4;
        const float row_x = rtl ? at.x + kCloseBox + 4 : at.x;
        ImGui::SetCursorScreenPos(ImVec2(row_x, at.y));
        if (ImGui::Selectable(("##doc.other:" + id).c_str(), false, 0, ImVec2(row_width, kRowHeight)))
            action = SelectTab{row.id};
        // The rectangle is read back from ImGui because a Selectable may widen its hit area beyond
        // the size asked for. Everything painted below is placed within it.
        const Rect box = last_item_rect();
        record(state, "doc.other:" + id, box, true);
        if (ImGui::IsItemHovered()) {
            // The text is empty when there is no edit time or the edit is a day old or more, and
            // then no tooltip is shown at all.
            if (const std::string when = other_document_hover_text(now_ms, row.last_edit_ms); !when.empty())
                show_tooltip(when, rtl);
        }
        // The name is the user's own and is not translated.
        const std::string label = row.modified ? "\u25CF " + row.name : row.name;
        note_drawn_text(row.name);
        const bool label_rtl = rtl;
        // The icon spans 6 to 22 from the leading edge. The two offsets swap when mirrored so that
        // the smaller x still comes first: with a right edge at 300 the icon runs from 278 to 294.
        paint_icon(dl, Rect{{from_start(box, rtl ? 22 : 6, rtl), box.min.y + 4}, {from_start(box, rtl ? 6 : 22, rtl), box.max.y - 4}},
                   "blankPage", colours.icon, colours.accent);
        const ChromeTextSize extent = chrome_text_size(12, label, label_rtl);
        const float text_x = rtl ? box.max.x - 28 - extent.width : box.min.x + 28;
        // Names are not shortened here, so the clip is what keeps a long one from running over the
        // close box.
        dl->PushClipRect(ImVec2(box.min.x + 4, box.min.y), ImVec2(box.max.x - 4, box.max.y), true);
        chrome_text(dl, 12, ImVec2(text_x, (box.min.y + box.max.y - extent.height) / 2), colours.text, label, label_rtl);
        dl->PopClipRect();
        // Its close box beside the row; the list stays open, so several can be closed in turn.
        const float close_x = rtl ? at.x : at.x + kPopupWidth - kCloseBox;
        ImGui::SetCursorScreenPos(ImVec2(close_x, at.y + (kRowHeight - kCloseBox) / 2));
        // An InvisibleButton does not close the popup when clicked, as a Selectable does by
        // default, and this is what keeps the list open.
        if (ImGui::InvisibleButton(("doc.other.close:" + id).c_str(), ImVec2(kCloseBox, kCloseBox)))
            action = CloseTab{row.id};
        const Rect close = last_item_rect();
        if (ImGui::IsItemHovered()) {
            // The draw list paints in call order, so the hover square has to be added before the
            // cross.
            dl->AddRectFilled(im(close.min), im(close.max), colours.close_hover, 4);
            show_tooltip(tr("Close"), rtl);
        }
        paint_cross(dl, ImVec2((close.min.x + close.max.x) / 2, (close.min.y + close.max.y) / 2), colours.muted);
        record(state, "doc.other.close:" + id, close, true);
        // Goes back to the left edge, one row below where this row began, since placing the two
        // controls by hand has left the cursor beside the close box.
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + kRowHeight));
        // An item of no height makes the layout take in the new cursor position and adds just the
        // item spacing before the next row.
        ImGui::Dummy(ImVec2(kPopupWidth, 0));
    }
    ImGui::Separator();
    // The three actions share one row and each closes the list.
    const float third = (kPopupWidth - 2 * ImGui::GetStyle().ItemSpacing.x) / 3;
    const ImVec2 row_at = ImGui::GetCursorScreenPos();
    // The loop below picks the action by index, so the order here decides what each entry does.
    // tr_noop only marks the English text; tr translates it when it is drawn.
    const std::array<std::pair<std::string_view, std::string_view>, 3> entries{
        {{"doc.others.new", tr_noop("+ New document")}, {"doc.others.open", tr_noop("Open...")},
         {"doc.others.tabs", tr_noop("Show all as tabs")}}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [id, english] = entries[i];
        const float offset = static_cast<float>(i) * (third + ImGui::GetStyle().ItemSpacing.x);
        // Mirrored, the first entry goes to the right end: with entries 88 wide it starts at 280 -
        // 0 - 88 = 192.
        ImGui::SetCursorScreenPos(ImVec2(rtl ? row_at.x + kPopupWidth - offset - third : row_at.x + offset, row_at.y));
        const std::string text(tr(english));
        note_drawn_text(text);
        const bool clicked = ImGui::Selectable(("##" + std::string(id)).c_str(), false, 0, ImVec2(third, kRowHeight));
        const Rect box = last_item_rect();
        record(state, std::string(id), box, true);
        const ChromeTextSize extent = chrome_text_size(11, text, rtl);
        dl->PushClipRect(im(box.min), im(box.max), true);
        chrome_text(dl, 11, ImVec2((box.min.x + box.max.x - extent.width) / 2, (box.min.y + box.max.y - extent.height) / 2),
                    colours.text, text, rtl);
        dl->PopClipRect();
        if (!clicked)
            continue;
        if (i == 0) {
            action = NewTab{};
        } else if (i == 1) {
            // Opening is dispatched at once and leaves `action` as it is, so the caller sees no
            // request; a failure is reported here as a notice.
            if (auto reply = dispatch_command(state, "file.open", json::Value::object()); !reply)
                show_notice(state, reply.error());
        } else {
            // The list is drawn only with at least two documents open, so clearing the flag is
            // enough for documents_bar_shows_chip to turn false.
            state.chrome.document_tabs.collapsed = false;
        }
        ImGui::CloseCurrentPopup();
    }
    // Choosing a document closes the list, while a CloseTab leaves it open for the next one.
    if (action && std::holds_alternative<SelectTab>(*action))
        ImGui::CloseCurrentPopup();
    return action;
}

}

bool documents_bar_shows_chip(const AppState& state, std::size_t documents)
{
    // With one document the chip shows whatever the flag says, so `collapsed` makes a difference
    // only with two or more.
    return documents == 1 || state.chrome.document_tabs.collapsed;
}

std::string document_chip_title(std::string_view name)
{
    return std::string(base::utf8::take_chars(name, kChipTitleChars));
}

float document_chip_width(float title_width, float available)
{
    // The 72 covers the text offset of 30, or 42 with the unsaved dot, and the 28 kept for the
    // close box. A title of 100 gives 172, one of 20 is raised to 116 and one of 300 is held at
    // 260.
    float width = std::clamp(title_width + 72, 116.0f, 260.0f);
    // The 52 leaves space for the count button of 46 and its gap of 4. With 200 available a chip
    // of 172 shrinks to 148; with 100 the result would be 48 and is raised to 60.
    if (width > available - 52)
        width = std::max(available - 52, 60.0f);
    return width;
}

std::vector<DocumentsRow> other_open_documents(const std::vector<DocumentsRow>& rows, std::uint64_t active_id)
{
    std::vector<DocumentsRow> out;
    for (const DocumentsRow& row : rows) {
        if (row.id != active_id)
            out.push_back(row);
    }
    // Edits at 500, none and 900 come out as 900, 500, none. Two rows without a time compare false
    // both ways and so count as equal, which the sort needs to keep their order.
    std::stable_sort(out.begin(), out.end(), [](const DocumentsRow& a, const DocumentsRow& b) {
        if (a.last_edit_ms.has_value() != b.last_edit_ms.has_value())
            return a.last_edit_ms.has_value();
        return a.last_edit_ms && *a.last_edit_ms > *b.last_edit_ms;
    });
    return out;
}

std::string other_document_hover_text(std::int64_t now_ms, const std::optional<std::int64_t>& last_edit_ms)
{
    if (!last_edit_ms)
        return {};
    const std::int64_t age = std::max<std::int64_t>(0, now_ms - *last_edit_ms);
    // A bare time of day would be ambiguous from a full day on, when yesterday's 14:05 would read
    // as today's, so an age of exactly one day already gives nothing.
    if (age >= kDayMs)
        return {};
    const std::time_t seconds = static_cast<std::time_t>(*last_edit_ms / 1000);
    std::tm local{};
    // localtime_r writes into the caller's own struct instead of a buffer shared by the process. A
    // time it can't convert gives no hover text.
    if (!localtime_r(&seconds, &local))
        return {};
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

// Must add up the same parts as draw_document_chip: the chip, a gap of 4 and the button. A chip of
// 172 alone takes 172, and with other documents open 172 + 4 + 46 = 222.
float document_chip_row_width(const std::vector<DocumentsRow>& rows, float available)
{
    const auto active = std::find_if(rows.begin(), rows.end(), [](const DocumentsRow& r) { return r.active; });
    if (active == rows.end())
        return 0;
    const std::string title = document_chip_title(active->name);
    // The title is measured in the direction of its own first strong character, not the
    // interface's, just as it is when drawn.
    const float chip = document_chip_width(chrome_text_size(kTitleSize, title, doc::first_strong_char_class(title)).width, available);
    return rows.size() > 1 ? chip + 4 + kOthersButtonWidth : chip;
}

std::optional<DocumentsAction> draw_document_chip(AppState& state, const std::vector<DocumentsRow>& rows, float start,
                                                  float top, float available, bool enabled, std::int64_t now_ms)
{
    const auto active = std::find_if(rows.begin(), rows.end(), [](const DocumentsRow& r) { return r.active; });
    if (active == rows.end())
        return std::nullopt;
    const bool rtl = interface_is_rtl(state);
    const ChipColours colours = chip_colours(interface_is_dark(state));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::optional<DocumentsAction> action;

    const std::string title = document_chip_title(active->name);
    const ChromeTextSize title_extent = chrome_text_size(kTitleSize, title, doc::first_strong_char_class(title));
    const float width = document_chip_width(title_extent.width, available);
    const Rect slot = rtl ? Rect{{start - width, top}, {start, top + kChipSlotHeight}}
                          : Rect{{start, top}, {start + width, top + kChipSlotHeight}};
    // The slot takes the mouse and is what gets recorded; the slightly lower chip inside it is
    // only what is painted.
    const Rect chip{{slot.min.x, slot.min.y + (kChipSlotHeight - kChipHeight) / 2},
                    {slot.max.x, slot.min.y + (kChipSlotHeight + kChipHeight) / 2}};
    const float mid = (chip.min.y + chip.max.y) / 2;

    // The close box first, so that the chip under it does not take its click.
    const float close_centre = rtl ? chip.min.x + 14 : chip.max.x - 14;
    const Rect close{{close_centre - kCloseBox / 2, mid - kCloseBox / 2}, {close_centre + kCloseBox / 2, mid + kCloseBox / 2}};
    ImGui::SetCursorScreenPos(im(close.min));
    // `enabled` is tested after the call so that the button is submitted even while the bar is
    // disabled: the click is dropped but hovering still works.
    const bool close_clicked = ImGui::InvisibleButton(("nv_ws_tab_close" + std::to_string(active->id)).c_str(),
                                                      ImVec2(close.width(), close.height())) && enabled;
    // IsItemHovered speaks of the last submitted item, so it has to be read before the chip's own
    // button is added.
    const bool close_hovered = ImGui::IsItemHovered();
    // The chip's button serves only for hovering. Its click is discarded, as the document it
    // stands for is already the active one.
    ImGui::SetCursorScreenPos(im(slot.min));
    (void)ImGui::InvisibleButton("doc.chip", ImVec2(slot.width(), slot.height()));
    const bool chip_hovered = ImGui::IsItemHovered() && !close_hovered;
    const ImU32 fill = chip_hovered ? colours.hover : colours.active_fill;
    dl->AddRectFilled(im(chip.min), im(chip.max), fill, 7);
    dl->AddRect(im(chip.min), im(chip.max), colours.border, 7, 0, 1);
    paint_icon(dl, Rect{{from_start(chip, 18, rtl) - 8, mid - 8}, {from_start(chip, 18, rtl) + 8, mid + 8}}, "blankPage",
               colours.icon, colours.accent);
    // The icon ends 26 from the leading edge and the title starts at 30. The unsaved dot reaches
    // from 29.5 to 36.5, so it pushes the title on to 42.
    float text_offset = 30;
    if (active->modified) {
        dl->AddCircleFilled(ImVec2(from_start(chip, 33, rtl), mid), 3.5f, colours.accent);
        text_offset = 42;
    }
    note_drawn_text(title);
    const bool title_rtl = doc::first_strong_char_class(title);
    // What remains between the text offset and the close box: a chip of 172 without the dot leaves
    // 172 - 30 - 28 = 114. A chip of 60 with the dot would give -10 and is held at 0.
    const float text_room = std::max(0.0f, chip.width() - text_offset - 28);
    const float text_x = rtl ? chip.max.x - text_offset - std::min(title_extent.width, text_room) : chip.min.x + text_offset;
    dl->PushClipRect(ImVec2(rtl ? chip.min.x + 28 : chip.min.x + text_offset, chip.min.y),
                     ImVec2(rtl ? chip.max.x - text_offset : chip.max.x - 28, chip.max.y), true);
    chrome_text(dl, kTitleSize, ImVec2(text_x, mid - 8.165f), colours.text, title, title_rtl);
    dl->PopClipRect();
    if (close_hovered) {
        dl->AddRectFilled(im(close.min), im(close.max), colours.close_hover, 4);
        show_tooltip(tr("Close"), rtl);
    }
    paint_cross(dl, ImVec2(close_centre, mid), colours.muted);
    record(state, "doc.chip", slot, enabled);
    record(state, "doc.chip.close", close, enabled);
    if (close_clicked)
        action = CloseTab{active->id};

    const std::vector<DocumentsRow> others = other_open_documents(rows, active->id);
    if (others.empty())
        return action;
    // The gap of 4 and the button's width here are the ones document_chip_row_width adds.
    const float button_start = rtl ? slot.min.x - 4 : slot.max.x + 4;
    const Rect button_slot = rtl ? Rect{{button_start - kOthersButtonWidth, top}, {button_start, top + kChipSlotHeight}}
                                 : Rect{{button_start, top}, {button_start + kOthersButtonWidth, top + kChipSlotHeight}};
    const Rect button{{button_slot.min.x, mid - kChipHeight / 2}, {button_slot.max.x, mid + kChipHeight / 2}};
    ImGui::SetCursorScreenPos(im(button_slot.min));
    const bool opened = ImGui::InvisibleButton("doc.others", ImVec2(button_slot.width(), button_slot.height())) && enabled;
    const std::string count = std::to_string(others.size());
    if (ImGui::IsItemHovered()) {
        dl->AddRectFilled(im(button.min), im(button.max), colours.hover, 6);
        const std::array<FillArgument, 1> args{FillArgument{"count", count}};
        show_tooltip(tr_fill(tr("{count} other open documents"), args), rtl);
    }
    // Within the 46 wide button the icon covers 5 to 23 and the badge 25 to 43, both counted from
    // the leading edge.
    const float icon_x = from_start(button, 14, rtl);
    paint_icon(dl, Rect{{icon_x - 9, mid - 9}, {icon_x + 9, mid + 9}}, "blankPage", colours.icon, colours.accent);
    const float badge_x = from_start(button, 34, rtl);
    dl->AddRectFilled(ImVec2(badge_x - 9, mid - 8), ImVec2(badge_x + 9, mid + 8), colours.accent, 8);
    const ChromeTextSize count_extent = chrome_text_size(11, count, false);
    chrome_text(dl, 11, ImVec2(badge_x - count_extent.width / 2, mid - count_extent.height / 2), colours.on_accent, count,
                false);
    note_drawn_text(count);
    record(state, "doc.others", button_slot, enabled);
    // The click only marks the popup as open; BeginPopup below runs every frame and needs the same
    // name in the same window to find it.
    if (opened)
        ImGui::OpenPopup("doc_others_popup");
    // Applies to the next window begun, so it must come right before BeginPopup. Mirrored, the 16
    // is the popup's padding of 8 on both sides, which lines its right edge up with the button's.
    ImGui::SetNextWindowPos(ImVec2(rtl ? button.max.x - kPopupWidth - 16 : button.min.x, button.max.y + 2));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
    const bool popup = ImGui::BeginPopup("doc_others_popup");
    // The popup takes its padding and border when it begins, so both are popped at once, whether
    // or not it is open, and its contents are not affected.
    ImGui::PopStyleVar(2);
    if (popup) {
        // A request from the list replaces a click on the chip's close box in the same frame.
        if (auto asked = others_popup(state, others, rtl, colours, now_ms))
            action = std::move(asked);
        ImGui::EndPopup();
    }
    return action;
}

}
