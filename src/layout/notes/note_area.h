#pragma once

// Footnotes and endnotes on the pages. Footnotes are laid out where the body references them and
// reserve their room at once, but reach the page only when it is closed: then they go to the
// bottom of the body (or right below the text) under their separator, and a note that does not
// fit is cut between lines and continues on the next page under the continuation separator.
// Endnotes are poured into the flow at a section's or the document's end, like body text.

#include "doc/document.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"
#include "layout/page_item.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace calvera::layout {

// Bounds that end pathological notes: attempts per endnote call, pages opened for remainders.
inline constexpr std::uint32_t kMaxEndnoteAttempts = 10000;
inline constexpr std::uint32_t kMaxNoteCarryPages = 10000;
// The part id under which separator stories are laid out.
inline constexpr std::uint32_t kSeparatorStoryId = 0xFFFFFFFF;

// The lowest bottom of the body story's lines and cells on the last page, or none (no page, or no
// such item after the page decorations).
[[nodiscard]] std::optional<float> body_text_bottom(const PageFlow& flow);

// The ids of the footnotes referenced by objects of the paragraph whose text offset lies in
// [start, end), in text order; only references whose part is a footnote.
[[nodiscard]] std::vector<std::uint32_t> footnote_references(const doc::Document& document,
                                                             const doc::Paragraph& paragraph, std::size_t start,
                                                             std::size_t end);

// The note's part laid out at `width` from (0, 0); `continued` false.
[[nodiscard]] NoteEntry lay_out_note(LayoutState& state, std::uint32_t note_id, float width);

// Heights from the note's top where it may be cut, ascending: between lines of its top-level
// paragraphs, never inside a picture or a table.
[[nodiscard]] std::vector<float> note_break_heights(const NoteEntry& note);

struct NoteSplit {
    NoteEntry upper;
    NoteEntry rest;  // moved up to start at 0, `continued` set
};
[[nodiscard]] NoteSplit split_note(const NoteEntry& note, float height);

// A separator story laid out at `width`, with its separator marks drawn as lines.
[[nodiscard]] NoteSlot layout_note_separator(LayoutState& state, const doc::BlockList& blocks, float width);

// Fills the flow's three footnote slots from the document's separator stories (empties them when
// the document has none).
void lay_out_footnote_separators(LayoutState& state, PageFlow& flow);

// Places the pending footnotes on the last page and moves what does not fit to the carried notes.
void place_page_footnotes(PageFlow& flow);

// Appends the footnotes referenced by the body line runs among `items` (just placed) to the
// pending notes and lowers `limit_bottom` by the room they take.
void collect_placed_footnotes(LayoutState& state, PageFlow& flow, std::span<const PageItem> items);

// Pours the endnotes into the flow at the cursor, under their separator; pages it opens name
// `first_block`.
void place_endnotes(LayoutState& state, PageFlow& flow, std::vector<std::uint32_t> ids, std::uint64_t first_block);

}
