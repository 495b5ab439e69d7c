/*
 * Draws one frame of the recent documents page and gathers what the user asked for while drawing.
 * The page first brings the inventory, the previews and the selection up to date, then copies them
 * into one RecentListView that the drawing helpers read through a Frame. Buttons, keys and menus
 * do not change the record directly: they append RecentAction values to a shared vector, which is
 * carried out once the list and inspector are drawn. Previews follow the same rhythm, since
 * painting decides which pictures are wanted and loading starts afterwards. Layout sums are made
 * in points and multiplied by pt(1) to reach pixels.
 */
#include "ui/filetab/recent_work_page.h"
#include "ui/filetab/recent_work_internal.h"
#include "ui/i18n/i18n.h"

#include "ui/filetab/recent_batch.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace calvera::ui::filetab {

using namespace recent_work_detail;

namespace {

// One entry of the sort menu. The id completes the widget name "filetab.work.sort.<id>", and the
// label is the English text that goes through tr() when it is drawn.
struct SortChoice {
    SortKey key;
    std::string_view id;
    std::string_view label;
};
// The order here is the order in the menu, and the first label also serves as the button's caption
// when no key matches the current sort.
constexpr SortChoice kSortChoices[] = {
    {SortKey::Recent, "recent", tr_noop("Recent activity")}, {SortKey::Name, "name", tr_noop("Name")},
    {SortKey::Modified, "modified", tr_noop("Modified")},    {SortKey::Opened, "opened", tr_noop("Last opened")},
    {SortKey::Created, "created", tr_noop("Created")},
};

// Writes a small muted label with its value beneath. A missing value is shown as the translated
// kUnknown text, so callers can pass optional facts straight through; the label must be
// untranslated because tr() is applied here.
void property(const Frame& f, PageArea& pane, std::string_view label, const std::optional<std::string>& value)
{
    page_label(pane, tr(label), 11, f.area.palette.text_muted);
    page_label(pane, value ? std::string_view(*value) : tr(kUnknown), 12, f.area.palette.text);
    page_space(pt(4));
}

// Fills the inspector from the row inspector_row() picks, or shows a hint and stops when there is
// none. The preview is painted by hand into a reserved box; everything below it flows as ordinary
// labels.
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
    // The box is worked out in points, so the pane's pixel width is divided by pt(1) first; pt()
    // turns the result back into pixels below.
    const BoxSize box = inspector_preview_box(pane.width / pt(1));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float left = f.area.rtl ? at.x + pane.width - pt(box.width) : at.x;
    // Dummy moves the layout cursor past the box, because paint_preview is handed a rectangle
    // instead of taking room in the flow. The position had to be read before this call.
    ImGui::Dummy(ImVec2(pt(box.width), pt(box.height)));
    // The picture is inset by 7 points on every side: a box 200 points wide leaves 186 for the
    // picture.
    const Rect r{{left + pt(7), at.y + pt(7)}, {left + pt(box.width) - pt(7), at.y + pt(box.height) - pt(7)}};
    paint_preview(f, *row, r, true, "filetab.work.inspector.preview");
    ImGui::Separator();
    property(f, pane, tr_noop("Type"), row->type);
    property(f, pane, tr_noop("Status"), std::string(kind_of(*row)));
    property(f, pane, tr_noop("Pages"), row->pages ? std::optional<std::string>(std::to_string(*row->pages)) : std::nullopt);
    property(f, pane, tr_noop("Created"), row->created);
    property(f, pane, tr_noop("Modified"), row->modified);
    property(f, pane, tr_noop("Last opened"), row->lastOpened);
    // These two lines appear only when they apply, unlike the properties above, which show as
    // unknown when absent.
    if (row->recoveryCopy)
        property(f, pane, tr_noop("Recovery time"), row->recoveryTime);
    if (row->location)
        property(f, pane, tr_noop("Location"), row->location);
    page_label(pane, tr("Dates and times use this computer's local settings."), 10.5f, f.area.palette.text_muted);
    page_label(pane, tr("Preview is read-only. Opening a recovery copy keeps the original file unchanged."), 10.5f,
               f.area.palette.text_muted);
}

