/*
 * Draws the shared controls of the mail merge dialogs and the filter and sort grids of the
 * recipient list, and converts lists of texts to and from JSON. The buttons and the drop-down draw
 * themselves, record their id and state through record_form_control, and hand the result back for
 * the caller to act on. The grids instead write straight into the RecipientListForm they are given
 * and keep nothing between frames. For right-to-left interfaces the column widths and the cell
 * indexes are reversed together, so the drawing code counts columns from the reading edge
 * throughout.
 */
#include "ui/dialogs/mailings/merge_widgets.h"

#include "engine/cmd/mailings/mailings.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/mailings/recipient_list_dialog.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstddef>
#include <span>

namespace calvera::ui {

namespace {

// Column widths before padding. The filter and sort grids share kFieldWidth, so a change there
// moves both.
constexpr float kJoinWidth = 60;
constexpr float kFieldWidth = 130;
constexpr float kComparisonWidth = 150;
constexpr float kValueWidth = 130;
constexpr float kRemoveWidth = 22;
constexpr float kDirectionWidth = 110;
// Beyond this height the filter rows scroll, so that many conditions don't push the rest of the
// dialog down.
constexpr float kMaxGridHeight = 180;

constexpr float kCellPadding = 3;
// One entry per filter column in reading order: join, field, comparison, value, remove. The
// grid_cell calls in recipient_filter_rows pass the column count as a literal 5, so adding a
// column means changing both.
constexpr float kFilterWidths[] = {kJoinWidth, kFieldWidth, kComparisonWidth, kValueWidth, kRemoveWidth};

// Each column takes its width plus padding on both sides: the filter columns sum to 492, and 5
// times 6 of padding makes 522.
float grid_width(std::span<const float> widths)
{
    float total = 0;
    for (const float w : widths)
        total += w + 2 * kCellPadding;
    return total;
}

// A grid of fixed columns whose first column is the right one in Arabic, placed at the right edge.
bool begin_mirrored_grid(std::string_view id, std::span<const float> widths)
{
    const float total = grid_width(widths);
    start_mirrored_row(total);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kCellPadding, 2));
    const bool open = ImGui::BeginTable(std::string(id).c_str(), static_cast<int>(widths.size()),
                                        ImGuiTableFlags_SizingFixedFit, ImVec2(total, 0));
    if (!open) {
        // The caller skips end_mirrored_grid after a false result, so the padding pushed above has
        // to be popped here.
        ImGui::PopStyleVar();
        return false;
    }
    const bool rtl = dialog_rtl();
    // ImGui sets columns up from left to right, so in right-to-left mode the widths go in
    // reversed: the filter's remove column comes first and its join column last.
    for (std::size_t c = 0; c < widths.size(); ++c)
        ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, widths[rtl ? widths.size() - 1 - c : c]);
    return true;
}

// Call this only after begin_mirrored_grid returned true, since ImGui allows EndTable only for a
// table that was begun.
void end_mirrored_grid()
{
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

// Moves to cell `column` of the row, counted from the reading edge.
void grid_cell(std::size_t column, std::size_t columns)
{
    // Mirrors the index to match the reversed widths: of 5 columns, cell 0 lands in column 4 and
    // cell 3 in column 1.
    ImGui::TableSetColumnIndex(static_cast<int>(dialog_rtl() ? columns - 1 - column : column));
}

// Pairs the op, which a rule stores, with its translated label, which is only shown, so stored
// rules don't depend on the interface language.
std::vector<TextChoice> comparison_choices()
{
    std::vector<TextChoice> out;
    for (const RecipientComparison& c : kRecipientComparisons)
        out.push_back({std::string(c.op), std::string(tr(c.label))});
    return out;
}

// An op that isn't in the table counts as taking a value, so its value box stays usable.
bool takes_value(std::string_view op)
{
    for (const RecipientComparison& c : kRecipientComparisons)
        if (c.op == op)
            return c.takes_value;
    return true;
}

}

