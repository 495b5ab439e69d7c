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

using doc::CharProps;

doc::Paragraph para(std::string_view text, const CharProps& props = {})
{
    return doc::paragraph_from_text(text, props);
}

// A paragraph whose runs are given as (text, properties) pairs.
doc::Paragraph para_runs(const std::vector<std::pair<std::string, CharProps>>& runs)
{
    doc::Paragraph p = doc::new_paragraph();
    auto edit = p.edit();
    edit.text().clear();
    edit.runs().clear();
    for (const auto& [text, props] : runs) {
        edit.text() += text;
        edit.runs().push_back({text.size(), props});
    }
    return p;
}

doc::Document doc_with(std::vector<doc::Block> blocks)
{
    doc::Document d = doc::new_document();
    d.body.clear();
    for (auto& b : blocks)
        d.body.push_back(doc::share_block(std::move(b)));
    return d;
}

std::string part_text(const DocxParts& parts, std::string_view name)
{
    for (const auto& part : parts)
        if (part.name == name)
            return std::string(part.bytes.begin(), part.bytes.end());
    return {};
}

std::vector<std::string> part_names(const DocxParts& parts)
{
    std::vector<std::string> names;
    for (const auto& part : parts)
        names.push_back(part.name);
    return names;
}

// The body's content before the final section properties.
std::string body_xml(const doc::Document& d)
{
    const DocxParts parts = write_story(d).value();
    const std::string xml = part_text(parts, "word/document.xml");
    const std::size_t start = xml.find("<w:body>") + 8;
    const std::size_t end = xml.rfind("<w:sectPr>");
    return xml.substr(start, end - start);
}

TEST(WriteDocx, OrdersThePartsOfAPlainDocument)
{
    const DocxParts parts = write_story(doc_with({para("Hello")})).value();
    EXPECT_EQ(part_names(parts), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                           "word/_rels/document.xml.rels", "word/styles.xml",
                                                           "word/settings.xml", "word/theme/theme1.xml",
                                                           "docProps/core.xml", "docProps/app.xml"}));
    const std::string types = part_text(parts, "[Content_Types].xml");
    EXPECT_NE(types.find("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                         "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Override PartName=\"/word/document.xml\""),
              std::string::npos);
    EXPECT_EQ(part_text(parts, "_rels/.rels").find("officeDocument\" Target=\"word/document.xml\"") !=
                  std::string::npos,
              true);
}

TEST(WriteDocx, FlavourChangesOnlyTheMainContentType)
{
    const doc::Document d = doc_with({para("x")});
    const DocxParts plain = write_story(d, DocxKind::Document).value();
    const DocxParts macro = write_story(d, DocxKind::MacroTemplate).value();
    ASSERT_EQ(part_names(plain), part_names(macro));
    for (std::size_t i = 1; i < plain.size(); ++i)
        EXPECT_EQ(plain[i], macro[i]) << plain[i].name;
    EXPECT_NE(part_text(macro, "[Content_Types].xml").find("application/vnd.ms-word.template.macroEnabledTemplate."
                                                           "main+xml"),
              std::string::npos);
}

