#pragma once

// The read steps that keep package content the model does not represent, so that a save puts it
// back: the VBA project and the parts it relates, the roots of custom XML data, relationships of the
// package and of the main document part that no reader handles, the parts behind embedded objects
// and the settings part when it holds more than the model reads.

#include "doc/inline_object.h"
#include "docx/package/package.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kEmbedLogTarget = "scribova_docx::read::embed";
inline constexpr std::string_view kRelVbaProject = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr std::string_view kRelCustomXml =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";

// Keeps one part (bytes in the passthrough map, content type in the registry) without following its
// relationships. False, with a warning, for a name no kept part may have, a missing part, or a full
// registry.
[[nodiscard]] bool store_embedded_part(ReaderContext& ctx, std::string_view name);
// Keeps the part and, through a work list, every part its relationships reach. True when the part
// is in the registry afterwards.
[[nodiscard]] bool embed_part(ReaderContext& ctx, std::string_view name);

// The distinct values of the "r:" attributes and of "o:relid" below the node, in document order;
// nothing once more than `limit` distinct values turn up.
[[nodiscard]] std::optional<std::vector<std::string>> collect_relationship_ids(const XmlNode& node,
                                                                               std::size_t limit);
// Whether the relationship `id` of `rels` leads, inside the package, to an InkML part: a custom XML
// relationship whose target has the content type "application/inkml+xml".
[[nodiscard]] bool names_ink_part(ReaderContext& ctx, std::span<const Relationship> rels, std::string_view id);

// The element as XML text with every namespace the writers declare added to its root, so the text
// parses on its own, outside the part it came from. Nothing for an element of an unknown namespace
// or a text over 1 MiB.
[[nodiscard]] std::optional<std::string> standalone_fragment(const XmlNode& node);
// The element as kept XML with the relationships it uses, their parts embedded. Nothing when a
// relationship it names is missing or its part cannot be kept, or when it is too large.
[[nodiscard]] doc::Shared<doc::Embedded> capture_graphic_xml(ReaderContext& ctx, const XmlNode& element,
                                                            std::span<const Relationship> rels,
                                                            std::span<const std::string> extra_ids = {});

// Renames, below the node, every "r:" attribute and "o:relid" whose value is a `first` of `names`
// to its `second`.
void rename_relationship_ids(XmlNode& node, const std::vector<std::pair<std::string, std::string>>& names,
                             std::size_t depth = 0);

// Run markup kept whole: the element as XML text with every relationship id it names renamed to one
// unique in the document and recorded, with its type and target, for the writer; the parts of the
// internal targets are kept. An id that names no relationship, or whose part cannot be kept, is
// renamed all the same but not recorded, so a save cannot point it at an unrelated relationship.
[[nodiscard]] std::string keep_run_markup(ReaderContext& ctx, const XmlNode& element,
                                          std::span<const Relationship> rels);

// The four closing passthrough steps, in order: the VBA project, the custom XML roots, the
// unmodelled roots and the registry of embedded parts (with the kept-markup relationships).
void keep_vba_project(ReaderContext& ctx, std::span<const Relationship> main_rels);
void keep_custom_xml_roots(ReaderContext& ctx, std::span<const Relationship> package_rels,
                           std::span<const Relationship> main_rels);
void keep_unmodelled_roots(ReaderContext& ctx, std::span<const Relationship> package_rels,
                           std::span<const Relationship> main_rels);
// The ids of the main part's relationships of a kind no reader handles that the part's text names
// in quotes: the body's readers decide what becomes of those, so they are not kept as roots. Found
// in the raw text before the part is parsed, because the parse may free it (ReaderContext keeps
// the answer for keep_unmodelled_roots).
[[nodiscard]] std::vector<std::string> unmodelled_ids_named_in(std::string_view main_text,
                                                               std::span<const Relationship> main_rels);
void keep_embedded_parts(ReaderContext& ctx);
void read_passthrough(ReaderContext& ctx, std::span<const Relationship> package_rels,
                      std::span<const Relationship> main_rels);

// Keeps the settings part's bytes under "scribova:settings.orig" when they hold settings the model
// does not read (see settings_need_keeping).
void keep_settings_original(ReaderContext& ctx, std::span<const Relationship> main_rels);

}
