#pragma once

// How the reference manager's state lives in a document: its document data in numbered custom
// properties, cut into chunks, and its citations as complex fields whose instruction carries the
// manager's code behind a fixed prefix, the form Word keeps them in. Also the one enumeration of
// citation fields in document order, the fields inside footnotes and endnotes included.

#include "doc/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::zotero {

inline constexpr std::string_view kFieldPrefix = "ADDIN ZOTERO_";
inline constexpr std::string_view kPrefPrefix = "ZOTERO_PREF_";
// Characters (scalar values) per stored chunk, and the most chunks read or written.
inline constexpr std::size_t kPrefChunkChars = 255;
inline constexpr std::size_t kMaxPrefChunks = 10000;
// The field type as the document stores it, and as the manager is shown it.
inline constexpr std::string_view kStoredFieldType = R"(name="fieldType" value="Field")";
inline constexpr std::string_view kShownFieldType = R"(name="fieldType" value="ReferenceMark")";

struct CitationField {
    doc::Pos start;  // at the field-start marker's U+FFFC
    doc::Pos end;    // at the field-end marker's U+FFFC
    std::string code;
    std::uint32_t note_index = 0;  // 0 in the body; the note's number inside a footnote or endnote

    friend bool operator==(const CitationField&, const CitationField&) = default;
};

// "ADDIN ZOTERO_" and the code, trimmed at both ends.
[[nodiscard]] std::string citation_field_instruction(std::string_view code);
// The code of a citation instruction (prefix in any ASCII case, nothing before it); none otherwise.
[[nodiscard]] std::optional<std::string> citation_field_code(std::string_view instruction);

[[nodiscard]] std::string doc_data_read(const doc::Document& document);
// Changes only the custom properties.
void doc_data_write(doc::Document& document, std::string_view data);
[[nodiscard]] bool is_citation_pref_name(std::string_view name);

// The position just past an object's U+FFFC: the result of a field starts there.
[[nodiscard]] doc::Pos after_marker(doc::Pos pos);

[[nodiscard]] std::vector<CitationField> collect_citation_fields(const doc::Document& document);

}
