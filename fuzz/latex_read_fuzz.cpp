// Reads arbitrary bytes as LaTeX, writes the document as LaTeX and reads that back: the reader must
// end on any input within its nesting bounds, and the writer's output must be a source the reader
// takes again.

#include "formats/latex/latex_reader.h"
#include "formats/latex/latex_writer.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::formats::latex;
    const auto document = read_latex(std::span<const std::uint8_t>(data, size));
    const std::string written = write_latex(document);
    if (!written.ends_with("\\end{document}\n"))
        std::abort();
    const auto again = read_latex(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    (void)again;
    return 0;
}
