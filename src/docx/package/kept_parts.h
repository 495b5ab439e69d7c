#pragma once

// What a read keeps of a package that the model does not represent, as the passthrough map of the
// document carries it between the reader and the writer: part bytes under their part names, and
// small text records under "scribova:" keys that say how those parts were related and typed.

#include "base/bytes.h"
#include "docx/package/package.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// Passthrough keys of the records; the other keys of the map are part names.
inline constexpr std::string_view kEmbeddedPartsKey = "scribova:embedded.parts";
inline constexpr std::string_view kCustomXmlRootsKey = "scribova:customXml.roots";
inline constexpr std::string_view kUnmodelledRootsKey = "scribova:unmodelled.roots";
inline constexpr std::string_view kVbaRelatedKey = "scribova:vbaProject.related";
inline constexpr std::string_view kSettingsOrigKey = "scribova:settings.orig";
inline constexpr std::string_view kVbaProjectPart = "word/vbaProject.bin";
// The relationships that kept run markup (drawings, VML, embedded objects) names: one line per id,
// "id", type, target (a kept part's name, or the external target) and "I" or "E", TAB-separated.
// The reader renames the ids in the kept markup to ones unique in the document, so markup from
// different parts never shares an id and a save can relate each again from the part it lands in.
inline constexpr std::string_view kKeptMarkupRelsKey = "calvera:markup.rels";

// Bounds of the embedded-parts record, as the reader keeps and the writer reads it back.
inline constexpr std::size_t kMaxKeptParts = 4096;
inline constexpr std::size_t kMaxKeptPartRelationships = 1024;

// One kept part: its content type and its own relationships, in the order they were read.
struct KeptPart {
    std::string contentType;
    std::vector<Relationship> rels;

    friend bool operator==(const KeptPart&, const KeptPart&) = default;
};

// By part name (no leading "/"), in byte order of the names.
using KeptParts = std::map<std::string, KeptPart, std::less<>>;

// What one read gathers of the parts behind embedded objects: the registry that becomes the
// "scribova:embedded.parts" record, and the package's content types, read on first use.
struct EmbeddedPartStore {
    KeptParts registry;
    std::optional<ContentTypes> contentTypes;
    // The lines of the kept-markup relationships record, and how many ids it has handed out.
    std::string markupRels;
    std::uint32_t markupIds = 0;
};

// The record text: "P" lines (name, content type) for every part, then "R" lines (part, Id, type,
// target, "E" or "I") for their relationships, fields separated by TAB, lines ended by LF. A field
// that a line cannot carry (empty where required, or holding TAB, CR or LF) leaves its line out.
[[nodiscard]] std::string embedded_parts_manifest(const KeptParts& parts);
// Never fails: invalid UTF-8 is replaced, malformed, duplicate and surplus lines are dropped.
[[nodiscard]] KeptParts parse_embedded_parts_manifest(std::string_view bytes);

// True when the text holds a TAB, LF or CR, which no field of a record line may carry.
[[nodiscard]] bool has_line_break_or_tab(std::string_view text);
// A kept record read as UTF-8 (invalid sequences replaced), cut into lines at LF with a CR before
// the LF dropped; a final LF does not start an empty line.
[[nodiscard]] std::vector<std::string> record_lines(std::string_view bytes);
// A line cut at every TAB; empty fields count.
[[nodiscard]] std::vector<std::string_view> record_fields(std::string_view line);

[[nodiscard]] inline std::string_view bytes_text(const base::Bytes& bytes)
{
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
}

}
