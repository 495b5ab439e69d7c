#pragma once

// The black-and-white PDF: every page rasterised at 300 dots per inch, thresholded to one bit per
// pixel and compressed by the JBIG2 encoder the user configured, one image a page and no text
// layer. The encoder is any program that, run as `ENCODER -p page.pbm`, writes one embedded JBIG2
// page stream to its standard output.

#include "doc/document.h"
#include "engine/io/open_save.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

// The PDF bytes, or the text that says why there are none. The document is only read; nothing is
// written but the export's own scratch files, which are gone when it returns.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, std::string> bilevel_pdf_export(const doc::Document& document,
                                                                                     const ExportOptions& options,
                                                                                     std::string_view encoder);

}
