#pragma once

// The control properties and paragraphs the tests of the control reader read and inspect.

#include "doc/document.h"
#include "doc/paragraph.h"

#include <cstddef>
#include <string_view>

namespace calvera::docx {
namespace read_controls_fixtures {

// The object replacement character a marker stands on in the text.
inline constexpr std::string_view kObj = "\xEF\xBF\xBC";

// The control read from the properties holding `inner`.
doc::ContentControl props_of(std::string_view inner, bool block = false);

// The control the paragraph's object `i` opens; none when it opens none.
const doc::ContentControl* start_control(const doc::Paragraph& p, std::size_t i);
bool is_end(const doc::Paragraph& p, std::size_t i);

}
}
