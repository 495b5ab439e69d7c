#include "docx/read_fixups.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "docx/collect.h"
#include "docx/read_media.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;
using test::paragraph_at;
using test::read_body;
using test::Related;

constexpr std::string_view kObj = "\xEF\xBF\xBC";
constexpr std::string_view kOfficeNs = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// A package whose main part's root holds `inner` as it stands (a background, a body, or neither).
std::vector<std::uint8_t> docx_with_root(std::string_view inner, const std::vector<Related>& related = {},
                                         std::vector<test::ZipEntry> extra = {})
{
    std::vector<test::ZipEntry> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<w:document " + std::string(test::kReadNs) + " " + std::string(kOfficeNs) + ">" +
                                  std::string(inner) + "</w:document>"},
    };
    if (!related.empty())
        entries.push_back({"word/_rels/document.xml.rels", test::relationships_xml(related)});
    for (const Related& r : related)
        if (!r.xml.empty() && !r.external)
            entries.push_back({"word/" + r.target, r.xml});
    for (auto& e : extra)
        entries.push_back(std::move(e));
    return test::make_zip(entries);
}

std::string para(std::string_view style, std::string_view runs)
{
    std::string ppr = style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + std::string(style) + "\"/></w:pPr>";
    return "<w:p>" + ppr + std::string(runs) + "</w:p>";
}

std::string text_run(std::string_view text) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>"; }

std::string fld(std::string_view type) { return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>"; }

std::string instr(std::string_view text) { return "<w:r><w:instrText xml:space=\"preserve\">" + std::string(text) + "</w:instrText></w:r>"; }

// --- Font table and quick styles ------------------------------------------------------------------

TEST(ReadDriver, KeepsTheFontTableWithTheFontsItEmbeds)
{
    const std::string fonts = test::word_part("w:fonts",
        "<w:font w:name=\"Amiri\"><w:family w:val=\"roman\"/><w:embedRegular r:id=\"rId1\"/></w:font>");
    auto doc = test::read_package_ok(test::make_word_package(
        "<w:p/>", {{"fontTable", "fontTable.xml", fonts}}, {},
        {{"word/_rels/fontTable.xml.rels", test::relationships_xml({{"font", "fonts/font1.odttf"}})},
         {"word/fonts/font1.odttf", "font bytes"}}));
    EXPECT_TRUE(doc.passthrough->contains("word/fontTable.xml"));
    EXPECT_TRUE(doc.passthrough->contains("word/fonts/font1.odttf"));
    EXPECT_EQ(doc.settings->romanFonts, std::vector<std::string>{"Amiri"});
}

TEST(ReadDriver, StylesWithoutGalleryMarksTakeTheBuiltInOnes)
{
    struct Case {
        std::string name;
        std::string normal_extra;
        bool normal_quick;
        bool heading_added;
    };
    const Case cases[] = {
        {"no style marked", "", true, true},
        {"one style marked", "<w:qFormat/>", true, false},
        {"marked off counts as unmarked", "<w:qFormat w:val=\"0\"/>", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string styles = test::word_part("w:styles",
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>" +
            c.normal_extra + "</w:style>"
            "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>");
        auto doc = test::read_package_ok(test::make_word_package("<w:p/>", {{"styles", "styles.xml", styles}}));
        const doc::Style* normal = doc::style_by_exact_id(*doc.styles, "Normal");
        ASSERT_TRUE(normal);
        EXPECT_EQ(normal->quick, c.normal_quick);
        EXPECT_EQ(doc::style_by_exact_id(*doc.styles, "Heading1") != nullptr, c.heading_added);
        // A user style that only shares a built-in name stays out of the gallery.
        const doc::Style* title = doc::style_by_exact_id(*doc.styles, "Title");
        ASSERT_TRUE(title);
        EXPECT_FALSE(title->quick);
    }
}

TEST(ReadDriver, TheFirstInternalRelationshipOfATypeCounts)
{
    const std::string first = test::word_part("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"First\"><w:qFormat/></w:style>");
    const std::string second = test::word_part("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"Second\"><w:qFormat/></w:style>");
    const std::string settings = test::word_part("w:settings", "<w:defaultTabStop w:val=\"1440\"/>");
    {
        SCOPED_TRACE("two styles parts");
        auto doc = test::read_package_ok(test::make_word_package(
            "<w:p/>", {{"styles", "styles.xml", first}, {"styles", "styles2.xml", second}}));
        EXPECT_TRUE(doc::style_by_exact_id(*doc.styles, "First"));
        EXPECT_FALSE(doc::style_by_exact_id(*doc.styles, "Second"));
    }
    {
        SCOPED_TRACE("external settings");
        auto doc = test::read_package_ok(test::make_word_package(
            "<w:p/>", {{"settings", "http://example.com/settings.xml", "", true}, {"settings", "settings.xml", settings}}));
        doc::Settings expected = *doc::new_document().settings;
        expected.compatMode = 12;
        EXPECT_EQ(*doc.settings, expected);
    }
}

// --- Page background ------------------------------------------------------------------------------

TEST(ReadPageBackground, ColourNeedsSixHexDigits)
{
    struct Case {
        std::string color;
        std::optional<doc::Rgb> expected;
    };
    const Case cases[] = {
        {"FF0000", doc::Rgb{0xFF, 0, 0}},
        {"#00ff80", doc::Rgb{0, 0xFF, 0x80}},
        {"auto", std::nullopt},
        {"red", std::nullopt},
        {"FF00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        auto doc = test::read_package_ok(docx_with_root("<w:background w:color=\"" + c.color + "\"/><w:body><w:p/></w:body>"));
        EXPECT_EQ(doc.settings->pageColor, c.expected);
    }
}

TEST(ReadPageBackground, PictureFromTheVmlFill)
{
    const std::vector<Related> related = {{"image", "media/paper.png", "png bytes"}};
    struct Case {
        std::string name;
        std::string fill_attrs;
        std::optional<doc::PagePicture> expected;
    };
    const std::string long_title(300, 't');
    const Case cases[] = {
        {"by r:id", "r:id=\"rId1\" type=\"tile\" o:title=\"Paper\"", doc::PagePicture{"paper.png", "tile", "Paper"}},
        {"by o:relid, no type or title", "o:relid=\"rId1\"", doc::PagePicture{"paper.png", "", ""}},
        {"texts are cut", "r:embed=\"rId1\" type=\"" + std::string(40, 'f') + "\" o:title=\"" + long_title + "\"",
         doc::PagePicture{"paper.png", std::string(32, 'f'), std::string(255, 't')}},
        {"unknown relationship", "r:id=\"rId9\"", std::nullopt},
        {"no reference", "type=\"tile\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(docx_with_root("<w:background w:color=\"FFFFFF\"><v:background><v:fill " + c.fill_attrs +
                                              "/></v:background></w:background><w:body><w:p/></w:body>",
                                          related));
        EXPECT_EQ(doc.settings->pagePicture, c.expected);
        EXPECT_EQ(doc.media->contains("paper.png"), c.expected.has_value());
        if (c.expected) {
            const base::Bytes* bytes = doc.media->get("paper.png");
            ASSERT_TRUE(bytes && *bytes);
            EXPECT_EQ(std::string((*bytes)->begin(), (*bytes)->end()), "png bytes");
        }
    }
}

