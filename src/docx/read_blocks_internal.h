#pragma once

// What the units of the block and inline reader share: read_blocks.cpp reads block content and
// paragraphs, read_inline.cpp the content inside a paragraph, read_runs.cpp builds its runs and
// reads run properties. Only those units include it.

#include "docx/xml.h"

#include <cstddef>
#include <string_view>

namespace calvera::docx::blocks_detail {

inline constexpr std::size_t kMaxBlockDepth = 256;
inline constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

// Names the readers look for on every run and paragraph, made once: a search compares kept names
// by identity instead of by text.
inline const XmlName& paragraph_name()
{
    static const XmlName name("w:p");
    return name;
}
inline const XmlName& run_name()
{
    static const XmlName name("w:r");
    return name;
}
inline const XmlName& text_name()
{
    static const XmlName name("w:t");
    return name;
}
inline const XmlName& run_props_name()
{
    static const XmlName name("w:rPr");
    return name;
}
inline const XmlName& para_props_name()
{
    static const XmlName name("w:pPr");
    return name;
}

}
