// Whole files: the compound file and everything the reader finds in it.
#include "docbin/read_doc.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)calvera::docbin::read_doc(std::span<const std::uint8_t>(data, size), std::nullopt);
    return 0;
}
