#pragma once

// Drawings whose graphic is a chart or a diagram: the object the reader builds for them, with the
// picture drawn from their parts, the editable spec where this program wrote the part, and the
// markup kept for the writer where it did not.

#include "doc/inline_object.h"
#include "docx/package/package.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <optional>
#include <span>
#include <string_view>

namespace calvera::docx {

// Nothing when the "w:drawing" holds no chart or diagram graphic; the caller keeps it as before.
// `placement` and `description` are the frame's, read as for every other drawing.
[[nodiscard]] std::optional<doc::InlineObject> read_chart_or_diagram_frame(ReaderContext& ctx, const XmlNode& drawing,
                                                                           std::span<const Relationship> rels,
                                                                           doc::Float placement,
                                                                           std::string_view description);

// The parsed part, parsed once per read; nothing when it is missing or does not parse.
[[nodiscard]] const XmlNode* load_part_xml(ReaderContext& ctx, std::string_view part);

}
