#pragma once

// The finishing pass done directly on the file the 2D library wrote, without a general PDF
// library: the catalogue, the information dictionary and the figures' structure elements are
// written again with what the library cannot write, every other object is copied as it stands,
// and the dictionaries are packed into compressed object streams behind a cross-reference stream.

#include "pdf/qpdf_pass.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace calvera::pdf {

// None when the file is not of the shape that library gives (one revision with a classic
// cross-reference table, every object of generation 0, no encryption); the general pass then
// does the work.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> finish_written_pdf(const std::vector<std::uint8_t>& pdf,
                                                                          const PdfFinish& finish);

}
