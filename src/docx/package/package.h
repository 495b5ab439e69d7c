#pragma once

#include "base/bytes.h"
#include "docx/docx_error.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

struct DeferredParts;

// An opened package: part name (no leading "/", case kept) to bytes, in byte order of the names.
// Directory entries are not parts. A package opened with open_package_on_demand names every part
// from the start but holds a part's bytes only once find_part has asked for them: until then its
// handle in the map is null, and find_part is the way to its bytes.
class PartTable : public std::map<std::string, base::Bytes, std::less<>> {
public:
    using std::map<std::string, base::Bytes, std::less<>>::map;

    // The entries still to inflate, the archive they are in and the first fault met inflating one.
    std::shared_ptr<DeferredParts> deferred;
};

// The bounds of open_package, checked before the memory they guard is spent. Tests shrink them;
// every caller in the program uses the defaults.
struct PackageLimits {
    std::size_t max_entries = 20000;                // directories included
    std::uint64_t max_part_bytes = 268'435'456;      // declared and decompressed, per entry
    std::uint64_t max_total_bytes = 536'870'912;     // decompressed, all entries together
    std::size_t max_reserve_bytes = 16'777'216;      // reserved ahead of reading an entry
};

struct UnreadableEntry {
    std::string name;
    std::string why;
};

// Reads every entry of a ZIP package held in memory. Errors: DocxErrorKind::Zip when the archive
// cannot be opened or an entry name climbs out of the package; DocxErrorKind::LimitExceeded for too
// many entries, an entry that declares or decompresses past its share of the budget, or one that
// inflates past the size its header declares. An entry that cannot be opened or read (a checksum
// or inflate fault) is left out with a warning, and listed in `unreadable` when given.
[[nodiscard]] Result<PartTable> open_package(std::span<const std::uint8_t> bytes, const PackageLimits& limits = {},
                                             std::vector<UnreadableEntry>* unreadable = nullptr);

// Reads the archive's directory and checks every bound that the directory alone tells (entry count,
// declared sizes against the part and total budgets, part names), with the errors of
// open_package; an entry is inflated when find_part first asks for it, so a part no step reads
// (an embedded font a text conversion never draws) costs nothing. `bytes` must outlive the table.
// A part that cannot be inflated reads as missing, with open_package's warning, and goes into
// `unreadable`; one that inflates past its bounds also leaves its error in deferred_failure,
// which the caller turns into the read's failure.
[[nodiscard]] Result<PartTable> open_package_on_demand(std::span<const std::uint8_t> bytes,
                                                       const PackageLimits& limits = {},
                                                       std::vector<UnreadableEntry>* unreadable = nullptr);

// The first bound a part crossed while it was inflated on demand; nothing when none did.
[[nodiscard]] std::optional<DocxError> deferred_failure(const PartTable& table);

// The named part (leading "/" ignored); failing an exact match, the first name equal to it under
// ASCII case folding. Null when there is none.
[[nodiscard]] const base::Bytes* find_part(const PartTable& table, std::string_view name);

// Whether the table names the part (as find_part finds it), without inflating it.
[[nodiscard]] bool has_part(const PartTable& table, std::string_view name);

// The named part's handle, found as find_part finds it and taken out of the table, so that a part
// parsed once lets its bytes go with its tree. Null when there is none.
[[nodiscard]] base::Bytes extract_part(PartTable& table, std::string_view name);

// Nothing when the part is missing; the parser's error when it does not parse.
[[nodiscard]] Result<std::optional<XmlNode>> read_xml_part(const PartTable& table, std::string_view name);

struct ContentTypes {
    std::map<std::string, std::string, std::less<>> overrides;  // part name, lower-cased, no leading "/"
    std::map<std::string, std::string, std::less<>> defaults;   // extension, lower-cased
};

// Empty maps when "[Content_Types].xml" is missing or unreadable (the latter with a warning).
[[nodiscard]] ContentTypes read_content_types(const PartTable& table);
[[nodiscard]] std::optional<std::string> content_type_for_part(const ContentTypes& types, std::string_view part_name);

struct Relationship {
    std::string id;
    std::string rel_type;  // empty when the attribute is absent
    std::string target;    // internal: the resolved part name; external: as written
    bool external = false;

    friend bool operator==(const Relationship&, const Relationship&) = default;
};

// The relationships of a part in document order; the package's own for an empty source name.
// Never fails: a missing part gives none, an unreadable one none and a warning.
[[nodiscard]] std::vector<Relationship> read_relationships(const PartTable& table, std::string_view source);

// Equal, or equal in their last "/" segment, so Strict and Transitional types match.
[[nodiscard]] bool rel_type_matches(std::string_view a, std::string_view b);

// The parsed target of the first relationship of that type; nothing when it is missing or does not
// parse (later relationships of the type are not tried).
[[nodiscard]] std::optional<XmlNode> find_related_xml(std::span<const Relationship> rels, const PartTable& table,
                                                      std::string_view rel_type);

using NotesById = std::map<std::string, XmlNode, std::less<>>;

struct RelatedNotes {
    NotesById notes;
    std::vector<Relationship> rels;  // the note part's own relationships
};

[[nodiscard]] RelatedNotes collect_related_notes(std::span<const Relationship> rels, const PartTable& table,
                                                 std::string_view rel_type, std::string_view element_name);
// Elements of that name with a "w:id" and no "w:type" (separators carry one), by id; a later
// duplicate replaces the earlier one.
[[nodiscard]] NotesById index_notes_by_id(std::span<const XmlChild> children, std::string_view element_name);

// The Target text for a relationship from `source` to `target`, both part names.
[[nodiscard]] std::string relative_target(std::string_view source, std::string_view target);


}
