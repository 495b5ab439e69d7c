/*
 * Writes documents that hold kept parts and checks the package that comes out. The document comes
 * from reading macro_package or, for odd records, from calling keep on a new document. write_story
 * gives the parts by name for direct checks, while write_docx gives package bytes that can be read
 * again. The DocxKind decides whether the VBA project goes in: the macro kinds used here write it,
 * and Document and Template leave it out with a warning.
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

// --- Writing ------------------------------------------------------------------------------------

TEST(WritePassthrough, PutsKeptPartsBackUnchangedInAMacroDocument)
{
    const doc::Document d = read(macro_package());
    const DocxParts parts = write_story(d, DocxKind::MacroDocument).value();
    for (const auto& entry : macro_package()) {
        // The writer makes the relationship parts, [Content_Types].xml and the main document
        // itself, so byte equality isn't asked of them. The remaining entries must come back byte
        // for byte.
        if (entry.name.ends_with(".rels") || entry.name.ends_with("].xml") || entry.name == "word/document.xml")
            continue;
        SCOPED_TRACE(entry.name);
        const PackagePart* part = find_written(parts, entry.name);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(std::string(part->bytes.begin(), part->bytes.end()), entry.data);
    }
    // Targets are kept as full part names and written relative to the folder of their source, so
    // word/vbaData.xml becomes vbaData.xml again, and customXml/item1.xml gets a leading ../ when
    // the main document points to it.
    const std::string main_rels = written_text(parts, "word/_rels/document.xml.rels");
    EXPECT_TRUE(contains(main_rels, "Type=\"" + std::string(kVbaRel) + "\" Target=\"vbaProject.bin\""));
    EXPECT_TRUE(contains(main_rels, "Type=\"" + office("customXml") + "\" Target=\"../customXml/item1.xml\""));
    EXPECT_EQ(written_text(parts, "word/_rels/vbaProject.bin.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" +
                  rels_xml({{"rId1", std::string(kVbaDataRel), "vbaData.xml"}}));
    EXPECT_EQ(written_text(parts, "customXml/_rels/item1.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" +
                  rels_xml({{"rId1", office("customXmlProps"), "itemProps1.xml"}}));
    // Kept package-level roots come before the relationships every package has.
    EXPECT_TRUE(written_text(parts, "_rels/.rels")
                    .starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"" +
                                 std::string(kExtraRel) + "\" Target=\"extra/blob.dat\"/>"));
    // The source package covered vbaProject.bin and item1.xml by file extension; the written one
    // gives them an Override of their own.
    const std::string types = written_text(parts, "[Content_Types].xml");
    for (std::string_view override_entry :
         {"<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.ms-word.document.macroEnabled.main+xml\"/>",
          "<Override PartName=\"/word/vbaProject.bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>",
          "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/>",
          "<Override PartName=\"/customXml/item1.xml\" ContentType=\"application/xml\"/>",
          "<Override PartName=\"/customXml/itemProps1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.customXmlProperties+xml\"/>",
          "<Override PartName=\"/extra/blob.dat\" ContentType=\"application/x-test-blob\"/>"}) {
        SCOPED_TRACE(override_entry);
        EXPECT_TRUE(contains(types, override_entry));
    }
}

// Compares the records as text, so the order of lines, the relationship ids and the content types
// have to survive as well as the bytes. The second read starts from the written package, not from
// the document in memory.
TEST(WritePassthrough, KeepsTheSameContentOverASecondRoundTrip)
{
    const doc::Document first = read(macro_package());
    const auto bytes = write_docx(first, DocxKind::MacroDocument).value();
    const doc::Document second = read_docx(bytes).value();
    for (std::string_view key : {kVbaRelatedKey, kCustomXmlRootsKey, kUnmodelledRootsKey, kEmbeddedPartsKey,
                                 std::string_view("word/vbaProject.bin"), std::string_view("extra/blob.dat")}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(kept_text(second, key), kept_text(first, key));
    }
}

TEST(WritePassthrough, LeavesTheMacrosOutOfAPlainDocument)
{
    const doc::Document d = read(macro_package());
    for (DocxKind kind : {DocxKind::Document, DocxKind::Template}) {
        SCOPED_TRACE(docx_kind_debug_text(kind));
        // Built inside the loop so that the list starts empty for each kind; the check below wants
        // exactly one line about macros.
        Warnings warnings;
        const DocxParts parts = write_story(d, kind).value();
        EXPECT_EQ(find_written(parts, "word/vbaProject.bin"), nullptr);
        EXPECT_EQ(find_written(parts, "word/vbaData.xml"), nullptr);
        // A relationship or content type left behind would refer to a part that isn't in the
        // package.
        EXPECT_FALSE(contains(written_text(parts, "word/_rels/document.xml.rels"), "vbaProject"));
        EXPECT_FALSE(contains(written_text(parts, "[Content_Types].xml"), "vba"));
        EXPECT_NE(find_written(parts, "customXml/item1.xml"), nullptr);
        EXPECT_EQ(warnings.about("macros"), std::vector<std::string>{"scribova_docx::write docx: " +
                                                            std::string(docx_kind_debug_text(kind)) +
                                                            " can't hold macros; the VBA project is left out"});
    }
}

TEST(WritePassthrough, UsesOnlyUsableVbaRelatedLines)
{
    struct Case {
        std::string label;
        std::string lines;
        std::vector<std::string> parts;  // related parts written, in order
        std::string rels;                // the project's relationships, as Relationship elements
    };
    const std::string t = "urn:vba";
    // A line is dropped when it lacks a field, points outside word/, has no kept bytes, or names a
    // relationships part, the main document or a part the package already has, the last two
    // whatever the letter case. a.xml and A.xml count as one part: it is written once under the
    // first name, and both relationships stay. Without the leading ./ the x before the colon would
    // read as a URI scheme.
    const Case cases[] = {
        {"a usable line", t + "\tword/a.xml\ttext/a\n", {"word/a.xml"},
         "<Relationship Id=\"rId1\" Type=\"urn:vba\" Target=\"a.xml\"/>"},
        {"two fields", t + "\tword/a.xml\n", {}, ""},
        {"outside word", t + "\tmedia/a.xml\ttext/a\n", {}, ""},
        {"no kept bytes", t + "\tword/none.xml\ttext/a\n", {}, ""},
        {"a relationships part", t + "\tword/_rels/a.xml.rels\ttext/a\n", {}, ""},
        {"the main part", t + "\tword/Document.xml\ttext/a\n", {}, ""},
        {"a part the package has", t + "\tword/STYLES.xml\ttext/a\n", {}, ""},
        {"one part, two types", t + "\tword/a.xml\ttext/a\nurn:other\tword/A.xml\ttext/a\n", {"word/a.xml"},
         "<Relationship Id=\"rId1\" Type=\"urn:vba\" Target=\"a.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"urn:other\" Target=\"A.xml\"/>"},
        {"a colon in the first segment", t + "\tword/x:y/a.xml\ttext/a\n", {"word/x:y/a.xml"},
         "<Relationship Id=\"rId1\" Type=\"urn:vba\" Target=\"./x:y/a.xml\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        doc::Document d = doc::new_document();
        keep(d, "word/vbaProject.bin", kProjectBytes);
        // These names all have kept bytes, so apart from word/none.xml no line is refused for want
        // of content.
        for (std::string_view name : {"word/a.xml", "word/A.xml", "media/a.xml", "word/_rels/a.xml.rels",
                                      "word/Document.xml", "word/STYLES.xml", "word/x:y/a.xml"})
            keep(d, name, "<kept/>");
        keep(d, kVbaRelatedKey, c.lines);
        const DocxParts parts = write_story(d, DocxKind::MacroTemplate).value();
        // Takes written parts whose exact name has kept bytes, in the order written, with the
        // project itself left out.
        std::vector<std::string> related;
        for (const auto& part : parts)
            if (part.name != "word/vbaProject.bin" && d.passthrough->contains(part.name) && part.name != "word/STYLES.xml")
                related.push_back(part.name);
        EXPECT_EQ(related, c.parts);
        EXPECT_EQ(written_text(parts, "word/vbaProject.bin"), kProjectBytes);
        const std::string rels = written_text(parts, "word/_rels/vbaProject.bin.rels");
        // With no usable line there is no relationships part at all, rather than an empty one.
        // Otherwise the closing tag in the match shows that nothing follows the expected
        // relationships.
        if (c.rels.empty())
            EXPECT_EQ(find_written(parts, "word/_rels/vbaProject.bin.rels"), nullptr);
        else
            EXPECT_TRUE(contains(rels, c.rels + "</Relationships>")) << rels;
    }
}

}  // namespace
}
