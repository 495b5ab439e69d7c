#pragma once

// What the tests of Word 2003 XML share: DOCX markup in the namespaces the converter knows, and
// the bytes of the parts it reads and writes.

#include "base/bytes.h"
#include "docx/xml.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace word2003_fixtures {

inline constexpr std::string_view kDocxNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

extern const std::vector<std::uint8_t> kPng;

std::string text_of(const std::vector<std::uint8_t>& bytes);
base::Bytes shared(std::string_view text);

// The element `root` holding `inner`, in the DOCX namespaces; a failure to parse fails the test.
XmlNode docx_xml(std::string_view root, std::string_view inner);

std::string rels_xml(std::string_view entries);

}
}
