/*
 * Draws the Recent work list as tiles, lines or a table, and turns presses and keys into actions.
 * A row is an invisible ImGui button with its frame, picture and texts painted over it;
 * row_interaction then reads that button's state. Nothing here changes the selection or the
 * preferences: the functions read f.view and append to f.actions, whose entries
 * recent_work_perform carries out in terms of the selection. A drag gesture, a menu request and a
 * wanted picture are noted in FileTabState directly.
 */
#include "ui/filetab/recent_work_internal.h"

#include "ui/i18n/i18n.h"
#include "ui/filetab/hover_cards.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/picture_texture.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace calvera::ui::filetab {

using namespace recent_work_detail;

namespace {

constexpr std::string_view kUnavailable = tr_noop("Preview unavailable");
constexpr std::string_view kRecoveryCopy = tr_noop("Recovery copy");
constexpr std::string_view kSavedFile = tr_noop("Saved file");

// The rectangle text painter: one line, vertically centred, cut with "…" when too wide, aligned to
// the end edge in the Arabic interface.
void rect_text(const Frame& f, Rect r, std::string_view text, float points, std::uint32_t colour)
{
    if (text.empty() || r.width() <= 0)
        return;
    note_drawn_text(text);
    const float px = pt(points);
    std::string shown(text);
    TextSize size = shaped_text_size(px, shown, f.area.rtl);
    // The text is measured again with the ellipsis after each cut, as the width of shaped text
    // does not follow from its length. When nothing else fits, the ellipsis stands alone.
    if (size.width > r.width()) {
        std::string cut(text);
        while (!cut.empty()) {
            cut.pop_back();
            while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
                cut.pop_back();
            shown = cut + "\xE2\x80\xA6";
            size = shaped_text_size(px, shown, f.area.rtl);
            if (size.width <= r.width())
                break;
        }
        if (cut.empty())
            shown = "\xE2\x80\xA6";
    }
    const float x = f.area.rtl ? r.max.x - size.width : r.min.x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // A lone ellipsis can still be wider than the rectangle, so the clip keeps it from running
    // over its neighbours.
    dl->PushClipRect(im(r.min), im(r.max), true);
    shaped_text(px, Point2{x, r.min.y + (r.height() - size.height) / 2}, colour, shown, f.area.rtl);
    dl->PopClipRect();
}

void upload(RecentPreview& entry)
{
    if (entry.texture || !entry.picture)
        return;
    entry.texture = upload_rgba_texture(entry.width, entry.height, entry.picture->data.data());
    // The pixels are let go once they are uploaded; width and height stay in the entry, as
    // paint_preview fits the picture by them.
    entry.picture.reset();
}

}

namespace recent_work_detail {

void spinner(ImDrawList* dl, ImVec2 centre, std::uint32_t colour)
{
    // Six radians a second is one turn in about 1.05 seconds; the arc of 4.2 radians covers about
    // 240 degrees, and the gap makes the turning visible.
    const float turn = static_cast<float>(ImGui::GetTime()) * 6.0f;
    dl->PathArcTo(centre, pt(7), turn, turn + 4.2f, 20);
    dl->PathStroke(colour, false, 2.0f);
}

// Paints a row's first page into `r`, or a placeholder; a picture not made yet is asked for,
// only for rectangles that can be seen.
void paint_preview(const Frame& f, const RecentRow& row, Rect r, bool large, const std::string& id)
{
    if (!ImGui::IsRectVisible(im(r.min), im(r.max)))
        return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    bool shown = false;
    RecentPreview* entry = f.tab.previews.find(row.key);
    // Tested before the picture, so a row that is not available gets the text even when a picture
    // of it is kept, and neither it nor a failed one reaches want below.
    if (!row.available || (entry && entry->failed())) {
        rect_text(f, r, tr(kUnavailable), large ? 13 : 10, f.area.palette.text_muted);
    } else if (entry) {
        upload(*entry);
        const FittedImage fit = fit_preview(r.min.x, r.min.y, r.width(), r.height(), static_cast<float>(entry->width),
                                            static_cast<float>(entry->height));
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(entry->texture)), ImVec2(fit.left, fit.top),
                     ImVec2(fit.left + fit.width, fit.top + fit.height));
        dl->AddRect(ImVec2(fit.left, fit.top), ImVec2(fit.left + fit.width, fit.top + fit.height), f.area.palette.border);
        shown = true;
    } else {
        f.tab.previews.want(row.key);
        spinner(dl, ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2), f.area.palette.accent);
        if (large)
            rect_text(f, Rect{{r.min.x, r.max.y - pt(24)}, {r.max.x, r.max.y - pt(2)}}, tr("Loading preview\xE2\x80\xA6"), 12,
                      f.area.palette.text_muted);
    }
    f.area.state.widgets.push_back({id, r, row.available, shown});
}

}

