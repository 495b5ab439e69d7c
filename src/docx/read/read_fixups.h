#pragma once

// The read steps that work on the main document part's root as a whole (page background, body,
// final section and the repairs of tables of contents), and the closing steps that can only be
// judged once every part was read: move names, text-box chains, drawing ids nobody refers to and
// the watermark met in a header or footer.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/props/props.h"
#include "docx/package/package.h"
#include "docx/read/read_context.h"
#include "docx/read/read_main_part.h"
#include "docx/xml.h"

#include <cstdint>
#include <set>
#include <span>
#include <string_view>

namespace calvera::docx {

// What becomes of the body's elements once read: let go of one by one, so that the tree and the
// blocks made from it are not all held at once, or kept for the whole tree to be freed aside.
enum class BodyElements : std::uint8_t { FreedAsRead, Kept };

// The page colour and picture of "w:background", the body with its table-of-contents repairs and
// the final section properties. A root without children changes nothing. Freed as read, the
// body's elements leave the root without its body's blocks; a body read in pieces leaves none.
void read_main_story(ReaderContext& ctx, MainPart& part, std::span<const Relationship> rels,
                     BodyElements elements = BodyElements::FreedAsRead);

// Entries of a table of contents are hyperlinks whose "Hyperlink" style would paint them blue; a
// run with a link target loses that style, any other run keeps it.
void drop_hyperlink_char_style(doc::CharProps& props);
// Applies drop_hyperlink_char_style to the text of every live TOC field of the body.
void drop_toc_hyperlink_styles(doc::Document& doc);
// Moves a table-of-contents field whose entries stand right after a "TOCHeading" paragraph into
// that heading as one Field object, leaving the entries as plain paragraphs.
void fix_toc_headings(doc::BlockList& body);

// A shape with a drawing id, or a group with such a shape among its children.
[[nodiscard]] bool has_drawing_id(const doc::InlineObject& object);
// Clears the drawing id of the shape, or of each shape child of the group, unless a connector refers to it.
void clear_unreferenced_drawing_id(doc::InlineObject& object, const std::set<std::uint32_t>& referenced);

// The closing steps in their order; the last one, normalize_document, leaves every story and cell
// ending with a paragraph.
void link_text_box_chains(ReaderContext& ctx);
void clear_unused_drawing_ids(ReaderContext& ctx);
void hand_over_watermark(ReaderContext& ctx);
void close_read(ReaderContext& ctx);

}
