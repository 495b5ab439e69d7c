/*
 * Checks three helpers of the package writer that work without a whole document: the registry that
 * gives out relationship ids, the naming of media files, and the styles part. The registry and the
 * namer remember what they have handed out, so the order of the calls decides the results. The
 * styles are tested through the written names and through the choice of the default paragraph
 * style.
 */
#include "write_docx_fixtures.h"

#include "docx/write/write_docx.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_rels.h"
#include "docx/xml.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <functional>

namespace calvera::docx {
namespace {

using namespace write_docx_fixtures;

// Asking again for the same relationship returns its first id and adds no second entry. The third
// call has the same target but another type and is external, so it gets a new id.
TEST(RelationshipRegistry, SharesIdsOfEqualRelationships)
{
    RelationshipRegistry rels;
    EXPECT_EQ(add_relationship(rels, kRelImage, "media/a.png"), "rId1");
    EXPECT_EQ(add_relationship(rels, kRelImage, "media/a.png"), "rId1");
    EXPECT_EQ(add_relationship(rels, kRelHyperlink, "media/a.png", true), "rId2");
    EXPECT_EQ(write_relationships_part(rels),
              std::string(kXmlDeclaration) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + std::string(kRelImage) +
                  "\" Target=\"media/a.png\"/><Relationship Id=\"rId2\" Type=\"" + std::string(kRelHyperlink) +
                  "\" Target=\"media/a.png\" TargetMode=\"External\"/></Relationships>");
}

TEST(MediaNamer, CleansSniffsAndDeduplicates)
{
    // The first bytes identify the format, which lets the namer choose an extension where the key
    // has no usable one. The junk matches none of them and ends up as "bin".
    const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0, 0};
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
    // One namer serves all cases: "image1.png" gets its "_2" because "Image1.PNG" came before it
    // and names are compared without regard to case.
    MediaNamer namer;
    struct Case {
        std::string key;
        const std::vector<std::uint8_t>* data;
        const char* expected;
    };
    // Letters outside ASCII are dropped, which leaves "png" as the name in the third case. Where
    // nothing is left, as with "..", the name is "image". An unknown extension stays part of the
    // name, and the detected one is added behind it.
    const Case cases[] = {
        {"Image1.PNG", &png, "Image1.PNG"},
        {"image1.png", &png, "image1_2.png"},
        {"\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9.png", &png, "png.png"},
        {"scan", &jpeg, "scan.jpeg"},
        {"blob", &junk, "blob.bin"},
        {"..", &gif, "image.gif"},
        {"chart.xyz", &png, "chart.xyz.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(namer.name(c.key, *c.data), c.expected);
    }
}

TEST(WriteStyles, MapsBuiltinNamesAndDecidesDefaults)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // Headings and contents levels are lowered just from the spelling "Heading" or "TOC" and
    // within the built-in levels, so "Heading 12" and "HEADING 1" stay as they are. A caption is
    // recognised in mixed case.
    const Case cases[] = {{"Heading 3", "heading 3"}, {"TOC 9", "toc 9"},       {"cAPTION", "caption"},
                          {"Heading 12", "Heading 12"}, {"HEADING 1", "HEADING 1"}, {"toc 1", "toc 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written_style_name(c.name), c.expected);
    }
    doc::StyleSheet sheet;
    // With this off, the written defaults hold the run properties alone and no paragraph defaults.
    sheet.defaultParaPresent = false;
    doc::Style normal;
    normal.id = "Normal";
    normal.name = "Normal";
    normal.builtin = true;
    doc::Style other;
    // This style has no name, so its id is written as the name. Not being built in, it is also
    // marked as custom.
    other.id = "Body";
    other.hidden = true;
    sheet.styles = {normal, other};
    std::string xml = write_styles_part(sheet);
    EXPECT_NE(xml.find("<w:docDefaults><w:rPrDefault><w:rPr></w:rPr></w:rPrDefault></w:docDefaults>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:style w:type=\"paragraph\" w:styleId=\"Normal\" w:default=\"1\">"), std::string::npos);
    EXPECT_NE(xml.find("<w:style w:type=\"paragraph\" w:styleId=\"Body\" w:customStyle=\"1\"><w:name w:val=\"Body\"/>"
                       "<w:semiHidden/><w:unhideWhenUsed/></w:style>"),
              std::string::npos);
    // Until now no style was marked as default and "Normal" was given that role. A style that
    // claims it takes it away, so that there are not two defaults.
    sheet.styles[1].isDefault = true;
    xml = write_styles_part(sheet);
    EXPECT_EQ(xml.find("w:styleId=\"Normal\" w:default"), std::string::npos);
    EXPECT_NE(xml.find("w:styleId=\"Body\" w:default=\"1\""), std::string::npos);
}

}  // namespace
}
