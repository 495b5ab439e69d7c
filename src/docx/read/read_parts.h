#pragma once

// The part readers the read driver runs, in its order: styles, numbering, notes and comments.
// Each fills the reader context and its document.

#include "docx/docx_error.h"
#include "docx/package/package.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <span>

namespace calvera::docx {

void read_styles_part(ReaderContext& ctx, const XmlNode& styles);
void read_numbering_part(ReaderContext& ctx, const XmlNode& numbering);
void read_notes_part(ReaderContext& ctx, const XmlNode& notes, std::span<const Relationship> rels, bool footnotes);
// The roots of the comment extension parts that were found and parsed.
struct CommentExtensions {
    const XmlNode* extended = nullptr;    // threads and done state
    const XmlNode* ids = nullptr;         // durable ids
    const XmlNode* extensible = nullptr;  // UTC dates
};
void read_comments_part(ReaderContext& ctx, const XmlNode& comments, std::span<const Relationship> rels,
                        const CommentExtensions& extensions);

}