namespace {

// What a press on a row's rectangle does: select (with the keys held), open on a double click,
// select an unselected row under a secondary click.
void row_interaction(const Frame& f, const RecentRow& row)
{
    const bool ctrl = f.mods.ctrl || ImGui::GetIO().KeyCtrl;
    const bool shift = f.mods.shift || ImGui::GetIO().KeyShift;
    // A plain press on a row of a larger selection may start dragging the whole selection, so it
    // selects the row alone only when the button comes up without a drag.
    const bool keeps_selection = f.view.is_selected(row.key) && f.view.selected.size() > 1;
    // ImGui keeps the farthest distance since the press squared, hence the squared threshold. With
    // a threshold of 6, a pointer that strayed 5 pixels gives 25 < 36 and the release counts as a
    // click; at 6 or more it was a drag.
    const float threshold = ImGui::GetIO().MouseDragThreshold;
    // The second press of a double click is also a click for IsItemClicked, so this case must come
    // first. The row is selected alone before the open, as RecentOpen carries no key and takes the
    // selection it finds.
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        f.actions.push_back(RecentSelect{row.key, false, false});
        f.actions.push_back(RecentOpen{});
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !(keeps_selection && !ctrl && !shift)) {
        f.actions.push_back(RecentSelect{row.key, ctrl, shift});
    } else if (ImGui::IsItemDeactivated() && keeps_selection && !ctrl && !shift &&
               ImGui::GetIO().MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold) {
        f.actions.push_back(RecentSelect{row.key, false, false});
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        // A selected row keeps the whole selection for the menu to act on. Only a flag is set
        // here: ImGui ties a popup's name to the id stack, and this row may be drawn inside a
        // PushID, so row_menu does the opening.
        if (!f.view.is_selected(row.key))
            f.actions.push_back(RecentSelect{row.key, false, false});
        f.tab.recent_menu_requested = true;
    }
    // The row's card while the pointer rests on it, not while a button is held or a menu is open.
    if (ImGui::IsItemHovered() && !ImGui::IsAnyMouseDown() && !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId))
        show_hover_card(f.area, recent_row_card(row, ImGui::GetIO().DisplaySize.x / pt(1),
                                                [](std::string_view english) { return std::string(tr(english)); }));
    // A drag that starts on a row takes the selection out of the window when the row is in it, and
    // the row alone otherwise.
    DragOutFlow& drag = f.tab.drag_out;
    // gesture_taken lets one press start one drag, though IsMouseDragging holds on every frame of
    // the movement. The keys only wait here; drag_pending_rows takes them and puts them in the
    // list's order.
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !drag.gesture_taken && !f.view.busy) {
        drag.gesture_taken = true;
        if (f.view.is_selected(row.key)) {
            drag.pending_keys = f.view.selected;
        } else {
            f.actions.push_back(RecentSelect{row.key, false, false});
            drag.pending_keys = std::vector<std::string>{row.key};
        }
    }
}

// The menu a secondary click on a row opens, over the selection (the clicked row joins it first).
constexpr std::string_view kRowMenu = "nv-recent-row-menu";

