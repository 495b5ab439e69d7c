#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "docx/encryption.h"
#include "docx/read_docx.h"
#include "read_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;

constexpr std::string_view kNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
    "xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\" "
    "xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\"";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Related {
    std::string type;  // the last word of the relationship type
    std::string target;
    std::string xml;
    std::string full_type = {};
    bool external = false;
};

std::string document_xml(std::string_view body) { return "<w:document " + std::string(kNs) + "><w:body>" + std::string(body) + "</w:body></w:document>"; }
std::string part_xml(std::string_view root, std::string_view inner)
{
    return "<" + std::string(root) + " " + std::string(kNs) + ">" + std::string(inner) + "</" + std::string(root) + ">";
}

std::vector<std::uint8_t> make_docx(std::string_view body, const std::vector<Related>& related = {},
                                    std::vector<test::ZipEntry> extra = {})
{
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int n = 1;
    std::vector<test::ZipEntry> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"word/document.xml\"/>"
                        "</Relationships>"},
        {"word/document.xml", document_xml(body)},
    };
    for (const auto& r : related) {
        std::string type = r.full_type.empty() ? std::string(kRel) + r.type : r.full_type;
        rels += "<Relationship Id=\"rId" + std::to_string(n++) + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"" +
                (r.external ? " TargetMode=\"External\"" : "") + "/>";
        if (!r.xml.empty())
            entries.push_back({"word/" + r.target, r.xml});
    }
    rels += "</Relationships>";
    entries.push_back({"word/_rels/document.xml.rels", rels});
    for (auto& e : extra)
        entries.push_back(std::move(e));
    return test::make_zip(entries);
}

const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i)
{
    static const doc::Paragraph empty;
    if (i >= blocks.size() || !blocks[i]->paragraph()) {
        ADD_FAILURE() << "no paragraph at " << i;
        return empty;
    }
    return *blocks[i]->paragraph();
}

TEST(ReadDocx, OpeningErrors)
{
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    auto glossary = test::make_zip({{"word/document.xml", part_xml("w:glossaryDocument", "")}});
    auto no_main = test::make_zip({{"[Content_Types].xml", "<Types/>"}});
    auto broken = test::make_zip({{"word/document.xml", "<w:document"}});
    std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const Case cases[] = {
        {"glossary root", glossary, "not a Word document: root element is w:glossaryDocument"},
        {"no main part", no_main, "missing part: word/document.xml"},
        {"encrypted", encrypt_package(no_main, "pw", 1000).value(), "this document is protected with a password"},
        // Without the password the descriptor is still read, so a damaged one says so.
        {"encrypted, damaged descriptor", test::make_compound_file({"EncryptionInfo", "EncryptedPackage"}),
         "malformed XML: no root element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_docx(c.bytes);
        ASSERT_FALSE(doc);
        EXPECT_EQ(doc.error().message(), c.message);
    }
    auto bad_xml = read_docx(broken);
    ASSERT_FALSE(bad_xml);
    EXPECT_EQ(bad_xml.error().kind(), DocxErrorKind::Xml);
    auto not_zip = read_docx(text);
    ASSERT_FALSE(not_zip);
    EXPECT_EQ(not_zip.error().kind(), DocxErrorKind::Zip);
}

TEST(ReadDocx, FindsTheMainPart)
{
    struct Case {
        std::string name;
        std::vector<test::ZipEntry> entries;
    };
    std::string doc_xml = document_xml("<w:p><w:r><w:t>found</w:t></w:r></w:p>");
    const Case cases[] = {
        {"no package relationships", {{"word/document.xml", doc_xml}}},
        {"relationship to another name", {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                           "<Relationship Id=\"r\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"/main/doc.xml\"/></Relationships>"},
                                          {"main/doc.xml", doc_xml}}},
        {"external relationship falls back", {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                               "<Relationship Id=\"r\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"http://x/y.xml\" TargetMode=\"External\"/></Relationships>"},
                                              {"word/document.xml", doc_xml}}},
        {"capitalised name", {{"Word/Document.xml", doc_xml}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(test::make_zip(c.entries));
        EXPECT_EQ(para(doc.body, 0).text(), "found");
        EXPECT_EQ(doc.settings->compatMode, 12u);
    }
}

TEST(ReadDocx, RunsAndSpecialCharacters)
{
    struct Case {
        std::string name;
        std::string runs;
        std::string text;
    };
    const Case cases[] = {
        {"tab and breaks", "<w:r><w:t>a</w:t><w:tab/><w:br/><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:cr/></w:r>",
         "a\t\n\x0C\x0E\n"},
        {"hyphens", "<w:r><w:softHyphen/><w:noBreakHyphen/></w:r>", "\xC2\xAD\xE2\x80\x91"},
        {"line feed and object char in text", "<w:r><w:t>a\nb\xEF\xBF\xBC</w:t></w:r>", "a b"},
        {"symbol", "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:sym w:char=\"1F\"/><w:sym w:char=\"D800\"/></w:r>",
         "\xEF\x81\x8A"},
        {"deleted text stays", "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>gone</w:delText></w:r></w:del>", "gone"},
        {"block-level deletion is absent", "</w:p><w:del><w:p><w:r><w:t>x</w:t></w:r></w:p></w:del><w:p>", ""},
        {"arabic", "<w:r><w:rPr><w:rtl/></w:rPr><w:t>مرحبا بالعالم</w:t></w:r>", "مرحبا بالعالم"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(make_docx("<w:p>" + c.runs + "</w:p>"));
        EXPECT_EQ(para(doc.body, 0).text(), c.text);
    }
}

TEST(ReadDocx, RunPropertiesAndHyperlinks)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r><w:t xml:space=\"preserve\"> plain</w:t></w:r>"
        "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:t>toc</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"rId1\" w:anchor=\"x\"><w:r><w:t>web</w:t></w:r><w:br/></w:hyperlink></w:p>",
        {{"hyperlink", " files/a.htm ", "", "", true}}));
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "bold plaintocweb\n");
    ASSERT_EQ(p.runs().size(), 4u);
    EXPECT_EQ(p.runs()[0].len, 4u);
    EXPECT_EQ(p.runs()[0].props->bold, true);
    EXPECT_FALSE(p.runs()[1].props->bold);
    EXPECT_EQ(p.runs()[2].props->link, "#_Toc1");
    EXPECT_EQ(p.runs()[3].props->link, "files/a.htm#x");
    EXPECT_EQ(p.runs()[3].len, 4u);
}

