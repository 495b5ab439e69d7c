#pragma once

// The story readers: block-level children (paragraphs, tables, transparent containers, range
// markers) into a block list; one paragraph with its properties, marks and section break; the
// paragraph-level content (runs, hyperlinks, change containers, fields, markers) and the children
// of a run (text, tabs, breaks, symbols, note and comment references).

#include "doc/block.h"
#include "doc/section.h"
#include "docx/package/package.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace calvera::docx {

using Rels = std::span<const Relationship>;

void read_blocks(ReaderContext& ctx, StoryState& story, const XmlNode& element, Rels rels, doc::BlockList& out,
                 std::size_t depth);
// The same for a run of an element's children, so a caller can free what it has read.
void read_block_children(ReaderContext& ctx, StoryState& story, std::span<const XmlChild> children, Rels rels,
                         doc::BlockList& out, std::size_t depth);
// Puts the markers still waiting at the end of a story at the end of its last paragraph.
void finish_story(StoryState& story, doc::BlockList& blocks);
// Reads a whole story (a header, a note, a comment, a cell-less container) into a fresh block list.
[[nodiscard]] doc::BlockList read_story_blocks(ReaderContext& ctx, const XmlNode& element, Rels rels,
                                               bool header_or_footer = false);

[[nodiscard]] doc::Paragraph read_paragraph(ReaderContext& ctx, StoryState& story, const XmlNode& p, Rels rels,
                                            std::size_t depth);
[[nodiscard]] std::optional<doc::PropChange<doc::CharProps>> read_run_prop_change(ReaderContext& ctx,
                                                                                   const XmlNode& parent);
[[nodiscard]] doc::CharProps read_run_props_in_context(ReaderContext& ctx, const XmlNode& rpr,
                                                       const InheritedRun& inherited);
// The same as a shared record: runs that add nothing to their element's properties take the one
// record made for it, without a copy.
[[nodiscard]] base::Cow<doc::CharProps> read_run_record(ReaderContext& ctx, const XmlNode& rpr,
                                                        const InheritedRun& inherited);

void read_inline_content(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& element,
                         Rels rels, const InheritedRun& inherited, std::size_t depth);
void read_inline_children(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& element,
                          Rels rels, const InheritedRun& inherited, std::size_t depth);

struct PendingNote {
    doc::NoteKind kind = doc::NoteKind::Footnote;
    std::uint32_t id = 0;
    std::optional<std::string> custom;
};

void read_run_child(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& element,
                    const doc::CharProps& props, Rels rels, std::optional<PendingNote>& note, std::size_t depth);

// Line feeds and carriage returns become spaces; U+FFFC and the other controls below U+0020 except
// the tab are removed, so text from the file never fakes an object anchor or a break.
[[nodiscard]] std::string sanitize_flat_text(std::string_view text);
// The same, appended to `out`.
void append_sanitized_flat_text(std::string& out, std::string_view text);

// Defined with the table and section readers.
[[nodiscard]] std::optional<doc::Table> read_table(ReaderContext& ctx, StoryState& story, const XmlNode& tbl,
                                                   Rels rels, std::size_t depth);
[[nodiscard]] doc::SectionProps read_section(ReaderContext& ctx, const XmlNode& sect_pr, Rels rels);

}