TEST(ReadMainStory, WithoutABodyKeepsTheNewDocumentsSection)
{
    const doc::Document fresh = doc::new_document();
    for (std::string inner : {"", "<w:background w:color=\"FF0000\"/>"}) {
        SCOPED_TRACE(inner);
        auto doc = test::read_package_ok(docx_with_root(inner));
        ASSERT_EQ(doc.body.size(), 1u);
        EXPECT_EQ(paragraph_at(doc.body, 0).text(), "");
        EXPECT_EQ(doc.lastSection, fresh.lastSection);
    }
}

// --- Media names ----------------------------------------------------------------------------------

TEST(MediaNameForRelationship, NamesEachPartOnceAndUniquely)
{
    auto package = test::part_table({{"word/media/my picture (1).png", "a"},
                                     {"word/media/.png", "b"},
                                     {"word/other/.png", "c"},
                                     {"word/charts/chart", "d"},
                                     {"word/more/chart", "e"}});
    const std::vector<Relationship> rels = {
        {"r1", "image", "word/media/my picture (1).png", false},
        {"r2", "image", "word/media/.png", false},
        {"r3", "image", "word/other/.png", false},
        {"r4", "image", "word/charts/chart", false},
        {"r5", "image", "word/more/chart", false},
        {"r6", "image", "word/media/.png", false},
        {"r7", "image", "http://example.com/a.png", true},
        {"r8", "image", "word/media/missing.png", false},
    };
    ReaderContext ctx(package, doc::new_document());
    struct Case {
        std::string id;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"r1", "mypicture1.png"}, {"r2", "image.png"}, {"r3", "image_2.png"}, {"r4", "chart"},
        {"r5", "chart_2"},        {"r6", "image.png"}, {"r7", std::nullopt},   {"r8", std::nullopt},
        {"r9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(media_name_for_relationship(ctx, rels, c.id), c.name);
    }
    EXPECT_EQ(ctx.doc.media->size(), 5u);
    const base::Bytes* second = ctx.doc.media->get("image_2.png");
    ASSERT_TRUE(second && *second);
    EXPECT_EQ(std::string((*second)->begin(), (*second)->end()), "c");
}

