/*
 * Draws the questions asked before documents close: a save prompt for one document and a table of
 * choices for several. At each frame draw_close_dialogs first makes the open dialog agree with the
 * question the close flow is asking, then shows a passing status notice. The dialog bodies draw
 * from state.close and only store the user's answer or action there, and they report themselves
 * finished once the prompt or review is gone. Choices in the table change its rows directly, and
 * small helpers read or set a whole column. The functions on tabs build the closing entries for a
 * tab and turn a chosen one into a command name with its arguments.
 */
#include "ui/dialogs/close_dialog.h"

#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/frame/close_flow.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace calvera::ui {

namespace {

// In milliseconds, so a notice stays up for eight seconds.
constexpr double kNoticeShownMs = 8000;

// Greys out what it holds and ignores input while the flow is busy.
class DisabledScope {
public:
    explicit DisabledScope(bool disabled) : m_disabled(disabled)
    {
        if (m_disabled)
            ImGui::BeginDisabled();
    }
    // Ends the disabled state only if the constructor began one; ImGui needs the two calls in
    // matching pairs.
    ~DisabledScope()
    {
        if (m_disabled)
            ImGui::EndDisabled();
    }
    // A copy would run the destructor twice and end a disabled state that was begun once.
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

private:
    // Remembered from construction, so the end matches the beginning even if the condition that
    // was passed in changes while the scope is open.
    bool m_disabled;
};

// Keeps the last item's place under `id`, so that scripts and tests can find and click it.
void record_item(AppState& state, std::string id, bool enabled)
{
    // Reads the rectangle of the item drawn last, so the call must come before another widget is
    // drawn.
    const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
    state.widgets.push_back({std::move(id), Rect{{low.x, low.y}, {high.x, high.y}}, enabled, false});
}

// Tells screen readers what the last item is. The toolkit takes the item's clicks itself, so a
// screen reader reads these and cannot press them.
void describe_item(AppState& state, std::string_view id, WidgetRole role, std::string name, bool enabled,
                   std::optional<bool> selected = std::nullopt)
{
    (void)widget_access_info(state.widget_access, id, last_item_rect(), [&](WidgetAccessEntry& entry) {
        entry.record.role = role;
        entry.record.enabled = enabled;
        entry.record.selected = selected;
        entry.record.name = std::move(name);
        // An item being typed into or held counts as focused, as does one reached with the
        // keyboard.
        entry.focused = ImGui::IsItemActive() || ImGui::IsItemFocused();
        entry.pressable = false;
    });
}

// Needs state.close.prompt to be set, which save_changes_body checks first. A press only stores
// the answer; nothing is saved or closed while drawing.
void draw_prompt(AppState& state)
{
    const SaveChangesPrompt& prompt = *state.close.prompt;
    const bool rtl = state.interface_language == "ar";
    {
        // A name in a script the toolkit cannot shape goes through the text layer, unwrapped.
        const std::array<FillArgument, 1> name = {{{"name", prompt.name}}};
        const std::string question = tr_fill(tr("Do you want to save the changes to {name}?"), name);
        if (needs_text_layer(question))
            interface_text(question);
        else {
            note_drawn_text(question);
            // The question goes in as an argument and not as the format, since a document name may
            // contain a percent sign.
            ImGui::TextWrapped("%s", question.c_str());
        }
        ImGui::Spacing();
        // While a file dialog is pending the buttons are disabled, so a second answer cannot be
        // given, and they are recorded as disabled too.
        const bool waiting = state.pending_file_dialog != nullptr;
        const DisabledScope busy(waiting);
        struct Answer {
            std::string_view label;
            const char* answer;
            const char* widget;
        };
        static constexpr Answer kAnswers[] = {{tr_noop("Save"), "save", "prompt.save"},
                                              {tr_noop("Don't Save"), "dontSave", "prompt.dontSave"},
                                              {tr_noop("Cancel"), "cancel", "prompt.cancel"}};
        std::array<std::string, std::size(kAnswers)> labels;
        float width = 0;
        for (std::size_t i = 0; i < std::size(kAnswers); ++i) {
            labels[i] = widget_label(tr(kAnswers[i].label), rtl) + "###" + kAnswers[i].widget;
            // Adds up the row before it is drawn, because the right-to-left layout needs the total
            // first. The text is measured without the part after "###".
            width += ImGui::CalcTextSize(labels[i].c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2 +
                     ImGui::GetStyle().ItemSpacing.x;
        }
        // The Arabic row starts at the right edge with the first answer.
        if (rtl)
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
        for (std::size_t k = 0; k < std::size(kAnswers); ++k) {
            // Drawn from last to first in Arabic, so Cancel is at the left and Save at the right.
            // Labels and answers use the same index i and stay together.
            const std::size_t i = rtl ? std::size(kAnswers) - 1 - k : k;
            if (k > 0)
                ImGui::SameLine();
            if (ImGui::Button(labels[i].c_str()))
                state.close.prompt_answer = kAnswers[i].answer;
            record_item(state, kAnswers[i].widget, !waiting);
        }
    }
}

// Draws one cell for a logical column, whatever its place on screen. The busy flag only affects
// what is recorded here; the greying out while busy comes from the scope that draw_review holds
// around the table.
void draw_choice_cell(AppState& state, CloseRow& row, std::size_t index, std::size_t column, bool busy)
{
    std::optional<CloseDialogAction>& pending = state.close.pending_action;
    const std::string suffix = ":" + std::to_string(index);
    // Each row repeats labels such as "Save", so each cell needs its own identity. Columns stay
    // below 8, which keeps the numbers apart: row 2, column 3 gives 19.
    ImGui::PushID(static_cast<int>(index * 8 + column));
    switch (column) {
    case 0:
        interface_text(row.title);
        {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
            interface_text(tr(row.modified ? tr_noop("Unsaved changes") : tr_noop("Saved")));
            ImGui::PopStyleColor();
        }
        break;
    case 1: {
        // A row marked not to be saved greys out its other choices. The scope ends with this case,
        // so the next cell is unaffected.
        const DisabledScope off(row.dont_save);
        if (ImGui::Selectable(widget_label(tr("Save")).c_str(), row.row_choice == RowChoice::Save, 0, ImVec2(kCloseColumns[1].width, 0)))
            row.row_choice = RowChoice::Save;
        describe_item(state, "close.save" + suffix, WidgetRole::RadioButton,
                      composed_access_name(tr_for_direction("Save"), row.title), !busy && !row.dont_save,
                      row.row_choice == RowChoice::Save);
        record_item(state, "close.save" + suffix, !busy && !row.dont_save);
        break;
    }
    case 2: {
        // A discarded row is not saved under another name either.
        const DisabledScope off(row.dont_save);
        const bool usable = !busy && !row.dont_save;
        ImGui::BeginGroup();
        char buffer[512];
        // Copies at most 511 bytes and leaves room for the terminator. row.name is replaced only
        // when the field reports an edit, so drawing a longer name does not shorten it.
        const std::size_t n = std::min(row.name.size(), sizeof buffer - 1);
        std::copy_n(row.name.data(), n, buffer);
        buffer[n] = 0;
        ImGui::SetNextItemWidth(kCloseColumns[2].width - 40);
        if (ImGui::InputText("##name", buffer, sizeof buffer))
            row.name = buffer;
        // Working in the name field is itself a choice of Save As, with no separate click needed.
        if (ImGui::IsItemActive())
            row.row_choice = RowChoice::SaveAs;
        describe_item(state, "close.name" + suffix, WidgetRole::TextInput,
                      composed_access_name(tr_for_direction("New name"), row.name), usable);
        record_item(state, "close.name" + suffix, usable);
        ImGui::SameLine();
        // The action carries the row's index, so the destination is chosen for this document. It
        // is only stored here, like the dialog's other actions.
        if (ImGui::SmallButton("\xE2\x80\xA6"))
            pending = CloseDialogAction{CloseDialogActionKind::BrowseSaveAs, index};
        if (ImGui::IsItemHovered())
            show_tooltip(tr("Browse Save As location"));
        (void)access_fixed_widget(state.widget_access, FixedAccessName::BrowseSaveAsLocation, "close.browse" + suffix,
                                  last_item_rect(), usable);
        record_item(state, "close.browse" + suffix, usable);
        {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
            // A real folder or location is shown as it is, and only the fixed phrase for a row
            // without either is translated. The label is a temporary string that lives until the
            // call returns.
            interface_text(row.location || row.path ? std::string_view(destination_label(row))
                                                    : tr(destination_label(row)));
            ImGui::PopStyleColor();
        }
        // Closing the group makes the whole cell the last item. The click test, the recorded place
        // and the outline below therefore cover the name, the browse button and the destination
        // together.
        ImGui::EndGroup();
        if (ImGui::IsItemClicked())
            row.row_choice = RowChoice::SaveAs;
        record_item(state, "close.saveAs" + suffix, usable);
        // The other choices show their state through a Selectable. This cell has none, so a frame
        // marks it as chosen.
        if (row.row_choice == RowChoice::SaveAs) {
            const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
            ImGui::GetWindowDrawList()->AddRect(low, high, ImGui::GetColorU32(ImGuiCol_CheckMark), 3.0f, 0, 2.5f);
        }
        break;
    }
    case 3: {
        const DisabledScope off(row.dont_save);
        if (ImGui::Selectable(widget_label(tr("Decide later")).c_str(), row.row_choice == RowChoice::Later, 0, ImVec2(kCloseColumns[3].width, 0)))
            row.row_choice = RowChoice::Later;
        describe_item(state, "close.later" + suffix, WidgetRole::RadioButton,
                      composed_access_name(tr_for_direction("Decide later"), row.title), !busy && !row.dont_save,
                      row.row_choice == RowChoice::Later);
        record_item(state, "close.later" + suffix, !busy && !row.dont_save);
        break;
    }
    default:
        // Not covered by the row's own greying, as the mark must be removable again. Ticking it
        // leaves row_choice alone, so the earlier choice is back when it is unticked.
        ImGui::Checkbox("##dontsave", &row.dont_save);
        describe_item(state, "close.dontSave" + suffix, WidgetRole::CheckBox,
                      composed_access_name(tr_for_direction("Don't Save"), row.title), !busy, row.dont_save);
        record_item(state, "close.dontSave" + suffix, !busy);
        break;
    }
    ImGui::PopID();
}

// Indexed by column. The first entry is only a filler, because the title column has no box; the
// last column is absent because it sets dont_save and not a choice.
constexpr RowChoice kColumnChoices[] = {RowChoice::Save, RowChoice::Save, RowChoice::SaveAs, RowChoice::Later};

// Under a column's label: the box that sets the column for every row at once.
void draw_header_box(AppState& state, std::vector<CloseRow>& rows, std::size_t column)
{
    if (column == 0)
        return;
    const bool arabic = state.interface_language == "ar";
    const std::string label = std::string(tr("Select All")) + " — " + std::string(tr(kCloseColumns[column].title));
    ImGui::PushID(static_cast<int>(column));
    if (column == 4) {
        // Taken once, before the box can change the rows. The flag for the mixed look is pushed
        // and popped by this value, so the pair still matches after a click that changes every
        // row.
        const DiscardedRows discarded = close_rows_discarded(rows);
        bool all = discarded == DiscardedRows::All;
        if (discarded == DiscardedRows::Some)
            ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
        // With a mixed column the box starts as unticked, so the first click marks all rows and
        // the next one clears them.
        if (ImGui::Checkbox("##all", &all)) {
            for (CloseRow& row : rows)
                row.dont_save = all;
        }
        if (discarded == DiscardedRows::Some)
            ImGui::PopItemFlag();
        if (ImGui::IsItemHovered())
            show_tooltip(tr("Don't Save discards changes; the original file is not deleted."), arabic);
    } else {
        // Ticked only when each row has this choice. Clicking a ticked box makes the same choice
        // again, so it stays ticked; another column has to be chosen to leave it.
        bool all = close_rows_all_chose(rows, kColumnChoices[column]);
        if (ImGui::Checkbox("##all", &all))
            close_rows_choose(rows, kColumnChoices[column]);
        if (ImGui::IsItemHovered())
            show_tooltip(label, arabic);
    }
    record_item(state, "close.all:" + std::to_string(column), true);
    ImGui::PopID();
}

// Needs state.close.review to be set, which close_documents_body checks. It draws the heading, the
// scrolling table, an error if there is one, and the row of buttons.
void draw_review(AppState& state)
{
    CloseReview& review = *state.close.review;
    const bool arabic = state.interface_language == "ar";
    {
        bidi_label(tr_for_direction("Close documents"), arabic, 18);
        bidi_label(tr_for_direction("Choose what happens to each document."), arabic, 13);
        ImGui::Dummy(ImVec2(0, 4));
        {
            const DisabledScope busy(review.busy);
            // The name differs by direction, so each layout keeps its own scroll position.
            ImGui::BeginChild(close_grid_scroll_id(arabic).c_str(), ImVec2(790, 320), false);
            const std::array<std::size_t, 5> order = close_column_order(arabic);
            // Half the gaps on each side of a cell: 8 px between columns, 6 px between rows.
            ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
            if (ImGui::BeginTable("document-close-choices", 5, ImGuiTableFlags_RowBg)) {
                std::array<std::string, 5> headers;
                // Columns are set up in screen order but stored by logical column. The header and
                // body loops must follow the same order, because ImGui fills a row from left to
                // right.
                for (std::size_t c : order) {
                    headers[c] = widget_label(tr(kCloseColumns[c].title), arabic);
                    ImGui::TableSetupColumn(headers[c].c_str(), ImGuiTableColumnFlags_WidthFixed,
                                            kCloseColumns[c].width);
                }
                ImGui::TableNextRow(ImGuiTableRowFlags_Headers, 40);
                for (std::size_t c : order) {
                    ImGui::TableNextColumn();
                    ImGui::TableHeader(headers[c].c_str());
                    draw_header_box(state, review.rows, c);
                }
                for (std::size_t i = 0; i < review.rows.size(); ++i) {
                    ImGui::TableNextRow();
                    for (std::size_t c : order) {
                        ImGui::TableNextColumn();
                        draw_choice_cell(state, review.rows[i], i, c, review.busy);
                    }
                }
                ImGui::EndTable();
            }
            // Outside the table's condition, because the style was pushed whether or not the table
            // was drawn. EndChild likewise has to follow BeginChild in every case.
            ImGui::PopStyleVar();
            ImGui::EndChild();
        }
        if (!review.error.empty()) {
            // As high as the text, and no higher than 64 px: a longer one scrolls.
            const float wrapped = ImGui::CalcTextSize(review.error.c_str(), nullptr, false, 790).y;
            ImGui::BeginChild("document-close-error", ImVec2(790, std::min(64.0f, wrapped + 4)), false);
            ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(200, 40, 40, 255));
            const std::string_view error = tr(review.error);
            if (needs_text_layer(error)) {
                interface_text(error);
            } else {
                note_drawn_text(error);
                ImGui::TextWrapped("%s", review.error.c_str());
            }
            ImGui::PopStyleColor();
            ImGui::EndChild();
        }
        ImGui::Separator();
        const DisabledScope busy(review.busy);
        struct Button {
            const char* label;
            const char* hover;
            CloseDialogActionKind kind;
            const char* widget;
        };
        // A null hover text means that the button has no tooltip. The name "close.later" here is
        // the button for the whole dialog; those in the rows carry a suffix such as
        // "close.later:0".
        static constexpr Button kButtons[] = {
            {tr_noop("OK").data(), tr_noop("Apply the choices above, including Don't Save.").data(),
             CloseDialogActionKind::Apply, "close.ok"},
            {tr_noop("Save All").data(), nullptr, CloseDialogActionKind::SaveAll, "close.saveAll"},
            {tr_noop("Decide later").data(), tr_noop("Decide later keeps recovery copies for next launch.").data(),
             CloseDialogActionKind::Later, "close.later"},
            {tr_noop("Cancel").data(), nullptr, CloseDialogActionKind::Cancel, "close.cancel"},
        };
        // The Arabic row starts at the right edge with the first button.
        if (arabic) {
            const ImGuiStyle& style = ImGui::GetStyle();
            // The full width of the row is needed before the first button is placed. If it exceeds
            // the space available, the shift is zero and the row starts at the left.
            float width = 0;
            for (const Button& b : kButtons)
                width += ImGui::CalcTextSize(widget_label(tr(b.label), true).c_str(), nullptr, true).x +
                         style.FramePadding.x * 2 + style.ItemSpacing.x;
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
        }
        for (std::size_t i = 0; i < std::size(kButtons); ++i) {
            const Button& b = kButtons[arabic ? std::size(kButtons) - 1 - i : i];
            if (ImGui::Button((widget_label(tr(b.label), arabic) + "###" + b.widget).c_str()))
                state.close.pending_action = CloseDialogAction{b.kind, 0};
            if (b.hover && ImGui::IsItemHovered())
                show_tooltip(tr(b.hover), arabic);
            record_item(state, b.widget, !review.busy);
            // Also called after the last button, so the NewLine after the loop is what ends the
            // row.
            ImGui::SameLine();
        }
        ImGui::NewLine();
    }
}

}