bool row_menu_item(const Frame& f, std::string_view id, std::string_view english, bool enabled)
{
    const std::string_view label = tr(english);
    note_drawn_text(label);
    const float px = ImGui::GetFontSize();
    const TextSize size = shaped_text_size(px, label, f.area.rtl);
    const float width = std::max(pt(200), size.width + 24);
    // ImGui shows nothing of a label after ## but still makes the id from it; the visible label is
    // painted below, so that it goes through text shaping.
    const std::string hidden = "##" + std::string(id);
    const bool hit = ImGui::Selectable(hidden.c_str(), false, enabled ? 0 : ImGuiSelectableFlags_Disabled,
                                       ImVec2(width, size.height + 6));
    const Rect r = last_item_rect();
    const float x = f.area.rtl ? r.max.x - 8 - size.width : r.min.x + 8;
    shaped_text(px, Point2{x, r.min.y + 3}, enabled ? f.area.palette.text : f.area.palette.text_faint, label, f.area.rtl);
    f.area.state.widgets.push_back({"filetab.work.menu." + std::string(id), r, enabled, false});
    return hit && enabled;
}

}

namespace recent_work_detail {

void row_menu(const Frame& f)
{
    // The popup is opened at the same id level as BeginPopup below, which would not find it
    // otherwise. The request is cleared at once, or the menu would be opened again on each frame.
    if (f.tab.recent_menu_requested) {
        ImGui::OpenPopup(std::string(kRowMenu).c_str());
        f.tab.recent_menu_requested = false;
    }
    if (!ImGui::BeginPopup(std::string(kRowMenu).c_str()))
        return;
    // Opening and saving wait for a running batch to end; removing and copying paths need only a
    // selection.
    const bool any = !f.view.selected.empty();
    if (row_menu_item(f, "open", tr_noop("Open"), any && !f.view.busy))
        f.actions.push_back(RecentOpen{});
    if (row_menu_item(f, "saveAs", tr_noop("Save As\xE2\x80\xA6"), any && !f.view.busy))
        f.actions.push_back(RecentSave{});
    if (row_menu_item(f, "delete", tr_noop("Remove from Recent work"), any))
        f.actions.push_back(RecentDelete{});
    if (row_menu_item(f, "copyPath", tr_noop("Copy path"), any)) {
        // The files' paths, one a line in list order; recovery copies have none to give.
        std::string paths;
        // rfind from position 0 matches only at the start, and 5 is the length of "file:", so
        // "file:/a/b.pdf" gives "/a/b.pdf". With only recovery copies selected, the clipboard is
        // set to empty text.
        for (const RecentRow& row : f.view.rows) {
            if (f.view.is_selected(row.key) && row.key.rfind("file:", 0) == 0)
                paths += (paths.empty() ? "" : "\n") + row.key.substr(5);
        }
        ImGui::SetClipboardText(paths.c_str());
    }
    ImGui::Separator();
    if (row_menu_item(f, "selectAll", tr_noop("Select All"), !f.view.rows.empty()))
        f.actions.push_back(RecentSelectAll{});
    if (row_menu_item(f, "refresh", tr_noop("Refresh"), true))
        f.actions.push_back(RecentRefresh{});
    ImGui::EndPopup();
}

}

namespace {

// Call this right after the row's button, since IsItemHovered speaks of the last item submitted.
// The selection's tint goes before the hover fill, and the focus outline can go with either.
void row_frame(const Frame& f, Rect r, const RecentRow& row)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool selected = f.view.is_selected(row.key);
    const bool focused = f.view.focused == row.key;
    if (selected)
        dl->AddRectFilled(im(r.min), im(r.max), f.area.palette.accent_tint, 6);
    else if (ImGui::IsItemHovered())
        dl->AddRectFilled(im(r.min), im(r.max), f.area.palette.hover_fill, 6);
    if (focused)
        dl->AddRect(im(r.min), im(r.max), f.area.palette.accent, 6, 0, 1.5f);
}

}

namespace recent_work_detail {

std::string_view kind_of(const RecentRow& row) { return tr(row.recoveryCopy ? kRecoveryCopy : kSavedFile); }

}

