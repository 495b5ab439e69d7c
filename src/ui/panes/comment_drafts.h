#pragma once

// The text field of a comment, and of a reply under it, with its draft. What is typed stays a draft
// in the interface until the field loses the keyboard; only then does it become one command
// ("review.editComment" or "review.reply"), and only while the comment and its text are exactly as
// they were when the draft began. A comment changed under the draft (by undo or any other command)
// is never overwritten by the stale draft: the draft is dropped and the field reads the document
// again.

#include "doc/document.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

enum class DraftMode : std::uint8_t { Comment, Reply };

struct CommentDraft {
    std::vector<std::uint64_t> stamps;  // of the comment story's paragraphs, in story order
    doc::BlockList blocks;              // the story's block handles: the same handles, the same content
    doc::Comment comment;
    std::string base_text;  // the story's plain text when the draft began
    std::string text;       // what the field holds
    const void* context = nullptr;
    std::uint64_t revision = 0;
};

struct CommentDraftKey {
    const void* context = nullptr;
    std::uint64_t revision = 0;
    std::uint32_t id = 0;
    DraftMode mode = DraftMode::Comment;

    friend auto operator<=>(const CommentDraftKey&, const CommentDraftKey&) = default;
};

// A draft made at an older revision is never looked up again; `forget_stale_drafts` drops those.
using CommentDraftStore = std::map<CommentDraftKey, CommentDraft>;

// The identity of the interface the drafts belong to (the toolkit's context; none outside a frame).
[[nodiscard]] const void* interface_context();

// The change stamp of each paragraph of the story, table cells included, in story order; empty
// for a story that does not exist.
[[nodiscard]] std::vector<std::uint64_t> story_change_stamps(const doc::Document& document, std::uint32_t story);

// A draft of the comment as the document holds it now; none when there is no such comment or
// its story is missing. A reply's draft starts empty.
[[nodiscard]] std::optional<CommentDraft> make_comment_draft(const AppState& state, std::uint32_t id, DraftMode mode);

[[nodiscard]] bool comment_draft_valid(const CommentDraft& draft, const AppState& state, std::uint32_t id);

[[nodiscard]] CommentDraftKey comment_draft_key(const AppState& state, std::uint32_t id, DraftMode mode);

// Takes the draft out of the store and, while it is still valid and says something new, runs its
// command. The command's answer is not looked at: a failure loses the typed text, and the field
// shows the document's text again.
void commit_comment_draft(AppState& state, CommentDraftStore& drafts, std::uint32_t id, DraftMode mode);

// Drops the drafts of earlier revisions, which can never be found again.
void forget_stale_drafts(const AppState& state, CommentDraftStore& drafts);

// Draws the field in the current toolkit window, `width` wide, one line high at first and growing
// with its text; a click on it (or `focus_request`) starts editing. True in the frame in which it lost the keyboard (after the commit).
// Draws nothing and answers false when there is no such comment or no story for it. Records the
// widget "comments.field:<id>" or "comments.replyField:<id>".
bool comment_draft_editor(AppState& state, std::uint32_t id, float width, bool focus_request, DraftMode mode);

}
