/*
 * Draws the list of saved document revisions and turns a click on a row's button into a command
 * that opens that revision. Each call of version_history_pane draws the page afresh: it makes sure
 * AppState holds an inventory, scanning when there is none or on request, then has rows built from
 * it and draws them in turn. A row's JSON record supplies its date, its size and the parameters of
 * the restore command. The inventory, the filter and the retry time outlive a frame in AppState
 * and PaneMemory.
 */
#include "ui/panes/version_history_pane.h"

#include "engine/session.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/version_history.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/comments_pane.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/shell/control_dispatch.h"

#include <imgui.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <filesystem>

namespace calvera::ui {
namespace {

using filetab::PageArea;
using filetab::pt;

constexpr float kLabelPoints = 11;
constexpr float kPathPoints = 12;
constexpr float kCheckBox = 14;
constexpr double kRetryAfterFailure = 2;  // seconds

// A record without the field, or with something other than a boolean in it, counts as having its
// original, so the red warning needs an explicit true.
bool is_orphan(const json::Value& document)
{
    const json::Value* orphan = document.get("orphan");
    return orphan && orphan->is_bool() && orphan->boolean();
}

// A check box of the page's look: the box at the start edge, the label beside it.
bool page_check_box(PageArea& area, const std::string& id, std::string_view label, bool& value)
{
    note_drawn_text(label);
    const float px = pt(kLabelPoints);
    const filetab::TextSize size = filetab::shaped_text_size(px, label, area.rtl);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The box, a gap of 8 and the label form one clickable strip: a label 100 wide gives 14 + 8 +
    // 100 = 122. Right to left, the strip moves to the far edge of the area and its parts are
    // mirrored below.
    const float width = kCheckBox + 8 + size.width;
    const float height = std::max(kCheckBox, size.height) + 4;
    const float left = area.rtl ? at.x + area.width - width : at.x;
    ImGui::SetCursorScreenPos(ImVec2(left, at.y));
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, height));
    // The value flips before anything is drawn, so the tick, the colours and the recorded widget
    // show the new state in the same frame as the click.
    if (clicked)
        value = !value;
    const Rect rect{{left, at.y}, {left + width, at.y + height}};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float box_x = area.rtl ? rect.max.x - kCheckBox : rect.min.x;
    const float box_y = rect.min.y + (height - kCheckBox) / 2;
    const ImVec2 box_min(box_x, box_y), box_max(box_x + kCheckBox, box_y + kCheckBox);
    dl->AddRectFilled(box_min, box_max, value ? area.palette.accent : area.palette.input_fill, 3);
    dl->AddRect(box_min, box_max, value ? area.palette.accent : area.palette.input_border, 3);
    if (value) {
        const ImVec2 points[] = {ImVec2(box_x + 3, box_y + 7.5f), ImVec2(box_x + 6, box_y + 10.5f),
                                 ImVec2(box_x + 11, box_y + 4)};
        dl->AddPolyline(points, 3, area.palette.on_accent, ImDrawFlags_None, 2);
    }
    const float text_x = area.rtl ? box_x - 8 - size.width : box_x + kCheckBox + 8;
    filetab::shaped_text(px, Point2{text_x, rect.min.y + (height - size.height) / 2}, area.palette.text, label, area.rtl);
    area.state.widgets.push_back({id, rect, true, value});
    area.last = rect;
    return clicked;
}

// Refuses while the open document has unsaved changes, because the restored copy takes its place.
// A record that lacks a parameter ends the call silently, while a failed command shows its error
// and leaves the page open.
void restore_revision(AppState& state, const json::Value& document)
{
    if (engine::is_modified(state.session)) {
        show_notice(state, std::string(tr("Save or close the current document before restoring a revision.")));
        return;
    }
    const auto params = restore_params(document);
    if (!params)
        return;
    auto restored = dispatch_command(state, "file.versions", *params);
    if (!restored) {
        show_notice(state, restored.error());
        return;
    }
    // The restored copy is the document now: the page gives way to it.
    state.backstage = false;
}

// One document's revision: the file's name and folder above its first row, then the date, the
// size and "Restore".
void history_document_row(PageArea& area, const HistoryRow& row, std::size_t index)
{
    const json::Value& document = *row.document;
    // Only a row flagged as first carries the heading. The rows after it rely on that heading
    // standing above them, so they must be drawn in the order they were built.
    if (row.first_with_path) {
        filetab::page_space(10);
        const std::filesystem::path path(row.path);
        const std::string name = row.path.empty() ? std::string(tr("Untitled")) : path.filename().string();
        filetab::page_label(area, name, kPathPoints, area.palette.text);
        if (!row.path.empty()) {
            // A path reads left to right in any interface: the mark keeps its leading slash at the left.
            const std::string folder = (area.rtl ? "\u200E" : "") + path.parent_path().string();
            std::string detail = folder;
            if (is_orphan(document))
                detail = std::string(tr("The original file is missing.")) + "  " + folder;
            filetab::page_label(area, detail, 9.5f, is_orphan(document) ? area.palette.status_red : area.palette.text_muted);
        }
        filetab::page_space(4);
    }
    const std::string date = revision_date_text(document.get("date"));
    const json::Value* bytes = document.get("bytes");
    // A size that is missing or not an unsigned number leaves this text empty, and the row then
    // ends after the date.
    const std::string size = bytes && bytes->is_u64() ? revision_size_text(bytes->u64()) : std::string();
    // The index keeps the button ids of several revisions apart. It is the place in the filtered
    // list, so the same revision can get another number when the filter changes.
    const std::string restore_id = "history.restore:" + std::to_string(index);
    if (filetab::page_button(area, restore_id, tr("Restore"), 10))
        restore_revision(area.state, document);
    filetab::same_line(area, 12);
    filetab::page_label(area, date, kLabelPoints, area.palette.text);
    if (!size.empty()) {
        filetab::same_line(area, 12);
        filetab::page_label(area, size, kLabelPoints, area.palette.text_muted);
    }
    filetab::page_space(2);
}

}

