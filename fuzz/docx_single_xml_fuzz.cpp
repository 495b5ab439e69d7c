// Feeds arbitrary bytes to the single-file XML reader (Flat OPC and the kind check), as an .xml
// file from a stranger would arrive.

#include "docx/package/entry_points.h"
#include "docx/package/flat_opc.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::docx;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)detect_word_xml_kind(bytes);
    (void)read_flat_opc_parts(bytes);
    (void)read_single_xml(bytes);
    return 0;
}
