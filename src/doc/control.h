#pragma once

// Content controls as the model anchors them: a ControlStart marker that owns the control's record
// and a ControlEnd marker, each one U+FFFC of paragraph text, plus the ControlWrap lists of tables,
// rows and cells. The markers of one block list pair up like brackets; a control never pairs
// across block lists, so the markers of two cells never form one control.

#include "doc/block.h"
#include "doc/content_control.h"
#include "doc/document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::doc {

// One control found in a story.
struct ControlEntry {
    ContentControl control;
    Pos start;  // at the ControlStart's U+FFFC
    Pos end;    // at the ControlEnd's U+FFFC
    // Controls of the same block list still open around this one when it ended; 0 outermost.
    std::uint32_t depth = 0;

    friend bool operator==(const ControlEntry&, const ControlEntry&) = default;
};

// One control boundary of a block list, in block order.
struct ControlEvent {
    enum class Kind : std::uint8_t { TableStart, TableEnd, MarkerStart, MarkerEnd };

    Kind kind = Kind::MarkerStart;
    std::uint32_t block = 0;    // index in the list
    std::uint64_t offset = 0;   // markers: the U+FFFC's byte offset
    std::uint32_t index = 0;    // table starts: the entry of the table's `controls.open`
    const ContentControl* control = nullptr;  // starts only; points into the list walked

    bool is_start() const { return kind == Kind::TableStart || kind == Kind::MarkerStart; }
    bool is_table() const { return kind == Kind::TableStart || kind == Kind::TableEnd; }
};

struct ControlPair {
    std::size_t start = 0;  // indices into the event list
    std::size_t end = 0;
    std::uint32_t depth = 0;
};

struct ControlPairing {
    std::vector<ControlPair> pairs;      // in the order they were formed (the order of their ends)
    std::vector<std::size_t> unmatched;  // event indices, ascending
};

// A table's close count contributes at most this many ends.
inline constexpr std::uint32_t kMaxTableCloseEvents = 10000;

// Cells are not entered: each cell is a block list of its own.
[[nodiscard]] std::vector<ControlEvent> collect_control_events(const BlockList& blocks);
[[nodiscard]] ControlPairing pair_control_events(std::span<const ControlEvent> events);

// Controls whose two boundaries are paragraph markers, list by list: a list's pairs in the order of
// their ends, then the lists of its cells. Empty for a part that does not exist.
[[nodiscard]] std::vector<ControlEntry> content_controls_in_story(const Document& doc, StoryRef story);
// The innermost control whose content holds the position: just after the start marker and just
// before the end marker count as inside.
[[nodiscard]] std::optional<ControlEntry> content_control_at(const Document& doc, const Pos& pos);
// Moves a caret off the markers of block-level controls: past the starts that open a paragraph,
// before the ends that close one.
[[nodiscard]] Pos caret_inside_block_controls(const Document& doc, const Pos& pos);
// The control owned by the ControlStart at the position, open for change (the paragraph takes a
// new stamp); null when there is none. Valid until the document changes.
[[nodiscard]] ContentControl* control_at_mut(Document& doc, const Pos& pos);
// The visible text between the markers, paragraphs joined by line feeds.
[[nodiscard]] std::string content_control_text(const Document& doc, const ControlEntry& entry);

struct ControlMarkerPlace {
    BlockPath path;  // of the paragraph
    std::uint64_t offset = 0;
};
struct TableControlBoundary {
    BlockPath table;
    std::uint32_t index = 0;  // starts: the entry of the table's `controls.open`
    bool isStart = false;
};
// Deletes the listed markers (from the last to the first) and drops the listed table boundaries;
// returns how many went. Places that do not resolve, or hold no control marker, are skipped.
std::size_t remove_stray_control_markers(Document& doc, StoryRef story, std::vector<ControlMarkerPlace> markers,
                                         std::vector<TableControlBoundary> tables);
// Removes every control boundary of the top-level list that has no partner within it; returns how
// many went.
std::size_t repair_fragment_controls(std::vector<Block>& blocks);

// The starting count plus the listed controls of the stories whose content may be edited.
[[nodiscard]] std::uint64_t count_editable_controls(const Document& doc, std::span<const StoryRef> stories,
                                                    std::uint64_t count);
// Over the body and every part, in id order.
[[nodiscard]] std::uint64_t editable_control_count(const Document& doc);

}
