#include "ui/filetab/recent_work_page.h"

#include "ui/dialogs/file_dialogs.h"
#include "engine/io/open_save.h"
#include "engine/recovery/client.h"
#include "engine/recovery/session_recovery.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/hover_cards.h"
#include "ui/filetab/recent_batch.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/tooltip.h"
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace calvera::ui::filetab {

namespace {

constexpr std::string_view kUnavailable = tr_noop("Preview unavailable");
constexpr std::string_view kUnknown = tr_noop("Unknown");
constexpr std::string_view kRecoveryCopy = tr_noop("Recovery copy");
constexpr std::string_view kSavedFile = tr_noop("Saved file");
constexpr std::string_view kRemoved =
    tr_noop("Removed from Recent work. Original files and recovery copies are kept. Use Undo to restore.");

struct SortChoice {
    SortKey key;
    std::string_view id;
    std::string_view label;
};
constexpr SortChoice kSortChoices[] = {
    {SortKey::Recent, "recent", tr_noop("Recent activity")}, {SortKey::Name, "name", tr_noop("Name")},
    {SortKey::Modified, "modified", tr_noop("Modified")},    {SortKey::Opened, "opened", tr_noop("Last opened")},
    {SortKey::Created, "created", tr_noop("Created")},
};

// What one frame of the page draws from and appends to.
struct Frame {
    PageArea& area;
    FileTabState& tab;
    const RecentListView& view;
    std::vector<RecentAction>& actions;
    Modifiers mods;  // of this frame's pointer presses, beside the toolkit's keys
};

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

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
    dl->PushClipRect(im(r.min), im(r.max), true);
    shaped_text(px, Point2{x, r.min.y + (r.height() - size.height) / 2}, colour, shown, f.area.rtl);
    dl->PopClipRect();
}

void upload(RecentPreview& entry)
{
    if (entry.texture || !entry.picture)
        return;
    entry.texture = upload_rgba_texture(entry.width, entry.height, entry.picture->data.data());
    entry.picture.reset();
}

void spinner(ImDrawList* dl, ImVec2 centre, std::uint32_t colour)
{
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

// What a press on a row's rectangle does: select (with the keys held), open on a double click,
// select an unselected row under a secondary click.
void row_interaction(const Frame& f, const RecentRow& row)
{
    const bool ctrl = f.mods.ctrl || ImGui::GetIO().KeyCtrl;
    const bool shift = f.mods.shift || ImGui::GetIO().KeyShift;
    // A plain press on a row of a larger selection may start dragging the whole selection, so it
    // selects the row alone only when the button comes up without a drag.
    const bool keeps_selection = f.view.is_selected(row.key) && f.view.selected.size() > 1;
    const float threshold = ImGui::GetIO().MouseDragThreshold;
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        f.actions.push_back(RecentSelect{row.key, false, false});
        f.actions.push_back(RecentOpen{});
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !(keeps_selection && !ctrl && !shift)) {
        f.actions.push_back(RecentSelect{row.key, ctrl, shift});
    } else if (ImGui::IsItemDeactivated() && keeps_selection && !ctrl && !shift &&
               ImGui::GetIO().MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold) {
        f.actions.push_back(RecentSelect{row.key, false, false});
    } else if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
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
    const std::string hidden = "##" + std::string(id);
    const bool hit = ImGui::Selectable(hidden.c_str(), false, enabled ? 0 : ImGuiSelectableFlags_Disabled,
                                       ImVec2(width, size.height + 6));
    const Rect r = last_item_rect();
    const float x = f.area.rtl ? r.max.x - 8 - size.width : r.min.x + 8;
    shaped_text(px, Point2{x, r.min.y + 3}, enabled ? f.area.palette.text : f.area.palette.text_faint, label, f.area.rtl);
    f.area.state.widgets.push_back({"filetab.work.menu." + std::string(id), r, enabled, false});
    return hit && enabled;
}

void row_menu(const Frame& f)
{
    if (f.tab.recent_menu_requested) {
        ImGui::OpenPopup(std::string(kRowMenu).c_str());
        f.tab.recent_menu_requested = false;
    }
    if (!ImGui::BeginPopup(std::string(kRowMenu).c_str()))
        return;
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

std::string_view kind_of(const RecentRow& row) { return tr(row.recoveryCopy ? kRecoveryCopy : kSavedFile); }

void thumbnail_tile(const Frame& f, const RecentRow& row, std::size_t index)
{
    const float w = std::min(std::max(ImGui::GetContentRegionAvail().x, 1.0f), pt(144));
    const std::string id = "filetab.work.row." + std::to_string(index);
    ImGui::InvisibleButton(id.c_str(), ImVec2(w, pt(202)), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const Rect r = last_item_rect();
    row_frame(f, r, row);
    const float tw = std::min(std::max(w - pt(12), 1.0f), pt(106));
    const float cx = (r.min.x + r.max.x) / 2;
    paint_preview(f, row, Rect{{cx - tw / 2, r.min.y + pt(8)}, {cx + tw / 2, r.min.y + pt(148)}}, false,
                  "filetab.work.preview." + std::to_string(index));
    rect_text(f, Rect{{r.min.x + pt(7), r.min.y + pt(152)}, {r.max.x - pt(7), r.min.y + pt(175)}}, row.name, 12,
              f.area.palette.text);
    rect_text(f, Rect{{r.min.x + pt(7), r.min.y + pt(176)}, {r.max.x - pt(7), r.min.y + pt(196)}}, kind_of(row), 10.5f,
              f.area.palette.text_muted);
    f.area.state.widgets.push_back({id, r, true, f.view.is_selected(row.key)});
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
    const std::optional<std::string>& when = row.recoveryTime ? row.recoveryTime : row.lastOpened ? row.lastOpened : row.modified;
    if (when)
        rect_text(f, line(49, 68), *when, 11, f.area.palette.text_muted);
    f.area.state.widgets.push_back({id, r, true, f.view.is_selected(row.key)});
    row_interaction(f, row);
}

void details_table(const Frame& f)
{
    const float width = std::max(ImGui::GetContentRegionAvail().x, pt(680));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, pt(30)));
    const Rect header{{start.x, start.y}, {start.x + width, start.y + pt(30)}};
    struct Column {
        std::string_view label;
        float share;
        std::optional<SortKey> sorts;
    };
    static constexpr std::array<Column, 5> kColumns = {{{tr_noop("Name"), 0.36f, SortKey::Name},
                                                        {tr_noop("Type"), 0.13f, std::nullopt},
                                                        {tr_noop("Modified"), 0.22f, SortKey::Modified},
                                                        {tr_noop("Last opened"), 0.22f, SortKey::Opened},
                                                        {tr_noop("Pages"), 0.07f, std::nullopt}}};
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
        const std::array<std::string, 5> values = {row.name, row.type, row.modified.value_or(unknown),
                                                   row.lastOpened.value_or(unknown),
                                                   row.pages ? std::to_string(*row.pages) : unknown};
        for (std::size_t c = 0; c < values.size(); ++c)
            rect_text(f, cell(r, c), values[c], 11.5f, f.area.palette.text);
        f.area.state.widgets.push_back({id, r, true, f.view.is_selected(row.key)});
        row_interaction(f, row);
    }
}

