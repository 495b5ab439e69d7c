#pragma once

// The list definitions of a document as "word/numbering.xml": every abstract definition first, then
// every list instance, whatever order they were made in.

#include "doc/lists/numbering.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::docx {

inline constexpr std::string_view kRelNumbering =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";

// One w:lvl element for level `index` (0 to 8), used for the levels of a definition and for the
// level overrides of an instance.
void write_numbering_level(std::string& out, std::uint32_t index, const doc::Level& level);

// The whole part, or nothing when the document has neither definitions nor instances.
[[nodiscard]] std::optional<std::string> write_numbering_part(const doc::Numbering& numbering);

}
