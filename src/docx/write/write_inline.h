#pragma once

// The inline objects of a paragraph (fields, note references, bookmarks, comment and permission
// ranges, equations, ruby and kept markup) and the run machinery they share with the paragraph
// writer: revision wrappers, the tracked change of run properties and the runs that open a field.

#include "docx/write/write_context.h"

#include "doc/inline_object.h"
#include "doc/paragraph.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::docx {

// w:ins (w:moveTo), then w:del (w:moveFrom), for the revision marks of the run; a format-kind
// revision writes no wrapper.
void open_revision_wrappers(WriterContext& ctx, std::string& out, const doc::CharProps& props);
void close_revision_wrappers(const WriterContext& ctx, std::string& out, const doc::CharProps& props);
// One run holding `body` (already written markup), inside the run's revision wrappers.
void write_run_around(WriterContext& ctx, std::string& out, const doc::CharProps& props, std::string_view body);
// Whether text of the run is deleted text (w:delText, w:delInstrText) rather than moved or kept.
[[nodiscard]] bool is_deleted_text(const WriterContext& ctx, const doc::CharProps& props);
void write_rpr_change(WriterContext& ctx, std::string& out, const doc::PropChange<doc::CharProps>& change);
// w:rPr with the tracked property change when the run has one, else write_rpr_element.
void write_run_props_with_change(WriterContext& ctx, std::string& out, const doc::CharProps& props);
// The begin marker, instruction and separator runs of a complex field; the caller writes the result
// and the end marker. `form` is form-field markup placed inside the begin marker. A field without a
// result part (`separate` false) ends at its instruction.
void write_field_start(WriterContext& ctx, std::string& out, std::string_view instr, bool locked, bool dirty,
                       std::string_view form, const doc::CharProps& props, bool separate = true);

// Writes one object at its place in the run sequence. Content-control markers write nothing here;
// the paragraph writer places them. Never fails: an object that cannot be written is left out.
void write_inline_object(WriterContext& ctx, std::string& out, const doc::InlineObject& object,
                         const doc::Run& run, RelationshipRegistry& rels, std::uint32_t depth);

// The notes of one kind, one entry per referenced note in order of first reference, each holding
// its story; the separator entries are written by the caller before them.
void write_note_entries(WriterContext& ctx, std::string& out, bool endnotes, RelationshipRegistry& rels);

// Text with tabs and line breaks as their elements; other control characters and U+FFFC are dropped.
void write_text_with_breaks(bool deleted, std::string_view text, std::string& out);
// The id of a bookmark name for this save: names are numbered from 0 in the order first met.
[[nodiscard]] std::string bookmark_id(WriterContext& ctx, std::string_view name);
// The style id that comment reference runs carry.
[[nodiscard]] std::string comment_reference_style(const doc::Document& document);

}
