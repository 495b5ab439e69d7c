// Reads arbitrary bytes as an ODT package, writes the document again and reads that back: whatever
// the reader makes of a package, the writer must give a package the reader opens.

#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats::odt;
    const auto document = read_odt(std::span<const std::uint8_t>(data, size));
    if (!document)
        return 0;
    const auto written = write_odt(*document, 0);
    if (!written)
        std::abort();
    if (!read_odt(*written))
        std::abort();
    return 0;
}
