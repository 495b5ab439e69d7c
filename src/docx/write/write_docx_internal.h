#pragma once

// What the package writer's units share: write_docx.cpp assembles and packs the part set; the parts
// of the side stories, the settings and the document properties are added by their own writers.

#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx::write_docx_detail {

using Bytes = std::vector<std::uint8_t>;
// The names of the parts ("/word/document.xml") with their content types, in the order they are added.
using Overrides = std::vector<std::pair<std::string, std::string>>;

[[nodiscard]] Bytes to_bytes(std::string_view text);
// Adds a part, its relationships part when it has relationships, and its content type override.
void add_package_part(DocxParts& parts, Overrides& overrides, std::string name, Bytes bytes,
                      std::string content_type, RelationshipRegistry rels);
// A word-processing content type from its suffix ("styles+xml").
[[nodiscard]] std::string word_type(std::string_view suffix);
// The blocks of a story part; none when the document has no such part.
[[nodiscard]] const doc::BlockList* story_blocks(const doc::Document& document, std::uint32_t id);

// One part for each header and footer the stories written so far refer to.
void header_footer_parts(WriterContext& ctx, DocxParts& parts, Overrides& overrides);
// The footnotes or endnotes part, with the separators, when there are notes or separators to write.
void notes_part(WriterContext& ctx, DocxParts& parts, Overrides& overrides, RelationshipRegistry& main_rels,
                bool endnotes);
// "word/settings.xml" with its relationships and "word/theme/theme1.xml", related from the main document.
void add_settings_parts(const doc::Document& document, RelationshipRegistry& main_rels, DocxParts& parts,
                        Overrides& overrides);
// "docProps/core.xml", "docProps/app.xml" and, when there are custom properties, "docProps/custom.xml",
// related from the package.
void add_doc_props_parts(const doc::Document& document, RelationshipRegistry& package_rels, DocxParts& parts,
                         Overrides& overrides);
// Gives the last paragraph of every comment its paragraph id, before any story is written.
void assign_comment_para_ids(WriterContext& ctx);
// The comments part and its extended, ids and extensible companions.
void comment_parts(WriterContext& ctx, DocxParts& parts, Overrides& overrides, RelationshipRegistry& main_rels);

}