// --- Tables of contents ---------------------------------------------------------------------------

const IO::Field* field_at(const doc::Paragraph& p, std::size_t i)
{
    return i < p.objects().size() ? std::get_if<IO::Field>(&p.objects()[i].value) : nullptr;
}

TEST(IsTocInstruction, FirstWordInAnyCase)
{
    const std::pair<std::string, bool> cases[] = {
        {"TOC \\o \"1-3\"", true}, {"  toc", true}, {"Toc\t\\h", true}, {"TOCX", false},
        {"PAGEREF TOC", false},    {"", false},     {"\xC2\xA0TOC", true},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(is_toc_instruction(text), expected);
    }
}

// A heading, three entries (the first opening the field, the last closing it), then `after`.
std::string toc_body(std::string_view last_tail, std::string_view after_style, std::string_view heading_extra = "")
{
    return para("TOCHeading", text_run("Contents") + std::string(heading_extra)) +
           para("TOC1", fld("begin") + instr(" TOC \\o \"1-3\" \\h ") + fld("separate") + text_run("One")) +
           para("TOC2", text_run("Two")) + para("TOC1", text_run("Three") + fld("end") + std::string(last_tail)) +
           para(after_style, text_run("Body"));
}

TEST(FixTocHeadings, MovesTheFieldIntoTheHeading)
{
    auto doc = read_body(toc_body("", "Normal"));
    ASSERT_EQ(doc.body.size(), 5u);
    const auto& heading = paragraph_at(doc.body, 0);
    EXPECT_EQ(heading.text(), "Contents" + std::string(kObj));
    ASSERT_EQ(heading.objects().size(), 1u);
    const IO::Field* field = field_at(heading, 0);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->instr, "TOC \\o \"1-3\" \\h");
    EXPECT_EQ(field->result, "");
    EXPECT_FALSE(field->code);
    EXPECT_EQ(paragraph_at(doc.body, 1).text(), "One");
    EXPECT_TRUE(paragraph_at(doc.body, 1).objects().empty());
    EXPECT_EQ(paragraph_at(doc.body, 2).text(), "Two");
    EXPECT_EQ(paragraph_at(doc.body, 3).text(), "Three");
    EXPECT_TRUE(paragraph_at(doc.body, 3).objects().empty());
}