std::vector<std::string> json_texts(const json::Value* array)
{
    std::vector<std::string> out;
    // A null pointer or a value of another type reads as an empty list, so callers can pass the
    // result of get() unchecked.
    if (!array || !array->is_array())
        return out;
    // Each entry yields exactly one text, whatever its type. Positions are thereby kept, which
    // rows rely on to hold their cells under the right fields.
    for (const json::Value& v : *array->as_array())
        out.push_back(v.is_string() ? std::string(v.str()) : engine::value_text(v));
    return out;
}

// Every entry is written as a string, so a number that json_texts turned into text stays text on
// the way back.
json::Value texts_json(const std::vector<std::string>& texts)
{
    json::Value out = json::Value::array();
    for (const std::string& t : texts)
        out.push(t);
    return out;
}

// The ID comes from the part after ###, so it stays the same when the caption is translated.
bool merge_button(AppState& state, std::string_view id, std::string_view english, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button((widget_label(tr(english), dialog_rtl()) + "###" + std::string(id)).c_str());
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
    return clicked && enabled;
}

// The buttons look alike in every row; the id after ### is what tells them apart.
bool merge_small_button(AppState& state, std::string_view id, bool enabled, std::string_view hover)
{
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button(("\xc3\x97###" + std::string(id)).c_str(), ImVec2(18, 18));
    // ImGui reports no hover on disabled items by default. The flag keeps the tooltip available on
    // a greyed button.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::BeginTooltip();
        interface_text(tr(hover));
        ImGui::EndTooltip();
    }
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
    return clicked && enabled;
}

bool merge_toggle_button(AppState& state, std::string_view id, std::string_view english, bool on)
{
    if (on)
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const bool clicked = ImGui::Button((widget_label(tr(english), dialog_rtl()) + "###" + std::string(id)).c_str());
    // `on` is a copy held for the whole call, so this pop matches the push above; callers flip
    // their own flag after the return.
    if (on)
        ImGui::PopStyleColor();
    record_form_control(state, id, true, on);
    return clicked;
}

// Choices are matched by `value` and displayed by `shown`. The result is empty in frames without a
// click, so callers assign only when it holds something. It can also hold "", which is the value
// of the "(none)" entry.
std::optional<std::string> text_combo(AppState& state, std::string_view id, const std::vector<TextChoice>& choices,
                                      std::string_view current, std::string_view closed, float width, bool enabled)
{
    const bool rtl = dialog_rtl();
    std::string shown(closed);
    for (const TextChoice& c : choices)
        if (c.value == current)
            shown = c.shown;
    std::optional<std::string> picked;
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), widget_label(shown, rtl).c_str())) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const TextChoice& c = choices[i];
            // The index as ID keeps entries with the same caption apart, such as two fields of one
            // name.
            const std::string label = widget_label(c.shown, rtl) + "###" + std::to_string(i);
            if (ImGui::Selectable(label.c_str(), c.value == current))
                picked = c.value;
            record_form_control(state, std::string(id) + "." + c.value, true, c.value == current);
        }
        ImGui::EndCombo();
    }
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
    return enabled ? picked : std::nullopt;
}

// Empty names are left out because "" already stands for "(none)"; an unnamed field couldn't be
// told from it.
std::vector<TextChoice> field_choices(const std::vector<std::string>& fields, bool none)
{
    std::vector<TextChoice> out;
    if (none)
        out.push_back({"", std::string(tr("(none)"))});
    for (const std::string& f : fields)
        if (!f.empty())
            out.push_back({f, f});
    return out;
}

