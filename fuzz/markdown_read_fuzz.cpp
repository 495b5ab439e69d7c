// Reads arbitrary bytes as a Markdown file, writes the document as Markdown and reads that again:
// no text fails to read, and the writer's output must read as well.

#include "formats/markdown/markdown_reader.h"
#include "formats/markdown/markdown_writer.h"
#include "formats/text_decode.h"

#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats;
    const std::string text = decode_text_bytes(std::span<const std::uint8_t>(data, size));
    const auto document = markdown::read_markdown(text);
    const std::string written = markdown::write_markdown(document);
    const auto again = markdown::read_markdown(written);
    (void)markdown::write_markdown(again);
    return 0;
}