TEST(ReadDocx, StylesWithBasedOn)
{
    std::string styles = part_xml("w:styles",
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Base\" w:customStyle=\"1\"><w:name w:val=\"Base\"/>"
        "<w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:name w:val=\"Child style\"/><w:basedOn w:val=\"Base\"/>"
        "<w:next w:val=\"Base\"/><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>");
    auto doc = test::read_package_ok(make_docx("<w:p><w:pPr><w:pStyle w:val=\"Child\"/><w:numPr><w:ilvl w:val=\"2\"/></w:numPr></w:pPr>"
                                 "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>x</w:t></w:r></w:p>"
                                 "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:p>",
                                 {{"styles", "styles.xml", styles}}));
    const doc::Style* child = doc::style_by_exact_id(*doc.styles, "Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, "Child style");
    EXPECT_EQ(child->basedOn, "Base");
    EXPECT_EQ(child->next, "Base");
    EXPECT_EQ(child->chr.italic, true);
    const doc::Style* base = doc::style_by_exact_id(*doc.styles, "Base");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->builtin);
    EXPECT_EQ(doc.styles->defaultChr.size, 11.0f);
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.props().style, "Child");
    // A level-only list reference takes its list from the style chain.
    EXPECT_EQ(p.props().numbering, (doc::NumRef{5, 2}));
    EXPECT_EQ(p.runs()[0].props->style, "Strong");
    EXPECT_FALSE(para(doc.body, 1).props().numbering);
}

