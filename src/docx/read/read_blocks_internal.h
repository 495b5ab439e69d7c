#pragma once

// What the units of the block and inline reader share: read_blocks.cpp reads block content and
// paragraphs, read_inline.cpp the content inside a paragraph, read_runs.cpp builds its runs and
// reads run properties. Only those units include it.

#include <cstddef>
#include <string_view>

namespace calvera::docx::blocks_detail {

inline constexpr std::size_t kMaxBlockDepth = 256;
inline constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

}
