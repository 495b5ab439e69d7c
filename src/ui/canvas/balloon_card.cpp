/*
 * Draws the open comment card beside the page and decides which pointer presses belong to
 * balloons. draw_card records the card's rectangle in the shared BalloonState, and
 * balloon_pointer_events tests primary button events against the recorded rectangles, removing
 * those that hit so that they go no further. deactivate_comment closes the card and commits its
 * drafts; a press elsewhere in the view, a press on a change balloon and the card's own delete
 * action all go through it. The card's height is known only after its widgets are laid out, so it
 * is returned for the caller.
 */
#include "ui/canvas/balloons.h"
#include "ui/canvas/balloons_internal.h"
#include "ui/canvas/canvas.h"
#include "ui/i18n/i18n.h"

#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "ui/canvas/overlay_window.h"
#include "ui/panes/comments_pane.h"
#include "ui/panes/pane_memory.h"
#include "ui/shell/control_dispatch.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
namespace calvera::ui {

using namespace balloons_detail;

namespace {

constexpr const char* kCardWindow = "canvas.balloon.card";

bool inside(const Rect& r, Point2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

// The comments as the review commands list them, for the card's headers.
json::Value listed_comments(AppState& state)
{
    // A failed command yields an empty array, so the card is still drawn, with headers made from
    // empty objects.
    auto listed = engine::execute(state.session, "review.comments", json::Value::object());
    return listed ? std::move(*listed) : json::Value::array();
}

json::Value comment_json(const json::Value& listed, std::uint32_t id)
{
    if (const json::Array* all = listed.as_array()) {
        for (const json::Value& comment : *all) {
            if (comment_card_id(comment) == id)
                return comment;
        }
    }
    return json::Value::object();
}

}

namespace balloons_detail {

// The open card: header, the comment's field, each reply's header and field, the reply box while
// open, and the actions. Returns the card's height.
float draw_card(AppState& state, std::uint32_t id, const std::vector<std::uint32_t>& replies, const Rect& column,
                std::uint32_t accent, const ThemePalette& palette, bool rtl)
{
    BalloonState& balloons = state.canvas->balloons;
    // The window must have a size before its content is measured, so it opens at the height held
    // in the state, or the minimum if that is larger.
    const float height = std::max(balloons.active_comment_height, kCardMinHeight);
    // When the overlay does not open, nothing is measured and the height assumed above is
    // returned.
    float measured = height;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
    if (begin_canvas_overlay(kCardWindow, Rect{column.min, {column.max.x, column.min.y + height}}, OverlayInput::Takes)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Taking the request clears it, so the focus is asked for once and not again on each
        // frame, which would pull it back from other fields.
        const bool focus = std::exchange(balloons.comment_focus_request, false);
        const float width = column.width() - kBalloonTextInset - 6;
        // The background goes under the widgets, whose height is known only once drawn.
        dl->ChannelsSplit(2);
        dl->ChannelsSetCurrent(1);
        ImGui::SetCursorScreenPos(ImVec2(column.min.x + kBalloonTextInset, column.min.y + kRowsTop));
        ImGui::BeginGroup();
        // The comment's id, and each reply's below, keep the toolkit's ids apart for fields that
        // would otherwise share them.
        ImGui::PushID(static_cast<int>(id));
        const json::Value listed = listed_comments(state);
        comment_card_header(comment_json(listed, id), palette, width, rtl);
        // The toolkit's field cannot shape right-to-left text while it edits: an Arabic comment
        // opens shown by the text layer, and a click on it starts editing.
        const doc::Comment* own = state.session.document.comments->get(id);
        const bool readable_in_field = !own || !heading_is_rtl(comment_text(state.session.document, *own));
        (void)comment_draft_editor(state, id, width, focus && !balloons.reply_open && readable_in_field,
                                   DraftMode::Comment);
        for (const std::uint32_t reply : replies) {
            ImGui::PushID(static_cast<int>(reply));
            ImGui::Dummy(ImVec2(1, 4));
            comment_card_header(comment_json(listed, reply), palette, width, rtl);
            (void)comment_draft_editor(state, reply, width, false, DraftMode::Comment);
            ImGui::PopID();
        }
        if (balloons.reply_open && comment_draft_editor(state, id, width, focus, DraftMode::Reply))
            balloons.reply_open = false;
        ImGui::Dummy(ImVec2(1, 4));
        // Looked up afresh, since the editors above were given the whole state to work on. A
        // missing record counts as unresolved.
        const doc::Comment* record = state.session.document.comments->get(id);
        const bool resolved = record && record->resolved;
        const std::array<CardAction, 3> actions = {{{"reply", tr_noop("Reply")},
                                                    {"resolve", resolved ? tr_noop("Reopen") : tr_noop("Resolve")},
                                                    {"delete", tr_noop("Delete")}}};
        // The result is compared below with 0, 1 and 2, so those tests depend on the order of the
        // actions array.
        const auto clicked = comment_card_buttons(state, actions, id, width, rtl);
        ImGui::PopID();
        ImGui::EndGroup();
        const float bottom = ImGui::GetItemRectMax().y + 6;
        measured = bottom - column.min.y;
        // Channel 0 lies under channel 1 once merged, so the background painted last still ends up
        // behind the widgets.
        dl->ChannelsSetCurrent(0);
        const Rect card{column.min, {column.max.x, bottom}};
        paint_markup_balloon(dl, palette, card, accent, true, rtl);
        dl->ChannelsMerge();
        // balloon_pointer_events finds the card through this entry.
        balloons.rects.emplace_back(id, card);
        state.widgets.push_back({"balloon.card:" + std::to_string(id), card, true, true});
        const json::Value id_param = json::Value::object({{"id", static_cast<std::uint64_t>(id)}});
        if (clicked == 0) {
            balloons.reply_open = true;
            balloons.comment_focus_request = true;
        } else if (clicked == 1) {
            (void)dispatch_command(state, "review.resolveComment", id_param);
        } else if (clicked == 2) {
            // Closing first commits the drafts while the comment and its replies still exist.
            deactivate_comment(state);
            (void)dispatch_command(state, "review.deleteComment", id_param);
        }
    }
    // Called whether or not the overlay opened, as its begin was called in both cases.
    end_canvas_overlay();
    ImGui::PopStyleVar();
    return measured;
}

}

void deactivate_comment(AppState& state)
{
    BalloonState& balloons = state.canvas->balloons;
    if (!balloons.active_comment)
        return;
    // Cleared before the commits below, so a nested call to this function would return at once
    // instead of committing twice.
    const std::uint32_t id = *std::exchange(balloons.active_comment, std::nullopt);
    balloons.comment_focus_request = false;
    balloons.reply_open = false;
    CommentDraftStore& drafts = pane_memory(state).drafts;
    // The ids are gathered first because a commit may change the comments, which must not happen
    // while they are being walked. A comment that names itself as parent is not counted as its own
    // reply.
    std::vector<std::uint32_t> replies;
    for (const auto& [key, comment] : *state.session.document.comments) {
        if (comment.parent == id && key != id)
            replies.push_back(key);
    }
    for (const std::uint32_t reply : replies)
        commit_comment_draft(state, drafts, reply, DraftMode::Comment);
    commit_comment_draft(state, drafts, id, DraftMode::Reply);
    commit_comment_draft(state, drafts, id, DraftMode::Comment);
}

void balloon_pointer_events(AppState& state, std::vector<InputEvent>& events)
{
    BalloonState& balloons = state.canvas->balloons;
    const std::optional<Rect> view = state.canvas->view_rect;
    // Returning true removes the event. Releases over a balloon go as well as presses, so the
    // canvas does not receive half of a click.
    std::erase_if(events, [&](const InputEvent& event) {
        const auto* button = std::get_if<PointerButtonEvent>(&event);
        if (!button || button->button != PointerButton::Primary)
            return false;
        for (const auto& [id, rect] : balloons.rects) {
            if (inside(rect, button->pos)) {
                // The press is only noted here; comment balloons are tested before change
                // balloons, so they win where the two overlap.
                if (button->pressed)
                    balloons.clicked = id;
                return true;
            }
        }
        for (const auto& [pos, rect] : balloons.change_rects) {
            if (inside(rect, button->pos)) {
                if (button->pressed) {
                    // The open comment is closed, with its drafts committed, before the caret
                    // moves to the change.
                    deactivate_comment(state);
                    (void)dispatch_command(state, "caret.set", json::Value::object({{"pos", engine::pos_value(pos)}}));
                }
                return true;
            }
        }
        // The event is kept after closing the card, so the same press can still place the caret in
        // the text.
        if (button->pressed && view && inside(*view, button->pos))
            deactivate_comment(state);
        return false;
    });
}

}
