/*
 * Draws the comments pane anew each frame from the answer to "review.comments", put in thread
 * order, and sends what the user does to the document as commands. The cards hold pointers into
 * that answer, so it has to outlive them. What must last between frames (drafts, open reply boxes,
 * edited fields) is kept in the pane memory. Each pass that draws the list first clears the "seen"
 * marks there, lets the cards set them again, and at the end erases the entries left unmarked.
 */
#include "ui/panes/comments_pane.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "ui/canvas/canvas.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/comment_drafts.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/side_panes.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/icon_raster.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <utility>

namespace calvera::ui {

namespace {

using panes_detail::im;

constexpr float kNewCommentLabelSize = 12.5f;
constexpr float kNewCommentHeight = 28;
constexpr float kNewCommentIcon = 16;
constexpr float kAuthorSize = 12;
constexpr float kDateSize = 11.5f;
constexpr float kCardMargin = 8;
constexpr float kCardRounding = 6;
constexpr float kCardGap = 6;
constexpr float kButtonGap = 4;
constexpr float kActionSize = 12;
constexpr float kActionPaddingY = 2;

// Any parent that is not null counts, even one that is no usable number: such a card is still
// drawn indented.
bool is_reply(const json::Value& comment)
{
    const json::Value* parent = comment.get("parent");
    return parent && !parent->is_null();
}

// A missing member or one that is not a boolean reads as not resolved.
bool is_resolved(const json::Value& comment)
{
    const json::Value* resolved = comment.get("resolved");
    return resolved && resolved->is_bool() && resolved->boolean();
}

// A missing member and one of another type both give an empty string, which the card header takes
// as nothing to draw.
std::string text_member(const json::Value& comment, std::string_view key)
{
    const json::Value* value = comment.get(key);
    return value && value->is_string() ? std::string(value->str()) : std::string();
}

}

// Author (heavier), date, and "Resolved" in the success colour, from the start edge.
void comment_card_header(const json::Value& comment, const ThemePalette& palette, float width, bool rtl)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    struct Piece {
        std::string text;
        float size;
        ImU32 colour;
        bool heavy;
    };
    std::vector<Piece> pieces;
    if (std::string author = text_member(comment, "author"); !author.empty())
        pieces.push_back({std::move(author), kAuthorSize, palette.text, true});
    if (std::string date = comment_card_date(text_member(comment, "date")); !date.empty())
        pieces.push_back({std::move(date), kDateSize, palette.text_muted, false});
    if (is_resolved(comment))
        pieces.push_back({std::string(tr("Resolved")), kDateSize, palette.status_green, false});
    // Measured on fixed letters at the author's size, so the line is equally high when the author
    // or the date is missing.
    float height = chrome_text_size(kAuthorSize, "Ag", false).height;
    // The edge where the next piece begins: it moves right, or left when mirrored. With the origin
    // at 10 and a width of 100, an author 40 wide takes 10 to 50 and the next piece starts at 58;
    // mirrored, it takes 70 to 110 and the next ends at 62.
    float x = rtl ? origin.x + width : origin.x;
    // A long author name is cut at the card's width instead of running over its border.
    dl->PushClipRect(origin, ImVec2(origin.x + width, origin.y + height + 2), true);
    for (const Piece& piece : pieces) {
        // The author's name follows the direction of its own text alone; the date and the state
        // also follow the mirrored interface.
        const bool piece_rtl = heading_is_rtl(piece.text) || (rtl && !piece.heavy);
        const ChromeTextSize extent = chrome_text_size(piece.size, piece.text, piece_rtl);
        const float left = rtl ? x - extent.width : x;
        const ImVec2 at(left, origin.y + (height - extent.height) / 2);
        if (piece.heavy)
            panes_detail::semibold_text(dl, piece.size, at, piece.colour, piece.text, piece_rtl);
        else
            chrome_text(dl, piece.size, at, piece.colour, piece.text, piece_rtl);
        note_drawn_text(piece.text);
        x = rtl ? left - 8 : left + extent.width + 8;
    }
    dl->PopClipRect();
    // Drawing into the draw list does not move the cursor, so the line's space is claimed here.
    ImGui::Dummy(ImVec2(width, height));
}


