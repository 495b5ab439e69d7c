/*
 * Reads whole packages and checks what lands in the document's passthrough store. Parts are stored
 * under package names, and beside them sit text records under the constants ending in Key, with
 * tab-separated fields that say how a part was reached. kept_text fetches both kinds, and
 * parse_embedded_parts_manifest or record_lines takes a record apart. The first tests use
 * macro_package as it is or with entries replaced; the VBA tests assemble smaller packages around
 * one project.
 */
#include "passthrough_fixtures.h"

#include "doc/construct.h"
#include "docx/package/kept_parts.h"
#include "docx/read/read_docx.h"
#include "docx/read/read_passthrough.h"
#include "docx/warnings.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_passthrough.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace passthrough_fixtures;

// The target vbaData.xml is resolved against the project's folder. The record holds the
// relationship type, the full part name and the content type, which here comes from an Override.
TEST(ReadPassthrough, KeepsTheMacroProjectWithItsRelatedParts)
{
    const doc::Document d = read(macro_package());
    EXPECT_EQ(kept_text(d, "word/vbaProject.bin"), kProjectBytes);
    EXPECT_EQ(kept_text(d, "word/vbaData.xml"),
              "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>");
    EXPECT_EQ(kept_text(d, kVbaRelatedKey),
              std::string(kVbaDataRel) + "\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\n");
}

// The roots record names item1.xml alone; its item properties are reached through the relationship
// kept in the manifest. The leading D marks a root related from the main document, where P marks
// one related from the package.
TEST(ReadPassthrough, KeepsCustomXmlRootsWithTheirItemProperties)
{
    const doc::Document d = read(macro_package());
    EXPECT_EQ(kept_text(d, kCustomXmlRootsKey), "D\t" + office("customXml") + "\tcustomXml/item1.xml\n");
    EXPECT_EQ(kept_text(d, "customXml/item1.xml"), "<root xmlns=\"urn:calvera:test\">kept data</root>");
    const KeptParts registry = parse_embedded_parts_manifest(kept_text(d, kEmbeddedPartsKey));
    ASSERT_TRUE(registry.contains("customXml/item1.xml"));
    ASSERT_TRUE(registry.contains("customXml/itemProps1.xml"));
    EXPECT_EQ(registry.at("customXml/item1.xml").contentType, "application/xml");
    EXPECT_EQ(registry.at("customXml/itemProps1.xml").contentType, kItemPropsType);
    EXPECT_EQ(registry.at("customXml/item1.xml").rels,
              (std::vector<Relationship>{{"rId1", office("customXmlProps"), "customXml/itemProps1.xml", false}}));
}

// The blob holds a NUL and a byte that isn't valid UTF-8, so the comparison would fail if the part
// were handled as text.
TEST(ReadPassthrough, KeepsPartsOfUnknownRelationshipTypes)
{
    const doc::Document d = read(macro_package());
    EXPECT_EQ(kept_text(d, kUnmodelledRootsKey), "P\t" + std::string(kExtraRel) + "\textra/blob.dat\n");
    EXPECT_EQ(kept_text(d, "extra/blob.dat"), kBlobBytes);
    EXPECT_EQ(parse_embedded_parts_manifest(kept_text(d, kEmbeddedPartsKey)).at("extra/blob.dat").contentType,
              "application/x-test-blob");
}

// The body names rId9, so that relationship gives no D line, while rId10, which the body doesn't
// name, does. blob.dat still has its P line because _rels/.rels is left as it was. The 2 added to
// the type tells the two lines apart.
TEST(ReadPassthrough, LeavesMainDocumentRelationshipsTheBodyNamesToTheBodyReaders)
{
    auto entries = macro_package();
    for (auto& entry : entries) {
        if (entry.name == "word/document.xml")
            entry.data = document_xml("<w:p><w:customXml w:element=\"x\" r:id=\"rId9\"/></w:p>");
        if (entry.name == "word/_rels/document.xml.rels")
            entry.data = rels_xml({{"rId9", std::string(kExtraRel), "../extra/blob.dat"},
                                   {"rId10", std::string(kExtraRel) + "2", "../extra/other.dat"}});
    }
    // macro_package has no extra/other.dat, so the part rId10 points to is added here.
    entries.push_back({"extra/other.dat", "other"});
    const doc::Document d = read(entries);
    EXPECT_EQ(kept_text(d, kUnmodelledRootsKey), "P\t" + std::string(kExtraRel) + "\textra/blob.dat\nD\t" +
                                                     std::string(kExtraRel) + "2\textra/other.dat\n");
}

