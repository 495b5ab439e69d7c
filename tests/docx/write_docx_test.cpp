/*
 * Checks the package around the document: which parts are written and in what order, their content
 * types and relationships, and how they are zipped. The tests work at three levels: write_story
 * gives the named parts, pack_parts turns parts into an archive, and write_docx gives the finished
 * bytes. Those bytes go back through the project's own package reader, while libzip is used
 * directly to see how single entries were compressed.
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::docx {
namespace {

using namespace write_docx_fixtures;

TEST(WriteDocx, OrdersThePartsOfAPlainDocument)
{
    const DocxParts parts = write_story(doc_with({para("Hello")})).value();
    // The comparison includes the order. Other tests here lean on it: the content types stand at
    // index 0, and index 4 is styles.xml until a header takes that place.
    EXPECT_EQ(part_names(parts), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                           "word/_rels/document.xml.rels", "word/styles.xml",
                                                           "word/settings.xml", "word/theme/theme1.xml",
                                                           "docProps/core.xml", "docProps/app.xml"}));
    const std::string types = part_text(parts, "[Content_Types].xml");
    // The searched text runs through both defaults into the first override, so it also proves that
    // nothing stands between them.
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
    // The names must agree before the loop may use one index for both lists.
    ASSERT_EQ(part_names(plain), part_names(macro));
    // Index 0, the content types, is left out because it is the one part that is meant to differ.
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
    // Content types are looked up with a leading slash, the parts and relationships below without
    // one.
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
    // The text of the two paragraphs is joined with nothing between them.
    EXPECT_EQ(body->all_text(), "HelloWelt");
    EXPECT_TRUE(parse_xml(part_text(write_story(d).value(), "word/styles.xml")).has_value());
}

TEST(WriteDocx, PacksDeterministicallyAndStoresPictures)
{
    // A hundred equal bytes compress well, so a stored entry shows a choice made from the name and
    // not a failure to shrink. The upper-case "PNG" shows that the extension is matched without
    // regard to case, and the .tif is still deflated.
    const DocxParts parts = {{"photo.PNG", std::vector<std::uint8_t>(100, 1)},
                             {"scan.tif", std::vector<std::uint8_t>(100, 1)}};
    const auto a = pack_parts(parts).value();
    const auto b = pack_parts(parts).value();
    // Packing equal parts twice must give identical bytes, so nothing that varies between calls
    // may enter the archive.
    EXPECT_EQ(a, b);
    zip_error_t error;
    // The 0 tells libzip not to free the buffer: `a` keeps ownership and has to outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(a.data(), a.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
    ASSERT_EQ(zip_stat_index(archive, 1, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    // Closes the archive without writing and releases the source along with it.
    zip_discard(archive);
}

TEST(WriteDocx, RefusesDuplicatePartNames)
{
    const DocxParts parts = {{"a.xml", {}}, {"a.xml", {}}};
    const auto result = pack_parts(parts);
    // The error may only be read once the result is known to have failed.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), DocxErrorKind::Zip);
}

TEST(WriteDocx, WritesHeadersWithTheirOwnParts)
{
    doc::Document d = doc_with({para("body")});
    doc::BlockList header;
    header.push_back(doc::share_block(para("head")));
    // The blocks move into the document, and the section refers to them only through the returned
    // id.
    const std::uint32_t id = doc::add_part(d, doc::PartKind::Header, std::move(header)).value();
    d.lastSection.headers.primary = id;
    d.lastSection.footers.primary = 999;  // no such story: no reference
    const DocxParts parts = write_story(d).value();
    // The header is placed right after the document's relationships, ahead of the styles.
    EXPECT_EQ(part_names(parts)[4], "word/header1.xml");
    EXPECT_NE(part_text(parts, "word/header1.xml").find("head"), std::string::npos);
    const std::string xml = part_text(parts, "word/document.xml");
    // The reference comes first in w:sectPr, before w:type, and holds the first relationship id of
    // the document.
    EXPECT_NE(xml.find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:type"), std::string::npos);
    EXPECT_EQ(xml.find("footerReference"), std::string::npos);
}

}  // namespace
}