// Examples: 1023 gives "1023 bytes", 1536 gives "1.5 KB", 20480 gives "20 KB" and 1572864 gives
// "1.5 MB". MB is the largest unit, so bigger sizes just get longer numbers.
std::string revision_size_text(std::uint64_t bytes)
{
    // The whole phrase is translated first and the number filled in afterwards, so a language can
    // put the number and the unit in its own order.
    const auto with_unit = [](std::string_view unit, std::string number) {
        const std::array<FillArgument, 1> args{FillArgument{"size", number}};
        return tr_fill(tr(unit), args);
    };
    if (bytes < 1024)
        return with_unit(tr_noop("{size} bytes"), std::to_string(bytes));
    const double kb = static_cast<double>(bytes) / 1024;
    char number[32];
    if (kb < 1024) {
        std::snprintf(number, sizeof number, kb < 10 ? "%.1f" : "%.0f", kb);
        return with_unit(tr_noop("{size} KB"), number);
    }
    const double mb = kb / 1024;
    std::snprintf(number, sizeof number, mb < 10 ? "%.1f" : "%.0f", mb);
    return with_unit(tr_noop("{size} MB"), number);
}

// Accepts a null pointer, so the result of a lookup can be passed straight in. Text is left to
// comment_card_date; a number has to pass the checks below.
std::string revision_date_text(const json::Value* date)
{
    if (date && date->is_string())
        return comment_card_date(date->str());
    // A count beyond the range of time_t would change its value in the cast below, so it is turned
    // away before that.
    const auto seconds = date ? date->as_u64() : std::nullopt;
    if (!seconds || *seconds > static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max()))
        return {};
    // The local time the user saved at, to the minute.
    const std::time_t at = static_cast<std::time_t>(*seconds);
    std::tm local{};
    // localtime_r returns null when the time cannot be expressed as a calendar date, and the
    // zeroed struct must not be printed as if it were one.
    if (!::localtime_r(&at, &local))
        return {};
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return std::string(text, length);
}

// Each field is tested for presence before its type, and one bad field rejects the whole record,
// so the command never goes out with only some of its parameters.
std::optional<json::Value> restore_params(const json::Value& document)
{
    const json::Value* root = document.get("root");
    const json::Value* file_id = document.get("fileId");
    const json::Value* sequence = document.get("sequence");
    if (!root || !root->is_string() || !file_id || !file_id->is_string() || !sequence || !sequence->is_u64())
        return std::nullopt;
    return json::Value::object({{"root", std::string(root->str())},
                                {"fileId", std::string(file_id->str())},
                                {"sequence", sequence->u64()},
                                {"restore", std::uint64_t{0}}});
}

void version_history_pane(PageArea& area)
{
    AppState& state = area.state;
    filetab::page_heading(area, "Version History");
    const std::string_view intro = tr("Restore opens an unsaved copy. Your original file stays unchanged.");
    note_drawn_text(intro);
    panes_detail::wrapped_text(intro, pt(kLabelPoints), area.width, area.palette.text_muted, area.rtl);
    filetab::page_space(8);
    (void)page_check_box(area, "history.onlyOrphans", tr("Only files whose original is missing"),
                         state.history_only_orphans);
    filetab::page_space(8);
    PaneMemory& memory = pane_memory(state);
    // Without an inventory the scan starts by itself and no Refresh button is drawn; with one,
    // only the button starts it. The wait concerns the automatic case alone: after a failure at 10
    // s, frames before 12 s stop here instead of scanning again each time.
    bool scan = !state.history_inventory;
    if (!scan)
        scan = filetab::page_button(area, "history.refresh", tr("Refresh"), 10);
    else if (ImGui::GetTime() < memory.history_retry_at)
        return;
    // A failed scan keeps what was shown before; without anything, a later frame tries again.
    if (scan && !scan_version_history(state)) {
        memory.history_retry_at = ImGui::GetTime() + kRetryAfterFailure;
        return;
    }
    // Reached only when an inventory was already there or a scan has just reported success.
    const json::Value& inventory = *state.history_inventory;
    for (const std::string& error : version_history_errors(inventory)) {
        note_drawn_text(error);
        panes_detail::wrapped_text(error, pt(kLabelPoints), area.width, area.palette.status_red, area.rtl);
    }
    // The filter works on the inventory already held, so ticking the box changes the rows in the
    // same frame without a new scan.
    const std::vector<HistoryRow> rows = version_history_rows(inventory, state.history_only_orphans);
    for (std::size_t i = 0; i < rows.size(); ++i)
        history_document_row(area, rows[i], i);
    if (rows.empty()) {
        filetab::page_space(8);
        filetab::page_label(area, tr("No saved revisions found."), kLabelPoints, area.palette.text_muted);
    }
    filetab::page_space(8);
    ImGui::Separator();
}

}
