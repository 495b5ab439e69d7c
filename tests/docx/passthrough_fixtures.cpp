/*
 * Builds sample packages, captures warnings and looks up results for the passthrough tests. A test
 * turns macro_package or its own entries into a document through read, then inspects it with
 * kept_text, or writes it and inspects the parts with find_written and written_text. The XML
 * helpers paste their arguments in unescaped, so callers pass text that is already valid XML.
 * Warnings collects into one static list, and has to be constructed before the call whose messages
 * are wanted.
 */
#include "passthrough_fixtures.h"

#include "doc/construct.h"
#include "docx/package/kept_parts.h"
#include "docx/read/read_docx.h"
#include "docx/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace passthrough_fixtures {

// The length is passed because the constructor for a plain C string would stop at the first NUL,
// here after four bytes. Change the count whenever the literal changes.
const std::string kProjectBytes("\xD0\xCF\x11\xE0\x00\x01project\xFF", 15);
const std::string kBlobBytes("\x00\x01\x02 blob \xFE", 10);

// Leaves out the XML declaration, so tests that compare a whole written part put it in front
// themselves.
std::string rels_xml(const std::vector<Rel>& rels)
{
    std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Rel& rel : rels)
        out += "<Relationship Id=\"" + rel.id + "\" Type=\"" + rel.type + "\" Target=\"" + rel.target + "\"" +
               (rel.external ? " TargetMode=\"External\"" : "") + "/>";
    return out + "</Relationships>";
}

std::string document_xml(std::string_view body)
{
    return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
           std::string(body) + "</w:body></w:document>";
}

std::string office(std::string_view word) { return std::string(kOfficeRel) + std::string(word); }

// The package points to the main document and extra/blob.dat; the document points to
// vbaProject.bin, which points to vbaData.xml, and to item1.xml, which points to itemProps1.xml.
// vbaProject.bin and item1.xml have no Override, so their types come from the Default entries for
// bin and xml.
std::vector<test::ZipEntry> macro_package()
{
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.ms-word.document.macroEnabled.main+xml\"/>"
         "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/>"
         "<Override PartName=\"/customXml/itemProps1.xml\" ContentType=\"" +
             std::string(kItemPropsType) +
             "\"/>"
             "<Override PartName=\"/extra/blob.dat\" ContentType=\"application/x-test-blob\"/>"
             "</Types>"},
        {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"},
                                  {"rId2", std::string(kExtraRel), "extra/blob.dat"}})},
        {"word/document.xml", document_xml("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "vbaProject.bin"},
                                                   {"rId2", office("customXml"), "../customXml/item1.xml"}})},
        {"word/vbaProject.bin", kProjectBytes},
        {"word/_rels/vbaProject.bin.rels", rels_xml({{"rId1", std::string(kVbaDataRel), "vbaData.xml"}})},
        {"word/vbaData.xml", "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>"},
        {"customXml/item1.xml", "<root xmlns=\"urn:calvera:test\">kept data</root>"},
        {"customXml/_rels/item1.xml.rels", rels_xml({{"rId1", office("customXmlProps"), "itemProps1.xml"}})},
        {"customXml/itemProps1.xml",
         "<ds:datastoreItem ds:itemID=\"{6E1A7C55-0000-4000-8000-000000000001}\" "
         "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>"},
        {"extra/blob.dat", kBlobBytes},
    };
}

// A missing key, a null value and an empty part all give an empty string; use
// passthrough->contains to tell whether a key is there.
std::string kept_text(const doc::Document& d, std::string_view key)
{
    const base::Bytes* bytes = d.passthrough->get(std::string(key));
    return bytes && *bytes ? std::string(bytes_text(*bytes)) : std::string();
}

// Names match by exact case. The result points into parts, so it must not outlive them.
const PackagePart* find_written(const DocxParts& parts, std::string_view name)
{
    for (const auto& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

std::string written_text(const DocxParts& parts, std::string_view name)
{
    const PackagePart* part = find_written(parts, name);
    return part ? std::string(part->bytes.begin(), part->bytes.end()) : std::string();
}

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

Warnings::Warnings()
{
    store().clear();
    set_warning_sink([](std::string_view target, std::string_view message) {
        store().push_back(std::string(target) + " " + std::string(message));
    });
}

// Passes null and doesn't bring back an earlier sink, so keep one Warnings alive at a time.
Warnings::~Warnings() { set_warning_sink(nullptr); }

const std::vector<std::string>& Warnings::seen() const { return store(); }

// Searches target and message together, and letter case counts: VBA doesn't match vbaData.
std::vector<std::string> Warnings::about(std::string_view word) const
{
    std::vector<std::string> out;
    for (const auto& line : store())
        if (line.find(word) != std::string::npos)
            out.push_back(line);
    return out;
}

std::vector<std::string>& Warnings::store()
{
    static std::vector<std::string> seen;
    return seen;
}

doc::Document read(const std::vector<test::ZipEntry>& entries)
{
    auto document = read_docx(test::make_zip(entries));
    // EXPECT, not ASSERT, because the ASSERT macros return without a value and can't be used in
    // this function. The new document returned below lets the caller run on after the failure is
    // recorded.
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
    return document ? std::move(*document) : doc::new_document();
}

void keep(doc::Document& d, std::string_view key, std::string_view text)
{
    // Replaces a record already stored under the key.
    d.passthrough.make_mut().insert_or_assign(std::string(key),
                                              base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end())));
}

}
}