// An empty list gives false, although all_of alone would be true for it. A discarded row does not
// count, since its choice has no effect while it is marked: two rows on Save with one of them
// discarded give false.
bool close_rows_all_chose(const std::vector<CloseRow>& rows, RowChoice choice)
{
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const CloseRow& row) {
        return row.row_choice == choice && !row.dont_save;
    });
}

// Also removes the discard mark. Otherwise a discarded row would keep ignoring the new choice, and
// the column's box would stay unticked.
void close_rows_choose(std::vector<CloseRow>& rows, RowChoice choice)
{
    for (CloseRow& row : rows) {
        row.row_choice = choice;
        row.dont_save = false;
    }
}

DiscardedRows close_rows_discarded(const std::vector<CloseRow>& rows)
{
    const auto n = static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const CloseRow& r) { return r.dont_save; }));
    // None is tested before All, so an empty list, where both counts are 0, gives None. Two marked
    // rows out of three give Some.
    return n == 0 ? DiscardedRows::None : n == rows.size() ? DiscardedRows::All : DiscardedRows::Some;
}

// Maps a place on screen to a logical column. The Arabic order is the exact reverse, so the title
// column is at the right.
std::array<std::size_t, 5> close_column_order(bool arabic)
{
    if (arabic)
        return {4, 3, 2, 1, 0};
    return {0, 1, 2, 3, 4};
}