TEST(ReadPassthrough, ChecksEachVbaRelatedPart)
{
    struct Case {
        std::string target;     // as the project's relationship gives it
        std::string stored_as;  // the part in the package, if any
        std::string line;       // the manifest line expected, if any
        std::string warning;
    };
    const std::string type(kVbaDataRel);
    // The second case shows the folder rewritten in the record, Word/ to word/. A target is
    // refused when it resolves outside word/, is a relationships part, or is the project itself in
    // other letter case. A part that is merely missing gets a different warning.
    const Case cases[] = {
        {"vbaData.xml", "word/vbaData.xml", type + "\tword/vbaData.xml\tapplication/xml\n", ""},
        {"/Word/vbaData.xml", "Word/vbaData.xml", type + "\tword/vbaData.xml\tapplication/xml\n", ""},
        {"../media/x.bin", "media/x.bin", "", "docx: not carrying VBA-related part \"media/x.bin\""},
        {"_rels/x.xml.rels", "word/_rels/x.xml.rels", "",
         "docx: not carrying VBA-related part \"word/_rels/x.xml.rels\""},
        {"VBAPROJECT.BIN", "", "", "docx: not carrying VBA-related part \"word/VBAPROJECT.BIN\""},
        {"gone.xml", "", "", "docx: VBA-related part word/gone.xml is missing; keeping the project without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<test::ZipEntry> entries = {
            {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"}})},
            {"word/document.xml", document_xml("<w:p/>")},
            {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "vbaProject.bin"}})},
            {"word/vbaProject.bin", kProjectBytes},
            {"word/_rels/vbaProject.bin.rels", rels_xml({{"rId1", type, c.target}})},
        };
        if (!c.stored_as.empty())
            entries.push_back({c.stored_as, "<data/>"});
        // Has to be in place before read, which is when the warnings are raised.
        Warnings warnings;
        const doc::Document d = read(entries);
        EXPECT_EQ(kept_text(d, kVbaRelatedKey), c.line);
        // Whatever happens to the related part, the project itself is kept.
        EXPECT_EQ(kept_text(d, "word/vbaProject.bin"), kProjectBytes);
        if (c.warning.empty())
            EXPECT_TRUE(warnings.about("VBA").empty());
        else
            EXPECT_EQ(warnings.about("VBA"), std::vector<std::string>{"scribova_docx::read " + c.warning});
    }
}

TEST(ReadPassthrough, StoresAProjectOfAnotherNameUnderTheUsualName)
{
    const doc::Document d = read({
        {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"}})},
        {"word/document.xml", document_xml("<w:p/>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "macros/project.bin"}})},
        {"word/macros/project.bin", kProjectBytes},
    });
    // The project is found through its relationship type, not its name, and the old name isn't
    // kept beside the usual one.
    EXPECT_EQ(kept_text(d, "word/vbaProject.bin"), kProjectBytes);
    EXPECT_FALSE(d.passthrough->contains("word/macros/project.bin"));
}

TEST(ReadPassthrough, CarriesAtMost64VbaRelatedParts)
{
    std::vector<Rel> rels;
    std::vector<test::ZipEntry> entries = {
        {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"}})},
        {"word/document.xml", document_xml("<w:p/>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "vbaProject.bin"}})},
        {"word/vbaProject.bin", kProjectBytes},
    };
    // Counting from 1 makes the number in the name equal to the position, so part64.xml is the
    // last one carried and part65.xml the first dropped.
    for (int i = 1; i <= 70; ++i) {
        rels.push_back({"rId" + std::to_string(i), std::string(kVbaDataRel), "part" + std::to_string(i) + ".xml"});
        entries.push_back({"word/part" + std::to_string(i) + ".xml", "<p/>"});
    }
    entries.push_back({"word/_rels/vbaProject.bin.rels", rels_xml(rels)});
    Warnings warnings;
    const doc::Document d = read(entries);
    const std::vector<std::string> lines = record_lines(kept_text(d, kVbaRelatedKey));
    // ASSERT stops the test here on a wrong count, since lines.back() on an empty vector is
    // undefined.
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines.back(), std::string(kVbaDataRel) + "\tword/part64.xml\tapplication/octet-stream");
    EXPECT_TRUE(d.passthrough->contains("word/part64.xml"));
    EXPECT_FALSE(d.passthrough->contains("word/part65.xml"));
    // Six parts are over the limit, but the warning comes once.
    EXPECT_EQ(warnings.about("VBA"), std::vector<std::string>{
                                         "scribova_docx::read docx: more than 64 VBA-related parts; the rest are dropped"});
}

}  // namespace
}
