// Feeds arbitrary bytes to the whole word-processing reader, as a file from a stranger would be
// opened: package, parts, styles, numbering, stories and every element reader below them.

#include "docx/read/read_docx.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto doc = calvera::docx::read_docx(std::span<const std::uint8_t>(data, size));
    (void)doc;
    return 0;
}
