#include "ui/frame/popup_owners.h"

#include "ui/canvas/canvas.h"
#include "ui/canvas/content_controls.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/app_state.h"
#include "ui/frame/close_flow.h"
#include "ui/panes/diacritics_review.h"
#include "ui/widgets/popup_surface.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

std::size_t index_of(PopupOwner owner) { return static_cast<std::size_t>(owner); }

// The dialog slot's kinds that are the surface's report windows, by owner.
constexpr std::array<std::string_view, 3> kFeedbackKinds = {kFeedbackReportDialog, kFeedbackPreviewDialog,
                                                            kFeedbackMessageDialog};

std::optional<PopupOwner> report_owner_of(std::string_view kind)
{
    if (std::find(kFeedbackKinds.begin(), kFeedbackKinds.end(), kind) != kFeedbackKinds.end())
        return PopupOwner::FeedbackReport;
    if (kind == kLocalReportDialog)
        return PopupOwner::LocalReportConfirmation;
    if (kind == kAnswerReportDialog)
        return PopupOwner::TesterLocalReport;
    return std::nullopt;
}

bool large_review_open(const AppState& state)
{
    const TashkeelReviewState* shared = tashkeel_review_state(state);
    return shared && shared->review && !shared->review->compact && shared->review->current < shared->review->words.size();
}

// The rectangle a toolkit window took on the last frame; none when it did not show.
std::optional<PopupRect> shown_window(std::string_view name)
{
    const ImGuiWindow* window = ImGui::FindWindowByName(std::string(name).c_str());
    if (!window || !window->WasActive)
        return std::nullopt;
    return PopupRect{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
}

void add_window(std::vector<PopupRect>& area, std::string_view name)
{
    if (const std::optional<PopupRect> rect = shown_window(name))
        area.push_back(*rect);
}

// A click on an open toolkit popup (a menu or a box's list opened from the owner, which the
// toolkit draws as a window of its own) is not a click outside the owner.
bool on_open_popup(float x, float y)
{
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiPopupData& popup : g.OpenPopupStack) {
        const ImGuiWindow* window = popup.Window;
        if (window && window->WasActive && x >= window->Pos.x && x < window->Pos.x + window->Size.x &&
            y >= window->Pos.y && y < window->Pos.y + window->Size.y)
            return true;
    }
    return false;
}

// The File tab, a dialog of the slot other than a report window, the password prompt and the
// close questions keep every panel away.
bool workspace_blocked(const AppState& state)
{
    if (state.backstage || state.password_prompt || open_close_dialog_key(state))
        return true;
    return state.dialog && !report_owner_of(state.dialog->kind);
}

void end_large_review(AppState& state, bool keep_job)
{
    if (!large_review_open(state))
        return;
    if (!keep_job) {
        reset_tashkeel_review(state);
        return;
    }
    TashkeelReviewState& shared = tashkeel_review_state(state);
    shared.review.reset();
    shared.notice.reset();
}

void close_report(AppState& state, PopupOwner owner)
{
    if (state.dialog && report_owner_of(state.dialog->kind) == owner) {
        state.dialog.reset();
        state.canvas_focus_request = true;
    }
}

}

bool settle_popup_surface(AppState& state, std::span<const InputEvent> events)
{
    PopupSurfaceInput input;
    input.ribbon_tab = state.ribbon_tab;
    input.document = state.workspace.active_tab;
    input.frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
    input.workspace_blocked = workspace_blocked(state);
    input.text_input_pending = !state.canvas->keyboard.composition_text.empty();

    input.active[index_of(PopupOwner::TashkeelReview)] = large_review_open(state);
    if (state.dialog)
        if (const std::optional<PopupOwner> report = report_owner_of(state.dialog->kind))
            input.active[index_of(*report)] = true;
    const std::optional<ControlPopup>& control = state.canvas->objects.control_popup;
    input.active[index_of(PopupOwner::ContentControl)] = control.has_value();

    for (std::size_t k = 0; k < kPopupOwnerKinds; ++k) {
        if (!input.active[k])
            continue;
        std::vector<PopupRect>& area = input.areas[k];
        const PopupOwner owner = static_cast<PopupOwner>(k);
        switch (owner) {
        case PopupOwner::TashkeelReview:
            for (std::string_view id : popup_owner_areas(owner))
                add_window(area, "###" + std::string(id));
            break;
        case PopupOwner::FeedbackReport:
        case PopupOwner::LocalReportConfirmation:
        case PopupOwner::TesterLocalReport:
            // A report window holds what the person has typed into it: a press beside it must not
            // throw that away, so it has no area a press could fall outside of. It closes by its
            // own buttons, a change of tab or document, or a block.
            break;
        case PopupOwner::ContentControl:
            add_window(area, popup_owner_areas(owner).front());
            // The drop-down button it opened from belongs to it: a press there is the button's.
            area.push_back(PopupRect{control->anchor.min.x, control->anchor.min.y, control->anchor.max.x,
                                     control->anchor.max.y});
            break;
        default:
            break;
        }
    }
    for (const InputEvent& event : events) {
        if (const auto* button = std::get_if<PointerButtonEvent>(&event); button && button->pressed) {
            if (!on_open_popup(button->pos.x, button->pos.y))
                input.first_click = std::array<float, 2>{button->pos.x, button->pos.y};
            break;
        }
    }

    const PopupSurfaceOutcome out = popup_surface_step(state.popup_surface, state.popup_surface_record, input);
    if (out.clear_open_popups) {
        // Whatever the toolkit had open belonged to the panel that lost the screen.
        if (!ImGui::GetCurrentContext()->OpenPopupStack.empty())
            ImGui::ClosePopupToLevel(0, false);
    }
    if (out.end_review)
        end_large_review(state, out.end_review_keep_job);
    for (const PopupOwner report :
         {PopupOwner::FeedbackReport, PopupOwner::LocalReportConfirmation, PopupOwner::TesterLocalReport})
        if (out.close[index_of(report)])
            close_report(state, report);
    if (out.close[index_of(PopupOwner::ContentControl)])
        state.canvas->objects.control_popup.reset();
    state.popup_surface_record = out.record;
    return out.rerun_frame;
}

}
