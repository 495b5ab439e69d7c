// Arbitrary bytes as the records of an EMF: a valid header goes first, so the fuzzer's effort goes
// into the record player, then the drawing is cropped onto a page rectangle as the painters do.
#include "metafile/metafile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(88, 0);
    const std::uint32_t header[] = {1, 88, 0, 0, 100, 100, 0, 0, 2540, 2540, 0x464D4520};
    std::memcpy(bytes.data(), header, sizeof header);
    const std::int32_t device[] = {1000, 1000, 254, 254};
    std::memcpy(bytes.data() + 72, device, sizeof device);
    // Every fourth input is taken whole, so the header checks are fuzzed too.
    if (size > 0 && data[0] % 4 == 0)
        bytes.clear();
    bytes.insert(bytes.end(), data, data + size);
    auto drawing = calvera::metafile::play_metafile(bytes);
    if (drawing)
        (void)calvera::metafile::crop_picture(*drawing, 10, 10, 300, 200, {0.1F, 0, 0.2F, 0.05F});
    return 0;
}