void list_content(const Frame& f)
{
    if (f.view.view == ViewMode::Details) {
        details_table(f);
        return;
    }
    if (f.view.view == ViewMode::List) {
        for (std::size_t i = 0; i < f.view.rows.size(); ++i) {
            ImGui::PushID(f.view.rows[i].key.c_str());
            list_row(f, f.view.rows[i], i);
            ImGui::PopID();
        }
        return;
    }
    const float avail = ImGui::GetContentRegionAvail().x;
    const std::size_t per_line = thumbnail_columns(avail / pt(1));
    const float tile = std::min(std::max(avail, 1.0f), pt(144));
    for (std::size_t i = 0; i < f.view.rows.size(); ++i) {
        const std::size_t column = i % per_line;
        if (column != 0)
            ImGui::SameLine(0, pt(8));
        else if (f.area.rtl) {
            // Right to left, each line of tiles starts at the right edge.
            const float line_width = static_cast<float>(std::min(per_line, f.view.rows.size() - i)) * (tile + pt(8)) - pt(8);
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

void property(const Frame& f, PageArea& pane, std::string_view label, const std::optional<std::string>& value)
{
    page_label(pane, tr(label), 11, f.area.palette.text_muted);
    page_label(pane, value ? std::string_view(*value) : tr(kUnknown), 12, f.area.palette.text);
    page_space(pt(4));
}

void inspector_pane(const Frame& f, PageArea& pane)
{
    page_label(pane, tr("Preview and properties"), 15, f.area.palette.text);
    const RecentRow* row = inspector_row(f.view);
    if (!row) {
        page_space(pt(16));
        page_label(pane, tr("Select a document to preview its pages and properties."), 13, f.area.palette.text_muted);
        return;
    }
    page_space(pt(5));
    page_label(pane, row->name, 14, f.area.palette.text);
    if (f.view.selected.size() > 1)
        page_label(pane, tr("Previewing the focused document in your selection."), 11, f.area.palette.text_muted);
    const BoxSize box = inspector_preview_box(pane.width / pt(1));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float left = f.area.rtl ? at.x + pane.width - pt(box.width) : at.x;
    ImGui::Dummy(ImVec2(pt(box.width), pt(box.height)));
    const Rect r{{left + pt(7), at.y + pt(7)}, {left + pt(box.width) - pt(7), at.y + pt(box.height) - pt(7)}};
    paint_preview(f, *row, r, true, "filetab.work.inspector.preview");
    ImGui::Separator();
    property(f, pane, tr_noop("Type"), row->type);
    property(f, pane, tr_noop("Status"), std::string(kind_of(*row)));
    property(f, pane, tr_noop("Pages"), row->pages ? std::optional<std::string>(std::to_string(*row->pages)) : std::nullopt);
    property(f, pane, tr_noop("Created"), row->created);
    property(f, pane, tr_noop("Modified"), row->modified);
    property(f, pane, tr_noop("Last opened"), row->lastOpened);
    if (row->recoveryCopy)
        property(f, pane, tr_noop("Recovery time"), row->recoveryTime);
    if (row->location)
        property(f, pane, tr_noop("Location"), row->location);
    page_label(pane, tr("Dates and times use this computer's local settings."), 10.5f, f.area.palette.text_muted);
    page_label(pane, tr("Preview is read-only. Opening a recovery copy keeps the original file unchanged."), 10.5f,
               f.area.palette.text_muted);
}

bool command_button(const Frame& f, const std::string& id, std::string_view label, bool enabled,
                    std::string_view tooltip, bool first)
{
    if (!first) {
        // The row wraps: a button that would cross the page's far edge starts the next line.
        const std::string_view caption = tr(label);
        const float needed = shaped_text_size(pt(11), caption, f.area.rtl).width + pt(26);
        const float left = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        const float room = f.area.rtl ? f.area.last.min.x - 6 - left : right - f.area.last.max.x - 6;
        if (room >= needed)
            same_line(f.area, 6);
    }
    const bool clicked = page_button(f.area, id, tr(label), 11, false, enabled);
    if (!tooltip.empty() && ImGui::IsItemHovered())
        show_tooltip(tr(tooltip), f.area.rtl);
    return clicked && enabled;
}

void command_row(const Frame& f)
{
    const bool enabled = !f.view.busy, any = !f.view.selected.empty();
    if (command_button(f, "filetab.work.open", tr_noop("Open selected"), enabled && any,
                       tr_noop("Open selected documents in tabs (Enter or Ctrl+O)."), true))
        f.actions.push_back(RecentOpen{});
    if (command_button(f, "filetab.work.openAll", tr_noop("Open all"), enabled && !f.view.rows.empty(), {}, false))
        f.actions.push_back(RecentOpenAll{});
    if (command_button(f, "filetab.work.openLast", tr_noop("Last opened file(s)"), enabled && f.view.open_last,
                       tr_noop("Reopen the last group of files in tabs."), false))
        f.actions.push_back(RecentOpenLast{});
    if (command_button(f, "filetab.work.save", tr_noop("Save"), enabled && any,
                       tr_noop("Save selected recovery copies or documents (Ctrl+S)."), false))
        f.actions.push_back(RecentSave{});
    if (command_button(f, "filetab.work.saveAs", tr_noop("Save As\xE2\x80\xA6"), enabled && any,
                       tr_noop("Choose a destination for selected copies (Ctrl+Shift+S)."), false))
        f.actions.push_back(RecentSave{});
    if (command_button(f, "filetab.work.delete", tr_noop("Delete"), enabled && any,
                       tr_noop("Remove from Recent work. Original files and recovery copies are kept. Undo restores the list entries."),
                       false))
        f.actions.push_back(RecentDelete{});
    if (command_button(f, "filetab.work.undo", tr_noop("Undo"), enabled && f.view.undo_available,
                       tr_noop("Undo the last removal from Recent work (Ctrl+Z)."), false))
        f.actions.push_back(RecentUndo{});
    if (command_button(f, "filetab.work.refresh", tr_noop("Refresh"), enabled, tr_noop("Refresh Recent work (F5)."), false))
        f.actions.push_back(RecentRefresh{});
    if (f.view.removed_entries &&
        command_button(f, "filetab.work.restoreRemoved", tr_noop("Restore removed"), enabled,
                       tr_noop("Show every entry previously removed from Recent work."), false))
        f.actions.push_back(RecentRestoreRemoved{});
    if (f.view.cancellable && command_button(f, "filetab.work.cancel", tr_noop("Cancel"), true, {}, false))
        f.actions.push_back(RecentCancel{});
    if (f.view.busy) {
        same_line(f.area, 10);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float x = f.area.rtl && f.area.rtl_row ? f.area.rtl_row->x - pt(10) : at.x + pt(10);
        ImGui::Dummy(ImVec2(pt(20), pt(20)));
        spinner(ImGui::GetWindowDrawList(), ImVec2(x, at.y + pt(11)), f.area.palette.accent);
        f.area.rtl_row.reset();
    }
}

void view_options_row(const Frame& f)
{
    static constexpr std::array<std::pair<ViewMode, std::string_view>, 3> kModes = {
        {{ViewMode::List, tr_noop("List")}, {ViewMode::Thumbnails, tr_noop("Thumbnails")}, {ViewMode::Details, tr_noop("Details")}}};
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        if (i)
            same_line(f.area, 4);
        const std::string id = "filetab.work.view." + std::string(view_mode_to_json(kModes[i].first));
        if (page_button(f.area, id, tr(kModes[i].second), 11, f.view.view == kModes[i].first))
            f.actions.push_back(RecentSetView{kModes[i].first});
    }
    same_line(f.area, 18);
    std::string_view current = kSortChoices[0].label;
    for (const SortChoice& c : kSortChoices) {
        if (c.key == f.view.sort)
            current = c.label;
    }
    if (page_button(f.area, "filetab.work.sort", std::string(tr(current)) + "  \xE2\x96\xBE", 11))
        ImGui::OpenPopup("nv-recent-sort");
    const Rect sort_button = f.area.last;
    same_line(f.area, 6);
    if (page_button(f.area, "filetab.work.descending", tr(f.view.descending ? tr_noop("Descending") : tr_noop("Ascending")), 11, false, !f.view.busy) &&
        !f.view.busy)
        f.actions.push_back(RecentSetDescending{!f.view.descending});
    same_line(f.area, 12);
    const std::string selected = std::to_string(f.view.selected.size());
    const std::array<FillArgument, 1> count{FillArgument{"count", selected}};
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + pt(5)));
    page_label(f.area, tr_fill(tr("Selected: {count}"), count), 12, f.area.palette.text_muted);
    ImGui::SetNextWindowPos(ImVec2(sort_button.min.x, sort_button.max.y + 2));
    if (ImGui::BeginPopup("nv-recent-sort")) {
        PageArea menu{f.area.state, f.area.palette, f.area.rtl, pt(150)};
        for (const SortChoice& c : kSortChoices) {
            if (page_button(menu, "filetab.work.sort." + std::string(c.id), tr(c.label), 11, c.key == f.view.sort)) {
                f.actions.push_back(RecentSetSort{c.key});
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
}

// The rows of `keys`, in the list's order.
std::vector<RecentRow> rows_of(const std::vector<std::string>& keys, const std::vector<RecentRow>& rows)
{
    std::vector<RecentRow> chosen;
    for (const RecentRow& row : rows) {
        if (std::find(keys.begin(), keys.end(), row.key) != keys.end())
            chosen.push_back(row);
    }
    return chosen;
}

// The documents opened together last time that are still listed; else the newest listed file.
std::vector<RecentRow> last_group_rows(const RecentWorkPrefs& prefs, const std::vector<RecentRow>& rows)
{
    std::vector<RecentRow> chosen;
    for (const std::string& key : prefs.lastGroup) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecentRow& r) { return r.key == key; });
        if (row != rows.end())
            chosen.push_back(*row);
    }
    if (chosen.empty()) {
        for (const RecentFile* file : visible_recent_files(prefs)) {
            const std::string key = "file:" + file->path;
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecentRow& r) { return r.key == key; });
            if (row != rows.end()) {
                chosen.push_back(*row);
                break;
            }
        }
    }
    return chosen;
}

}

