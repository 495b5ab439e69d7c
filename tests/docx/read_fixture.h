#pragma once

// Small word-processing packages built inside a test: a body (and optionally more parts) wrapped
// in the namespaces the readers know, read back whole.

#include "doc/construct.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "docx/read_docx.h"
#include "docx/xml_parse.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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
inline XmlNode parse_element(std::string_view xml)
{
    std::string text(xml);
    std::size_t end = text.find_first_of(" />", 1);
    text.insert(end, " " + std::string(kReadNs));
    auto node = parse_xml(text);
    EXPECT_TRUE(node) << (node ? "" : node.error().message());
    return node ? std::move(*node) : XmlNode{};
}

inline std::vector<std::uint8_t> docx_with_body(std::string_view body)
{
    std::string document = "<w:document " + std::string(kReadNs) + "><w:body>" + std::string(body) +
                           "</w:body></w:document>";
    return make_zip({
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", document},
    });
}

inline doc::Document read_body(std::string_view body)
{
    auto doc = read_docx(docx_with_body(body));
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::new_document();
}

inline const doc::Paragraph& paragraph_at(const doc::BlockList& blocks, std::size_t i)
{
    static const doc::Paragraph empty;
    if (i >= blocks.size() || !blocks[i]->paragraph()) {
        ADD_FAILURE() << "no paragraph at " << i;
        return empty;
    }
    return *blocks[i]->paragraph();
}

}
