#include "write_docx_fixtures.h"

#include "docx/write_docx.h"

#include "docx/package.h"
#include "docx/read_docx.h"
#include "docx/write_context.h"
#include "docx/write_rels.h"
#include "docx/xml.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::docx {
namespace {

using namespace write_docx_fixtures;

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
    const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0, 0};
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
    MediaNamer namer;
    struct Case {
        std::string key;
        const std::vector<std::uint8_t>* data;
        const char* expected;
    };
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
    const Case cases[] = {{"Heading 3", "heading 3"}, {"TOC 9", "toc 9"},       {"cAPTION", "caption"},
                          {"Heading 12", "Heading 12"}, {"HEADING 1", "HEADING 1"}, {"toc 1", "toc 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written_style_name(c.name), c.expected);
    }
    doc::StyleSheet sheet;
    sheet.defaultParaPresent = false;
    doc::Style normal;
    normal.id = "Normal";
    normal.name = "Normal";
    normal.builtin = true;
    doc::Style other;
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
    sheet.styles[1].isDefault = true;
    xml = write_styles_part(sheet);
    EXPECT_EQ(xml.find("w:styleId=\"Normal\" w:default"), std::string::npos);
    EXPECT_NE(xml.find("w:styleId=\"Body\" w:default=\"1\""), std::string::npos);
}

TEST(SaveDocx, ReplacesTheFileAndLeavesItWhenTheTargetIsUnreachable)
{
    const auto dir = std::filesystem::temp_directory_path() / ("calvera_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "out.docx").string();
    { std::ofstream(path) << "old"; }
    ASSERT_TRUE(save_docx(doc_with({para("new")}), path).has_value());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(open_package(bytes).has_value());
    EXPECT_FALSE(save_docx(doc_with({para("x")}), (dir / "missing" / "out.docx").string()).has_value());
    std::filesystem::remove_all(dir);
}

TEST(WriteDocx, OtherProgramsReadTheText)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our packages is skipped";
    const auto dir = std::filesystem::temp_directory_path() / ("calvera_lo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    doc::Table table;
    doc::Row row;
    doc::Cell cell;
    cell.blocks.push_back(doc::share_block(para("cell")));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    CharProps bold;
    bold.bold = true;
    const doc::Document d =
        doc_with({para_runs({{"Hello ", {}}, {"world", bold}}), std::move(table), para("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7")});
    ASSERT_TRUE(save_docx(d, (dir / "t.docx").string()).has_value());
    const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                                "' soffice --headless --convert-to txt:Text t.docx >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "t.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string got = text.str();
    if (got.starts_with("\xEF\xBB\xBF"))
        got.erase(0, 3);
    std::erase(got, '\r');
    EXPECT_EQ(got, "Hello world\ncell\n\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}