tl::expected<void, std::string> recent_work_perform(AppState& state, const RecentAction& action,
                                                    const std::vector<RecentRow>& rows)
{
    FileTabState& tab = file_tab_state(state);
    RecentWorkPrefs& prefs = recent_work(state);
    tl::expected<void, std::string> done;
    if (const auto* select = std::get_if<RecentSelect>(&action)) {
        recent_select(tab.selection, rows, select->key, select->ctrl, select->shift);
    } else if (std::holds_alternative<RecentOpen>(action)) {
        done = recent_work_batch(state, BatchMode::Open, rows_of(selected_in_order(tab.selection, rows), rows));
    } else if (std::holds_alternative<RecentOpenAll>(action)) {
        done = recent_work_batch(state, BatchMode::Open, rows);
    } else if (std::holds_alternative<RecentOpenLast>(action)) {
        done = recent_work_batch(state, BatchMode::Open, last_group_rows(prefs, rows));
    } else if (std::holds_alternative<RecentSave>(action)) {
        done = recent_work_batch(state, BatchMode::Save, rows_of(selected_in_order(tab.selection, rows), rows));
    } else if (std::holds_alternative<RecentCancel>(action)) {
        (void)recent_work_cancel(state);
    } else if (std::holds_alternative<RecentDelete>(action)) {
        remove_selected(prefs, tab.selection, rows);
        tab.recent_status = std::string(tr(kRemoved));
        store_recent_work(state);
    } else if (std::holds_alternative<RecentUndo>(action)) {
        if (undo_removal(prefs))
            tab.recent_status.reset();
        store_recent_work(state);
    } else if (std::holds_alternative<RecentRestoreRemoved>(action)) {
        prefs.hidden.clear();
        prefs.undoBatches.clear();
        store_recent_work(state);
    } else if (std::holds_alternative<RecentRefresh>(action)) {
        // Copies staged for an earlier drag are made afresh by the next one.
        tab.drag_out.record.reset();
        tab.inventory.paths.clear();
        tab.previews.clear();
        tab.recent_status.reset();
        // The recovery worker looks for recovery copies afresh; what it says arrives later.
        (void)dispatch_command(state, "file.recover", json::Value::object({{"refresh", true}}));
    } else if (const auto* mode = std::get_if<RecentSetView>(&action)) {
        prefs.view = mode->mode;
        store_recent_work(state);
    } else if (const auto* sort = std::get_if<RecentSetSort>(&action)) {
        prefs.sort = sort->key;
        store_recent_work(state);
    } else if (std::holds_alternative<RecentSelectAll>(action)) {
        recent_select_all(tab.selection, rows);
    } else if (std::holds_alternative<RecentClear>(action)) {
        tab.selection = {};
    } else if (const auto* move = std::get_if<RecentMove>(&action)) {
        recent_move(tab.selection, rows, *move);
    } else if (const auto* down = std::get_if<RecentSetDescending>(&action)) {
        prefs.descending = down->value;
        store_recent_work(state);
    }
    return done;
}