// Small buttons in a row from the start edge, going on in a row below when the pane is too narrow
// for the next one; the index of the one clicked.
std::optional<std::size_t> comment_card_buttons(AppState& state, std::span<const CardAction> actions, std::uint32_t id, float width,
                                      bool rtl)
{
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float start = rtl ? origin.x + width : origin.x;
    float x = start;
    float y = origin.y;
    float row_height = 0;
    std::optional<std::size_t> clicked;
    const ThemePalette palette = current_palette(state);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Drawn by the text layer over a button of our own: the toolkit's buttons cannot shape
        // Arabic labels.
        const std::string_view label = tr(actions[i].label);
        note_drawn_text(label);
        const ChromeTextSize extent = chrome_text_size(kActionSize, label, rtl);
        const float button = extent.width + 2 * padding.x;
        const float height = extent.height + 2 * kActionPaddingY;
        const float room = rtl ? x - origin.x : origin.x + width - x;
        // The first button of a row is placed even when it is wider than the pane; otherwise it
        // would leave an empty row above it. With a width of 100 and buttons 45 wide, the second
        // has 51 left and fits, the third has 2 left and starts a new row.
        if (x != start && button > room) {
            x = start;
            y += row_height + kButtonGap;
            row_height = 0;
        }
        const float left = rtl ? x - button : x;
        const Rect rect{{left, y}, {left + button, y + height}};
        ImGui::SetCursorScreenPos(im(rect.min));
        // The name is only the index, so the caller has to push an ID of its own for each card;
        // without it the buttons of two cards in one window would clash.
        const std::string item = "##action" + std::to_string(i);
        if (ImGui::InvisibleButton(item.c_str(), ImVec2(button, height)))
            clicked = i;
        // Tested before hovering, since a button held down is usually hovered too and would
        // otherwise never show the pressed colour.
        if (ImGui::IsItemActive())
            dl->AddRectFilled(im(rect.min), im(rect.max), palette.accent_tint, 3);
        else if (ImGui::IsItemHovered())
            dl->AddRectFilled(im(rect.min), im(rect.max), palette.hover_fill, 3);
        chrome_text(dl, kActionSize, ImVec2(rect.min.x + padding.x, rect.min.y + kActionPaddingY), palette.text, label, rtl);
        row_height = std::max(row_height, height);
        state.widgets.push_back({"comments." + std::string(actions[i].key) + ":" + std::to_string(id), rect, true, false});
        x = rtl ? rect.min.x - kButtonGap : rect.max.x + kButtonGap;
    }
    // The cursor goes below the last row, wherever the last button stood; the empty item then
    // makes the window or group count that space.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, y + row_height));
    ImGui::Dummy(ImVec2(width, 0));
    return clicked;
}