TEST(ReadDocx, StyleIdsNamesAndDefaults)
{
    std::string styles = part_xml("w:styles",
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name w:val=\"Standard\"/><w:qFormat/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Standard\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"second definition\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Self\"><w:name w:val=\"heading 12\"/><w:basedOn w:val=\"Self\"/></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Cap\"><w:name w:val=\"caption\"/></w:style>");
    auto doc = test::read_package_ok(make_docx("<w:p><w:pPr><w:pStyle w:val=\"Standard\"/></w:pPr></w:p>", {{"styles", "styles.xml", styles}}));
    struct Case {
        std::string id;
        std::string name;
        std::optional<std::string> based_on;
    };
    const Case cases[] = {
        {"Normal", "Standard", std::nullopt},
        {"H1", "Heading 1", "Normal"},
        {"Self", "heading 12", std::nullopt},
        {"Cap", "Caption", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const doc::Style* style = doc::style_by_exact_id(*doc.styles, c.id);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->name, c.name);
        EXPECT_EQ(style->basedOn.has_value(), c.based_on.has_value());
        if (c.based_on) {
            EXPECT_EQ(style->basedOn, *c.based_on);
        }
    }
    // One style marked for the gallery keeps the built-in quick styles out.
    EXPECT_EQ(doc.styles->styles.size(), 4u);
    EXPECT_EQ(doc.styles->defaultChr.size, 10.0f);
    EXPECT_FALSE(doc.styles->defaultParaPresent);
    EXPECT_EQ(para(doc.body, 0).props().style, "Normal");
}

TEST(ReadDocx, UnreadableStylesKeepTheNewDocumentStyles)
{
    auto doc = test::read_package_ok(make_docx("<w:p/>", {{"styles", "styles.xml", "<w:styles"}}));
    EXPECT_EQ(*doc.styles, *doc::new_document().styles);
}

TEST(ReadDocx, NumberingWithOverrides)
{
    std::string numbering = part_xml("w:numbering",
        "<w:abstractNum w:abstractNumId=\"3\"><w:multiLevelType w:val=\"multilevel\"/>"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1)\"/>"
        "<w:lvlJc w:val=\"right\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"•\"/><w:suff w:val=\"space\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"3\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"4\"/></w:lvlOverride>"
        "<w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%2.\"/></w:lvl></w:lvlOverride></w:num>");
    auto doc = test::read_package_ok(make_docx("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:p>",
                                 {{"numbering", "numbering.xml", numbering}}));
    ASSERT_EQ(doc.numbering->abstracts.size(), 1u);
    const auto& abs = doc.numbering->abstracts[0];
    EXPECT_EQ(abs.id, 3u);
    ASSERT_EQ(abs.levels.size(), 9u);
    EXPECT_EQ(abs.levels[0].format, doc::NumFormat::UpperRoman);
    EXPECT_EQ(abs.levels[0].text, "%1)");
    EXPECT_EQ(abs.levels[0].align, doc::ParaAlign::Right);
    EXPECT_EQ(abs.levels[0].indent, 36.0f);
    EXPECT_EQ(abs.levels[0].hanging, 18.0f);
    EXPECT_EQ(abs.levels[1].suffix, doc::LevelSuffix::Space);
    ASSERT_EQ(doc.numbering->nums.size(), 1u);
    const auto& num = doc.numbering->nums[0];
    EXPECT_EQ(num.abstractId, 3u);
    ASSERT_EQ(num.startOverrides.size(), 1u);
    EXPECT_EQ(num.startOverrides[0], (std::pair<std::uint8_t, std::uint32_t>{0, 4}));
    ASSERT_EQ(num.levelOverrides.size(), 1u);
    EXPECT_EQ(num.levelOverrides[0].second.text, "%2.");
    EXPECT_EQ(para(doc.body, 0).props().numbering, (doc::NumRef{7, 0}));
}

TEST(ReadDocx, TablesWithSpansAndVerticalMerges)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/></w:tblBorders></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:r><w:t>wide</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/><w:shd w:fill=\"FFFF00\"/></w:tcPr><w:p><w:r><w:t>tall</w:t></w:r></w:p></w:tc></w:tr>"
        "<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p/></w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"));
    ASSERT_GE(doc.body.size(), 2u);  // the body gains a final paragraph after the table
    const doc::Table* t = doc.body[0]->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->props.widthPct, 100.0f);
    ASSERT_TRUE(t->props.borders);
    EXPECT_EQ(t->props.borders->top->width, 1.0f);
    EXPECT_EQ(t->grid, (std::vector<float>{100, 100, 50}));
    ASSERT_EQ(t->rows.size(), 2u);
    EXPECT_TRUE(t->rows[0].props.header);
    ASSERT_EQ(t->rows[0].cells.size(), 2u);
    EXPECT_EQ(t->rows[0].cells[0].props.span, 2u);
    EXPECT_EQ(t->rows[0].cells[1].props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(t->rows[0].cells[1].props.shading, (doc::Rgb{255, 255, 0}));
    EXPECT_EQ(t->rows[1].cells[2].props.vmerge, doc::VMerge::Continue);
    const doc::Table* inner = t->rows[1].cells[1].blocks[0]->table();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(para(inner->rows[0].cells[0].blocks, 0).text(), "inner");
}

