#pragma once

// Small word-processing packages built inside a test: a body (and optionally more parts) wrapped
// in the namespaces the readers know, read back whole.

#include "doc/construct.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/warnings.h"
#include "docx/xml.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx::test {

inline constexpr std::string_view kReadNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:x9=\"urn:example:unknown\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";

// One element parsed with the namespaces above declared on it.
XmlNode parse_element(std::string_view xml);

std::vector<std::uint8_t> docx_with_body(std::string_view body);

// The package read; a failure fails the test and gives a new document.
doc::Document read_package_ok(const std::vector<std::uint8_t>& bytes);

doc::Document read_body(std::string_view body);

const doc::Paragraph& paragraph_at(const doc::BlockList& blocks, std::size_t i);

// A relationship of a test package, and the part it leads to when `xml` is not empty. `type` is the
// last word of an officeDocument relationship type ("styles"); `full_type`, when set, is used as
// it stands instead.
struct Related {
    std::string type;
    std::string target;
    std::string xml = {};
    bool external = false;
    std::string full_type = {};
};

std::string relationship_type(const Related& r);

// A relationships part whose entries are numbered rId1, rId2, ... in order.
std::string relationships_xml(const std::vector<Related>& related);

// A part whose root element `root` declares the namespaces the readers know.
std::string word_part(std::string_view root, std::string_view inner);

// A package with `body` as the main document's body; `related` hangs off the main document (its
// targets beside it in word/), `package_related` off the package (targets from the root), and
// `extra` adds entries as they stand.
std::vector<std::uint8_t> make_word_package(std::string_view body, const std::vector<Related>& related = {},
                                            const std::vector<Related>& package_related = {},
                                            std::vector<ZipEntry> extra = {});

// A part table as the package reader would hand it over.
PartTable part_table(const std::vector<std::pair<std::string, std::string>>& parts);

// Collects the warnings given while it lives, each as "target message".
class ReadWarnings {
public:
    ReadWarnings();
    ~ReadWarnings();
    ReadWarnings(const ReadWarnings&) = delete;
    ReadWarnings& operator=(const ReadWarnings&) = delete;

    const std::vector<std::string>& seen() const { return store(); }

private:
    static std::vector<std::string>& store();
};

}