namespace {

// "New Comment": the icon and the label at 12.5 pt on a button of the pane's look.
bool new_comment_button(AppState& state, const ThemePalette& palette, bool rtl)
{
    const std::string_view label = tr("New Comment");
    note_drawn_text(label);
    const ChromeTextSize extent = chrome_text_size(kNewCommentLabelSize, label, rtl);
    // The 26 is 8 before the icon, 6 between icon and label, and 12 after the label: a label 80
    // wide gives a button of 122.
    const float width = extent.width + kNewCommentIcon + 26;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const float x = rtl ? origin.x + avail - width : origin.x;
    const Rect rect{{x, origin.y}, {x + width, origin.y + kNewCommentHeight}};
    ImGui::SetCursorScreenPos(im(rect.min));
    const bool clicked = ImGui::InvisibleButton("comments.new", ImVec2(width, kNewCommentHeight));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(im(rect.min), im(rect.max), ImGui::IsItemHovered() ? palette.hover_fill : palette.raised_fill, 4);
    dl->AddRect(im(rect.min), im(rect.max), palette.border, 4);
    const float icon_x = rtl ? rect.max.x - 8 - kNewCommentIcon : rect.min.x + 8;
    const float icon_y = rect.min.y + (kNewCommentHeight - kNewCommentIcon) / 2;
    (void)paint_icon_texture(dl, Rect{{icon_x, icon_y}, {icon_x + kNewCommentIcon, icon_y + kNewCommentIcon}}, "newComment",
                             palette.text, rtl);
    const float text_x = rtl ? icon_x - 6 - extent.width : icon_x + kNewCommentIcon + 6;
    chrome_text(dl, kNewCommentLabelSize, ImVec2(text_x, rect.min.y + (kNewCommentHeight - extent.height) / 2), palette.text,
                label, rtl);
    state.widgets.push_back({"comments.new", rect, true, false});
    ImGui::SetCursorScreenPos(ImVec2(origin.x, rect.max.y));
    ImGui::Dummy(ImVec2(avail, 4));
    return clicked;
}

// The comment's text, its part and the session's generation belong to the key, so a change to one
// of them gives another key; the box opened under the old key is then no longer marked as seen and
// is swept at the end of the pane.
ReplyBoxKey reply_box_key(const AppState& state, const json::Value& comment, std::uint32_t id)
{
    const doc::Comment* record = state.session.document.comments->get(id);
    return ReplyBoxKey{interface_context(), state.session.generation, id, record ? record->part : 0,
                       text_member(comment, "text")};
}

void comment_card(AppState& state, const CommentCard& card, const ThemePalette& palette, float width, bool rtl)
{
    PaneMemory& memory = pane_memory(state);
    const json::Value& comment = *card.comment;
    // Taken before the field and the buttons, which can run commands that change the document:
    // opening, finding and erasing the box in this frame must all use the same key.
    const ReplyBoxKey box_key = reply_box_key(state, comment, card.id);
    comment_card_header(comment, palette, width, rtl);
    (void)comment_draft_editor(state, card.id, width, false, DraftMode::Comment);
    ImGui::Dummy(ImVec2(1, 2));

    const bool resolved = is_resolved(comment);
    // The position in this array is the number tested against the click below, so a change of
    // order has to be made in both places. The key stays "resolve" under either label.
    const std::array<CardAction, 4> actions = {{{"goto", tr_noop("Go to")},
                                                {"reply", tr_noop("Reply")},
                                                {"resolve", resolved ? tr_noop("Reopen") : tr_noop("Resolve")},
                                                {"delete", tr_noop("Delete")}}};
    const auto clicked = comment_card_buttons(state, actions, card.id, width, rtl);
    bool reply_open = memory.reply_boxes.contains(box_key);
    if (clicked == 0) {
        const json::Value* anchor = comment.get("anchor");
        // A comment without an anchor leaves the view alone, and so does a caret command that does
        // not succeed.
        if (anchor && !anchor->is_null() &&
            dispatch_command(state, "caret.set", json::Value::object({{"pos", *anchor}}))) {
            // The comment's place comes into the view, as a heading of the navigation pane does.
            state.canvas->jump_to_caret = true;
        }
    } else if (clicked == 1) {
        // The flag was read before the box existed, so it is set by hand to draw the field in this
        // same frame. Assigning over a box that is already open asks for the keyboard again.
        reply_open = true;
        memory.reply_boxes.insert_or_assign(box_key, ReplyBox{true, true});
    } else if (clicked == 2) {
        (void)dispatch_command(state, "review.resolveComment", json::Value::object({{"id", static_cast<std::uint64_t>(card.id)}}));
    } else if (clicked == 3) {
        (void)dispatch_command(state, "review.deleteComment", json::Value::object({{"id", static_cast<std::uint64_t>(card.id)}}));
        // The comment may be gone now, so no reply field is drawn for it. Its box stays unmarked
        // and is erased at the end of the pane.
        return;
    }
    if (!reply_open)
        return;
    ReplyBox& box = memory.reply_boxes[box_key];
    // The request is used up at once. If it stayed set, the field would ask for the keyboard in
    // each frame and the user could not leave it.
    const bool focus = std::exchange(box.focus, false);
    box.seen = true;
    ImGui::Dummy(ImVec2(1, 2));
    // The field has lost the keyboard and its draft is already committed, so the box closes. The
    // reference taken above is dangling after the erase.
    if (comment_draft_editor(state, card.id, width, focus, DraftMode::Reply))
        memory.reply_boxes.erase(box_key);
}

}

namespace {

// Zero stands for "no usable number": 4294967295 is the largest value passed on, and 4294967296
// gives 0.
std::uint32_t whole_id(const json::Value* id)
{
    if (!id || !(id->is_u64() || id->is_i64()))
        return 0;
    const auto value = id->as_u64();
    return value && *value <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(*value) : 0;
}

}

std::uint32_t comment_card_id(const json::Value& comment)
{
    return whole_id(comment.get("id"));
}

// Counts characters and not bytes, so the cut never falls inside a UTF-8 sequence. A value shaped
// like YYYY-MM-DDThh:mm:ss comes out as YYYY-MM-DD hh:mm, and a shorter one is kept whole.
std::string comment_card_date(std::string_view date)
{
    std::string out;
    std::size_t at = 0;
    for (int shown = 0; shown < 16 && at < date.size(); ++shown)
        at += base::utf8::decode(date, at).length;
    out.assign(date.substr(0, at));
    std::replace(out.begin(), out.end(), 'T', ' ');
    return out;
}

