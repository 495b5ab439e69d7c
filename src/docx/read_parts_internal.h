#pragma once

// What the part readers' units share: read_parts.cpp reads the styles part, read_parts_numbering.cpp
// the numbering part and read_parts_notes.cpp the notes and comments parts. Only units of this
// folder include it.

#include <algorithm>
#include <cstdint>

namespace calvera::docx::read_parts_detail {

inline std::uint32_t clamp_u32(std::int64_t v)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 4294967295));
}

}