// Draws one row per rule and writes each pick into form.rules at once. Control ids end in the
// rule's index, such as rf_op0 and rf_op1.
void recipient_filter_rows(AppState& state, RecipientListForm& form)
{
    const float row = ImGui::GetFrameHeightWithSpacing();
    // Room for the header and the rules: at a row height of 25, 2 rules give 83, and a computed
    // 208 would be held to 180.
    const float height = std::min(kMaxGridHeight, row * static_cast<float>(form.rules.size() + 1) + 8);
    // Only noted during the loop and erased after it, since erasing there would leave `rule`
    // dangling and shift the rows still to be drawn.
    std::optional<std::size_t> remove;
    if (ImGui::BeginChild("recipient_filter", ImVec2(0, height), false)) {
        if (begin_mirrored_grid("recipient_filter_grid", kFilterWidths)) {
            ImGui::TableNextRow();
            constexpr std::string_view headers[] = {"", tr_noop("Field"), tr_noop("Comparison"), tr_noop("Compare to")};
            for (std::size_t c = 0; c < std::size(headers); ++c) {
                grid_cell(c, 5);
                if (!headers[c].empty())
                    form_label(headers[c]);
            }
            const std::vector<TextChoice> fields = field_choices(form.fields, false);
            const std::vector<TextChoice> comparisons = comparison_choices();
            const std::vector<TextChoice> joins = {{"and", std::string(tr("And"))}, {"or", std::string(tr("Or"))}};
            for (std::size_t i = 0; i < form.rules.size(); ++i) {
                RecipientRule& rule = form.rules[i];
                const std::string n = std::to_string(i);
                ImGui::TableNextRow();
                grid_cell(0, 5);
                // The first rule has no earlier rule to join with, so its join cell stays empty.
                if (i > 0)
                    if (auto join = text_combo(state, "rf_join" + n, joins, rule.or_join ? "or" : "and", "", kJoinWidth))
                        rule.or_join = *join == "or";
                grid_cell(1, 5);
                if (auto field = text_combo(state, "rf_field" + n, fields, rule.field, tr("(none)"), kFieldWidth))
                    rule.field = *field;
                grid_cell(2, 5);
                if (auto op = text_combo(state, "rf_op" + n, comparisons, rule.op, "", kComparisonWidth))
                    rule.op = *op;
                grid_cell(3, 5);
                // Asked after the comparison combo, so a new op takes effect in the same frame. A
                // disabled box keeps its text, which can be used again once a comparison that
                // takes a value is chosen.
                const bool value = takes_value(rule.op);
                ImGui::BeginDisabled(!value);
                ImGui::SetNextItemWidth(kValueWidth);
                ImGui::InputText(("##rf_value" + n).c_str(), &rule.value);
                record_form_control(state, "rf_value" + n, value);
                ImGui::EndDisabled();
                grid_cell(4, 5);
                if (merge_small_button(state, "rf_remove" + n, true, tr_noop("Remove condition")))
                    remove = i;
            }
            end_mirrored_grid();
        }
    }
    ImGui::EndChild();
    if (remove && *remove < form.rules.size())
        form.rules.erase(form.rules.begin() + static_cast<std::ptrdiff_t>(*remove));
}

// The grid's 522 plus twice the item spacing, which makes 538 at a spacing of 8.
float recipient_filter_width() { return grid_width(kFilterWidths) + 2 * ImGui::GetStyle().ItemSpacing.x; }

// Draws the levels that form.sort holds and neither adds nor removes any. Choosing "(none)" stores
// an empty field, which switches the level off and disables its direction.
void recipient_sort_rows(AppState& state, RecipientListForm& form)
{
    if (ImGui::BeginChild("recipient_sort", ImVec2(0, ImGui::GetFrameHeightWithSpacing() * 3 + 8), false)) {
        constexpr float widths[] = {70, kFieldWidth, kDirectionWidth};
        if (begin_mirrored_grid("recipient_sort_grid", widths)) {
            const std::vector<TextChoice> fields = field_choices(form.fields, true);
            const std::vector<TextChoice> directions = {{"ascending", std::string(tr("Ascending"))},
                                                        {"descending", std::string(tr("Descending"))}};
            for (std::size_t k = 0; k < form.sort.size(); ++k) {
                RecipientSortLevel& level = form.sort[k];
                const std::string n = std::to_string(k);
                ImGui::TableNextRow();
                grid_cell(0, 3);
                ImGui::AlignTextToFramePadding();
                form_label(k == 0 ? tr_noop("Sort by") : tr_noop("Then by"));
                grid_cell(1, 3);
                if (auto field = text_combo(state, "rs_field" + n, fields, level.field, tr("(none)"), kFieldWidth))
                    level.field = *field;
                grid_cell(2, 3);
                if (auto dir = text_combo(state, "rs_dir" + n, directions, level.descending ? "descending" : "ascending", "",
                                          kDirectionWidth, !level.field.empty()))
                    level.descending = *dir == "descending";
            }
            end_mirrored_grid();
        }
    }
    ImGui::EndChild();
}

}