std::string close_grid_scroll_id(bool arabic)
{
    return std::string("document-close-grid") + (arabic ? "-rtl" : "-ltr");
}

// The folder to show for a row: an explicit location first, then the folder part of its path,
// otherwise a phrase asking for one. That phrase is returned untranslated, and the caller
// translates it.
std::string destination_label(const CloseRow& row)
{
    if (row.location)
        return *row.location;
    if (row.path) {
        const std::string& path = *row.path;
        // Accepts both kinds of separator. "/home/a.txt" gives "/home", "/a.txt" gives "/", and a
        // file directly on drive C gives "C:" with its backslash. A path without a separator has
        // no folder part and falls through to the phrase.
        const std::size_t sep = path.find_last_of("/\\");
        if (sep != std::string::npos) {
            // The root keeps its separator: "/" and "C:\".
            if (sep == 0 || (sep == 2 && path[1] == ':'))
                return path.substr(0, sep + 1);
            return path.substr(0, sep);
        }
    }
    return std::string(tr_noop("Choose a folder when saving"));
}

// Builds the four closing entries for a tab, with labels still to be translated. Unavailable
// entries are kept but disabled, so the list has the same length and order for each tab.
std::vector<TabCloseAction> tab_close_actions(const std::vector<std::uint64_t>& tab_order, std::uint64_t tab,
                                              bool vertical_tabs, bool arabic)
{
    const auto at = std::find(tab_order.begin(), tab_order.end(), tab);
    // The first test keeps the iterator from being moved past the end when the tab is not in the
    // list. With tabs 5, 7 and 9, something follows 7 but nothing follows 9.
    const bool follows = at != tab_order.end() && at + 1 != tab_order.end();
    const std::string following(vertical_tabs ? tr_noop("Close tabs below")
                                : arabic      ? tr_noop("Close following tabs")
                                              : tr_noop("Close tabs to the right"));
    return {
        TabCloseAction{TabCloseKind::Close, tab, std::string(tr_noop("Close")), true},
        TabCloseAction{TabCloseKind::CloseAll, tab, std::string(tr_noop("Close all documents")), true},
        TabCloseAction{TabCloseKind::CloseOthers, tab, std::string(tr_noop("Close other documents")), tab_order.size() > 1},
        TabCloseAction{TabCloseKind::CloseFollowing, tab, following, follows},
    };
}