TEST(ReadDocx, TableShapes)
{
    struct Case {
        std::string name;
        std::string table;
        bool present;
        std::vector<std::uint32_t> first_row_spans;
        std::vector<float> grid;
    };
    const std::string cell = "<w:tc><w:p/></w:tc>";
    const std::string cont = "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p><w:r><w:t>lost</w:t></w:r></w:p></w:tc>";
    const Case cases[] = {
        {"no rows", "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid></w:tbl>", false, {}, {}},
        {"horizontal merge folds", "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p/></w:tc>" + cont + cont + "</w:tr></w:tbl>",
         true, {4}, {72, 72, 72, 72}},
        {"leading continuation is a cell", "<w:tbl><w:tr>" + cont + cont + "</w:tr></w:tbl>", true, {2}, {72, 72}},
        {"default grid from widest row", "<w:tbl><w:tr>" + cell + cell + cell + "</w:tr><w:tr>" + cell + cell + cell + cell + cell + "</w:tr></w:tbl>",
         true, {1, 1, 1}, {72, 72, 72, 72, 72}},
        {"grid widths", "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"-5\"/><w:gridCol w:w=\"1in\"/></w:tblGrid><w:tr>" + cell + "</w:tr></w:tbl>",
         true, {1}, {144, 0, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(make_docx(c.table));
        const doc::Table* t = doc.body.empty() ? nullptr : doc.body[0]->table();
        ASSERT_EQ(t != nullptr, c.present);
        if (!t)
            continue;
        std::vector<std::uint32_t> spans;
        for (const auto& cl : t->rows[0].cells)
            spans.push_back(cl.props.span);
        EXPECT_EQ(spans, c.first_row_spans);
        EXPECT_EQ(t->grid, c.grid);
    }
}

TEST(ReadDocx, SectionsWithFirstPageHeaders)
{
    std::string header = part_xml("w:hdr", "<w:p><w:r><w:t>first header</w:t></w:r></w:p>");
    std::string plain = part_xml("w:hdr", "<w:p><w:r><w:t>header</w:t></w:r></w:p>");
    std::string footer = part_xml("w:ftr", "<w:p><w:r><w:t>footer</w:t></w:r></w:p>");
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>two</w:t></w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId1\"/><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rId3\"/><w:titlePg/>"
        "<w:pgMar w:top=\"1440\" w:bottom=\"720\" w:left=\"1800\" w:right=\"1800\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
        "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>",
        {{"header", "header1.xml", header}, {"header", "header2.xml", plain}, {"footer", "footer1.xml", footer}}));
    const auto& first = para(doc.body, 0);
    ASSERT_NE(first.section(), nullptr);
    EXPECT_TRUE(first.section()->landscape);
    EXPECT_NEAR(first.section()->pageW, 841.9f, 0.01);
    const auto& last = doc.lastSection;
    EXPECT_TRUE(last.titlePage);
    EXPECT_EQ(last.marginLeft, 90.0f);
    EXPECT_EQ(last.columns.count, 2u);
    ASSERT_TRUE(last.headers.first && last.headers.primary && last.footers.primary);
    auto story_text = [&](std::uint32_t id) { return para(doc.parts->get(id)->blocks, 0).text(); };
    EXPECT_EQ(doc.parts->get(*last.headers.first)->kind, doc::PartKind::Header);
    EXPECT_EQ(story_text(*last.headers.first), "first header");
    EXPECT_EQ(story_text(*last.headers.primary), "header");
    EXPECT_EQ(story_text(*last.footers.primary), "footer");
}