TEST(WriteDocx, PackagesOpenWithThePackageReader)
{
    const doc::Document d = doc_with({para("Hello"), para("Welt")});
    const auto bytes = write_docx(d).value();
    const PartTable table = open_package(bytes).value();
    const ContentTypes types = read_content_types(table);
    EXPECT_EQ(content_type_for_part(types, "/word/document.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    EXPECT_EQ(content_type_for_part(types, "/word/styles.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    const auto rels = read_relationships(table, "word/document.xml");
    ASSERT_EQ(rels.size(), 3u);  // styles, settings, theme
    const auto root = read_xml_part(table, "word/document.xml").value();
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->name, "w:document");
    const XmlNode* body = root->child("w:body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->all_text(), "HelloWelt");
    EXPECT_TRUE(parse_xml(part_text(write_story(d).value(), "word/styles.xml")).has_value());
}

TEST(WriteDocx, PacksDeterministicallyAndStoresPictures)
{
    const DocxParts parts = {{"photo.PNG", std::vector<std::uint8_t>(100, 1)},
                             {"scan.tif", std::vector<std::uint8_t>(100, 1)}};
    const auto a = pack_parts(parts).value();
    const auto b = pack_parts(parts).value();
    EXPECT_EQ(a, b);
    zip_error_t error;
    zip_source_t* source = zip_source_buffer_create(a.data(), a.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    ASSERT_EQ(zip_stat_index(archive, 1, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    zip_discard(archive);
}

TEST(WriteDocx, RefusesDuplicatePartNames)
{
    const DocxParts parts = {{"a.xml", {}}, {"a.xml", {}}};
    const auto result = pack_parts(parts);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), DocxErrorKind::Zip);
}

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

TEST(WriteParagraph, CutsRunsIntoPiecesAndJoinsEqualRuns)
{
    CharProps bold;
    bold.bold = true;
    struct Case {
        const char* name;
        doc::Paragraph paragraph;
        const char* expected;
    };
    const Case cases[] = {
        {"tab", para("a\tb"),
         "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t></w:r></w:p>"},
        {"equal runs", para_runs({{"a", bold}, {"b", bold}}),
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">a</w:t><w:t xml:space=\"preserve\">b</w:t>"
         "</w:r></w:p>"},
        {"breaks", para("a\x0C\x0E\n"),
         "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br/>"
         "</w:r></w:p>"},
        {"object without object", para_runs({{"ab\xEF\xBF\xBC" "cd", {}}}),
         "<w:p><w:r><w:t xml:space=\"preserve\">ab</w:t><w:t xml:space=\"preserve\">cd</w:t></w:r></w:p>"},
        {"empty", para(""), "<w:p></w:p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_xml(doc_with({c.paragraph})), c.expected);
    }
}

TEST(WriteParagraph, WrapsLinksAndSharesTheirRelationship)
{
    CharProps web;
    web.link = "https://example.org/";
    CharProps anchor;
    anchor.link = "#intro";
    const doc::Document d = doc_with({para_runs({{"a", web}, {"b", {}}, {"c", web}, {"d", anchor}})});
    const DocxParts parts = write_story(d).value();
    const std::string xml = part_text(parts, "word/document.xml");
    EXPECT_NE(xml.find("<w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:r><w:t"), std::string::npos)
        << "links open with their relationship";
    EXPECT_NE(xml.find("<w:hyperlink w:anchor=\"intro\" w:history=\"1\">"), std::string::npos);
    const std::string rels = part_text(parts, "word/_rels/document.xml.rels");
    EXPECT_EQ(rels.find("https://example.org/"), rels.rfind("https://example.org/"));
    EXPECT_NE(rels.find("TargetMode=\"External\""), std::string::npos);
}

TEST(WriteParagraph, WritesRevisionsAndMoves)
{
    doc::Document d = doc_with({});
    d.revisions.make_mut() = {{doc::RevisionKind::Delete, "Ann", "2024-01-01T00:00:00Z", {}},
                              {doc::RevisionKind::Insert, "", "", {}},
                              {doc::RevisionKind::Delete, "Bo", "", base::OptStr("m1")}};
    CharProps del;
    del.del = 0;
    CharProps both;
    both.ins = 1;
    both.del = 0;
    CharProps moved;
    moved.del = 2;
    d.body.push_back(doc::share_block(para_runs({{"x", del}, {"y", both}})));
    d.body.push_back(doc::share_block(para_runs({{"m", moved}, {"p", {}}})));
    EXPECT_EQ(body_xml(d),
              "<w:p><w:del w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\"><w:r>"
              "<w:delText xml:space=\"preserve\">x</w:delText></w:r></w:del>"
              "<w:ins w:id=\"2\" w:author=\"Unknown\"><w:del w:id=\"3\" w:author=\"Ann\" "
              "w:date=\"2024-01-01T00:00:00Z\"><w:r><w:delText xml:space=\"preserve\">y</w:delText></w:r></w:del>"
              "</w:ins></w:p>"
              "<w:p><w:moveFromRangeStart w:id=\"4\" w:name=\"m1\" w:author=\"Bo\"/><w:moveFrom w:id=\"5\" "
              "w:author=\"Bo\"><w:r><w:t xml:space=\"preserve\">m</w:t></w:r></w:moveFrom>"
              "<w:moveFromRangeEnd w:id=\"4\"/><w:r><w:t xml:space=\"preserve\">p</w:t></w:r></w:p>");
    d.settings.make_mut().removePersonalInfo = true;
    d.settings.make_mut().removeDateTime = true;
    const std::string anonymous = body_xml(d);
    EXPECT_EQ(anonymous.find("Ann"), std::string::npos);
    EXPECT_EQ(anonymous.find("w:date"), std::string::npos);
    EXPECT_NE(anonymous.find("w:author=\"Author\""), std::string::npos);
}

TEST(WriteParagraph, SplitsADropCapAndKeepsTheSectionOnTheTail)
{
    doc::Paragraph p = para("Once");
    p.edit().props().dropCap = 3;
    p.edit().section() = doc::SectionProps{};
    const std::string xml = body_xml(doc_with({std::move(p), para("end")}));
    EXPECT_EQ(xml.find("<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\""), 0u);
    const std::size_t tail = xml.find("</w:p><w:p>");
    ASSERT_NE(tail, std::string::npos);
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">O</w:t>"), std::string::npos);
    EXPECT_NE(xml.find("<w:pPr><w:sectPr>", tail), std::string::npos);
    EXPECT_NE(xml.find("nce"), std::string::npos);
}

TEST(WriteBlocks, WritesTheGridAndEndsCellsWithAParagraph)
{
    doc::Table table;
    table.grid = {100, 200};
    doc::Row row;
    for (int i = 0; i < 3; ++i) {
        doc::Cell cell;
        if (i == 0)
            cell.blocks.push_back(doc::share_block(para("c")));
        row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
    table.rows.push_back(doc::Row{});  // without cells: left out
    const std::string xml = body_xml(doc_with({std::move(table)}));
    EXPECT_NE(xml.find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"1440\"/>"
                       "</w:tblGrid>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p/></w:tc>"), std::string::npos);
    EXPECT_EQ(xml.find("<w:tr>"), xml.rfind("<w:tr>"));
    EXPECT_TRUE(xml.ends_with("</w:tbl><w:p/>"));
}

TEST(WriteBlocks, TrackedRowsKeepTheirInsertionAndDeletion)
{
    doc::Document d = doc_with({});
    d.revisions.make_mut() = {{doc::RevisionKind::Insert, "Ann", "2024-01-01T00:00:00Z", {}},
                              {doc::RevisionKind::Delete, "Bo", "2024-02-02T00:00:00Z", {}},
                              {doc::RevisionKind::Format, "Cy", "", {}}};
    doc::Table table;
    table.grid = {100};
    auto add_row = [&](const char* text, std::function<void(doc::RowProps&)> edit) {
        doc::Row row;
        doc::Cell cell;
        cell.blocks.push_back(doc::share_block(para(text)));
        row.cells.push_back(std::move(cell));
        edit(row.props);
        table.rows.push_back(std::move(row));
    };
    add_row("plain", [](doc::RowProps&) {});
    add_row("new", [](doc::RowProps& p) { p.ins = 0; });
    add_row("gone", [](doc::RowProps& p) {
        p.del = 1;
        p.height = 20;
        p.fmtChange = doc::PropChange<doc::RowProps>{2, doc::RowProps{}};
    });
    add_row("both", [](doc::RowProps& p) {
        p.ins = 0;
        p.del = 1;
    });
    // A mark without its revision record is left out rather than written with a made-up author.
    add_row("stray", [](doc::RowProps& p) { p.ins = 9; });
    d.body.push_back(doc::share_block(std::move(table)));
    d.body.push_back(doc::share_block(para("after")));

    const std::string xml = body_xml(d);
    // The row's own marks follow its properties and come before its formatting change; a plain row
    // writes no row properties at all.
    EXPECT_EQ(xml.find("<w:trPr>"), xml.find("<w:trPr>", xml.find("plain")));
    EXPECT_NE(xml.find("<w:tr><w:trPr><w:ins w:id="), std::string::npos);
    EXPECT_NE(xml.find("w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\"/></w:trPr>"), std::string::npos);
    const std::size_t gone = xml.find("<w:trPr><w:trHeight w:val=\"400\" w:hRule=\"auto\"/><w:del w:id=");
    ASSERT_NE(gone, std::string::npos);
    EXPECT_LT(xml.find("w:author=\"Bo\"", gone), xml.find("<w:trPrChange ", gone));
    EXPECT_NE(xml.find("<w:trPr><w:ins w:id="), xml.rfind("<w:trPr><w:ins w:id="));

    const doc::Document back = read_docx(write_docx(d).value()).value();
    const doc::Table* read = back.body[0]->table();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rows.size(), 5u);
    const auto& revisions = *back.revisions;
    auto kind_and_author = [&](std::optional<std::uint32_t> index) {
        return index && *index < revisions.size()
                   ? std::pair{revisions[*index].kind, revisions[*index].author}
                   : std::pair{doc::RevisionKind::Format, std::string("none")};
    };
    const std::pair inserted{doc::RevisionKind::Insert, std::string("Ann")};
    const std::pair deleted{doc::RevisionKind::Delete, std::string("Bo")};
    EXPECT_FALSE(read->rows[0].props.ins || read->rows[0].props.del);
    EXPECT_EQ(kind_and_author(read->rows[1].props.ins), inserted);
    EXPECT_FALSE(read->rows[1].props.del);
    EXPECT_EQ(kind_and_author(read->rows[2].props.del), deleted);
    EXPECT_FALSE(read->rows[2].props.ins);
    ASSERT_TRUE(read->rows[2].props.fmtChange);
    EXPECT_EQ(read->rows[2].props.height, std::optional(20.0f));
    EXPECT_EQ(kind_and_author(read->rows[3].props.ins), inserted);
    EXPECT_EQ(kind_and_author(read->rows[3].props.del), deleted);
    EXPECT_FALSE(read->rows[4].props.ins || read->rows[4].props.del);
}

TEST(WriteBlocks, ReplacesTooDeeplyNestedTables)
{
    auto nested = [](int depth) {
        doc::Block block = para("deep");
        for (int i = 0; i < depth; ++i) {
            doc::Table table;
            doc::Row row;
            doc::Cell cell;
            cell.blocks.push_back(doc::share_block(std::move(block)));
            row.cells.push_back(std::move(cell));
            table.rows.push_back(std::move(row));
            block = std::move(table);
        }
        return block;
    };
    EXPECT_NE(body_xml(doc_with({nested(24)})).find("deep"), std::string::npos);
    EXPECT_EQ(body_xml(doc_with({nested(25)})).find("deep"), std::string::npos);
}

TEST(WriteDocx, WritesHeadersWithTheirOwnParts)
{
    doc::Document d = doc_with({para("body")});
    doc::BlockList header;
    header.push_back(doc::share_block(para("head")));
    const std::uint32_t id = doc::add_part(d, doc::PartKind::Header, std::move(header)).value();
    d.lastSection.headers.primary = id;
    d.lastSection.footers.primary = 999;  // no such story: no reference
    const DocxParts parts = write_story(d).value();
    EXPECT_EQ(part_names(parts)[4], "word/header1.xml");
    EXPECT_NE(part_text(parts, "word/header1.xml").find("head"), std::string::npos);
    const std::string xml = part_text(parts, "word/document.xml");
    EXPECT_NE(xml.find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:type"), std::string::npos);
    EXPECT_EQ(xml.find("footerReference"), std::string::npos);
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
