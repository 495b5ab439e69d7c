#pragma once

// Building documents (blank, from plain text), repairing what a reader built, adding stories and
// media, custom properties, and the document-wide queries: word and paragraph counts, bookmarks,
// linked text boxes and their anchors and frame sizes, stories reachable from a story, shape ids
// and the clean-up of text boxes no shape shows any more.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/model_error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {

[[nodiscard]] Settings default_settings();
// One empty paragraph, the built-in style sheet, the default settings and a US Letter section;
// everything else empty.
[[nodiscard]] Document new_document();
// One paragraph per line; line feeds split, carriage returns before them are dropped.
[[nodiscard]] Document document_from_plain_text(std::string_view text);

// The body gets a final paragraph when empty or ending with a table; so does every cell of a
// top-level body table that is empty or ends with a table; every empty part gets one paragraph.
void normalize_document(Document& doc);

// Body blocks [begin, end) by index.
struct BlockSpan {
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const BlockSpan&, const BlockSpan&) = default;
};
// The same repair after an edit of a normalised document: the body's end and the parts are looked at
// as always, but the cells of body tables only within `touched`, because every other block is one the
// normalised document already held. Returns whether anything was repaired.
bool normalize_document_touched(Document& doc, std::span<const BlockSpan> touched);
// Normalises the runs of every paragraph of every story at any depth; unshares every block.
void normalize_all_runs(Document& doc);

// A new story under the next free id (never 0); an empty list becomes one empty paragraph. Fails
// with "no free part id" when every id is taken.
[[nodiscard]] Result<std::uint32_t> add_part(Document& doc, PartKind kind, BlockList blocks);
// As add_part, with 0 for no free id.
[[nodiscard]] std::uint32_t add_part_or_zero(Document& doc, PartKind kind, BlockList blocks);
// The name the bytes are stored under: the name of identical bytes already there, or a new
// "image{n}.{ext}".
std::string add_media(Document& doc, base::Bytes bytes, std::string_view ext);
// Sets a text property ("lpwstr"); an existing name, compared without regard to ASCII case, keeps
// its spelling.
void set_custom_prop(Document& doc, std::string_view name, std::string_view value);

struct BookmarkEntry {
    std::string name;
    Pos pos;  // at the marker's U+FFFC

    friend bool operator==(const BookmarkEntry&, const BookmarkEntry&) = default;
};
// The bookmark starts of the body in reading order.
[[nodiscard]] std::vector<BookmarkEntry> bookmark_list(const Document& doc);
[[nodiscard]] std::size_t paragraph_count(const BlockList& blocks);
// 0 for a part that does not exist.
[[nodiscard]] std::uint64_t story_word_count(const Document& doc, StoryRef story);
// The body and the notes and text boxes it reaches; headers, footers and comments do not count.
[[nodiscard]] std::uint64_t document_word_count(const Document& doc);

// A story id an inline object refers to, with the part kinds it may name.
struct StoryReference {
    std::uint32_t id = 0;
    std::vector<PartKind> kinds;
};
using StoryClassifier = std::function<std::vector<StoryReference>(const InlineObject&)>;
// Note references and shown text boxes count for words.
[[nodiscard]] std::vector<StoryReference> word_count_story_refs(const InlineObject& object);
// Shown text boxes only.
[[nodiscard]] std::vector<StoryReference> text_box_story_refs(const InlineObject& object);
// The seeds, then every part reachable from them through the classifier's references, each once.
[[nodiscard]] std::vector<StoryRef> collect_story_refs(const Document& doc, const std::vector<StoryRef>& seeds,
                                                       const StoryClassifier& classifier);

inline constexpr std::size_t kMaxTextBoxChain = 256;
// The chains of linked text boxes, heads in id order; a single box forms no chain.
[[nodiscard]] std::vector<std::vector<std::uint32_t>> part_link_chains(const Document& doc);
[[nodiscard]] std::optional<std::vector<std::uint32_t>> text_box_chain_of(const Document& doc, std::uint32_t id);
// Just after the U+FFFC of the first shape (or group member) that shows the text box.
[[nodiscard]] std::optional<Pos> text_box_anchor_pos(const Document& doc, std::uint32_t id);

struct FrameSize {
    float w = 0;  // points
    float h = 0;

    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};
// The frame size of the first shape that shows each requested text box; group members scaled.
[[nodiscard]] base::FlatMap<std::uint32_t, FrameSize> text_box_sizes(const Document& doc,
                                                                      const std::set<std::uint32_t>& ids);
// One more than the largest shape id in any story (group members included), 1 without shapes; it
// stays at the largest value when that is taken.
[[nodiscard]] std::uint32_t next_shape_id(const Document& doc);
// Removes text-box stories that no shape shows and clears links to them.
void remove_orphan_text_boxes(Document& doc);
// "everyone" in any ASCII case.
[[nodiscard]] bool is_everyone_group(std::string_view name);

}