TEST(ReadDocx, FootnotesAndEndnotes)
{
    std::string footnotes = part_xml("w:footnotes",
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>note text</w:t></w:r></w:p></w:footnote>");
    std::string endnotes = part_xml("w:endnotes", "<w:endnote w:id=\"2\"><w:p><w:r><w:t>end</w:t></w:r></w:p></w:endnote>");
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:t>a</w:t><w:footnoteReference w:id=\"1\"/></w:r>"
        "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>*</w:t></w:r>"
        "<w:r><w:endnoteReference w:id=\"2\"/></w:r><w:r><w:footnoteRef/><w:footnoteReference w:id=\"9\"/></w:r></w:p>",
        {{"footnotes", "footnotes.xml", footnotes}, {"endnotes", "endnotes.xml", endnotes}}));
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 3u);
    const auto* ref = std::get_if<IO::NoteRef>(&p.objects()[0].value);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->kind, doc::NoteKind::Footnote);
    EXPECT_EQ(ref->custom, "");
    const auto* custom = std::get_if<IO::NoteRef>(&p.objects()[1].value);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->custom, "*");
    EXPECT_EQ(p.text().find('*'), std::string::npos);
    const auto* end = std::get_if<IO::NoteRef>(&p.objects()[2].value);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->kind, doc::NoteKind::Endnote);
    const doc::Part* note = doc.parts->get(ref->id);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->kind, doc::PartKind::Footnote);
    const auto& note_para = para(note->blocks, 0);
    EXPECT_EQ(doc::visible_text(note_para), "note text");
    ASSERT_EQ(note_para.objects().size(), 1u);
    EXPECT_EQ(std::get<IO::NoteRef>(note_para.objects()[0].value).id, ref->id);
    EXPECT_EQ(para(doc.parts->get(end->id)->blocks, 0).text(), "end");
    ASSERT_TRUE(doc.footnoteSeparators.separator);
}

TEST(ReadDocx, CommentsWithReplies)
{
    std::string comments = part_xml("w:comments",
        "<w:comment w:id=\"10\" w:author=\"Ann\" w:initials=\"A\" w:date=\"2024-01-02T03:04:05Z\">"
        "<w:p w14:paraId=\"AAAA0001\"><w:r><w:t>question</w:t></w:r></w:p></w:comment>"
        "<w:comment w:id=\"11\" w:author=\"Bob\"><w:p w14:paraId=\"AAAA0002\"><w:r><w:t>answer</w:t></w:r></w:p></w:comment>");
    std::string extended = part_xml("w15:commentsEx",
        "<w15:commentEx w15:paraId=\"AAAA0001\" w15:done=\"1\"/>"
        "<w15:commentEx w15:paraId=\"AAAA0002\" w15:paraIdParent=\"AAAA0001\" w15:done=\"0\"/>");
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:commentRangeStart w:id=\"10\"/><w:r><w:t>text</w:t></w:r><w:commentRangeEnd w:id=\"10\"/>"
        "<w:r><w:commentReference w:id=\"10\"/></w:r><w:r><w:commentReference w:id=\"11\"/></w:r>"
        "<w:r><w:commentReference w:id=\"11\"/></w:r><w:commentRangeStart w:id=\"99\"/></w:p>",
        {{"comments", "comments.xml", comments},
         {"", "commentsExtended.xml", extended, "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"},
         {"", "commentsIds.xml", part_xml("w16cid:commentsIds", "<w16cid:commentId w16cid:paraId=\"AAAA0002\" w16cid:durableId=\"0bcdef01\"/>"),
          "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds"},
         {"", "commentsExtensible.xml", part_xml("w16cex:commentsExtensible",
              "<w16cex:commentExtensible w16cex:durableId=\"0BCDEF01\" w16cex:dateUtc=\"2024-01-03T00:00:00Z\"/>"),
          "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible"}}));
    ASSERT_EQ(doc.comments->size(), 2u);
    // Numeric w:id values are kept as the comment ids.
    const doc::Comment* q = doc.comments->get(10);
    const doc::Comment* a = doc.comments->get(11);
    ASSERT_TRUE(q && a);
    EXPECT_EQ(q->author, "Ann");
    EXPECT_EQ(q->initials, "A");
    EXPECT_EQ(q->date, "2024-01-02T03:04:05Z");
    EXPECT_TRUE(q->resolved);
    EXPECT_FALSE(q->parent);
    EXPECT_EQ(a->parent, 10u);
    EXPECT_FALSE(a->resolved);
    EXPECT_EQ(a->durableId, "0BCDEF01");
    EXPECT_EQ(a->dateUtc, "2024-01-03T00:00:00Z");
    EXPECT_EQ(para(doc.parts->get(a->part)->blocks, 0).text(), "answer");
    const auto& objects = para(doc.body, 0).objects();
    ASSERT_EQ(objects.size(), 3u);  // start, end of 10; one end for 11; nothing for the unknown id
    EXPECT_EQ(std::get<IO::CommentStart>(objects[0].value).id, 10u);
    EXPECT_EQ(std::get<IO::CommentEnd>(objects[1].value).id, 10u);
    EXPECT_EQ(std::get<IO::CommentEnd>(objects[2].value).id, 11u);
}