TabCloseCommand tab_close_command(const TabCloseAction& action)
{
    switch (action.kind) {
    case TabCloseKind::Close:
        return {"ui.documents.closeOne", json::Value::object({{"id", action.tab}, {"quit", false}})};
    case TabCloseKind::CloseAll:
        return {"ui.documents.closeGroup", json::Value::object({{"scope", "all"}})};
    case TabCloseKind::CloseOthers:
        return {"ui.documents.closeGroup", json::Value::object({{"id", action.tab}, {"scope", "others"}})};
    // The scope is "right" for vertical tabs and in Arabic as well. It means the tabs later in the
    // order, and only the label changes with the layout.
    case TabCloseKind::CloseFollowing:
        return {"ui.documents.closeGroup", json::Value::object({{"id", action.tab}, {"scope", "right"}})};
    }
    // Reached only by a value outside the four kinds, and then closes just the one tab.
    return {"ui.documents.closeOne", json::Value::object({{"id", action.tab}})};
}

// Returns true once there is no prompt left, which ends the dialog. The check also guards
// draw_prompt, which reads the prompt without testing it.
bool save_changes_body(AppState& state, Dialog&)
{
    if (!state.close.prompt)
        return true;
    draw_prompt(state);
    return false;  // the flow takes the answer after the frame and drops the prompt
}