namespace {

void thumbnail_tile(const Frame& f, const RecentRow& row, std::size_t index)
{
    // The floor of 1 keeps the button's width above zero, which ImGui's InvisibleButton requires,
    // when the region has no room left.
    const float w = std::min(std::max(ImGui::GetContentRegionAvail().x, 1.0f), pt(144));
    const std::string id = "filetab.work.row." + std::to_string(index);
    ImGui::InvisibleButton(id.c_str(), ImVec2(w, pt(202)), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const Rect r = last_item_rect();
    row_frame(f, r, row);
    // A full tile of 144 points leaves 132 after the margin and is capped at 106; a tile squeezed
    // to 100 gets a picture 88 wide. Being centred, it needs no mirroring right to left.
    const float tw = std::min(std::max(w - pt(12), 1.0f), pt(106));
    const float cx = (r.min.x + r.max.x) / 2;
    paint_preview(f, row, Rect{{cx - tw / 2, r.min.y + pt(8)}, {cx + tw / 2, r.min.y + pt(148)}}, false,
                  "filetab.work.preview." + std::to_string(index));
    rect_text(f, Rect{{r.min.x + pt(7), r.min.y + pt(152)}, {r.max.x - pt(7), r.min.y + pt(175)}}, row.name, 12,
              f.area.palette.text);
    rect_text(f, Rect{{r.min.x + pt(7), r.min.y + pt(176)}, {r.max.x - pt(7), r.min.y + pt(196)}}, kind_of(row), 10.5f,
              f.area.palette.text_muted);
    f.area.state.widgets.push_back({id, r, true, f.view.is_selected(row.key)});
    // The painting since the button must add no ImGui item, or the press tests would ask about
    // that item instead.
    row_interaction(f, row);
}

void list_row(const Frame& f, const RecentRow& row, std::size_t index)
{
    const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const std::string id = "filetab.work.row." + std::to_string(index);
    ImGui::InvisibleButton(id.c_str(), ImVec2(w, pt(78)), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const Rect r = last_item_rect();
    row_frame(f, r, row);
    // The picture at the leading edge; the texts beside it.
    const float text_w = std::max(w - pt(76), 1.0f);
    // In a row 400 points wide the texts get 324: from 66 to 390, or mirrored from 10 to 334 with
    // the picture from 345 to 392.
    Rect picture{{r.min.x + pt(8), r.min.y + pt(5)}, {r.min.x + pt(55), r.min.y + pt(71)}};
    float text_left = r.min.x + pt(66);
    if (f.area.rtl) {
        picture = Rect{{r.max.x - pt(55), picture.min.y}, {r.max.x - pt(8), picture.max.y}};
        text_left = r.max.x - pt(66) - text_w;
    }
    paint_preview(f, row, picture, false, "filetab.work.preview." + std::to_string(index));
    auto line = [&](float top, float bottom) { return Rect{{text_left, r.min.y + pt(top)}, {text_left + text_w, r.min.y + pt(bottom)}}; };
    rect_text(f, line(4, 28), row.name, 13, f.area.palette.text);
    rect_text(f, line(28, 47), kind_of(row), 11, f.area.palette.text_muted);
    // One time is shown: recoveryTime if there is one, else lastOpened, else modified. With none
    // of them the line stays empty.
    const std::optional<std::string>& when = row.recoveryTime ? row.recoveryTime : row.lastOpened ? row.lastOpened : row.modified;
    if (when)
        rect_text(f, line(49, 68), *when, 11, f.area.palette.text_muted);
    f.area.state.widgets.push_back({id, r, true, f.view.is_selected(row.key)});
    row_interaction(f, row);
}

void details_table(const Frame& f)
{
    // Below 680 points the table keeps its width and reaches past the available region instead of
    // squeezing the columns.
    const float width = std::max(ImGui::GetContentRegionAvail().x, pt(680));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, pt(30)));
    const Rect header{{start.x, start.y}, {start.x + width, start.y + pt(30)}};
    struct Column {
        std::string_view label;
        float share;
        std::optional<SortKey> sorts;
    };
    // The shares add up to 1. A column without a sort key is a plain heading that takes no press.
    // The order must match the `values` array built for each row, as both are indexed by the
    // column number.
    static constexpr std::array<Column, 5> kColumns = {{{tr_noop("Name"), 0.36f, SortKey::Name},
                                                        {tr_noop("Type"), 0.13f, std::nullopt},
                                                        {tr_noop("Modified"), 0.22f, SortKey::Modified},
                                                        {tr_noop("Last opened"), 0.22f, SortKey::Opened},
                                                        {tr_noop("Pages"), 0.07f, std::nullopt}}};
    // Of the 58 points left out, 40 are the gutter before the first column. At 680 points, 622 are
    // shared out: Name starts at 40 and is 223.92 - 8 = 215.92 wide, Type starts at 263.92, and
    // Pages ends at 654.
    const float a = std::max(width - pt(58), 1.0f);
    // The columns from the leading edge, behind a 40-point gutter for the document's picture.
    auto cell = [&](const Rect& strip, std::size_t column) {
        float offset = pt(40);
        for (std::size_t i = 0; i < column; ++i)
            offset += kColumns[i].share * a;
        const float cw = std::max(kColumns[column].share * a - pt(8), 1.0f);
        if (f.area.rtl)
            return Rect{{strip.max.x - offset - cw, strip.min.y}, {strip.max.x - offset, strip.max.y}};
        return Rect{{strip.min.x + offset, strip.min.y}, {strip.min.x + offset + cw, strip.max.y}};
    };
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        const Rect r = cell(header, c);
        rect_text(f, r, tr(kColumns[c].label), 11.5f, f.area.palette.text);
        if (!kColumns[c].sorts)
            continue;
        ImGui::SetCursorScreenPos(im(r.min));
        const std::string id = "filetab.work.heading." + std::string(sort_key_to_json(*kColumns[c].sorts));
        if (ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height())))
            f.actions.push_back(heading_click(*kColumns[c].sorts, f.view));
        f.area.state.widgets.push_back({id, r, true, f.view.sort == *kColumns[c].sorts});
    }
    // The heading buttons moved the cursor, so it is put back to start the rows right under the
    // header.
    ImGui::SetCursorScreenPos(ImVec2(start.x, header.max.y));
    for (std::size_t i = 0; i < f.view.rows.size(); ++i) {
        const RecentRow& row = f.view.rows[i];
        const std::string id = "filetab.work.row." + std::to_string(i);
        ImGui::InvisibleButton(id.c_str(), ImVec2(width, pt(40)), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        const Rect r = last_item_rect();
        row_frame(f, r, row);
        Rect icon{{r.min.x + pt(7), r.min.y + pt(3)}, {r.min.x + pt(30), r.min.y + pt(36)}};
        if (f.area.rtl)
            icon = Rect{{r.max.x - pt(30), icon.min.y}, {r.max.x - pt(7), icon.max.y}};
        paint_preview(f, row, icon, false, "filetab.work.preview." + std::to_string(i));
        const std::string unknown(tr(kUnknown));
        // Name and type are shown as they are; a missing time or page count reads as the
        // translated "Unknown".
        const std::array<std::string, 5> values = {row.name, row.type, row.modified.value_or(unknown),
                                                   row.lastOpened.value_or(unknown),
                                                   row.pages ? std::to_string(*row.pages) : unknown};
        for (std::size_t c = 0; c < values.size(); ++c)
            rect_text(f, cell(r, c), values[c], 11.5f, f.area.palette.text);
        f.area.state.widgets.push_back({id, r, true, f.view.is_selected(row.key)});
        row_interaction(f, row);
    }
}

}