TEST(FixTocHeadings, LeavesTocsOfAnotherShapeAsRead)
{
    struct Case {
        std::string name;
        std::string body;
    };
    const Case cases[] = {
        {"text after the field end", toc_body(text_run("tail"), "Normal")},
        {"an entry follows the field end", toc_body("", "TOC3")},
        {"the field ends outside the entries",
         para("TOCHeading", text_run("Contents")) +
             para("TOC1", fld("begin") + instr("TOC") + fld("separate") + text_run("One")) +
             para("Normal", text_run("Body") + fld("end"))},
        {"no heading style",
         para("Heading1", text_run("Contents")) +
             para("TOC1", fld("begin") + instr("TOC") + fld("separate") + text_run("One") + fld("end"))},
        {"the first entry carries a section break",
         para("TOCHeading", text_run("Contents")) +
             "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/><w:sectPr/></w:pPr>" + fld("begin") + instr("TOC") +
             fld("separate") + text_run("One") + fld("end") + "</w:p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body(c.body);
        EXPECT_TRUE(paragraph_at(doc.body, 0).objects().empty());
        const auto& first = paragraph_at(doc.body, 1);
        ASSERT_FALSE(first.objects().empty());
        EXPECT_TRUE(std::holds_alternative<IO::FieldStart>(first.objects()[0].value));
    }
}

// A paragraph of the style with the objects in front of its text.
doc::SharedBlock styled(std::string_view style, std::vector<IO> objects, std::string_view text)
{
    doc::Paragraph p = doc::paragraph_from_text(text, {});
    p.edit().props().style = base::OptStr(style);
    for (std::size_t i = objects.size(); i-- > 0;)
        EXPECT_TRUE(doc::insert_object_in_paragraph(p, 0, std::move(objects[i]), {}));
    return doc::share_block(doc::Block(std::move(p)));
}

TEST(FixTocHeadings, FieldsThatHoldTheirResult)
{
    const IO toc{IO::Field{"TOC \\o", "", true, false, false, {}}};
    struct Case {
        std::string name;
        doc::BlockList blocks;
        bool moved;
    };
    const Case cases[] = {
        {"a field without result moves", {styled("TOCHeading", {}, "Contents"), styled("TOC1", {toc}, "One")}, true},
        {"a field with a result stays",
         {styled("TOCHeading", {}, "Contents"),
          styled("TOC1", {IO{IO::Field{"TOC", "One", false, false, false, {}}}}, "")},
         false},
        {"the heading already holds one", {styled("TOCHeading", {toc}, "Contents"), styled("TOC1", {toc}, "One")}, false},
        {"another instruction stays",
         {styled("TOCHeading", {}, "Contents"), styled("TOC1", {IO{IO::Field{"PAGE", "", false, false, false, {}}}}, "")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::BlockList blocks = c.blocks;
        const std::size_t heading_objects = blocks[0]->paragraph()->objects().size();
        fix_toc_headings(blocks);
        const doc::Paragraph& heading = *blocks[0]->paragraph();
        const doc::Paragraph& entry = *blocks[1]->paragraph();
        EXPECT_EQ(heading.objects().size(), heading_objects + (c.moved ? 1 : 0));
        EXPECT_EQ(entry.objects().size(), c.moved ? 0u : 1u);
        if (c.moved) {
            EXPECT_EQ(heading.objects().back(), toc);
            EXPECT_EQ(entry.text(), "One");
        }
        // The list read before keeps its blocks: the repair copies what it changes.
        EXPECT_EQ(c.blocks[1]->paragraph()->objects().size(), 1u);
    }
}

TEST(FixTocHeadings, NestedFieldsInsideEntriesAreMatched)
{
    const std::string pageref = fld("begin") + instr("PAGEREF _Toc1 \\h") + fld("separate") + text_run("2") + fld("end");
    auto doc = read_body(para("TOCHeading", text_run("Contents")) +
                         para("TOC1", fld("begin") + instr("TOC \\h") + fld("separate") + text_run("One") + pageref) +
                         para("TOC1", text_run("Two") + pageref + fld("end")) + para("", text_run("Body")));
    const auto& heading = paragraph_at(doc.body, 0);
    ASSERT_EQ(heading.objects().size(), 1u);
    ASSERT_TRUE(field_at(heading, 0));
    EXPECT_EQ(field_at(heading, 0)->instr, "TOC \\h");
    // The page numbers stay as fields of their own; only the outer markers went.
    const auto& last = paragraph_at(doc.body, 2);
    EXPECT_FALSE(last.text().ends_with(std::string(kObj) + std::string(kObj)));
    for (std::size_t i : {1u, 2u}) {
        const auto& entry = paragraph_at(doc.body, i);
        ASSERT_FALSE(entry.objects().empty());
        EXPECT_FALSE(std::holds_alternative<IO::FieldStart>(entry.objects().front().value));
    }
}

TEST(FixTocHeadings, ReplacementTakesTheFirstEntrysFormatting)
{
    auto doc = read_body(para("TOCHeading", text_run("Contents")) +
                         para("TOC1", "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>" +
                                          instr("TOC") + fld("separate") + text_run("One") + fld("end")));
    const auto& heading = paragraph_at(doc.body, 0);
    ASSERT_EQ(heading.objects().size(), 1u);
    EXPECT_EQ(doc::char_props_at(heading, heading.text().size()).bold, true);
    EXPECT_NE(doc::char_props_at(heading, 0).bold, true);
}

TEST(DropTocHyperlinkStyles, OnlyLinkedRunsInsideTheTocLoseTheStyle)
{
    const std::string linked = "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
                               "<w:t>Linked</w:t></w:r></w:hyperlink>";
    const std::string unlinked = "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>Plain</w:t></w:r>";
    auto doc = read_body(para("TOC1", fld("begin") + instr("TOC \\h") + fld("separate") + linked + unlinked) +
                         para("TOC1", linked + fld("end")) + para("", linked));
    struct Case {
        std::size_t block;
        std::string word;
        bool styled;
    };
    const Case cases[] = {{0, "Linked", false}, {0, "Plain", true}, {1, "Linked", false}, {2, "Linked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + " " + c.word);
        const auto& p = paragraph_at(doc.body, c.block);
        auto at = p.text().find(c.word);
        ASSERT_NE(at, std::string::npos);
        const doc::CharProps& props = doc::char_props_at(p, at + 1);
        EXPECT_EQ(props.style == "Hyperlink", c.styled);
        EXPECT_EQ(props.link.has_value(), c.word == "Linked");
    }
}

// --- Closing steps ----------------------------------------------------------------------------

doc::Document with_text_boxes(std::initializer_list<std::uint32_t> ids)
{
    doc::Document d = doc::new_document();
    for (std::uint32_t id : ids)
        d.parts.make_mut().insert_or_assign(id, doc::Part{doc::PartKind::TextBox, {}, {}});
    return d;
}

std::optional<std::uint32_t> next_of(const doc::Document& d, std::uint32_t id)
{
    const doc::Part* part = d.parts->get(id);
    return part ? part->body.next : std::nullopt;
}

TEST(LinkTextBoxChains, LinksEachChainFromItsFirstBox)
{
    struct Case {
        std::string name;
        std::vector<TextBoxLink> links;
        std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> expected;
    };
    const Case cases[] = {
        {"in sequence order", {{1, 2, 7}, {1, 0, 5}, {1, 1, 9}}, {{5, 9}, {9, 7}, {7, std::nullopt}}},
        {"a repeated place keeps the first", {{1, 0, 5}, {1, 1, 9}, {1, 1, 7}}, {{5, 9}, {9, std::nullopt}, {7, std::nullopt}}},
        {"a chain without its first box", {{1, 1, 5}, {1, 2, 9}}, {{5, std::nullopt}, {9, std::nullopt}}},
        {"two chains", {{2, 0, 7}, {1, 0, 5}, {2, 1, 8}, {1, 1, 9}}, {{5, 9}, {7, 8}, {9, std::nullopt}, {8, std::nullopt}}},
        {"a single record", {{1, 0, 5}}, {{5, std::nullopt}}},
        {"a missing part is skipped", {{1, 0, 42}, {1, 1, 5}, {1, 2, 9}}, {{5, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartTable package;
        ReaderContext ctx(package, with_text_boxes({5, 7, 8, 9}));
        ctx.textBoxLinks = c.links;
        link_text_box_chains(ctx);
        EXPECT_TRUE(ctx.textBoxLinks.empty());
        for (const auto& [id, next] : c.expected)
            EXPECT_EQ(next_of(ctx.doc, id), next) << "part " << id;
        EXPECT_FALSE(ctx.doc.parts->contains(42));
    }
}

TEST(LinkTextBoxChains, ALongChainStopsAtItsLimit)
{
    PartTable package;
    ReaderContext ctx(package, doc::new_document());
    for (std::uint32_t i = 0; i < 300; ++i) {
        ctx.doc.parts.make_mut().insert_or_assign(i + 1, doc::Part{doc::PartKind::TextBox, {}, {}});
        ctx.textBoxLinks.push_back({3, i, i + 1});
    }
    link_text_box_chains(ctx);
    EXPECT_EQ(next_of(ctx.doc, 1), 2u);
    EXPECT_EQ(next_of(ctx.doc, 255), 256u);
    EXPECT_EQ(next_of(ctx.doc, 256), std::nullopt);
    EXPECT_EQ(next_of(ctx.doc, 257), std::nullopt);
}

IO shape_with_id(std::uint32_t id)
{
    IO::Shape shape;
    shape.extra.id = id;
    return IO{shape};
}

IO group_of(std::vector<std::uint32_t> ids)
{
    IO::Group group;
    for (std::uint32_t id : ids)
        group.children.push_back(doc::GroupChild{0, 0, shape_with_id(id)});
    return IO{group};
}

std::uint32_t shape_id(const IO& object) { return std::get<IO::Shape>(object.value).extra.id; }

TEST(ClearUnusedDrawingIds, KeepsOnlyIdsConnectorsReferTo)
{
    for (bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "ids were read" : "no ids were read");
        doc::Paragraph p = doc::new_paragraph();
        for (const IO& object : {shape_with_id(5), shape_with_id(7), group_of({5, 8})})
            (void)doc::insert_object_in_paragraph(p, p.text().size(), object, {});
        doc::Document d = doc::new_document();
        d.body = {doc::share_block(doc::Block(std::move(p)))};
        const std::uint32_t header = doc::add_part_or_zero(d, doc::PartKind::Header, {});
        auto& header_blocks = d.parts.make_mut().get(header)->blocks;
        doc::Paragraph hp = doc::new_paragraph();
        (void)doc::insert_object_in_paragraph(hp, 0, shape_with_id(9), {});
        header_blocks = {doc::share_block(doc::Block(std::move(hp)))};

        PartTable package;
        ReaderContext ctx(package, std::move(d));
        ctx.connectorIds = {5};
        ctx.drawingIdsSeen = seen;
        clear_unused_drawing_ids(ctx);

        const auto& objects = ctx.doc.body[0]->paragraph()->objects();
        const auto& group = std::get<IO::Group>(objects[2].value);
        EXPECT_EQ(shape_id(objects[0]), 5u);
        EXPECT_EQ(shape_id(objects[1]), seen ? 0u : 7u);
        EXPECT_EQ(shape_id(group.children[0].obj), 5u);
        EXPECT_EQ(shape_id(group.children[1].obj), seen ? 0u : 8u);
        EXPECT_EQ(shape_id(ctx.doc.parts->get(header)->blocks[0]->paragraph()->objects()[0]), seen ? 0u : 9u);
    }
}

TEST(HasDrawingId, ShapesAndGroupsWithSuchShapes)
{
    EXPECT_TRUE(has_drawing_id(shape_with_id(3)));
    EXPECT_FALSE(has_drawing_id(shape_with_id(0)));
    EXPECT_TRUE(has_drawing_id(group_of({0, 4})));
    EXPECT_FALSE(has_drawing_id(group_of({0, 0})));
    EXPECT_FALSE(has_drawing_id(IO{IO::FieldEnd{}}));
}

TEST(CloseRead, HandsOverTheWatermarkAndRepairsEmptyStories)
{
    doc::Watermark confidential{"CONFIDENTIAL", "Arial", doc::Rgb{0xFF, 0, 0}, true, true};
    for (bool with_watermark : {true, false}) {
        SCOPED_TRACE(with_watermark ? "watermark" : "none");
        PartTable package;
        doc::Document start = doc::new_document();
        start.body.clear();
        ReaderContext ctx(package, std::move(start));
        if (with_watermark)
            ctx.watermark = confidential;
        close_read(ctx);
        EXPECT_EQ(ctx.doc.settings->watermark,
                  with_watermark ? std::optional<doc::Watermark>(confidential) : doc::new_document().settings->watermark);
        ASSERT_EQ(ctx.doc.body.size(), 1u);
        EXPECT_TRUE(ctx.doc.body[0]->is_paragraph());
    }
}

TEST(CloseRead, MoveNamesNeedBothRangesOpenedAndClosed)
{
    const std::string attrs = "w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"";
    auto from = [&](bool end) {
        return "<w:moveFromRangeStart w:id=\"1\" w:name=\"m\" " + attrs + "/><w:moveFrom w:id=\"2\" " + attrs +
               "><w:r><w:t>x</w:t></w:r></w:moveFrom>" + (end ? "<w:moveFromRangeEnd w:id=\"1\"/>" : "");
    };
    auto to = [&](bool end) {
        return "<w:moveToRangeStart w:id=\"3\" w:name=\"m\" " + attrs + "/><w:moveTo w:id=\"4\" " + attrs +
               "><w:r><w:t>x</w:t></w:r></w:moveTo>" + (end ? "<w:moveToRangeEnd w:id=\"3\"/>" : "");
    };
    struct Case {
        std::string name;
        std::string body;
        bool kept;
    };
    const Case cases[] = {
        {"complete move", "<w:p>" + from(true) + "</w:p><w:p>" + to(true) + "</w:p>", true},
        {"moveTo range never ends", "<w:p>" + from(true) + "</w:p><w:p>" + to(false) + "</w:p>", false},
        {"moveFrom range never ends", "<w:p>" + from(false) + "</w:p><w:p>" + to(true) + "</w:p>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body(c.body);
        ASSERT_FALSE(doc.revisions->empty());
        for (const auto& rev : *doc.revisions)
            EXPECT_EQ(rev.move_name.has_value(), c.kept);
    }
}

}
}
