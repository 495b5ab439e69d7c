// The "Ending suggestions" window: the case endings the engine is sure of in the passage the last
// review started on, each with the word that governs it. The window only shows them; an ending
// goes into the text when the writer types it, so a wrong suggestion costs no more than a look,
// and a report of it goes where the writer's other problem reports go.

#include "proof/proofing_folders.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/beta_notices.h"
#include "ui/widgets/group_frame.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>

namespace calvera::ui {

namespace {

using panes_detail::gap;
using panes_detail::text_line;

constexpr float kWidth = 340, kMaxRowsHeight = 320, kMargin = 24, kTop = 150;
constexpr float kForm = 22, kLine = 13, kNote = 11;
// The engine that decides the case, as a report names it.
constexpr std::string_view kEngine = "Engines grammar rules (engine-orq)";
constexpr std::string_view kEngineVersion = "0.1.0";

Rect item_rect()
{
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    return Rect{{lo.x, lo.y}, {hi.x, hi.y}};
}

TashkeelDocumentId current_document(const AppState& state)
{
    return {state.workspace.active_tab, state.session.generation};
}

// One suggestion as a card in its frame; true when its report button was clicked.
bool ending_row(AppState& state, std::size_t index, const TashkeelEndingRow& row, const ThemePalette& palette, bool rtl)
{
    ImGui::PushID(static_cast<int>(index));
    const GroupFrame card = begin_group_frame();
    // The word as the engine would write it, else as it stands, then the case it is in.
    text_line(row.proposed ? *row.proposed : row.word, kForm, palette.text, true);
    text_line(row.word + ": " + row.case_label, kLine, palette.accent, true);
    const std::array<FillArgument, 1> governor{{{"word", row.governor_word}}};
    text_line(tr_fill(tr("Governor: {word}"), governor), kLine, palette.text, rtl);
    if (row.less_certain_no_vowels)
        text_line(tr("Less certain: the sentence carries few vowel marks."), kNote, palette.text_muted, rtl);
    const bool report = report_problem_button(ReleaseStage::Beta);
    state.widgets.push_back({"tashkeel.endingReport:" + std::to_string(index), item_rect(), true, false});
    const Rect frame = end_group_frame(card, palette.border);
    ImGui::PopID();
    state.widgets.push_back({"tashkeel.ending:" + std::to_string(index), frame, true, false});
    gap(6);
    return report;
}

}

void diacritics_ending_suggestions(AppState& state)
{
    if (!state.tashkeel_review || state.backstage || state.dialog)
        return;
    TashkeelReviewState& shared = *state.tashkeel_review;
    const TashkeelRowsDocument now{current_document(state), state.session.revision};
    // Rows of another document or of an older revision point at text that may be gone.
    if (!shared.ending_rows_doc || !(*shared.ending_rows_doc == now)) {
        shared.ending_rows.clear();
        return;
    }
    // The large window covers the program; the rows wait until it closes.
    if (shared.ending_rows.empty() || (shared.review && !shared.review->compact))
        return;
    const bool rtl = ui_language().code == "ar";
    const ThemePalette palette = current_palette(state);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Beside the page on the side away from the compact panel, which docks at the interface's end.
    const float x = rtl ? viewport->Pos.x + viewport->Size.x - kWidth - kMargin - 320 : viewport->Pos.x + kMargin + 320;
    ImGui::SetNextWindowPos(ImVec2(std::max(viewport->Pos.x, x), viewport->Pos.y + kTop), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(kWidth, 0), ImGuiCond_Always);
    bool open = true;
    std::optional<std::size_t> reported;
    // The title goes through the text layer with the panes' close button: the toolkit's own title
    // bar has no Arabic letters.
    if (ImGui::Begin("###nv-ending-suggestions", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize)) {
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        state.widgets.push_back({"tashkeel.endings", Rect{{at.x, at.y}, {at.x + size.x, at.y + size.y}}, true, false});
        if (side_pane_header(state, "tashkeel.endings", tr_noop("Ending suggestions")))
            open = false;
        beta_badge(ReleaseStage::Beta);
        ending_offer_notice();
        text_line(tr("Suggestions only. No ending marks are inserted."), kLine, palette.text, rtl);
        gap(4);
        // Taller lists scroll inside the window rather than push it off the screen.
        const float rows_height = std::min(kMaxRowsHeight, 130.0f * static_cast<float>(shared.ending_rows.size()));
        if (ImGui::BeginChild("rows", ImVec2(0, rows_height))) {
            for (std::size_t i = 0; i < shared.ending_rows.size(); ++i)
                if (ending_row(state, i, shared.ending_rows[i], palette, rtl))
                    reported = i;
        }
        ImGui::EndChild();
    }
    ImGui::End();
    if (reported && *reported < shared.ending_rows.size()) {
        const TashkeelEndingRow& row = shared.ending_rows[*reported];
        const std::optional<std::string> data = proof::product_data_folder();
        // The writer sees the report, and may edit it, before it is kept.
        local_report_write(state,
                           json::Value::object({{"word", row.word},
                                                {"engine", kEngine},
                                                {"version", kEngineVersion},
                                                {"answer", row.proposed ? json::Value(*row.proposed) : json::Value(row.case_label)},
                                                {"reason", "incorrect_ending"}}),
                           data ? *data + "/tashkeel-reports" : std::string());
    }
    if (!open)
        shared.ending_rows.clear();
}

}
