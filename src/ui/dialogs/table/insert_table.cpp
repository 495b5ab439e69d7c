/*
 * Draws two ways to insert a table, a grid of squares to sweep over and a form with two counts,
 * which both end in the same "insert.table" command. The grid is redrawn each frame from the size
 * hovered in the frame before, since the squares above and before the pointer are drawn before the
 * hovered one is reached. That size lives in ImGui's state storage. The form keeps its counts in
 * `dialog.form` and the text of a refused command in `dialog.memory`. Its body returns true on
 * Cancel or after a command that succeeded, and false while the form stays open.
 */
#include "ui/dialogs/table/insert_table.h"

#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

// The side of a square and the gap between two. Ten columns take 10 * 16 + 9 * 2 = 178 in width,
// eight rows 8 * 16 + 7 * 2 = 142 in height.
constexpr float kCell = 16;
constexpr float kGap = 2;

// Empty until the picker is first drawn, and kept after the dropdown closes.
std::string g_last_caption;

// A missing member, or one not held as an unsigned integer, gives `fallback`. The cap is applied
// while the value still has 64 bits, so the cast cannot wrap: 4294967297 becomes 1048576, not 1.
std::uint32_t count_member(const json::Value& form, std::string_view key, std::uint32_t fallback)
{
    const json::Value* v = form.get(key);
    return v && v->is_u64() ? static_cast<std::uint32_t>(std::min<std::uint64_t>(v->u64(), 1u << 20)) : fallback;
}

}

std::string table_picker_caption(std::optional<TablePickerSize> hover)
{
    // A size with a zero in it counts as no size at all.
    if (!hover || hover->rows == 0 || hover->cols == 0)
        return std::string(tr("Insert Table"));
    const std::string cols = std::to_string(hover->cols);
    const std::string rows = std::to_string(hover->rows);
    // The English text puts columns first although the size holds rows first: 3 rows and 4 columns
    // read "4×3 Table".
    const std::array<FillArgument, 2> args { FillArgument { "cols", cols }, FillArgument { "rows", rows } };
    return tr_fill(tr("{cols}×{rows} Table"), args);
}

// A hover of 2 rows and 3 columns lights 2 * 3 = 6 squares. A hover of 0 by 0 lights none, because
// squares are counted from 1.
bool table_picker_cell_highlighted(std::uint32_t row, std::uint32_t column, TablePickerSize hover)
{
    return row <= hover.rows && column <= hover.cols;
}

const std::string& table_picker_last_caption()
{
    return g_last_caption;
}