// Draws one button of the command row and returns true only for a click while enabled. Label and
// tooltip arrive as English source texts and are translated here; an empty tooltip shows none.
// Pass first for the button that begins the row, as it skips the wrapping test against the
// previous button.
bool command_button(const Frame& f, const std::string& id, std::string_view label, bool enabled,
                    std::string_view tooltip, bool first)
{
    if (!first) {
        // The row wraps: a button that would cross the page's far edge starts the next line.
        const std::string_view caption = tr(label);
        // An estimate made before the button exists: the caption's width plus 26 points for what
        // surrounds it. The text size of 11 has to match the one given to page_button below, or
        // buttons would wrap too early or too late.
        const float needed = shaped_text_size(pt(11), caption, f.area.rtl).width + pt(26);
        const float left = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        // Room is measured from the previous button's rectangle towards the reading direction's
        // far edge, less the same gap of 6 that same_line is given. With the last button ending at
        // 500 and the edge at 600, 94 pixels remain; a button needing 100 stays on the new line.
        const float room = f.area.rtl ? f.area.last.min.x - 6 - left : right - f.area.last.max.x - 6;
        if (room >= needed)
            same_line(f.area, 6);
    }
    const bool clicked = page_button(f.area, id, tr(label), 11, false, enabled);
    // The hover test refers to the item submitted last, so nothing may be drawn between the button
    // and this check.
    if (!tooltip.empty() && ImGui::IsItemHovered())
        show_tooltip(tr(tooltip), f.area.rtl);
    return clicked && enabled;
}

// Turns the command buttons into acts. While the view is busy every button except Cancel is
// disabled, and those that work on a selection also need at least one selected row.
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
    // The flag is tested first, so with nothing removed the button is left out altogether instead
    // of being drawn disabled.
    if (f.view.removed_entries &&
        command_button(f, "filetab.work.restoreRemoved", tr_noop("Restore removed"), enabled,
                       tr_noop("Show every entry previously removed from Recent work."), false))
        f.actions.push_back(RecentRestoreRemoved{});
    // Cancel ignores the busy state, since it has to stay usable while a batch is running.
    if (f.view.cancellable && command_button(f, "filetab.work.cancel", tr_noop("Cancel"), true, {}, false))
        f.actions.push_back(RecentCancel{});
    if (f.view.busy) {
        same_line(f.area, 10);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The spinner's centre lies 10 points in from the leading edge: left of the stored row
        // position when one is held in a right-to-left layout, otherwise right of the cursor.
        const float x = f.area.rtl && f.area.rtl_row ? f.area.rtl_row->x - pt(10) : at.x + pt(10);
        ImGui::Dummy(ImVec2(pt(20), pt(20)));
        spinner(ImGui::GetWindowDrawList(), ImVec2(x, at.y + pt(11)), f.area.palette.accent);
        // The stored position has been used up by the spinner; left in place, it could be applied
        // again to a later item.
        f.area.rtl_row.reset();
    }
}

// Draws the view modes, the sort button with its menu, the direction toggle and the selection
// count on one row. Choices are queued as acts, so the highlighted mode and the captions still
// show the old state during the frame of the click.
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
    // Kept now because area.last is overwritten by the next button, and the popup further down
    // must open under this one.
    const Rect sort_button = f.area.last;
    same_line(f.area, 6);
    // The act carries the wanted direction, the opposite of the one on show, instead of a bare
    // request to toggle.
    if (page_button(f.area, "filetab.work.descending", tr(f.view.descending ? tr_noop("Descending") : tr_noop("Ascending")), 11, false, !f.view.busy) &&
        !f.view.busy)
        f.actions.push_back(RecentSetDescending{!f.view.descending});
    same_line(f.area, 12);
    const std::string selected = std::to_string(f.view.selected.size());
    const std::array<FillArgument, 1> count{FillArgument{"count", selected}};
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Lowers the plain label by 5 points so that it sits level with the captions of the buttons
    // beside it.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + pt(5)));
    page_label(f.area, tr_fill(tr("Selected: {count}"), count), 12, f.area.palette.text_muted);
    // Applies to the next window begun, so it must stay directly ahead of BeginPopup. The menu
    // opens 2 pixels below the sort button.
    ImGui::SetNextWindowPos(ImVec2(sort_button.min.x, sort_button.max.y + 2));
    if (ImGui::BeginPopup("nv-recent-sort")) {
        // The menu gets a PageArea of its own, 150 points wide, so its buttons do not disturb the
        // row position kept in f.area.
        PageArea menu{f.area.state, f.area.palette, f.area.rtl, pt(150)};
        for (const SortChoice& c : kSortChoices) {
            if (page_button(menu, "filetab.work.sort." + std::string(c.id), tr(c.label), 11, c.key == f.view.sort)) {
                f.actions.push_back(RecentSetSort{c.key});
                ImGui::CloseCurrentPopup();
            }
        }
        // EndPopup belongs inside the branch: ImGui expects it only when BeginPopup returned true.
        ImGui::EndPopup();
    }
}

}

