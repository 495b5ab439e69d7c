#pragma once

// The second pass over a written PDF for what the 2D library cannot write: the catalogue's
// language, the producer, XMP metadata, alternative texts of figures and the languages of spans. Bytes in, bytes out;
// this header is also compiled as C++17 by the one unit that wraps the PDF library.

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
};

struct PdfFinishResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
};

// The XMP packet of the file: producer, title, author and language.
[[nodiscard]] std::string xmp_packet(const PdfFinish& finish);

[[nodiscard]] PdfFinishResult finish_pdf(const std::vector<std::uint8_t>& pdf, const PdfFinish& finish);

}
