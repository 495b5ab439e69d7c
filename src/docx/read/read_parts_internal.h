#pragma once

// What the part readers' units share: read_parts.cpp reads the styles part and
// read_parts_table_styles.cpp the table-wide formatting of its table styles,
// read_parts_numbering.cpp reads the numbering part and read_parts_notes.cpp the notes and
// comments parts. Only units of this folder include it.

#include "doc/styles/table_style.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace calvera::docx::read_parts_detail {

inline std::uint32_t clamp_u32(std::int64_t v)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 4294967295));
}

// The table-wide formatting of a table style and its conditional regions. The whole-table region's
// text formatting belongs to the style itself and is merged into it.
std::optional<doc::TableStyleParts> read_table_style_parts(ReaderContext& ctx, const XmlNode& el, doc::Style& style);

}
