#pragma once

// The comments pane: "New Comment", then a card for each comment of "review.comments" with its
// author, date and state, its text in a field that edits it, and the actions "Go to", "Reply",
// "Resolve" (or "Reopen") and "Delete". A reply's card stands under its thread, indented. Records
// "comments.new", "comments.card:<id>" and "comments.goto:<id>", "comments.reply:<id>",
// "comments.resolve:<id>", "comments.delete:<id>".

#include "json/value.h"
#include "ui/frame/app_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr float kCommentReplyIndent = 14;

// A comment's number: a non-negative whole number that fits a comment id, else 0.
[[nodiscard]] std::uint32_t comment_card_id(const json::Value& comment);
// The date as the card shows it: its first 16 characters, each "T" among them a space.
[[nodiscard]] std::string comment_card_date(std::string_view date);

struct CommentCard {
    const json::Value* comment = nullptr;  // into the list
    std::uint32_t id = 0;
    bool reply = false;  // "parent" present and not null
};
// The cards in the list's order, except that each reply follows the comment it answers (after the
// replies before it): the command lists replies without a place of their own after every anchored
// comment, which would part them from their thread. Empty for anything but an array.
[[nodiscard]] std::vector<CommentCard> comment_cards(const json::Value& comments);

struct ThemePalette;

// The card pieces the pane and the balloons beside the pages share, drawn at the cursor of the
// current window.
// Author (heavier), date, and "Resolved" in the success colour, from the start edge.
void comment_card_header(const json::Value& comment, const ThemePalette& palette, float width, bool rtl);

struct CardAction {
    std::string_view key;    // the widget's middle name
    std::string_view label;  // English
};
// Small buttons in a row from the start edge, going on in a row below when the width is too narrow
// for the next one; the index of the one clicked. Records "comments.<key>:<id>".
std::optional<std::size_t> comment_card_buttons(AppState& state, std::span<const CardAction> actions, std::uint32_t id,
                                                float width, bool rtl);

void comments_pane(AppState& state);

}