TEST(ReadDocx, CommentIdsThatDoNotParseAreAllocated)
{
    std::string comments = part_xml("w:comments",
        "<w:comment w:id=\"x\"><w:p/></w:comment><w:comment w:id=\"0\"><w:p/></w:comment>"
        "<w:comment w:id=\"x\"><w:p/></w:comment><w:comment w:id=\"-3\"><w:p/></w:comment>");
    auto doc = test::read_package_ok(make_docx("<w:p/>", {{"comments", "comments.xml", comments}}));
    std::vector<std::uint32_t> ids;
    for (const auto& [id, comment] : *doc.comments)
        ids.push_back(id);
    // "x" takes 0, so "0" moves on to 1; the second "x" is dropped and "-3" takes 2.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(ReadDocx, TrackedInsertionsDeletionsAndMoves)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"d1\"><w:r><w:t>new</w:t></w:r>"
        "<w:del w:id=\"2\" w:author=\"Bob\"><w:r><w:delText>both</w:delText></w:r></w:del></w:ins>"
        "<w:ins w:id=\"3\" w:author=\"Ann\" w:date=\"d1\"><w:r><w:t>again</w:t></w:r></w:ins></w:p>"
        "<w:p><w:moveFromRangeStart w:id=\"5\" w:name=\"move1\"/><w:moveFrom w:id=\"6\" w:author=\"C\"><w:r><w:t>moved</w:t></w:r></w:moveFrom>"
        "<w:moveFromRangeEnd w:id=\"5\"/></w:p>"
        "<w:p><w:moveToRangeStart w:id=\"7\" w:name=\"move1\"/><w:moveTo w:id=\"8\" w:author=\"C\"><w:r><w:t>moved</w:t></w:r></w:moveTo>"
        "<w:moveToRangeEnd w:id=\"7\"/></w:p>"
        "<w:p><w:pPr><w:rPr><w:ins w:id=\"9\" w:author=\"Ann\" w:date=\"d1\"/></w:rPr>"
        "<w:pPrChange w:id=\"10\" w:author=\"Z\"/></w:pPr><w:r><w:rPr><w:b/><w:rPrChange w:id=\"11\" w:author=\"Z\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>f</w:t></w:r></w:p>"));
    const auto& revs = *doc.revisions;
    const auto& p0 = para(doc.body, 0);
    ASSERT_EQ(p0.runs().size(), 3u);
    auto ins = p0.runs()[0].props->ins;
    ASSERT_TRUE(ins);
    EXPECT_EQ(revs[*ins].kind, doc::RevisionKind::Insert);
    EXPECT_EQ(revs[*ins].author, "Ann");
    EXPECT_EQ(p0.runs()[1].props->ins, ins);
    ASSERT_TRUE(p0.runs()[1].props->del);
    EXPECT_EQ(revs[*p0.runs()[1].props->del].author, "Bob");
    // The same author and date share one revision record.
    EXPECT_EQ(p0.runs()[2].props->ins, ins);
    const auto& from = *para(doc.body, 1).runs()[0].props;
    const auto& to = *para(doc.body, 2).runs()[0].props;
    ASSERT_TRUE(from.del && to.ins);
    EXPECT_EQ(revs[*from.del].move_name, "move1");
    EXPECT_EQ(revs[*to.ins].move_name, "move1");
    const auto& p3 = para(doc.body, 3);
    EXPECT_EQ(p3.mark().ins, ins);
    ASSERT_TRUE(p3.props().fmtChange);
    EXPECT_EQ(p3.props().fmtChange->old, doc::ParaProps{});
    ASSERT_TRUE(p3.runs()[0].props->fmtChange);
    EXPECT_EQ(p3.runs()[0].props->fmtChange->old.italic, true);
    EXPECT_EQ(revs[p3.runs()[0].props->fmtChange->rev].kind, doc::RevisionKind::Format);
}

