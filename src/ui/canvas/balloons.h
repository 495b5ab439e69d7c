#pragma once

// The markup area beside the pages: a light band at the outer side of every page in which each
// comment thread stands as a balloon joined to its anchor by a connector, with its author, its text
// and its replies, and tracked deletions, moves and formatting changes stand as small read-only
// balloons with their author and what was done. A click opens a comment in place as a card that
// edits its text and its reply and offers Reply, Resolve (Reopen) and Delete. The placement and
// stacking are worked out apart from the toolkit; the balloons are drawn anew every frame after
// the pages.

#include "doc/document.h"
#include "engine/options.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

struct AppState;

// A balloon starts at most this far above its anchor, and the next one this far below it.
inline constexpr float kBalloonAboveAnchor = 12;
inline constexpr float kBalloonGap = 6;
// Between the page's edge and the balloon column, and inside a balloon around its text.
inline constexpr float kBalloonOffset = 10;
inline constexpr float kBalloonTextInset = 10;
inline constexpr float kBalloonMinWidth = 60;
inline constexpr float kBalloonCorner = 4;
inline constexpr float kBalloonAccentBar = 4;
// A floating balloon stays this far inside the canvas, and over the page hangs this far below
// its line.
inline constexpr float kBalloonCanvasInset = 8;
inline constexpr float kBalloonBelowLine = 4;
// Pages this far outside the view are not laid out at all.
inline constexpr float kBalloonPageReach = 400;
// Formatting changes and moves beyond this many get no balloon: a document with thousands of
// tracked changes would otherwise lay out a column of them every frame.
inline constexpr std::size_t kMaxChangeBalloons = 500;
// A deleted text longer than this many characters is cut, with an ellipsis, in its balloon.
inline constexpr std::size_t kMaxDeletedTextInBalloon = 200;

enum class ChangeNoteKind : std::uint8_t { Formatted, MovedFrom, MovedTo, Deleted };

// A tracked change that gets a balloon of its own: where it starts, who made it, and for a
// formatting change the changed properties, for a deletion the deleted text (a paragraph mark as
// "¶").
struct ChangeNote {
    ChangeNoteKind kind = ChangeNoteKind::Formatted;
    doc::Pos pos;
    std::string author;
    std::vector<std::string> properties;
    std::string deleted;
    std::optional<std::uint32_t> revision;

    friend bool operator==(const ChangeNote&, const ChangeNote&) = default;
};

// What the margin's document tests found; they walk every paragraph, so the canvas keeps them per
// document revision.
struct MarkupDocFacts {
    bool comments = false;
    bool formatting_changes = false;
    bool insertions_deletions = false;
    bool deletions = false;
};

struct ChangeNoteCache {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    MarkupDocFacts facts;
    std::vector<ChangeNote> notes;
};

struct BalloonState {
    std::optional<std::uint32_t> active_comment;  // opened as a card
    bool comment_focus_request = false;           // the card's field takes the keyboard next frame
    bool reply_open = false;
    float active_comment_height = 0;  // measured in the previous frame
    // The balloons painted in the last frame, screen points: presses on them are not the page's.
    std::vector<std::pair<std::uint32_t, Rect>> rects;
    // The tracked changes' balloons with where each change starts: a press puts the caret there.
    std::vector<std::pair<doc::Pos, Rect>> change_rects;
    std::optional<std::uint32_t> clicked;  // pressed this frame, opened once the balloons are drawn
    std::optional<ChangeNoteCache> changes;
};

[[nodiscard]] MarkupDocFacts markup_doc_facts(const doc::Document& document);

// 216 page points while the view shows pages with all their markup, the comments pane is closed and
// balloons are not inline, when the document has something for the margin: comments shown there,
// formatting changes shown, tracked insertions or deletions shown; else 0.
[[nodiscard]] float markup_margin_width(const engine::Session& session, const MarkupDocFacts& facts);
[[nodiscard]] float markup_margin_width(const engine::Session& session);
// The same with the document tests kept in the state until the document changes.
[[nodiscard]] float markup_margin_width(AppState& state);

// The body's tracked deletions, moves and formatting changes in document order, the runs of one
// change taken together; formatting changes and moves at most kMaxChangeBalloons each.
[[nodiscard]] std::vector<ChangeNote> change_notes(const engine::Session& session);
// Whether a change of `kind` gets a balloon: formatting changes while formatting is shown, moves
// while insertions and deletions are, deletions only when besides all revisions go to balloons.
[[nodiscard]] bool change_note_shown(const engine::MarkupOptions& markup, ChangeNoteKind kind);
// "Formatted: Bold, Size: 14", "Moved from", "Deleted: the text", in the interface language.
[[nodiscard]] std::string change_note_label(const ChangeNote& note);

// No margin, but the view would show one and comments are shown for the selected comment only:
// that comment's balloon floats beside its page, over it when there is no room.
[[nodiscard]] bool markup_balloons_float(const engine::Session& session);

// The tops of balloons of `heights` whose anchors lie at `anchor_y` (in order down the page), each
// at most kBalloonAboveAnchor above its anchor and kBalloonGap below the one before, starting at
// `page_top`. Screen points.
[[nodiscard]] std::vector<float> stack_balloon_tops(std::span<const float> anchor_y, std::span<const float> heights,
                                                    float page_top);

// The colour (0xRRGGBB) of the author at `index`: the document's revision authors come first, in
// the order the page's marks number them, so that a balloon is in the colour of its change on the
// page; the authors of comments alone follow in the order the frame meets them.
[[nodiscard]] std::uint32_t balloon_author_colour(std::size_t index);
// The accent of a change's balloon: the colour its mark has on the page (a move's green, the fixed
// deletion colour of a deletion, else its author's).
[[nodiscard]] std::uint32_t change_note_colour(const ChangeNote& note, std::uint32_t author_colour,
                                               const engine::MarkupOptions& markup);

// The body font size at `scale` screen points per page point.
[[nodiscard]] float balloon_font_size(float scale);

// Before the canvas sees the frame's events: a press on a comment's balloon is taken out of them
// and marked for opening, one on a change's balloon puts the caret at the change; a press
// elsewhere on the canvas closes the open card (its drafts are sent first).
void balloon_pointer_events(AppState& state, std::vector<InputEvent>& events);

// Closes the open card: the drafts of its replies, of its reply box and of its own text are sent.
void deactivate_comment(AppState& state);

// Once a frame after the pages; true when the card's height changed and another frame should
// place it again.
bool draw_markup_balloons(AppState& state);

}
