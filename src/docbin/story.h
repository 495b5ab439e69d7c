#pragma once

// One story (a range of character positions) assembled into finished paragraphs, each with the
// table modifiers of its mark.

#include "docbin/media.h"
#include "docbin/pieces.h"
#include "docbin/revisions.h"
#include "docbin/sprm.h"
#include "docbin/stsh.h"
#include "docbin/styles.h"
#include "docbin/tap.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calvera::docbin {

inline constexpr std::uint64_t kMaxCharBudget = 0x4000000;

struct NoteRef {
    std::uint32_t ref_cp = 0;
    bool endnote = false;
    std::uint32_t id = 0;
};

struct BookmarkMark {
    std::uint32_t cp = 0;
    bool start = true;
    std::string name;
};

using ShapeAnchor = std::pair<std::uint32_t, doc::InlineObject>;

struct StoryContext {
    ByteSpan main_stream;
    ByteSpan data_stream;
    const PieceTable* pieces = nullptr;
    const BinTable* char_bins = nullptr;
    const BinTable* para_bins = nullptr;
    const FontNames* fonts = nullptr;
    const std::vector<DocStyleRecord>* styles = nullptr;
    const std::vector<StyleListRef>* style_lists = nullptr;  // by style index; may be empty
    std::vector<NoteRef> notes;                              // sorted by ref_cp
    std::vector<BookmarkMark> bookmarks;                     // sorted by cp
    std::vector<ShapeAnchor> anchors;                        // sorted by cp
    std::vector<std::uint32_t> section_ends;                 // sorted
    std::uint64_t* budget = nullptr;                         // shared by all stories of a document
    RevisionMarks* revisions = nullptr;                      // shared by all stories; none leaves the marks as set
};

struct ParagraphRecord {
    doc::Paragraph paragraph;
    TapProps tap;
    std::uint32_t endCp = 0;
};

[[nodiscard]] std::vector<ParagraphRecord> assemble_story(const StoryContext& ctx, std::uint32_t start,
                                                          std::uint32_t end, MediaState& media);

// The hyperlink target of a field instruction, when it is one ("#name" for a bookmark).
[[nodiscard]] std::optional<std::string> hyperlink_target(std::string_view instr);
// The phonetic guide an EQ field draws over its base text ("EQ \* jc2 \* hps10 \o\ad(\s\up 9(ruby),base)"),
// when the instruction is one.
[[nodiscard]] std::optional<doc::InlineObject::Ruby> phonetic_guide(std::string_view instr);

}
