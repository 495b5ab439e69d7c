// Run markup kept whole (drawings, VML) names relationships of the part it was read from; a save
// must relate those again in the part it writes the markup into, or leave the markup out.

#include "read_fixture.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using test::Related;
using test::ZipEntry;

// An embedded object: read as the picture that shows it, with the object's markup kept on it.
std::string picture(std::string_view id)
{
    return "<w:object><v:shape><v:imagedata r:id=\"" + std::string(id) + "\"/></v:shape></w:object>";
}

// A picture inside markup no reader models, kept whole.
std::string kept_picture(std::string_view id)
{
    return "<w:pict><w:unknownWrapper><v:imagedata r:id=\"" + std::string(id) + "\"/></w:unknownWrapper></w:pict>";
}

// A body picture and a header picture that both name "rId1" of their own part, an external
// picture, and a picture whose relationship is missing.
std::vector<std::uint8_t> pictures_package(std::string (*make)(std::string_view) = picture)
{
    const std::string body =
        "<w:p><w:r><w:rPr><w:noProof/></w:rPr>" + make("rId1") + "</w:r></w:p>"
        "<w:p><w:r>" + make("rId2") + "</w:r></w:p>"
        "<w:p><w:r><w:t>before</w:t></w:r><w:r>" + make("rId9") + "</w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId3\"/></w:sectPr>";
    const std::string header = test::word_part("w:hdr", "<w:p><w:r>" + make("rId1") + "</w:r></w:p>");
    return test::make_word_package(
        body,
        {{"image", "media/body.png", "body picture"},
         {"image", "http://example.com/far.png", "", true},
         {"header", "header1.xml", header}},
        {},
        {{"word/_rels/header1.xml.rels", test::relationships_xml({{"image", "media/head.png"}})},
         {"word/media/head.png", "header picture"}});
}

// Every relationship id the pictures of a written part name, with what it leads to: the bytes of
// an internal target, the text of an external one.
std::vector<std::string> picture_targets(const PartTable& table, std::string_view part)
{
    const base::Bytes* bytes = find_part(table, part);
    if (!bytes) {
        ADD_FAILURE() << "no part " << part;
        return {};
    }
    const std::string xml((*bytes)->begin(), (*bytes)->end());
    const auto rels = read_relationships(table, part);
    std::vector<std::string> out;
    constexpr std::string_view kAttr = "v:imagedata r:id=\"";
    for (std::size_t at = xml.find(kAttr); at != std::string::npos; at = xml.find(kAttr, at + 1)) {
        const std::size_t from = at + kAttr.size();
        const std::string id = xml.substr(from, xml.find('"', from) - from);
        std::string target = id + " -> none";
        for (const Relationship& rel : rels) {
            if (rel.id != id)
                continue;
            if (rel.external) {
                target = rel.target;
            } else if (const base::Bytes* to = find_part(table, rel.target)) {
                target = std::string((*to)->begin(), (*to)->end());
            }
        }
        out.push_back(target);
    }
    return out;
}

TEST(WriteKeptMarkup, RelatesThePicturesOfEveryPartAgain)
{
    const doc::Document d = read_docx(pictures_package()).value();
    const auto written = write_docx(d).value();
    const PartTable table = open_package(written).value();

    // The picture without its relationship is left out rather than pointed at another part.
    EXPECT_EQ(picture_targets(table, "word/document.xml"),
              (std::vector<std::string>{"body picture", "http://example.com/far.png"}));
    std::string header_part;
    for (const Relationship& rel : read_relationships(table, "word/document.xml"))
        if (rel.rel_type.ends_with("/header"))
            header_part = rel.target;
    EXPECT_EQ(picture_targets(table, header_part), std::vector<std::string>{"header picture"});

    // The run's own formatting goes back inside the kept run.
    const base::Bytes* main = find_part(table, "word/document.xml");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(std::string((*main)->begin(), (*main)->end()).find("<w:r><w:rPr><w:noProof/></w:rPr><w:object>"),
              std::string::npos);

    // A second save of what the first one gave reads back the same body.
    const doc::Document again = read_docx(written).value();
    const doc::Document twice = read_docx(write_docx(again).value()).value();
    ASSERT_EQ(twice.body.size(), again.body.size());
    for (std::size_t i = 0; i < again.body.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*twice.body[i], *again.body[i]);
    }
}

TEST(WriteKeptMarkup, CopiesNeverTakeTheNamesOfTheModelsMedia)
{
    // The page picture is the model's own medium named like the kept body picture.
    doc::Document d = read_docx(pictures_package(kept_picture)).value();
    d.media.make_mut().insert_or_assign("body.png", base::make_bytes(std::vector<std::uint8_t>{'p', 'a', 'g', 'e'}));
    d.settings.make_mut().pagePicture = doc::PagePicture{"body.png", "frame", ""};
    const auto written = write_docx(d);
    ASSERT_TRUE(written.has_value()) << written.error().message();
    const PartTable table = open_package(*written).value();
    const base::Bytes* page = find_part(table, "word/media/body.png");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string((*page)->begin(), (*page)->end()), "page");
    EXPECT_EQ(picture_targets(table, "word/document.xml"),
              (std::vector<std::string>{"body picture", "http://example.com/far.png"}));
}

TEST(WriteKeptMarkup, KeepsTheFontTableWithItsFonts)
{
    const std::string fonts = test::word_part(
        "w:fonts", "<w:font w:name=\"Serif A\"><w:family w:val=\"roman\"/><w:embedRegular r:id=\"rId1\"/></w:font>");
    const doc::Document d = read_docx(test::make_word_package(
                                          "<w:p/>", {{"fontTable", "fontTable.xml", fonts}}, {},
                                          {{"word/_rels/fontTable.xml.rels",
                                            test::relationships_xml({{"font", "fonts/serif.odttf"}})},
                                           {"word/fonts/serif.odttf", "font bytes"}}))
                                .value();
    const auto written = write_docx(d).value();
    const PartTable table = open_package(written).value();
    const base::Bytes* kept = find_part(table, "word/fontTable.xml");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string((*kept)->begin(), (*kept)->end()), fonts);
    const auto rels = read_relationships(table, "word/fontTable.xml");
    ASSERT_EQ(rels.size(), 1u);
    const base::Bytes* font = find_part(table, rels[0].target);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string((*font)->begin(), (*font)->end()), "font bytes");
    EXPECT_EQ(read_docx(written).value().settings->romanFonts, std::vector<std::string>{"Serif A"});
}

TEST(WriteKeptMarkup, KeepsTheAlternativesOfADrawing)
{
    // The fallback picture names the relationship too; both branches go back, related again.
    const std::string body =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline/></w:drawing></mc:Choice>"
        "<mc:Fallback>" + picture("rId1") + "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const doc::Document d = read_docx(test::make_word_package(body, {{"image", "media/a.png", "fallback"}})).value();
    const auto written = write_docx(d).value();
    const PartTable table = open_package(written).value();
    const base::Bytes* main = find_part(table, "word/document.xml");
    ASSERT_NE(main, nullptr);
    const std::string xml((*main)->begin(), (*main)->end());
    EXPECT_NE(xml.find("<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline/></w:drawing>"
                       "</mc:Choice><mc:Fallback><w:object>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(picture_targets(table, "word/document.xml"), std::vector<std::string>{"fallback"});
}

}  // namespace
}
