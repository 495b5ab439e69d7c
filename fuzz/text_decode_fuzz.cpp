// Feeds arbitrary bytes to the text decoder, as a text file of unknown encoding from a stranger
// would be opened. Every decoding is total, so each result must be valid UTF-8, whatever came in.

#include "base/utf8.h"
#include "formats/text_decode.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

void require_utf8(const std::string& text)
{
    if (!calvera::base::utf8::is_valid(text))
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats;
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string text = decode_text_bytes(bytes);
    require_utf8(text);
    // Within a bound the decoding is the same, or none exactly when the bytes or the text are over.
    const std::uint64_t bound = size / 2 + size % 3;
    const auto within = decode_text_bytes_within(bytes, bound);
    if (within ? *within != text : size <= bound && text.size() <= bound)
        std::abort();
    require_utf8(decode_legacy_text(bytes));
    for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
        const std::string text = decode_utf16_text(bytes, order);
        require_utf8(text);
        // One 16-bit unit gives at most one character.
        if (calvera::base::utf8::scalar_count(text) > size / 2)
            std::abort();
    }
    // One character for every byte.
    const std::string western = decode_windows_1252(bytes);
    require_utf8(western);
    if (calvera::base::utf8::scalar_count(western) != size)
        std::abort();
    (void)looks_like_text(bytes);
    return 0;
}
