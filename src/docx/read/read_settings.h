#pragma once

// The document settings part into the document's settings record.

#include "doc/document.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <string_view>

namespace calvera::docx {

// Reads the part by name; a missing part changes nothing, an unreadable one only logs a warning.
void read_settings(ReaderContext& ctx, std::string_view part_name);

// An "m:mathPr" element.
[[nodiscard]] doc::MathProps read_math_pr(const XmlNode& math_pr);

}