void table_grid_picker(AppState& state)
{
    // The hovered size of the last frame, kept in the toolkit's memory for the picker.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The key is hashed with the current window's ID stack and the storage belongs to that window,
    // so both are fetched before BeginChild makes another window current.
    const ImGuiID key = ImGui::GetID("table_picker_hover");
    // Both counts share one integer as rows * 100 + cols: 304 is 3 rows and 4 columns. This needs
    // fewer than 100 columns in the grid. Zero means no square was hovered.
    const int packed = storage->GetInt(key, 0);
    const TablePickerSize hover { static_cast<std::uint32_t>(packed / 100), static_cast<std::uint32_t>(packed % 100) };
    const bool rtl = dialog_rtl();
    // The menu's popup has no padding of its own; the grid keeps clear of its edges.
    ImGui::Dummy(ImVec2(0, 2));
    ImGui::Indent(6);
    // Uses the same stored hover as the squares below, so the caption and the lit area agree
    // within a frame.
    g_last_caption = table_picker_caption(packed ? std::optional(hover) : std::nullopt);
    bidi_label(g_last_caption, rtl);
    const ImVec2 caption_lo = ImGui::GetItemRectMin(), caption_hi = ImGui::GetItemRectMax();
    state.widgets.push_back({ "tablePicker:caption",
        Rect { { caption_lo.x, caption_lo.y }, { caption_hi.x, caption_hi.y } }, true, false });

    const ThemePalette palette = current_palette(state);
    const float width = kTablePickerColumns * kCell + (kTablePickerColumns - 1) * kGap;
    const float height = kTablePickerRows * kCell + (kTablePickerRows - 1) * kGap;
    // The child is a little larger than the grid and the origin is set in by 2, which leaves room
    // for the outlines of the outermost squares.
    ImGui::BeginChild("tgp", ImVec2(width + 8, height + 4), false, ImGuiWindowFlags_NoScrollbar);
    const ImVec2 origin(ImGui::GetCursorScreenPos().x + 2, ImGui::GetCursorScreenPos().y + 2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Stays 0 by 0 when the pointer is over no square, which clears the highlight in the next
    // frame.
    TablePickerSize now;
    std::optional<TablePickerSize> clicked;
    for (std::uint32_t r = 1; r <= kTablePickerRows; ++r) {
        for (std::uint32_t c = 1; c <= kTablePickerColumns; ++c) {
            // The first column at the leading side: the right one in Arabic.
            const float step = static_cast<float>(c - 1) * (kCell + kGap);
            // In a right-to-left interface column 1 starts at 178 - 16 - 0 = 162 from the origin
            // and column 10 at 178 - 16 - 162 = 0.
            const float x = rtl ? origin.x + width - kCell - step : origin.x + step;
            const float y = origin.y + static_cast<float>(r - 1) * (kCell + kGap);
            ImGui::SetCursorScreenPos(ImVec2(x, y));
            const std::string id = "tablePicker:" + std::to_string(r) + "," + std::to_string(c);
            // The button only supplies the hit area; the square is painted by hand. The IsItem and
            // GetItemRect calls below refer to the last submitted item, so no other item may come
            // between.
            ImGui::InvisibleButton(id.c_str(), ImVec2(kCell, kCell));
            if (ImGui::IsItemHovered())
                now = { r, c };
            // Only noted here; the command runs once the child window and the indent are closed.
            if (ImGui::IsItemClicked())
                clicked = TablePickerSize { r, c };
            const bool lit = table_picker_cell_highlighted(r, c, hover);
            dl->AddRectFilled(
                ImVec2(x, y), ImVec2(x + kCell, y + kCell), lit ? palette.selection_fill : palette.input_fill, 2);
            dl->AddRect(
                ImVec2(x, y), ImVec2(x + kCell, y + kCell), lit ? palette.accent : palette.border_strong, 2, 0, 1);
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            state.widgets.push_back({ id, Rect { { lo.x, lo.y }, { hi.x, hi.y } }, true, lit });
        }
    }
    ImGui::EndChild();
    ImGui::Unindent(6);
    ImGui::Separator();
    storage->SetInt(key, static_cast<int>(now.rows * 100 + now.cols));
    if (clicked) {
        (void)dispatch_command(
            state, "insert.table", json::Value::object({ { "rows", clicked->rows }, { "cols", clicked->cols } }));
        // Overwrites the size stored just above, so the dropdown opens next time with nothing lit.
        storage->SetInt(key, 0);
        ImGui::CloseCurrentPopup();
    }
}

Dialog insert_table_dialog_open()
{
    return Dialog { "insertTable", json::Value::object({ { "rows", 2 }, { "cols", 5 } }), json::Value::object() };
}

bool insert_table_dialog_body(AppState& state, Dialog& dialog)
{
    // Clamped before the field sees it: a stored 5000 rows would show as 1000, a stored 0 as 1.
    int cols
        = static_cast<int>(std::clamp<std::uint32_t>(count_member(dialog.form, "cols", 5), 1, kInsertTableMaxColumns));
    int rows
        = static_cast<int>(std::clamp<std::uint32_t>(count_member(dialog.form, "rows", 2), 1, kInsertTableMaxRows));
    section_heading(tr_noop("Table size"));
    record_dialog_control(state, "it.section");
    if (begin_form_grid("it")) {
        form_row(tr_noop("Number of columns:"));
        ImGui::SetNextItemWidth(90);
        (void)ImGui::DragInt(
            "##it.cols", &cols, 0.1f, 1, static_cast<int>(kInsertTableMaxColumns), "%d", ImGuiSliderFlags_AlwaysClamp);
        record_dialog_control(state, "it.cols");
        form_row(tr_noop("Number of rows:"));
        ImGui::SetNextItemWidth(90);
        (void)ImGui::DragInt(
            "##it.rows", &rows, 0.1f, 1, static_cast<int>(kInsertTableMaxRows), "%d", ImGuiSliderFlags_AlwaysClamp);
        record_dialog_control(state, "it.rows");
        end_form_grid();
    }
    cols = std::clamp(cols, 1, static_cast<int>(kInsertTableMaxColumns));
    rows = std::clamp(rows, 1, static_cast<int>(kInsertTableMaxRows));
    // Written back each frame, because the locals are read afresh from the form in the next one.
    dialog.form.set("cols", static_cast<std::uint64_t>(cols));
    dialog.form.set("rows", static_cast<std::uint64_t>(rows));
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    ImGui::Dummy(ImVec2(0, 6));
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    const TabResult ran
        = dispatch_command(state, "insert.table", json::Value::object({ { "rows", rows }, { "cols", cols } }));
    if (!ran) {
        // Kept in the dialog's memory, so the label above shows it from the next frame on, with
        // the counts still as entered.
        dialog.memory.set("message", ran.error());
        return false;
    }
    return true;
}

}
