// Reads arbitrary bytes as RTF, writes the document again and reads that back: the reader takes
// anything that starts with the signature, and what the writer makes of it must be plain ASCII that
// the reader accepts.

#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats::rtf;
    const auto document = read_rtf(std::span<const std::uint8_t>(data, size));
    if (!document)
        return 0;
    const std::string written = write_rtf(*document);
    for (const char c : written)
        if (static_cast<unsigned char>(c) >= 0x80)
            std::abort();
    const auto again = read_rtf(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    if (!again)
        std::abort();
    return 0;
}
