#pragma once

// The parts of a word-processing package and the ZIP archive that holds them, apart from the
// document model that the parts are written from.

#include "docx/docx_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::docx {

struct PackagePart {
    std::string name;  // without a leading "/"
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const PackagePart&, const PackagePart&) = default;
};

using DocxParts = std::vector<PackagePart>;

// The ZIP archive of a part list, entries in list order with a fixed time stamp, so equal lists give
// equal bytes.
[[nodiscard]] Result<std::vector<std::uint8_t>> pack_parts(const DocxParts& parts);

}
