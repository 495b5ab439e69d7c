#pragma once

// OpenDocument Text packages into the document model. Three passes over the package's XML parts
// (styles, page layouts, body; the metadata beside them) build a flow document, and the flow
// builder makes the document. Passes over one part share its parse where the result is the same.
// The reader is tolerant: only a package that is no ZIP archive, that says it holds something other
// than text, that has no body or whose body is encrypted is an error; everything else is read as
// far as it goes, within fixed bounds.

#include "doc/document.h"
#include "formats/format_error.h"
#include "formats/odt/odt_flow_reader.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <span>

namespace calvera::formats::odt {

[[nodiscard]] tl::expected<doc::Document, FormatError> read_odt(std::span<const std::uint8_t> bytes);

}
