/*
 * Shows a table of document statistics and counts again when the text-box option changes. Opening
 * runs the count command and hands its answer over as the dialog's form; the body then reads that
 * form on each frame and draws one row per entry of the fixed row table. A change of the checkbox
 * calls the opening function again and takes over only its form, so the first count and the later
 * ones go the same way.
 */
#include "ui/dialogs/text/wordcount_dialog.h"

#include "engine/executor.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

namespace calvera::ui {

namespace {

constexpr std::array<WordCountRow, 6> kRows = {{
    {tr_noop("Pages"), "pages"},
    {tr_noop("Words"), "words"},
    {tr_noop("Characters (no spaces)"), "characters"},
    {tr_noop("Characters (with spaces)"), "charactersWithSpaces"},
    {tr_noop("Paragraphs"), "paragraphs"},
    {tr_noop("Lines"), "lines"},
}};

}

const std::array<WordCountRow, 6>& word_count_rows() { return kRows; }

std::string word_count_value(const json::Value& statistics, std::string_view key)
{
    const json::Value* v = statistics.get(key);
    return v ? v->to_compact() : std::string();
}

std::optional<Dialog> word_count_dialog_open(AppState& state, std::optional<bool> include_text_boxes)
{
    json::Value params = json::Value::object();
    // Left out when the caller gave no choice, so the command decides for itself.
    if (include_text_boxes)
        params.set("includeTextBoxes", *include_text_boxes);
    // Counting is a question, not an edit: it runs past the undo history.
    engine::Result<json::Value> counted = engine::execute(state.session, "review.wordCount", params);
    // A refused count leaves its message as a notice; an answer that is no object ends without
    // one.
    if (!counted || !counted->is_object()) {
        if (!counted)
            state.notices.push_back(counted.error().message());
        return std::nullopt;
    }
    return Dialog{"wordCount", std::move(*counted), json::Value::object()};
}

bool word_count_dialog_body(AppState& state, Dialog& dialog)
{
    const bool rtl = dialog_rtl();
    section_heading(tr_noop("Statistics:"));
    if (begin_form_grid("wc.grid")) {
        for (const WordCountRow& row : kRows) {
            form_row(row.label);
            form_text(word_count_value(dialog.form, row.key));
            record_form_control(state, "wc." + std::string(row.key), true);
        }
        end_form_grid();
    }
    ImGui::Dummy(ImVec2(0, 4));
    bool include = form_flag(dialog.form, "includeTextBoxes", true);
    if (form_checkbox(state, "wc.includeTextBoxes", tr_noop("Count words in text boxes and notes"), include)) {
        // If the new count is refused, the old figures stay and the dialog remains open.
        if (std::optional<Dialog> again = word_count_dialog_open(state, include))
            dialog.form = std::move(again->form);
    }
    ImGui::Dummy(ImVec2(0, 6));
    bool close = false;
    mirrored_row("wc.buttons", {[&] {
                     close = ImGui::Button((widget_label(tr("Close"), rtl) + "###wc.close").c_str(), ImVec2(96, 28));
                     record_form_control(state, "wc.close", true);
                 }});
    // The keys count only while no item is active; a click on Close counts either way.
    if (!ImGui::IsAnyItemActive())
        close = close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) ||
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
    return close;
}

}
