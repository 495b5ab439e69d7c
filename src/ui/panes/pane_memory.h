#pragma once

// What the side panes remember between frames beyond the session and the settings: the comment
// fields' drafts and which reply boxes are open. It lives only as long as the window; nothing of it
// is saved.

#include "ui/panes/accessibility_pane.h"
#include "ui/panes/alt_text_pane.h"
#include "ui/panes/comment_drafts.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/navigation_thumbnails.h"
#include "ui/panes/selection_pane.h"
#include "ui/panes/smart_art_pane.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>

namespace calvera::ui {

struct ReadAloudPaneMemory;
struct SynonymsMemory;

// A reply box belongs to one comment as it reads now: a change of the comment's text, or another
// document in the window, gives another key, and the box is closed again.
struct ReplyBoxKey {
    const void* context = nullptr;
    std::uint64_t generation = 0;
    std::uint32_t id = 0;
    std::uint32_t story = 0;
    std::string text;

    friend auto operator<=>(const ReplyBoxKey&, const ReplyBoxKey&) = default;
};

struct ReplyBox {
    bool focus = false;  // the box takes the keyboard in the next frame that draws it
    bool seen = false;   // drawn in this frame; boxes not drawn are forgotten
};

struct FieldEditing {
    // The field asks for the keyboard for a few frames (the toolkit hands it over in a later
    // frame); one that has not taken it by then is done with.
    int focus_frames = 3;
    bool seen = true;  // drawn in this frame; a field no longer drawn (its comment changed) is let go
};

struct PaneMemory {
    CommentDraftStore drafts;
    std::map<ReplyBoxKey, ReplyBox> reply_boxes;
    // The comment fields being edited, by their widget ids: those draw the toolkit's own editing
    // field; the others show their text wrapped and shaped, and a click starts editing.
    std::map<std::string, FieldEditing> editing;
    // After a failed scan of the saved revisions with nothing to show, the page waits this long
    // (the toolkit's clock, in seconds) before it scans again, rather than scanning and
    // reporting the same failure in every frame.
    double history_retry_at = 0;
    // The navigation pane: the search field's text and the tab shown ("headings", "pages" or
    // "results"; anything else lists the headings).
    std::string nav_query;
    std::string nav_tab = "headings";
    HeadingsCache headings;
    std::optional<std::size_t> nav_drag;  // the heading being dragged to move its section
    std::unique_ptr<PageThumbnails> nav_thumbnails;  // made with the window's texture functions on first use
    // The documents (tab id and document generation) the side panes have been drawn for: the
    // first drawing of each opens the panes the settings keep open.
    std::set<std::pair<std::uint64_t, std::uint64_t>> documents_seen;
    // The accessibility pane's findings and the selection pane's list, each for the state of the
    // document it was made for.
    AccessibilityFindings accessibility;
    SelectionPaneList selection_list;
    std::optional<SelectionRename> selection_rename;
    bool selection_pane = false;  // the selection pane is open
    AltTextBuffers alt_text;
    SmartArtPaneState smart_art;
    // The Read Aloud pane: the place the caret last followed, the voice and language lists and
    // their workers, the speed sliders being dragged.
    std::shared_ptr<ReadAloudPaneMemory> read_aloud;
    // Synonyms: whether the Thesaurus pane is open, the last failed replacement, the submenu's choice.
    std::shared_ptr<SynonymsMemory> synonyms;
    // The i'rab panel's meanings: rare and classical senses shown, and the senses whose examples
    // are open.
    bool show_rare_meanings = false;
    std::set<std::string> meaning_details_open;
};

// Made on first use.
[[nodiscard]] PaneMemory& pane_memory(AppState& state);

}