TEST(ReadDocx, MoveNamesNeedBothHalves)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:moveFromRangeStart w:id=\"5\" w:name=\"lonely\"/><w:moveFrom w:id=\"6\" w:author=\"C\"><w:r><w:t>x</w:t></w:r></w:moveFrom>"
        "<w:moveFromRangeEnd w:id=\"5\"/></w:p>"));
    auto del = para(doc.body, 0).runs()[0].props->del;
    ASSERT_TRUE(del);
    EXPECT_FALSE((*doc.revisions)[*del].move_name);
}

TEST(ReadDocx, ComplexFields)
{
    struct Case {
        std::string name;
        std::string body;
        std::string text;  // with U+FFFC for objects
        std::vector<IO> objects;
    };
    auto field = [](std::string instr, std::string result) {
        return IO{IO::Field{std::move(instr), std::move(result), false, false, false, {}}};
    };
    const Case cases[] = {
        {"page field with result",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC", {field("PAGE", "3")}},
        {"nested field in instruction",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>IF </w:instrText><w:fldChar w:fldCharType=\"begin\"/>"
         "<w:instrText>MERGEFIELD name</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>Smith</w:t>"
         "<w:fldChar w:fldCharType=\"end\"/><w:instrText> = x</w:instrText><w:fldChar w:fldCharType=\"separate\"/>"
         "<w:t>r</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC", {field("IF Smith = x", "r")}},
        {"table of contents stays live",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>TOC \\o</w:instrText><w:fldChar w:fldCharType=\"separate\"/>"
         "<w:t>entry</w:t></w:r></w:p><w:p><w:r><w:t>more</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC" "entry", {IO{IO::FieldStart{"TOC \\o", false, false}}}},
        {"bibliography stays live",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> BIBLIOGRAPHY </w:instrText>"
         "<w:fldChar w:fldCharType=\"separate\"/><w:t>Doe, J.</w:t></w:r></w:p>"
         "<w:p><w:r><w:t>Roe, R.</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC" "Doe, J.", {IO{IO::FieldStart{"BIBLIOGRAPHY", false, false}}}},
        {"simple field", "<w:p><w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>",
         "\xEF\xBF\xBC", {field("NUMPAGES", "9")}},
        {"end without begin", "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/><w:t>a</w:t></w:r></w:p>", "a", {}},
        {"break inside instruction", "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText><w:br/><w:tab/>"
         "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>", "\xEF\xBF\xBC", {field("PAGE", "")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(make_docx(c.body));
        const auto& p = para(doc.body, 0);
        EXPECT_EQ(p.text(), c.text);
        EXPECT_EQ(p.objects(), c.objects);
    }
}

TEST(ReadDocx, FieldInstructionAcrossParagraphsHidesTheirMarks)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>QUOTE one</w:instrText></w:r></w:p>"
        "<w:p><w:r><w:instrText>two</w:instrText></w:r></w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"separate\"/><w:t>res</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    const auto& first = para(doc.body, 0);
    ASSERT_EQ(first.objects().size(), 1u);
    EXPECT_EQ(std::get<IO::Field>(first.objects()[0].value).instr, "QUOTE one");
    // Paragraphs holding only instruction text have nothing visible: their marks are hidden.
    EXPECT_EQ(first.mark().hidden, true);
    EXPECT_EQ(para(doc.body, 1).mark().hidden, true);
    EXPECT_FALSE(para(doc.body, 2).mark().hidden);
    EXPECT_EQ(para(doc.body, 2).text(), "res");
}

TEST(ReadDocx, Bookmarks)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>abc</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"0\"/><w:bookmarkEnd w:id=\"42\"/><w:bookmarkStart w:id=\"1\" w:name=\"\"/></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:bookmarkStart w:id=\"2\" w:name=\"tail\"/><w:bookmarkEnd w:id=\"2\"/>"));
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "\xEF\xBF\xBC" "abc" "\xEF\xBF\xBC");
    ASSERT_EQ(p.runs().size(), 3u);
    EXPECT_FALSE(p.runs()[0].props->bold);
    EXPECT_EQ(p.runs()[1].props->bold, true);
    EXPECT_EQ(p.objects()[0], (IO{IO::BookmarkStart{"top"}}));
    EXPECT_EQ(p.objects()[1], (IO{IO::BookmarkEnd{"top"}}));
    // Markers after the last block, a table, land at the end of its last cell.
    const doc::Table* t = doc.body[1]->table();
    ASSERT_NE(t, nullptr);
    const auto& cell = para(t->rows[0].cells[0].blocks, 0);
    EXPECT_EQ(cell.text(), "cell\xEF\xBF\xBC\xEF\xBF\xBC");
    auto marks = doc::bookmark_list(doc);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1].name, "tail");
}