// Works like save_changes_body, with the review in place of the prompt.
bool close_documents_body(AppState& state, Dialog&)
{
    if (!state.close.review)
        return true;
    draw_review(state);
    return false;
}

void host_close_dialogs(AppState& state)
{
    const std::optional<std::string> wanted = open_close_dialog_key(state);
    // Tells the closing questions from other dialogs. When nothing is being asked, only one of
    // these two is removed and another open dialog stays. When the wanted one is already open it
    // is kept, so it is not rebuilt on each frame.
    const bool holds = state.dialog && (state.dialog->kind == kSaveChangesDialog ||
                                        state.dialog->kind == kCloseDocumentsDialog);
    if (!wanted) {
        // The flow has its answer: the question's window goes with it.
        if (holds)
            state.dialog.reset();
        return;
    }
    // A question about closing comes before whatever dialog was open, which the flow's answer
    // would leave about a document that may be gone.
    if (!holds || state.dialog->kind != *wanted)
        state.dialog = Dialog{*wanted};
}

void draw_close_dialogs(AppState& state, double now_ms)
{
    host_close_dialogs(state);
    // Both times must come from the same clock. The notice is not removed when its time is over;
    // it is simply no longer drawn.
    if (state.status_notice && now_ms - state.status_notice_ms < kNoticeShownMs) {
        const ImGuiIO& io = ImGui::GetIO();
        // The pivot (0, 1) ties the window's lower left corner to a point 12 pixels from the
        // screen's corner, so a taller notice grows upwards.
        ImGui::SetNextWindowPos(ImVec2(12, io.DisplaySize.y - 12), ImGuiCond_Always, ImVec2(0, 1));
        ImGui::SetNextWindowBgAlpha(0.9f);
        // The notice takes neither focus nor mouse input, so it does not interrupt typing and
        // clicks reach what lies under it.
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoMove;
        // In the Arabic interface a notice is a right-to-left paragraph, whatever script it starts in.
        if (ImGui::Begin("##norvel_status_notice", nullptr, flags)) {
            // A notice of the interface's own is translated; one that carries a message from
            // elsewhere has no entry and shows as it came.
            const std::string_view notice = tr(*state.status_notice);
            if (state.interface_language == "ar")
                bidi_label(notice, true);
            else
                interface_text(notice);
        }
        // ImGui requires End after every Begin, even one that returned false, so it stands outside
        // the condition.
        ImGui::End();
    }
}

}