// Works in three steps: index the comments by number, gather the replies under their parents, then
// walk each thread depth first. Comments 1, 2, 3 (answering 1) and 4 (answering 3) come out as 1,
// 3, 4, 2. Each listed comment appears exactly once.
std::vector<CommentCard> comment_cards(const json::Value& comments)
{
    std::vector<CommentCard> out;
    const json::Array* list = comments.as_array();
    if (!list)
        return out;
    std::vector<CommentCard> all;
    std::map<std::uint32_t, std::size_t> index_of;
    for (const json::Value& comment : *list) {
        const CommentCard card{&comment, comment_card_id(comment), is_reply(comment)};
        // The first comment with a number keeps it; a later duplicate still gets a card but does
        // not replace the entry.
        index_of.emplace(card.id, all.size());
        all.push_back(card);
    }
    // Replies by the comment they answer, in list order; one whose comment is not listed keeps
    // its own place.
    std::map<std::uint32_t, std::vector<std::size_t>> replies;
    std::vector<bool> placed_under(all.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i].reply)
            continue;
        const std::uint32_t parent_id = whole_id(all[i].comment->get("parent"));
        const auto found = index_of.find(parent_id);
        // A comment that names itself as its parent is treated like one whose parent is not
        // listed.
        if (found != index_of.end() && found->second != i) {
            replies[parent_id].push_back(i);
            placed_under[i] = true;
        }
    }
    std::vector<bool> done(all.size(), false);
    auto place = [&](auto& self, std::size_t i) -> void {
        // Ends the recursion when parents form a circle, and lets the last loop run over all cards
        // without repeating one.
        if (done[i])
            return;
        done[i] = true;
        out.push_back(all[i]);
        if (const auto found = replies.find(all[i].id); found != replies.end()) {
            for (const std::size_t reply : found->second)
                self(self, reply);
        }
    };
    // Only cards not gathered under another start a thread here; the gathered ones are reached
    // through their parent.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!placed_under[i])
            place(place, i);
    }
    // A cycle of parents leaves its members unplaced above; they keep their list order.
    for (std::size_t i = 0; i < all.size(); ++i)
        place(place, i);
    return out;
}

void comments_pane(AppState& state)
{
    // Closing ends the frame's work before the sweep below, so the open reply boxes are not erased
    // by it.
    if (side_pane_header(state, "comments_pane", "Comments")) {
        (void)dispatch_command(state, "view.commentsPane", json::Value::object({{"value", false}}));
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    PaneMemory& memory = pane_memory(state);
    forget_stale_drafts(state, memory.drafts);
    if (new_comment_button(state, palette, rtl))
        (void)dispatch_command(state, "review.newComment", json::Value::object({{"text", ""}}));
    ImGui::Separator();

    // Asked after the button's command, so the list can already hold a comment that the click
    // added. A failed command shows an empty list.
    auto listed = engine::execute(state.session, "review.comments", json::Value::object());
    const json::Value comments = listed ? std::move(*listed) : json::Value::array();
    // Unmarked here, marked again by the cards that draw their box; what is still unmarked after
    // the list is erased.
    for (auto& [key, box] : memory.reply_boxes)
        box.seen = false;
    for (auto& [key, field] : memory.editing)
        field.seen = false;

    ImGui::BeginChild("comments_list", ImVec2(0, 0), false);
    // The child window has its own draw list, so it has to be fetched after the child begins.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float full = ImGui::GetContentRegionAvail().x;
    for (const CommentCard& card : comment_cards(comments)) {
        // The indent is taken from the start edge: with 300 available, a reply's card runs from 14
        // to 300, or from 0 to 286 when mirrored.
        const float indent = card.reply ? kCommentReplyIndent : 0;
        const ImVec2 top = ImGui::GetCursorScreenPos();
        const float left = rtl ? top.x : top.x + indent;
        const float card_width = std::max(full - indent, 60.0f);
        ImGui::PushID(static_cast<int>(card.id));
        // The card's fill goes under what it holds, whose height is known only once drawn.
        dl->ChannelsSplit(2);
        dl->ChannelsSetCurrent(1);
        ImGui::SetCursorScreenPos(ImVec2(left + kCardMargin, top.y + kCardMargin));
        // The group makes everything in the card one item, whose lower edge gives the card's
        // height.
        ImGui::BeginGroup();
        comment_card(state, card, palette, card_width - 2 * kCardMargin, rtl);
        ImGui::EndGroup();
        const float bottom = ImGui::GetItemRectMax().y + kCardMargin;
        dl->ChannelsSetCurrent(0);
        const Rect rect{{left, top.y}, {left + card_width, bottom}};
        dl->AddRectFilled(im(rect.min), im(rect.max), palette.raised_fill, kCardRounding);
        dl->AddRect(im(rect.min), im(rect.max), palette.border, kCardRounding);
        // The channels must be merged before the next card splits the same draw list again.
        dl->ChannelsMerge();
        ImGui::PopID();
        state.widgets.push_back({"comments.card:" + std::to_string(card.id), rect, true, card.reply});
        ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
        ImGui::Dummy(ImVec2(full, kCardGap));
    }
    ImGui::EndChild();
    std::erase_if(memory.reply_boxes, [](const auto& entry) { return !entry.second.seen; });
    std::erase_if(memory.editing, [](const auto& entry) { return !entry.second.seen; });
}

}