namespace recent_work_detail {

void list_content(const Frame& f)
{
    if (f.view.view == ViewMode::Details) {
        details_table(f);
        return;
    }
    if (f.view.view == ViewMode::List) {
        for (std::size_t i = 0; i < f.view.rows.size(); ++i) {
            // The row's key joins its place in the ImGui id, so when the list changes under a held
            // button, another document that moves into the place does not take over the press.
            ImGui::PushID(f.view.rows[i].key.c_str());
            list_row(f, f.view.rows[i], i);
            ImGui::PopID();
        }
        return;
    }
    const float avail = ImGui::GetContentRegionAvail().x;
    // Columns are counted in points, so the width is divided by the pixels of one point. The
    // result is a divisor below and has to be at least 1.
    const std::size_t per_line = thumbnail_columns(avail / pt(1));
    // This is the width thumbnail_tile works out for itself; a change there has to be made here
    // too, or right-to-left lines no longer end at the right edge.
    const float tile = std::min(std::max(avail, 1.0f), pt(144));
    for (std::size_t i = 0; i < f.view.rows.size(); ++i) {
        const std::size_t column = i % per_line;
        if (column != 0)
            ImGui::SameLine(0, pt(8));
        else if (f.area.rtl) {
            // Right to left, each line of tiles starts at the right edge.
            const float line_width = static_cast<float>(std::min(per_line, f.view.rows.size() - i)) * (tile + pt(8)) - pt(8);
            // The gap after the last tile is not counted: at one pixel a point, two tiles of 144
            // with gaps of 8 take 2 * 152 - 8 = 296, so in a region 640 wide the line moves right
            // by 344.
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(avail - line_width, 0.0f));
        }
        // Right to left, the tiles of a line are drawn from its end, so the first stands rightmost.
        const std::size_t line_start = i - column;
        const std::size_t line_count = std::min(per_line, f.view.rows.size() - line_start);
        const std::size_t shown = f.area.rtl ? line_start + (line_count - 1 - column) : i;
        ImGui::PushID(f.view.rows[shown].key.c_str());
        thumbnail_tile(f, f.view.rows[shown], shown);
        ImGui::PopID();
    }
}