// A long body is read in slices that are let go of as they are read: a marker that ends one slice
// still lands in the paragraph that begins the next, every paragraph comes in order, and the final
// section, read after the blocks, is still there.
TEST(ReadDocx, LongBodyReadsAsOneAcrossItsSlices)
{
    constexpr std::size_t kParagraphs = 9000;
    constexpr std::size_t kMarkerAt = 4095;  // the last element of the first slice
    std::string body;
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        if (i == kMarkerAt)
            body += "<w:bookmarkStart w:id=\"0\" w:name=\"edge\"/>";
        body += "<w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r></w:p>";
    }
    body += "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\"/></w:sectPr>";
    const auto doc = test::read_package_ok(make_docx(body));
    ASSERT_EQ(doc.body.size(), kParagraphs);
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        const std::string expected = (i == kMarkerAt ? "\xEF\xBF\xBC" : "") + std::to_string(i);
        ASSERT_EQ(para(doc.body, i).text(), expected) << "paragraph " << i;
    }
    EXPECT_EQ(para(doc.body, kMarkerAt).objects()[0], (IO{IO::BookmarkStart{"edge"}}));
    EXPECT_NEAR(doc.lastSection.pageW, 841.9f, 0.01);
}

TEST(ReadDocx, DropCapFoldsIntoItsParagraph)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"2\"/></w:pPr><w:r><w:t>Dr</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>op cap</w:t></w:r></w:p>"));
    ASSERT_EQ(doc.body.size(), 1u);
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "Drop cap");
    EXPECT_EQ(p.props().dropCap, 2);
    EXPECT_EQ(p.props().align, doc::ParaAlign::Center);
}

// The text of a box is a story of its own; the paragraph holding the box shows none of it.
std::string text_box_story_text(const doc::Document& doc, const IO& object)
{
    const auto* shape = std::get_if<IO::Shape>(&object.value);
    if (!shape || !shape->story || !doc.parts->contains(*shape->story))
        return "<no story>";
    const doc::Part& part = doc.parts->find(*shape->story)->second;
    return part.blocks.empty() ? std::string() : doc::visible_text(*part.blocks.front()->paragraph());
}

TEST(ReadDocx, TextBoxesReadTheirTextAsAStory)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:t>before</w:t><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>"
        "<w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>"));
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 1u);
    const auto* shape = std::get_if<IO::Shape>(&p.objects()[0].value);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, doc::ShapeKind::TextBox);
    EXPECT_EQ(text_box_story_text(doc, p.objects()[0]), "boxed");
}

TEST(ReadDocx, DrawingTextLeavesOutTheNumbersOfItsMarkup)
{
    // Position offsets, sizes and percentages are text nodes of drawing markup, not words on the page.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
        "<wp:positionH relativeFrom=\"column\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-12700</wp:posOffset></wp:positionV>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData><wps:wsp "
        "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:txbx><w:txbxContent>"
        "<w:p><w:r><w:t>in the box</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
        "</wps:wsp></a:graphicData></a:graphic><wp14:pctWidth "
        "xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\">40000</wp14:pctWidth>"
        "</wp:anchor></w:drawing></w:r></w:p>"));
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 1u);
    EXPECT_EQ(text_box_story_text(doc, p.objects()[0]), "in the box");
    const auto* shape = std::get_if<IO::Shape>(&p.objects()[0].value);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->placement.x, 72.0f);
    EXPECT_EQ(shape->placement.y, -1.0f);
}

}
}