namespace {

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
    const bool any = !f.view.selected.empty();
    // A page of rows, as many as the list shows at once in the window.
    const auto page_rows = static_cast<std::int64_t>(std::max(1.0f, io.DisplaySize.y / pt(40) - 4));
    for (const KeyEvent& key : f.tab.key_presses) {
        const Modifiers& m = key.modifiers;
        const std::string& name = key.key.name;
        if (m.alt)
            continue;
        if (m.ctrl || m.command) {
            // Ctrl+S and Ctrl+Shift+S save copies of the selection where the user says.
            if (name == "KeyS" && any && !key.repeat) {
                f.actions.push_back(RecentSave{});
                continue;
            }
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

// The toolkit's primary button, as the drag gestures see it.
bool pointer_held() { return ImGui::GetCurrentContext() && ImGui::IsMouseDown(ImGuiMouseButton_Left); }

// Whether a key is still a row the list shows, for staged copies checked before they go out.
DragRowPresent rows_present(AppState& state)
{
    std::set<std::string> keys;
    for (const RecentFile* file : visible_recent_files(recent_work(state)))
        keys.insert("file:" + file->path);
    if (const engine::RecoveryClient* recovery = state.session.recovery.get()) {
        for (const jsonform::RecoveryInfo& copy : recovery->documents)
            keys.insert(recovery_row_key(copy.id));
    }
    return [keys = std::move(keys)](std::string_view key) { return keys.contains(std::string(key)); };
}

// The recovery id a row key names, none for any other row.
std::optional<std::string> recovery_id_of(std::string_view key)
{
    constexpr std::string_view kPrefix = "\trecovery:";
    if (!key.starts_with(kPrefix))
        return std::nullopt;
    return std::string(key.substr(kPrefix.size()));
}

// The recovery worker reads one copy at a time, and what it read waits in one slot: a new read is
// asked for only when nobody else waits for one.
bool recovery_store_free(AppState& state)
{
    const FileTabState& tab = file_tab_state(state);
    const engine::RecoveryClient* client = state.session.recovery.get();
    return !state.recovery_preview.request && !(tab.drag_out.batch && tab.drag_out.batch->loading) &&
           !tab.previews.reading_recovery() && !(client && client->busy);
}

// Takes the copy `id` once the worker read it: false while it is still being read; else
// `document` holds it, or the text that says why there is none.
bool take_recovery_copy(AppState& state, const std::string& id,
                        tl::expected<std::shared_ptr<const doc::Document>, std::string>& document)
{
    const engine::RecoveryClient* client = state.session.recovery.get();
    if (!client || !client->available) {
        document = tl::make_unexpected(std::string(engine::kRecoveryUnavailable));
        return true;
    }
    if (client->preview && client->preview->info.id == id) {
        std::optional<engine::RecoveryPreview> loaded = engine::take_recovery_preview(state.session);
        document = std::make_shared<const doc::Document>(std::move(loaded->document));
        return true;
    }
    if (client->busy)
        return false;
    document = tl::make_unexpected(client->message.value_or(std::string(engine::kRecoveryUnavailable)));
    return true;
}

// The list's pictures of recovery copies: read by the recovery worker, drawn by the preview worker.
RecentPreviews::RecoveryLoads recovery_loads(AppState& state)
{
    RecentPreviews::RecoveryLoads loads;
    loads.request = [&state](const std::string& id) -> std::optional<bool> {
        if (!recovery_store_free(state))
            return std::nullopt;
        return engine::request_recovery_copy(state.session, id).has_value();
    };
    loads.take = [&state](const std::string& id) -> std::optional<std::shared_ptr<const doc::Document>> {
        tl::expected<std::shared_ptr<const doc::Document>, std::string> document = tl::make_unexpected(std::string());
        if (!take_recovery_copy(state, id, document))
            return std::nullopt;
        return document ? *document : nullptr;
    };
    return loads;
}

// A recovery copy dragged out is loaded by the session's recovery worker, the one that loads a
// copy for its preview, and written as a document of its own on the drag's copy worker.
RecoveryCopySource recovery_source(AppState& state)
{
    RecoveryCopySource source;
    source.request = [&state](const std::string& id) -> tl::expected<bool, std::string> {
        // One copy is read at a time: the preview beside the documents and the list's pictures
        // take what the worker reads next.
        if (!recovery_store_free(state))
            return false;
        if (auto asked = engine::request_recovery_copy(state.session, id); !asked)
            return tl::make_unexpected(asked.error());
        return true;
    };
    source.take = [&state](const std::string& id) -> std::optional<tl::expected<DragCopyWriter, std::string>> {
        tl::expected<std::shared_ptr<const doc::Document>, std::string> document = tl::make_unexpected(std::string());
        if (!take_recovery_copy(state, id, document))
            return std::nullopt;
        if (!document)
            return tl::make_unexpected(document.error());
        return DragCopyWriter([document = *document](const std::string& to) -> tl::expected<std::string, std::string> {
            auto bytes = engine::encode_document(to, *document, engine::ExportOptions{});
            if (!bytes)
                return tl::make_unexpected(bytes.error().message());
            return write_staged_copy(to, *bytes);
        });
    };
    source.stamp = [&state](const std::string& id) -> std::optional<std::string> {
        if (const engine::RecoveryClient* client = state.session.recovery.get()) {
            for (const jsonform::RecoveryInfo& copy : client->documents) {
                if (copy.id == id)
                    return copy.savedAt;
            }
        }
        return std::nullopt;
    };
    return source;
}

void show_drag_messages(AppState& state, DragMessages& messages)
{
    if (messages.recent)
        file_tab_state(state).recent_status = std::move(messages.recent);
    if (messages.notice)
        show_notice(state, std::move(*messages.notice));
}

// The rows a drag started on this frame, in the list's order, go to the drag-out.
void drag_pending_rows(AppState& state, const std::vector<RecentRow>& rows,
                       const std::function<std::optional<FileFacts>(std::string_view path)>& facts_of)
{
    FileTabState& tab = file_tab_state(state);
    const std::optional<std::vector<std::string>> keys = std::exchange(tab.drag_out.pending_keys, std::nullopt);
    if (!keys)
        return;
    std::vector<DragRow> dragged;
    for (const RecentRow& row : rows) {
        if (std::find(keys->begin(), keys->end(), row.key) == keys->end())
            continue;
        DragRow out{row.key, row.path, row.name, {}, std::nullopt, row.recoveryCopy};
        if (row.recoveryCopy)
            out.stamp = recovery_source(state).stamp(row.path).value_or(std::string());
        else if (const std::optional<FileFacts> facts = facts_of(row.path)) {
            out.stamp = facts->stamp;
            out.bytes = facts->bytes;
        }
        dragged.push_back(std::move(out));
    }
    DragMessages messages;
    tab.drag_out.recovery = recovery_source(state);
    drag_rows_out(tab.drag_out, dragged, operation_gate(state).has_value(), pointer_held(), rows_present(state),
                  messages);
    show_drag_messages(state, messages);
}

}

bool recent_work_drag_frame(AppState& state)
{
    DragMessages messages;
    file_tab_state(state).drag_out.recovery = recovery_source(state);
    const bool busy =
        drag_out_frame(file_tab_state(state).drag_out, revision_names(state.ui), pointer_held(), rows_present(state), messages);
    show_drag_messages(state, messages);
    return busy;
}

std::vector<RecentRow> recent_work_rows(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    const RecentWorkPrefs& prefs = recent_work(state);
    RowSources sources;
    sources.facts = [&](std::string_view path) { return inventory_facts(tab.inventory, path); };
    sources.pages = [&](std::string_view key) -> std::optional<std::uint64_t> {
        const RecentPreview* entry = tab.previews.find(key);
        return entry ? entry->pages : std::nullopt;
    };
    sources.translate = [](std::string_view english) { return std::string(tr(english)); };
    if (const engine::RecoveryClient* recovery = state.session.recovery.get()) {
        for (const jsonform::RecoveryInfo& copy : recovery->documents) {
            const std::optional<std::int64_t> ms = parse_iso_timestamp(copy.savedAt);
            sources.recovery.push_back({copy.id, copy.name, ms ? std::optional<std::int64_t>(*ms / 1000) : std::nullopt});
        }
    }
    std::vector<RecentRow> rows = recent_rows(prefs, sources);
    sort_recent_rows(rows, prefs.sort, prefs.descending);
    return rows;
}

bool recent_work_page(PageArea& area)
{
    AppState& state = area.state;
    FileTabState& tab = file_tab_state(state);
    RecentWorkPrefs& prefs = recent_work(state);
    std::vector<std::string> paths;
    for (const RecentFile* file : visible_recent_files(prefs))
        paths.push_back(file->path);
    bool busy = refresh_inventory(tab.inventory, paths);
    const RecoveryCopySource recovery = recovery_source(state);
    auto stamp_of = [&](std::string_view key) -> std::optional<std::string> {
        // A recovery copy's picture stands while the store lists the same copy.
        if (const std::optional<std::string> id = recovery_id_of(key))
            return recovery.stamp(*id);
        if (key.substr(0, 5) != "file:")
            return std::nullopt;
        const std::optional<FileFacts> facts = inventory_facts(tab.inventory, key.substr(5));
        if (!facts || facts->stamp.empty())
            return std::nullopt;
        return facts->stamp;
    };
    // A new inventory answer drops the pictures of files that changed or went.
    if (tab.previews_checked != tab.inventory.answers) {
        tab.previews.prune(stamp_of);
        tab.previews_checked = tab.inventory.answers;
    }
    const RecentPreviews::RecoveryLoads loads = recovery_loads(state);
    (void)tab.previews.poll_recovery(loads, stamp_of);
    (void)tab.previews.poll(stamp_of);
    if (!tab.previews.retired.empty()) {
        glDeleteTextures(static_cast<GLsizei>(tab.previews.retired.size()), tab.previews.retired.data());
        tab.previews.retired.clear();
    }

    RecentListView view;
    view.rows = recent_work_rows(state);
    prune_selection(tab.selection, view.rows);
    view.focused = tab.selection.focus;
    view.selected = tab.selection.selected;
    view.status = tab.recent_status;
    view.sort = prefs.sort;
    view.view = prefs.view;
    view.descending = prefs.descending;
    view.busy = recent_work_busy(state);
    view.cancellable = running_batch(state) && running_batch(state)->mode == BatchMode::Open;
    view.open_last = !last_group_rows(prefs, view.rows).empty();
    view.undo_available = !prefs.undoBatches.empty();
    view.removed_entries = !prefs.hidden.empty();
    view.busy = drag_out_busy(tab.drag_out);

    std::vector<RecentAction> actions;
    Frame f{area, tab, view, actions, tab.pointer_mods};
    page_label(area, tr("Recent work"), 24, area.palette.text);
    page_space(pt(6));
    command_row(f);
    page_space(pt(4));
    const std::size_t row_widgets = state.widgets.size();
    view_options_row(f);
    {
        // Right to left the row's items are placed by hand: the next line starts below all of them.
        float bottom = ImGui::GetCursorScreenPos().y;
        for (std::size_t i = row_widgets; i < state.widgets.size(); ++i) {
            // The open sort menu is a window of its own, not part of the row.
            if (state.widgets[i].id.rfind("filetab.work.sort.", 0) != 0)
                bottom = std::max(bottom, state.widgets[i].rect.max.y + ImGui::GetStyle().ItemSpacing.y);
        }
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, bottom));
    }
    page_label(area, tr("Delete removes list entries only; Ctrl+Z restores them. Drag documents to a folder to save copies."),
               11, area.palette.text_muted);
    if (view.status && !view.status->empty())
        page_label(area, *view.status, 12, area.palette.text);
    ImGui::Separator();

