// Reads arbitrary bytes as an HTML file, writes the document as HTML and reads that back: decoding
// and reading take anything, and what the writer makes of any document must read again.

#include "formats/html/html_reader.h"
#include "formats/html/html_writer.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats::html;
    const std::string text = decode_html_bytes(std::span<const std::uint8_t>(data, size));
    const auto document = read_html(text);
    const std::string written = write_html(document);
    const auto again = read_html(written);
    (void)write_html(again);
    return 0;
}
