#pragma once

// The second pass over a written PDF for what the 2D library cannot write: the catalogue's
// language, the producer, XMP metadata, alternative texts of figures and the languages of spans. Bytes in, bytes out;
// this header is also compiled as C++17 by the one unit that wraps the PDF library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace calvera::pdf {

struct PdfFinish {
    std::string producer;
    std::string language;  // empty: no /Lang
    std::string title;     // for the XMP packet
    std::string author;
    std::vector<std::string> figure_alts;  // /Alt of the /Figure elements, in document order
    std::vector<std::string> span_languages;  // /Lang of the /Span elements, in document order
    // One key per top-level structure element, in the order the file has them: the tree is put in
    // the order of the keys (a stable sort), unless the counts differ.
    std::vector<std::uint64_t> structure_order;
};

struct PdfFinishResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
};

// The XMP packet of the file: producer, title, author and language.
[[nodiscard]] std::string xmp_packet(const PdfFinish& finish);

// The order of the tree's top-level elements by `structure_order`: for each new place the index
// of the element that goes there; empty when the elements are in that order already or their
// count is not the keys' count.
[[nodiscard]] std::vector<std::size_t> tree_permutation(const std::vector<std::uint64_t>& structure_order,
                                                        std::size_t elements);

[[nodiscard]] PdfFinishResult finish_pdf(const std::vector<std::uint8_t>& pdf, const PdfFinish& finish);

}
