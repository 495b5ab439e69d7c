// Arbitrary bytes as the records of a WMF: a placeable and a standard header go first unless the
// first byte says otherwise, then the drawing is cropped onto a page rectangle as the painters do.
#include "metafile/metafile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    const std::uint8_t mode = size > 0 ? data[0] % 3 : 0;
    if (mode == 0) {
        // Placeable: key, handle, box (0, 0)-(1440, 1440), 1440 per inch, reserved and checksum.
        bytes = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0xA0, 0x05, 0xA0, 0x05, 0, 0, 0, 0, 0, 0};
    }
    if (mode != 2) {
        const std::uint8_t standard[] = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), std::begin(standard), std::end(standard));
    }
    if (size > 0)
        bytes.insert(bytes.end(), data + 1, data + size);
    auto drawing = calvera::metafile::play_metafile(bytes);
    if (drawing)
        (void)calvera::metafile::crop_picture(*drawing, 0, 0, 200, 100, {0, 0.1F, 0, 0});
    return 0;
}
