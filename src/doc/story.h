#pragma once

// Addressing a document by story, block path and byte offset, for reading and for writing, and the
// walks over a story's blocks: paragraph paths in reading order, plain text and word counts.
//
// Walks descend into table cells down to 16 levels below the story's own block list (level 0);
// anything nested deeper is skipped without an error: it gets no path, no text and no words.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/model_error.h"
#include "doc/lists/numbering.h"
#include "doc/styles/style_sheet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {

inline constexpr std::size_t kMaxWalkLevel = 16;

// "2/0/1/0"; an empty path prints nothing.
[[nodiscard]] std::string fmt_block_path(const BlockPath& path);
// The text of a model error, as users see it.
[[nodiscard]] std::string fmt_doc_error(const ModelError& error);

// --- Read-only resolution: none when anything does not resolve -----------------------------------

// The story's own block list; none for a part that does not exist.
[[nodiscard]] const BlockList* story_blocks(const Document& doc, StoryRef story);
// The list that holds the block the path names; its last index is not checked.
[[nodiscard]] const BlockList* story_blocks_at(const Document& doc, StoryRef story, const BlockPath& path);
[[nodiscard]] const Block* block_at(const Document& doc, StoryRef story, const BlockPath& path);
[[nodiscard]] const Paragraph* paragraph_at(const Document& doc, StoryRef story, const BlockPath& path);
[[nodiscard]] const Table* table_at(const Document& doc, StoryRef story, const BlockPath& path);

// --- Resolution for writing ------------------------------------------------------------------
//
// Every table stepped into and the named block itself are unshared on the way (make_block_mut), so
// what comes back belongs to this document alone. Errors: NoStory for a missing part; NoParagraph
// with the whole path for a path of the wrong length, an index out of range, or a block of the
// other kind. The pointers are valid until the document changes.

[[nodiscard]] Result<BlockList*> blocks_mut_at(Document& doc, StoryRef story, const BlockPath& path);
[[nodiscard]] Result<Paragraph*> paragraph_mut_at(Document& doc, StoryRef story, const BlockPath& path);
[[nodiscard]] Result<Table*> table_mut_at(Document& doc, StoryRef story, const BlockPath& path);

// --- Positions ---------------------------------------------------------------------------------

// At offset 0 of the story's first paragraph; path [0] when it has none or does not exist.
[[nodiscard]] Pos story_start_pos(const Document& doc, StoryRef story);
// At the end of the story's last paragraph; path [0] and offset 0 when there is none.
[[nodiscard]] Pos story_end_pos(const Document& doc, StoryRef story);
// A position that names an existing paragraph at a character boundary: the offset cut back to the
// text, or, for a paragraph that is gone, the last paragraph before it in reading order (the first
// one when none precedes), in the body when its part is gone.
[[nodiscard]] Pos clamp_pos(const Document& doc, const Pos& pos);
// Only an exact paragraph path of the story has neighbours.
[[nodiscard]] std::optional<BlockPath> next_paragraph_path(const Document& doc, StoryRef story,
                                                           const BlockPath& path);
[[nodiscard]] std::optional<BlockPath> prev_paragraph_path(const Document& doc, StoryRef story,
                                                           const BlockPath& path);

// --- Sections ----------------------------------------------------------------------------------

struct SectionEntry {
    std::size_t block = 0;  // the body block that ends the section
    SectionProps props;

    friend bool operator==(const SectionEntry&, const SectionEntry&) = default;
};

// One entry per top-level body paragraph that ends a section, in body order, then the last body
// block with the document's lastSection. Paragraphs inside tables do not end sections.
[[nodiscard]] std::vector<SectionEntry> section_list(const Document& doc);
// The number of the first section whose end block is at or after the block; 0 when none is.
[[nodiscard]] std::size_t section_index_of_block(const Document& doc, std::size_t block);

// --- Ordering and small path helpers -------------------------------------------------------------

struct OrderedRange {
    Pos start;
    Pos end;
};

// Story (body first, then parts by id), then path in reading order, then offset; equal positions
// keep the order given.
[[nodiscard]] OrderedRange ordered_range(const Pos& a, const Pos& b);
// Reading order: index by index, a proper prefix first.
[[nodiscard]] bool path_less(const BlockPath& a, const BlockPath& b);

[[nodiscard]] BlockPath single_index_path(std::uint32_t index);
[[nodiscard]] Pos body_pos(std::uint32_t index, std::uint64_t off);
// The path with its last index replaced; an empty path stays empty.
[[nodiscard]] BlockPath with_last_index(const BlockPath& path, std::uint32_t index);

struct TablePathOf {
    BlockPath table;  // the path of the innermost table around the addressed block
    std::size_t row = 0;
    std::size_t cell = 0;

    friend bool operator==(const TablePathOf&, const TablePathOf&) = default;
};
// None for a path of three indices or fewer.
[[nodiscard]] std::optional<TablePathOf> table_path_of(const BlockPath& path);

// --- Walks -----------------------------------------------------------------------------------

// Appends the path of every paragraph of the list and of its tables, in reading order. `prefix` is
// used as a stack and comes back as it was given.
void collect_paragraph_paths(const BlockList& blocks, BlockPath& prefix, std::vector<BlockPath>& out,
                             std::size_t level);
// Empty for a part that does not exist.
[[nodiscard]] std::vector<BlockPath> story_paragraph_paths(const Document& doc, StoryRef story);
// The paragraphs from the first position's to the second's, in reading order, offsets aside; empty
// when the positions lie in different stories.
[[nodiscard]] std::vector<BlockPath> paragraphs_in_range(const Document& doc, const Pos& a, const Pos& b);
// As paragraphs_in_range, without the last paragraph when the range ends at its very start.
[[nodiscard]] std::vector<BlockPath> selected_paragraph_paths(const Document& doc, const Pos& a, const Pos& b);

enum class PlainTextMode : std::uint8_t {
    Visible,           // objects give the text they carry
    MappedSymbols,     // as Visible, symbol-font characters mapped to Unicode
    WithoutDeletions,  // as Visible, leaving out tracked deletions
};

// One line per paragraph, one line per table row with cells separated by tabs (line breaks inside a
// cell become spaces); no line feed after the last line. Empty for a part that does not exist.
[[nodiscard]] std::string story_plain_text(const Document& doc, StoryRef story, PlainTextMode mode);

// Pieces between white space and U+FFFC that hold at least one letter or digit.
[[nodiscard]] std::uint64_t count_words(std::string_view text);
// The words of the list, list labels of numbered paragraphs included (not bullets); saturating.
[[nodiscard]] std::uint64_t blocks_word_count(const BlockList& blocks, const Numbering& numbering,
                                              const StyleSheet& styles, ListCounters& counters,
                                              std::size_t level);

// The position moved past the field-end markers that follow it; unchanged when its paragraph is gone.
[[nodiscard]] Pos skip_marker_objects(const Document& doc, const Pos& pos);

// Guards a walk that follows story references (text boxes inside text boxes) against visiting a
// story twice or nesting without end. The caller removes an id again when it is done with it.
struct StoryVisitGuard {
    std::vector<std::uint32_t> ids;  // at most 4
    std::size_t nested = 0;
    std::size_t total = 0;
};
inline constexpr std::size_t kMaxVisitIds = 4;
inline constexpr std::size_t kMaxVisitNesting = 64;

// True when the id was entered, false when it was refused.
[[nodiscard]] bool visit_story_once(StoryVisitGuard& guard, std::uint32_t id);

}
