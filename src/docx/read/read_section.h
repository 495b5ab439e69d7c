#pragma once

// Footnote and endnote settings, shared by the section reader and the document settings.

#include "doc/section.h"
#include "docx/xml.h"

namespace calvera::docx {

// A "w:footnotePr" or "w:endnotePr" element; the number format only when `with_format` is set.
[[nodiscard]] doc::NoteProps read_note_props(const XmlNode& element, bool with_format);

}