    // The split: the list at the left, the inspector at the right, in either language.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float unit = pt(1);
    // The body scrolls only when the split needs more than its least height.
    const float room = avail.y - ImGui::GetStyle().ItemSpacing.y;
    const RecentSplit split = recent_split(avail.x / unit, room / unit, tab.recent_split);
    const Rect whole{{origin.x, origin.y}, {origin.x + avail.x, origin.y + split.height * unit}};
    Rect list_rect{whole.min, {whole.min.x + split.list_width * unit, whole.min.y + split.list_height * unit}};
    Rect inspector_rect;
    if (split.narrow) {
        inspector_rect = Rect{{whole.min.x, list_rect.max.y + 8}, {whole.max.x, list_rect.max.y + 8 + split.inspector_height * unit}};
    } else {
        inspector_rect = Rect{{whole.min.x + split.inspector_left * unit, whole.min.y},
                              {whole.max.x, whole.min.y + split.height * unit}};
        const Rect handle{{whole.min.x + split.handle_left * unit, whole.min.y},
                          {whole.min.x + (split.handle_left + kSplitHandleWidth) * unit, whole.max.y}};
        ImGui::SetCursorScreenPos(im(handle.min));
        ImGui::InvisibleButton("nv-recent-split", ImVec2(handle.width(), handle.height()));
        if (ImGui::IsItemHovered() || ImGui::IsItemActive())
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0))
            tab.recent_split = split_fraction_at((ImGui::GetIO().MousePos.x - whole.min.x) / unit, avail.x / unit);
        const float mid = (handle.min.x + handle.max.x) / 2;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(mid, handle.min.y), ImVec2(mid, handle.max.y), area.palette.border);
        state.widgets.push_back({"filetab.work.split", handle, true, false});
    }
    state.widgets.push_back({"filetab.work.list", list_rect, true, false});
    state.widgets.push_back({"filetab.work.inspector", inspector_rect, true, false});

    ImGui::SetCursorScreenPos(im(list_rect.min));
    ImGui::BeginChild("nv-recent-items", ImVec2(list_rect.width(), list_rect.height()), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    {
        PageArea list_area{state, area.palette, area.rtl, ImGui::GetContentRegionAvail().x};
        Frame lf{list_area, tab, view, actions, f.mods};
        if (view.rows.empty()) {
            page_label(list_area, tr("No recent work yet."), 14, area.palette.text_muted);
            page_label(list_area, tr("Documents you open and recovery copies appear here."), 12, area.palette.text_muted);
        } else {
            list_content(lf);
        }
        list_keys(lf);
        row_menu(lf);
    }
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(im(inspector_rect.min));
    ImGui::BeginChild("nv-recent-inspector", ImVec2(inspector_rect.width(), inspector_rect.height()), false);
    {
        PageArea pane{state, area.palette, area.rtl, ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize};
        Frame pf{pane, tab, view, actions, f.mods};
        inspector_pane(pf, pane);
    }
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(ImVec2(whole.min.x, whole.max.y));

    // Only the pictures that were painted are asked for, one worker at a time.
    const bool waiting = !tab.previews.wanted().empty();
    // None while a batch runs: its rows are loaded by the batch itself.
    if (!drag_out_busy(tab.drag_out) && !running_batch(state)) {
        tab.previews.start_wanted(
            [&](std::string_view key) -> std::optional<RecentPreviews::Source> {
                const std::optional<std::string> stamp = stamp_of(key);
                if (!stamp)
                    return std::nullopt;
                if (const std::optional<std::string> id = recovery_id_of(key))
                    return RecentPreviews::Source{{}, *stamp, *id};
                return RecentPreviews::Source{std::string(key.substr(5)), *stamp, std::nullopt};
            },
            loads);
    }
    for (const RecentAction& action : actions) {
        if (auto done = recent_work_perform(state, action, view.rows); !done)
            tab.recent_status = done.error();
    }
    drag_pending_rows(state, view.rows, [&](std::string_view path) { return inventory_facts(tab.inventory, path); });
    return busy || waiting || tab.previews.busy();
}

}