// Runs the page in a fixed order: refresh the data, build the view, draw, start preview loads,
// perform the acts. Helpers rely on the rows staying the same throughout the drawing, so changes
// to the record wait until the end.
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
    // Gives the current stamp for a preview key, or none when its source is gone or not yet known.
    // Recovery keys ask the recovery store; a key such as "file:/docs/a.docx" is looked up in the
    // inventory as "/docs/a.docx". Pruning, polling and loading all use this one test, so they
    // agree on which pictures are current.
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
        // Pruning runs only when the inventory's answer count has moved, not on each frame.
        tab.previews.prune(stamp_of);
        tab.previews_checked = tab.inventory.answers;
    }
    const RecentPreviews::RecoveryLoads loads = recovery_loads(state);
    (void)tab.previews.poll_recovery(loads, stamp_of);
    (void)tab.previews.poll(stamp_of);
    if (!tab.previews.retired.empty()) {
        // Retired texture names are freed here, with the GL context in use on this thread, and the
        // list is emptied at once so that no name is deleted twice.
        glDeleteTextures(static_cast<GLsizei>(tab.previews.retired.size()), tab.previews.retired.data());
        tab.previews.retired.clear();
    }

    RecentListView view;
    view.rows = recent_work_rows(state);
    // Must come before the selection is copied into the view, so that the focus and selected keys
    // handed to the helpers have been checked against this frame's rows.
    prune_selection(tab.selection, view.rows);
    view.focused = tab.selection.focus;
    view.selected = tab.selection.selected;
    view.status = tab.recent_status;
    view.sort = prefs.sort;
    view.view = prefs.view;
    view.descending = prefs.descending;
    view.busy = recent_work_busy(state);
    view.cancellable = running_batch(state) && running_batch(state)->mode == BatchMode::Open;
    // Offered only when last_group_rows finds something of the last group among the rows on show.
    view.open_last = !last_group_rows(prefs, view.rows).empty();
    view.undo_available = !prefs.undoBatches.empty();
    view.removed_entries = !prefs.hidden.empty();
    view.busy = drag_out_busy(tab.drag_out);

    std::vector<RecentAction> actions;
    // One view and one action vector serve the whole page. The frames built for the list and the
    // inspector below refer to the same vector, so clicks in either child window end up in one
    // queue.
    Frame f{area, tab, view, actions, tab.pointer_mods};
    page_label(area, tr("Recent work"), 24, area.palette.text);
    page_space(pt(6));
    command_row(f);
    page_space(pt(4));
    // Remembers how many widgets exist, so that the loop below measures only those the options row
    // adds.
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
    // Sizes go in as points and come back as points. At 1.5 pixels to the point, a width of 900
    // pixels is passed as 600, and a list width of 400 is drawn 600 pixels wide.
    const RecentSplit split = recent_split(avail.x / unit, room / unit, tab.recent_split);
    const Rect whole{{origin.x, origin.y}, {origin.x + avail.x, origin.y + split.height * unit}};
    Rect list_rect{whole.min, {whole.min.x + split.list_width * unit, whole.min.y + split.list_height * unit}};
    Rect inspector_rect;
    if (split.narrow) {
        // In a narrow window the inspector goes under the list, 8 pixels lower and at full width,
        // and there is no handle to drag.
        inspector_rect = Rect{{whole.min.x, list_rect.max.y + 8}, {whole.max.x, list_rect.max.y + 8 + split.inspector_height * unit}};
    } else {
        inspector_rect = Rect{{whole.min.x + split.inspector_left * unit, whole.min.y},
                              {whole.max.x, whole.min.y + split.height * unit}};
        const Rect handle{{whole.min.x + split.handle_left * unit, whole.min.y},
                          {whole.min.x + (split.handle_left + kSplitHandleWidth) * unit, whole.max.y}};
        ImGui::SetCursorScreenPos(im(handle.min));
        // The invisible button makes the strip draggable: ImGui keeps it active while the mouse
        // button is held, even when the pointer leaves the strip.
        ImGui::InvisibleButton("nv-recent-split", ImVec2(handle.width(), handle.height()));
        if (ImGui::IsItemHovered() || ImGui::IsItemActive())
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        // The new share is stored in the tab and takes effect on the next frame, as this frame's
        // split is already computed. A drag threshold of 0 lets the handle follow the first
        // movement.
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0))
            tab.recent_split = split_fraction_at((ImGui::GetIO().MousePos.x - whole.min.x) / unit, avail.x / unit);
        const float mid = (handle.min.x + handle.max.x) / 2;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(mid, handle.min.y), ImVec2(mid, handle.max.y), area.palette.border);
        // Items drawn with plain ImGui calls are added to the widget list by hand; the list and
        // inspector areas follow in the same way.
        state.widgets.push_back({"filetab.work.split", handle, true, false});
    }
    state.widgets.push_back({"filetab.work.list", list_rect, true, false});
    state.widgets.push_back({"filetab.work.inspector", inspector_rect, true, false});

    ImGui::SetCursorScreenPos(im(list_rect.min));
    // EndChild has to be called whatever BeginChild returns, which is why the result is not
    // tested.
    ImGui::BeginChild("nv-recent-items", ImVec2(list_rect.width(), list_rect.height()), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    {
        // Measured inside the child window, so the width is that of the list's own content region
        // and not the page's.
        PageArea list_area{state, area.palette, area.rtl, ImGui::GetContentRegionAvail().x};
        Frame lf{list_area, tab, view, actions, f.mods};
        if (view.rows.empty()) {
            page_label(list_area, tr("No recent work yet."), 14, area.palette.text_muted);
            page_label(list_area, tr("Documents you open and recovery copies appear here."), 12, area.palette.text_muted);
        } else {
            list_content(lf);
        }
        // Keys and the row menu are handled for an empty list too, outside the branch above.
        list_keys(lf);
        row_menu(lf);
    }
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(im(inspector_rect.min));
    ImGui::BeginChild("nv-recent-inspector", ImVec2(inspector_rect.width(), inspector_rect.height()), false);
    {
        // Holds back a scrollbar's width so the text does not run up to the pane's edge.
        PageArea pane{state, area.palette, area.rtl, ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ScrollbarSize};
        Frame pf{pane, tab, view, actions, f.mods};
        inspector_pane(pf, pane);
    }
    ImGui::EndChild();
    // The two children were placed by hand, so the cursor is set to the bottom of the split, where
    // the page's content ends.
    ImGui::SetCursorScreenPos(ImVec2(whole.min.x, whole.max.y));

    // Only the pictures that were painted are asked for, one worker at a time.
    const bool waiting = !tab.previews.wanted().empty();
    // None while a batch runs: its rows are loaded by the batch itself.
    if (!drag_out_busy(tab.drag_out) && !running_batch(state)) {
        // Runs after the painting, which is what marks pictures as wanted. The callback is asked
        // per key and returns none when there is no stamp, so nothing is loaded for a vanished
        // file.
        tab.previews.start_wanted(
            [&](std::string_view key) -> std::optional<RecentPreviews::Source> {
                const std::optional<std::string> stamp = stamp_of(key);
                if (!stamp)
                    return std::nullopt;
                // A recovery copy is identified by its id with an empty path; a file has its path
                // and no id. The stamp travels along so that the result can be compared with the
                // state at arrival.
                if (const std::optional<std::string> id = recovery_id_of(key))
                    return RecentPreviews::Source{{}, *stamp, *id};
                return RecentPreviews::Source{std::string(key.substr(5)), *stamp, std::nullopt};
            },
            loads);
    }
    for (const RecentAction& action : actions) {
        // The status line for this frame is already drawn, so an error appears on the next one. If
        // several acts fail, the last message remains.
        if (auto done = recent_work_perform(state, action, view.rows); !done)
            tab.recent_status = done.error();
    }
    drag_pending_rows(state, view.rows, [&](std::string_view path) { return inventory_facts(tab.inventory, path); });
    return busy || waiting || tab.previews.busy();
}

}
