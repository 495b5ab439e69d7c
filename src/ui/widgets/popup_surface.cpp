#include "ui/widgets/popup_surface.h"

#include <algorithm>

namespace calvera::ui {

namespace {

std::size_t index_of(PopupOwner owner) { return static_cast<std::size_t>(owner); }

}

std::vector<std::string_view> popup_owner_areas(PopupOwner owner)
{
    switch (owner) {
    case PopupOwner::TashkeelReview:
        return {"nv-tashkeel-dialog", "nv-tashkeel-action-pending", "nv-full-pending", "nv-ending-suggestions"};
    case PopupOwner::ArabicNotice:
        return {"nv_arabic_notice"};
    case PopupOwner::FeedbackReport:
        return {"nv-feedback-report", "nv-feedback-preview", "nv-feedback-message"};
    case PopupOwner::LocalReportConfirmation:
        return {"nv-local-report-confirmation"};
    case PopupOwner::TesterLocalReport:
        return {"nv-tester-local-report"};
    case PopupOwner::Thesaurus:
        return {"nv-thesaurus"};
    case PopupOwner::ContentControl:
        return {"content_control_popup"};
    case PopupOwner::None:
        break;
    }
    return {};
}

PopupSurfaceOutcome popup_surface_step(PopupSurfaceState& state, const std::optional<PopupSurfaceRecord>& previous,
                                       const PopupSurfaceInput& input)
{
    PopupSurfaceOutcome out;
    const std::uint64_t generation_at_start = state.generation;
    const bool blocked = input.workspace_blocked;
    const bool context_changed = previous && (previous->ribbon_tab != input.ribbon_tab ||
                                              previous->document != input.document ||
                                              previous->workspace_blocked != blocked);
    const auto active = [&](PopupOwner o) { return o != PopupOwner::None && input.active[index_of(o)]; };

    // A report window the person has just asked for is not refused for an open content-control
    // list: the list gives way, as it does when anything else is pressed. While the list owns the
    // screen every other panel is closed, so a report active now is one asked for in this frame.
    const bool report_asked = active(PopupOwner::FeedbackReport) || active(PopupOwner::LocalReportConfirmation) ||
                              active(PopupOwner::TesterLocalReport);
    const bool list_gives_way = state.owner == PopupOwner::ContentControl && report_asked;

    // Keep a still-active owner; otherwise choose by priority, but never in a frame whose context
    // moved or while the workspace is blocked.
    PopupOwner owner = state.owner;
    if (!active(owner) || list_gives_way) {
        if (owner != PopupOwner::None)
            ++state.generation;
        owner = PopupOwner::None;
        if (!context_changed && !blocked) {
            for (std::size_t k = 0; k < kPopupOwnerKinds; ++k) {
                if (input.active[k]) {
                    owner = static_cast<PopupOwner>(k);
                    break;
                }
            }
        }
        if (owner != PopupOwner::None)
            ++state.generation;
    }

    const bool notice_kind = owner == PopupOwner::ArabicNotice || owner == PopupOwner::FeedbackReport ||
                             owner == PopupOwner::LocalReportConfirmation || owner == PopupOwner::TesterLocalReport;
    const bool held = blocked && previous && notice_kind && previous->workspace_blocked &&
                      (previous->generation != state.generation || previous->owner == owner);

    bool dismissed = false;
    if (owner != PopupOwner::None) {
        if (context_changed || (blocked && !held)) {
            dismissed = true;
        } else if (previous && previous->generation == state.generation && previous->frame != input.frame &&
                   !input.text_input_pending) {
            if (input.dismiss_requested) {
                out.dismiss_request_taken = true;
                dismissed = true;
            } else if (input.first_click) {
                // An owner with nothing on screen is not dismissed by a click.
                const std::vector<PopupRect>& area = input.areas[index_of(owner)];
                const auto [x, y] = *input.first_click;
                dismissed = !area.empty() &&
                            std::none_of(area.begin(), area.end(), [&](const PopupRect& r) { return r.contains(x, y); });
            }
        }
    }
    if (dismissed) {
        owner = PopupOwner::None;
        ++state.generation;
    }

    if (dismissed || !previous || previous->generation != state.generation) {
        out.clear_open_popups = true;
        out.rerun_frame = previous && previous->generation != generation_at_start;
    }
    state.owner = owner;

    // Close every other kind; the review ends unless it is the owner, keeping its job for the two
    // local report panels that report on it.
    if (owner != PopupOwner::TashkeelReview) {
        out.end_review = true;
        out.end_review_keep_job =
            owner == PopupOwner::LocalReportConfirmation || owner == PopupOwner::TesterLocalReport;
    }
    for (std::size_t k = 1; k < kPopupOwnerKinds; ++k)
        out.close[k] = owner != static_cast<PopupOwner>(k);

    out.owner = owner;
    out.record = PopupSurfaceRecord{std::string(input.ribbon_tab), input.document, state.generation, input.frame,
                                    blocked, held, dismissed, owner};
    return out;
}

}
