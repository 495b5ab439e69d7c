#pragma once

// Small word-processing packages built inside a test: a body (and optionally more parts) wrapped
// in the namespaces the readers know, read back whole.

#include "doc/construct.h"
#include "doc/document.h"
#include "doc/paragraph.h"
#include "docx/package.h"
#include "docx/read_docx.h"
#include "docx/warnings.h"
#include "docx/xml.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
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

// The package read; a failure fails the test and gives a new document.
inline doc::Document read_package_ok(const std::vector<std::uint8_t>& bytes)
{
    auto doc = read_docx(bytes);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::new_document();
}

inline doc::Document read_body(std::string_view body) { return read_package_ok(docx_with_body(body)); }

inline const doc::Paragraph& paragraph_at(const doc::BlockList& blocks, std::size_t i)
{
    static const doc::Paragraph empty;
    if (i >= blocks.size() || !blocks[i]->paragraph()) {
        ADD_FAILURE() << "no paragraph at " << i;
        return empty;
    }
    return *blocks[i]->paragraph();
}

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

inline std::string relationship_type(const Related& r)
{
    return r.full_type.empty() ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + r.type
                               : r.full_type;
}

// A relationships part whose entries are numbered rId1, rId2, ... in order.
inline std::string relationships_xml(const std::vector<Related>& related)
{
    std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < related.size(); ++i) {
        out += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + relationship_type(related[i]) +
               "\" Target=\"" + related[i].target + "\"";
        if (related[i].external)
            out += " TargetMode=\"External\"";
        out += "/>";
    }
    return out + "</Relationships>";
}

// A part whose root element `root` declares the namespaces the readers know.
inline std::string word_part(std::string_view root, std::string_view inner)
{
    return "<" + std::string(root) + " " + std::string(kReadNs) + ">" + std::string(inner) + "</" +
           std::string(root) + ">";
}

// A package with `body` as the main document's body; `related` hangs off the main document (its
// targets beside it in word/), `package_related` off the package (targets from the root), and
// `extra` adds entries as they stand.
inline std::vector<std::uint8_t> make_word_package(std::string_view body, const std::vector<Related>& related = {},
                                                   const std::vector<Related>& package_related = {},
                                                   std::vector<ZipEntry> extra = {})
{
    std::vector<Related> package_rels = {{"officeDocument", "word/document.xml"}};
    package_rels.insert(package_rels.end(), package_related.begin(), package_related.end());
    std::vector<ZipEntry> entries = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels", relationships_xml(package_rels)},
        {"word/document.xml", "<w:document " + std::string(kReadNs) + "><w:body>" + std::string(body) +
                                  "</w:body></w:document>"},
    };
    if (!related.empty())
        entries.push_back({"word/_rels/document.xml.rels", relationships_xml(related)});
    for (const Related& r : related)
        if (!r.xml.empty() && !r.external)
            entries.push_back({"word/" + r.target, r.xml});
    for (const Related& r : package_related)
        if (!r.xml.empty() && !r.external)
            entries.push_back({r.target, r.xml});
    for (ZipEntry& entry : extra)
        entries.push_back(std::move(entry));
    return make_zip(entries);
}

// A part table as the package reader would hand it over.
inline PartTable part_table(const std::vector<std::pair<std::string, std::string>>& parts)
{
    PartTable table;
    for (const auto& [name, xml] : parts)
        table[name] = std::make_shared<const std::vector<std::uint8_t>>(xml.begin(), xml.end());
    return table;
}

// Collects the warnings given while it lives, each as "target message".
class ReadWarnings {
public:
    ReadWarnings()
    {
        store().clear();
        set_warning_sink([](std::string_view target, std::string_view message) {
            store().push_back(std::string(target) + " " + std::string(message));
        });
    }
    ~ReadWarnings() { set_warning_sink(nullptr); }
    ReadWarnings(const ReadWarnings&) = delete;
    ReadWarnings& operator=(const ReadWarnings&) = delete;

    const std::vector<std::string>& seen() const { return store(); }

private:
    static std::vector<std::string>& store()
    {
        static std::vector<std::string> warnings;
        return warnings;
    }
};

}