// The page's keys while no text field has the keyboard: Enter or Ctrl+O opens the selection,
// Delete removes it from the list and Ctrl+Z brings the last removal back, Ctrl+A selects every
// row, F5 looks at the files again, and the arrows, Home, End and the page keys move the focus
// (with Shift, the selection with it).
void list_keys(const Frame& f)
{
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput)
        return;
    if (f.view.busy) {
        // While a batch runs only Escape works, and only on a batch that can be cancelled.
        const bool escape = std::any_of(f.tab.key_presses.begin(), f.tab.key_presses.end(), [](const KeyEvent& key) {
            return key.key.name == "Escape" && !key.repeat;
        });
        if (escape && f.view.cancellable)
            f.actions.push_back(RecentCancel{});
        return;
    }
    // Taken once for the frame: the keys below only queue actions, so none of them changes the
    // selection before the next key is looked at.
    const bool any = !f.view.selected.empty();
    // A page of rows, as many as the list shows at once in the window.
    const auto page_rows = static_cast<std::int64_t>(std::max(1.0f, io.DisplaySize.y / pt(40) - 4));
    // A page is the window's height in rows of 40 points, less 4: at one pixel a point, a window
    // 900 high gives 22.5 - 4 = 18.5, cut to 18.
    for (const KeyEvent& key : f.tab.key_presses) {
        const Modifiers& m = key.modifiers;
        const std::string& name = key.key.name;
        if (m.alt)
            continue;
        // Every path in here ends in continue, so a chord such as Ctrl+Enter never falls through
        // to the plain keys.
        if (m.ctrl || m.command) {
            // Ctrl+S and Ctrl+Shift+S save copies of the selection where the user says.
            if (name == "KeyS" && any && !key.repeat) {
                f.actions.push_back(RecentSave{});
                continue;
            }
            // Shift is turned away only after Ctrl+S had its turn, so Ctrl+Shift+S saves while
            // Ctrl+Shift+Z does not undo.
            if (m.shift)
                continue;
            if (name == "KeyO" && any)
                f.actions.push_back(RecentOpen{});
            else if (name == "KeyZ" && f.view.undo_available)
                f.actions.push_back(RecentUndo{});
            else if (name == "KeyA")
                f.actions.push_back(RecentSelectAll{});
            continue;
        }
        // These keys act once however long they are held, while held arrows and page keys go on
        // moving the focus.
        if (key.repeat && (name == "Enter" || name == "Delete" || name == "F5"))
            continue;
        if (name == "Enter" && any)
            f.actions.push_back(RecentOpen{});
        else if (name == "Delete" && any)
            f.actions.push_back(RecentDelete{});
        else if (name == "F5")
            f.actions.push_back(RecentRefresh{});
        else if (name == "ArrowDown")
            f.actions.push_back(RecentMove{RecentMoveTo::By, 1, m.shift});
        else if (name == "ArrowUp")
            f.actions.push_back(RecentMove{RecentMoveTo::By, -1, m.shift});
        else if (name == "PageDown")
            f.actions.push_back(RecentMove{RecentMoveTo::By, page_rows, m.shift});
        else if (name == "PageUp")
            f.actions.push_back(RecentMove{RecentMoveTo::By, -page_rows, m.shift});
        else if (name == "Home")
            f.actions.push_back(RecentMove{RecentMoveTo::First, 0, m.shift});
        else if (name == "End")
            f.actions.push_back(RecentMove{RecentMoveTo::Last, 0, m.shift});
    }
}

}

}
