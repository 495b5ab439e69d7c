// Word 2003 XML both ways: the name and attribute rules, the DOCX-to-2003 element converter, the
// writer's assembly of the file and the reader's rewrite into a DOCX package.

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "docx/entry_points.h"
#include "docx/warnings.h"
#include "docx/word2003_convert.h"
#include "docx/word2003_names.h"
#include "docx/word2003_read.h"
#include "docx/word2003_write.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

constexpr std::string_view kDocxNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

constexpr std::string_view kWordMlNamespaces =
    " xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\""
    " xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\""
    " xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

base::Bytes shared(std::string_view text)
{
    return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

XmlNode docx_xml(std::string_view root, std::string_view inner)
{
    const std::string text = "<" + std::string(root) + std::string(kDocxNamespaces) + ">" + std::string(inner) + "</" +
                             std::string(root) + ">";
    auto node = parse_xml(text);
    EXPECT_TRUE(node) << (node ? "" : node.error().message());
    return node ? *node : XmlNode{};
}

std::string joined(const std::vector<XmlChild>& nodes)
{
    std::string out;
    for (const auto& node : nodes) {
        if (const XmlNode* e = node.element())
            out += e->to_xml();
        else
            out += xml_escape(*node.text());
    }
    return out;
}

std::string rels_xml(std::string_view entries)
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(entries) + "</Relationships>";
}

std::string image_rel(std::string_view id, std::string_view target)
{
    return "<Relationship Id=\"" + std::string(id) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
           std::string(target) + "\"/>";
}

// Converts the children of a DOCX body snippet under the main part's relationships.
struct Conversion {
    PartTable parts;
    WordMlContext context;
    std::vector<Relationship> rels;

    explicit Conversion(PartTable table = {}) : parts(std::move(table))
    {
        context.parts = &parts;
        rels = read_relationships(parts, "word/document.xml");
    }

    std::string body(std::string_view inner)
    {
        return joined(wordml_convert_children(context, docx_xml("w:body", inner), rels, "w:body", 1));
    }
};

TEST(WordMlNames, RespellsNamesAndConvertsAttributes)
{
    struct NameCase {
        std::string_view in;
        std::string_view out;
    };
    for (const auto& c : {NameCase{"w:eastAsia", "w:fareast"}, NameCase{"w:sz", "w:sz"}, NameCase{"w:bCs", "w:b-cs"},
                          NameCase{"w:firstLineChars", "w:first-line-chars"}, NameCase{"r:id", "r:id"},
                          NameCase{"w", "w"}, NameCase{"eastAsia", "eastAsia"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(wordml_element_name(c.in), c.out);
    }

    struct AttrCase {
        std::string_view element;
        std::vector<XmlAttr> expected;
    };
    const AttrCase cases[] = {
        {R"(<w:rFonts w:ascii="A" w:hAnsi="B" w:eastAsia="C" w:asciiTheme="minorHAnsi" w:hint="eastAsia"/>)",
         {{"w:ascii", "A"}, {"w:h-ansi", "B"}, {"w:fareast", "C"}, {"w:hint", "eastAsia"}}},
        {R"(<w:b w:val="true"/>)", {{"w:val", "on"}}},
        {R"(<w:b w:val="True"/>)", {{"w:val", "True"}}},
        {R"(<w:i w:val="0"/>)", {{"w:val", "off"}}},
        {R"(<w:sz w:val="0"/>)", {{"w:val", "0"}}},
        {R"(<w:style w:default="1" w:customStyle="false" w:styleId="X"/>)",
         {{"w:default", "on"}, {"w:customStyle", "off"}, {"w:styleId", "X"}}},
        {R"(<v:shape id="s" o:spt="75" style="width:1pt"/>)", {{"id", "s"}, {"o:spt", "75"}, {"style", "width:1pt"}}},
        {R"(<w:p w:rsidR="00AB" w14:paraId="1" plain="x" w:color="FF0000" w:themeColor="accent1"/>)",
         {{"w:color", "FF0000"}}},
        {R"(<w:t xml:space="preserve" xml:lang="ar"/>)", {{"xml:space", "preserve"}}},
        {R"(<w:r o:title="t"/>)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const XmlNode wrapper = docx_xml("w:x", c.element);
        ASSERT_EQ(wrapper.children.size(), 1u);
        EXPECT_EQ(wordml_attributes(*wrapper.children[0].element()), c.expected);
    }
    // On an element outside the w: namespace w:val is never an on/off value.
    XmlNode foreign{.name = "x:b", .attrs = {{"w:val", "true"}}};
    EXPECT_EQ(wordml_attributes(foreign), (std::vector<XmlAttr>{{"w:val", "true"}}));
}

TEST(WordMlNames, SmallElements)
{
    struct FormatCase {
        std::string_view num_fmt;
        std::string_view code;
    };
    for (const auto& c : {FormatCase{R"(<w:numFmt/>)", "0"}, FormatCase{R"(<w:numFmt w:val="decimal"/>)", "0"},
                          FormatCase{R"(<w:numFmt w:val="lowerRoman"/>)", "2"},
                          FormatCase{R"(<w:numFmt w:val="none"/>)", "255"},
                          FormatCase{R"(<w:numFmt w:val="arabicAlpha"/>)", "0"}}) {
        SCOPED_TRACE(c.num_fmt);
        const XmlNode wrapper = docx_xml("w:x", c.num_fmt);
        EXPECT_EQ(wordml_number_format(*wrapper.children[0].element()).to_xml(),
                  "<w:nfc w:val=\"" + std::string(c.code) + "\"/>");
    }
    struct ListCase {
        std::string_view num_pr;
        std::string_view list_pr;
    };
    for (const auto& c : {ListCase{R"(<w:numId w:val="3"/>)", R"(<w:listPr><w:ilfo w:val="3"/></w:listPr>)"},
                          ListCase{R"(<w:numId w:val="3"/><w:ilvl w:val="1"/>)",
                                   R"(<w:listPr><w:ilvl w:val="1"/><w:ilfo w:val="3"/></w:listPr>)"},
                          ListCase{"", "<w:listPr/>"}}) {
        SCOPED_TRACE(c.num_pr);
        EXPECT_EQ(wordml_list_reference(docx_xml("w:numPr", c.num_pr).children).to_xml(), c.list_pr);
    }
    struct PointCase {
        double value;
        std::string_view text;
    };
    for (const auto& c : {PointCase{12.5, "12.5"}, PointCase{3.0, "3"}, PointCase{72.256, "72.26"},
                          PointCase{100.0, "100"}, PointCase{0.004, "0"}, PointCase{31680, "31680"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(format_points_trimmed(c.value), c.text);
    }
}

TEST(WordMlConvert, RevisionsBookmarksAndComments)
{
    PartTable parts;
    parts["word/document.xml"] = shared("<w:document/>");
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(
        R"(<Relationship Id="rC" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml"/>)"));
    Conversion conversion(std::move(parts));
    conversion.context.comments.notes =
        index_notes_by_id(docx_xml("w:comments", R"(<w:comment w:id="7" w:author="Ann" w:initials="A"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:comment>)")
                              .children,
                          "w:comment");
    const std::string out = conversion.body(
        R"(<w:p><w:ins w:id="3" w:author="A" w:date="D"><w:r><w:t>new</w:t></w:r></w:ins>)"
        R"(<w:r><w:rPr><w:ins w:id="4"/></w:rPr><w:t>x</w:t></w:r>)"
        R"(<w:bookmarkStart w:id="0" w:name="here"/><w:commentRangeStart w:id="7"/><w:bookmarkEnd w:id="0"/>)"
        R"(<w:commentRangeEnd w:id="7"/><w:r><w:commentReference w:id="7"/></w:r><w:bookmarkEnd/></w:p>)");
    EXPECT_EQ(out,
              "<w:p>"
              R"(<aml:annotation aml:id="0" aml:author="A" aml:createdate="D" w:type="Word.Insertion">)"
              "<aml:content><w:r><w:t>new</w:t></w:r></aml:content></aml:annotation>"
              "<w:r><w:rPr/><w:t>x</w:t></w:r>"
              R"(<aml:annotation aml:id="1" w:name="here" w:type="Word.Bookmark.Start"/>)"
              R"(<aml:annotation aml:id="2" w:type="Word.Comment.Start"/>)"
              R"(<aml:annotation aml:id="1" w:type="Word.Bookmark.End"/>)"
              R"(<aml:annotation aml:id="2" w:type="Word.Comment.End"/>)"
              R"(<w:r><aml:annotation aml:id="2" aml:author="Ann" w:initials="A" w:type="Word.Comment">)"
              "<aml:content><w:p><w:r><w:t>note</w:t></w:r></w:p></aml:content></aml:annotation></w:r>"
              "</w:p>");
}

TEST(WordMlConvert, NotesAreInlinedOnceAndNotNested)
{
    Conversion conversion;
    conversion.context.footnotes.notes = index_notes_by_id(
        docx_xml("w:footnotes",
                 R"(<w:footnote w:type="separator" w:id="0"/>)"
                 R"(<w:footnote w:id="1"><w:p><w:r><w:t>inner</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p></w:footnote>)")
            .children,
        "w:footnote");
    EXPECT_EQ(conversion.body(R"(<w:p><w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:footnoteReference w:id="9"/></w:r></w:p>)"),
              "<w:p><w:r><w:footnote><w:p><w:r><w:t>inner</w:t></w:r><w:r/></w:p></w:footnote></w:r><w:r/></w:p>");
    EXPECT_EQ(conversion.context.inlined_parts, 1);
}

TEST(WordMlConvert, HyperlinksPicturesAndDroppedMarkup)
{
    PartTable parts;
    parts["word/document.xml"] = shared("<w:document/>");
    parts["word/media/a.png"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/media/b.png"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/media/c.JPEG"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/media/d.webp"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(
        image_rel("rA", "media/a.png") + image_rel("rB", "media/b.png") + image_rel("rC", "media/c.JPEG") +
        image_rel("rD", "media/d.webp") +
        R"(<Relationship Id="rL" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External"/>)"));
    Conversion conversion(std::move(parts));
    const auto drawing = [](std::string_view id) {
        return R"(<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="1" name="p" descr="Logo"/>)"
               R"(<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=")" +
               std::string(id) + R"("/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
    };
    const std::string out = conversion.body(
        "<w:p>" + drawing("rA") + drawing("rB") + drawing("rA") + drawing("rC") + drawing("rD") + drawing("rX") +
        R"(<w:hyperlink w:anchor="top"><w:r><w:t>in</w:t></w:r></w:hyperlink>)"
        R"(<w:hyperlink r:id="rL" w:tooltip="tip"><w:r><w:t>out</w:t></w:r></w:hyperlink></w:p>)");
    const std::string png = base::base64_encode(kPng);
    const auto shape = [](int n, std::string_view name) {
        return R"(<v:shape id="_x0000_i)" + std::to_string(n) +
               R"(" style="width:72pt;height:36pt" coordsize="21600,21600" o:spt="75" path="m0,0l0,21600,21600,21600,21600,0xe" filled="f" stroked="f" alt="Logo"><v:imagedata src=")" +
               std::string(name) + R"(" o:title="Logo"/></v:shape>)";
    };
    const auto bin = [&](std::string_view name) {
        return R"(<w:binData w:name=")" + std::string(name) + R"(" xml:space="preserve">)" + png + "</w:binData>";
    };
    EXPECT_EQ(out, "<w:p>"
                   "<w:r><w:pict>" + bin("wordml://03000001.png") + shape(1025, "wordml://03000001.png") + "</w:pict></w:r>"
                   "<w:r><w:pict>" + bin("wordml://03000002.png") + shape(1026, "wordml://03000002.png") + "</w:pict></w:r>"
                   "<w:r><w:pict>" + shape(1027, "wordml://03000001.png") + "</w:pict></w:r>"
                   "<w:r><w:pict>" + bin("wordml://03000003.jpeg") + shape(1028, "wordml://03000003.jpeg") + "</w:pict></w:r>"
                   "<w:r/><w:r/>"
                   R"(<w:hlink w:bookmark="top"><w:r><w:t>in</w:t></w:r></w:hlink>)"
                   R"(<w:hlink w:dest="https://example.org/" w:screenTip="tip"><w:r><w:t>out</w:t></w:r></w:hlink>)"
                   "</w:p>");

    EXPECT_EQ(conversion.body(
                  R"(<w:sdt><w:sdtPr/><w:sdtContent><w:p><w:r><w:t>kept</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
                  R"(<w:p><w14:x/><w:r><w:object/><w:t>a</w:t></w:r><w:smartTag><w:r><w:t>gone</w:t></w:r></w:smartTag>)"
                  R"(<w:customXml><w:r><w:t>gone</w:t></w:r></w:customXml><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>)"
                  R"(<mc:AlternateContent><mc:Choice Requires="w14"><w:r><w:t>new</w:t></w:r></mc:Choice>)"
                  R"(<mc:Fallback><w:r><w:t>old</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>)"),
              "<w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>old</w:t></w:r></w:p>");
}

TEST(WordMlConvert, SectionsInlineTheirHeadersFirst)
{
    PartTable parts;
    parts["word/document.xml"] = shared("<w:document/>");
    parts["word/header1.xml"] =
        shared("<w:hdr" + std::string(kDocxNamespaces) + "><w:p><w:r><w:t>odd</w:t></w:r></w:p></w:hdr>");
    parts["word/header2.xml"] =
        shared("<w:hdr" + std::string(kDocxNamespaces) + "><w:p><w:r><w:t>first</w:t></w:r></w:p></w:hdr>");
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(
        R"(<Relationship Id="h1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(<Relationship Id="h2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header2.xml"/>)"
        R"(<Relationship Id="h3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="missing.xml"/>)"));
    Conversion conversion(std::move(parts));
    EXPECT_EQ(conversion.body(R"(<w:sectPr><w:headerReference w:type="default" r:id="h1"/><w:pgSz w:w="12240"/>)"
                              R"(<w:headerReference w:type="first" r:id="h2"/><w:headerReference r:id="h3"/>)"
                              R"(<w:pgMar w:top="1440"/><w:titlePg/></w:sectPr>)"),
              R"(<w:sectPr><w:hdr w:type="odd"><w:p><w:r><w:t>odd</w:t></w:r></w:p></w:hdr>)"
              R"(<w:hdr w:type="first"><w:p><w:r><w:t>first</w:t></w:r></w:p></w:hdr>)"
              R"(<w:pgSz w:w="12240"/><w:pgMar w:top="1440"/><w:titlePg/></w:sectPr>)");
}

TEST(WordMlConvert, DeepNestingIsCut)
{
    XmlNode root = docx_xml("w:body", "");
    // Built by hand: the parser itself stops at its own nesting bound.
    XmlNode* at = &root;
    for (int i = 0; i < 300; ++i) {
        at->children.emplace_back(XmlNode{.name = "w:p"});
        at = at->children.back().element();
    }
    Conversion conversion;
    const auto out = wordml_convert_children(conversion.context, root, {}, "w:body", 1);
    std::size_t levels = 0;
    for (const XmlNode* node = out.empty() ? nullptr : out[0].element(); node;
         node = node->children.empty() ? nullptr : node->children[0].element())
        ++levels;
    EXPECT_EQ(levels, kMaxWordMlDepth - 1);
}

// A package as write_story would build it, from its main parts' XML.
PartTable package_of(std::string_view body, std::string_view styles = {}, std::string_view numbering = {},
                     std::string_view package_rels = {})
{
    PartTable parts;
    std::string main_rels;
    if (!styles.empty()) {
        parts["word/styles.xml"] = shared("<w:styles" + std::string(kDocxNamespaces) + ">" + std::string(styles) + "</w:styles>");
        main_rels += R"(<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    }
    if (!numbering.empty()) {
        parts["word/numbering.xml"] =
            shared("<w:numbering" + std::string(kDocxNamespaces) + ">" + std::string(numbering) + "</w:numbering>");
        main_rels += R"(<Relationship Id="rN" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>)";
    }
    parts["word/document.xml"] =
        shared("<w:document" + std::string(kDocxNamespaces) + "><w:body>" + std::string(body) + "</w:body></w:document>");
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(main_rels));
    parts["_rels/.rels"] = shared(rels_xml(
        package_rels.empty()
            ? R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
            : package_rels));
    return parts;
}

XmlNode written_root(const PartTable& parts, const doc::CoreProps& core = {})
{
    const auto bytes = wordml2003_from_package(parts, core);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes)
        return {};
    const std::string text = text_of(*bytes);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<?mso-application progid=\"Word.Document\"?>\n<w:wordDocument "));
    const XmlNamespace extra[] = {{"w", kWordMl2003Namespace}, {"wx", kWordMl2003AuxNamespace}, {"aml", kAmlNamespace}};
    auto root = parse_xml(text, extra);
    EXPECT_TRUE(root);
    return root ? *root : XmlNode{};
}

std::string child_xml(const XmlNode& root, std::string_view name)
{
    const XmlNode* child = root.child(name);
    return child ? child->to_xml() : std::string("(none)");
}

TEST(WordMlWriter, PropertiesSettingsAndBody)
{
    doc::CoreProps core;
    core.title = "  Report  ";
    core.subject = "   ";
    core.creator = "Ann";
    const XmlNode root = written_root(package_of("<w:p><w:r><w:t>Hi</w:t></w:r></w:p>"), core);
    EXPECT_EQ(child_xml(root, "o:DocumentProperties"),
              "<o:DocumentProperties><o:Title>Report</o:Title><o:Author>Ann</o:Author></o:DocumentProperties>");
    EXPECT_EQ(child_xml(root, "w:docPr"), R"(<w:docPr><w:view w:val="print"/><w:zoom w:percent="100"/></w:docPr>)");
    EXPECT_EQ(child_xml(root, "w:body"), "<w:body><wx:sect><w:p><w:r><w:t>Hi</w:t></w:r></w:p></wx:sect></w:body>");
    EXPECT_EQ(child_xml(root, "w:styles"), "<w:styles/>");
    EXPECT_EQ(child_xml(root, "w:lists"), "(none)");
    EXPECT_EQ(child_xml(root, "w:fonts"), "(none)");

    const XmlNode bare = written_root(package_of(""), {});
    EXPECT_EQ(child_xml(bare, "o:DocumentProperties"), "<o:DocumentProperties/>");

    // The first officeDocument relationship decides, and a missing target means the usual name.
    PartTable parts = package_of("<w:p><w:r><w:t>main</w:t></w:r></w:p>");
    parts["word/other.xml"] = shared("<w:document" + std::string(kDocxNamespaces) +
                                     "><w:body><w:p><w:r><w:t>other</w:t></w:r></w:p></w:body></w:document>");
    parts["_rels/.rels"] = shared(rels_xml(
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/gone.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/other.xml"/>)"));
    EXPECT_EQ(written_root(parts).child("w:body")->all_text(), "main");

    parts["word/document.xml"] = shared("<w:document");
    const auto broken = wordml2003_from_package(parts, {});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), DocxErrorKind::Xml);
}

TEST(WordMlWriter, ListDefinitions)
{
    const XmlNode root = written_root(package_of(
        R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="5"/></w:numPr></w:pPr></w:p>)", {},
        R"(<w:abstractNum w:abstractNumId="1"><w:nsid w:val="AB"/><w:multiLevelType w:val="hybridMultilevel"/>)"
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum>)"
        R"(<w:abstractNum><w:multiLevelType w:val="singleLevel"/></w:abstractNum>)"
        R"(<w:abstractNum w:abstractNumId="2"><w:multiLevelType w:val="HybridMultilevel"/><w:numStyleLink w:val="L"/></w:abstractNum>)"
        R"(<w:abstractNum w:abstractNumId="3"><w:multiLevelType w:val="singleLevel"/></w:abstractNum>)"
        R"(<w:num w:numId="5"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:num>)"
        R"(<w:num><w:abstractNumId w:val="1"/></w:num><w:num w:numId="6"/>)"));
    EXPECT_EQ(child_xml(root, "w:lists"),
              R"(<w:lists><w:listDef w:listDefId="1"><w:lsid w:val="AB"/><w:plt w:val="HybridMultilevel"/>)"
              R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:nfc w:val="4"/><w:lvlText w:val="%1."/></w:lvl></w:listDef>)"
              R"(<w:listDef w:listDefId="2"><w:plt w:val="Multilevel"/><w:listStyleLink w:val="L"/></w:listDef>)"
              R"(<w:listDef w:listDefId="3"><w:plt w:val="SingleLevel"/></w:listDef>)"
              R"(<w:list w:ilfo="5"><w:ilst w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:list>)"
              "</w:lists>");
    EXPECT_EQ(child_xml(root, "w:body"),
              R"(<w:body><wx:sect><w:p><w:pPr><w:listPr><w:ilvl w:val="0"/><w:ilfo w:val="5"/></w:listPr></w:pPr></w:p></wx:sect></w:body>)");
}

TEST(WordMlWriter, DefaultParagraphStyleTakesTheDocumentDefaults)
{
    const XmlNode root = written_root(package_of(
        "",
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:eastAsia="MS Mincho" w:hAnsiTheme="minorHAnsi"/>)"
        R"(<w:sz w:val="22"/><w:lang w:val="en-US"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault><w:pPr><w:spacing w:after="160"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:sz w:val="24"/></w:rPr></w:style>)"
        R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>)"
        R"(<w:style w:type="table" w:default="true" w:styleId="T"><w:name w:val="T"/><w:tblPr/></w:style>)"));
    EXPECT_EQ(child_xml(root, "w:fonts"), R"(<w:fonts><w:defaultFonts w:ascii="Calibri" w:fareast="MS Mincho"/></w:fonts>)");
    EXPECT_EQ(child_xml(root, "w:styles"),
              R"(<w:styles><w:style w:type="paragraph" w:default="on" w:styleId="Normal"><w:name w:val="Normal"/>)"
              R"(<w:pPr><w:spacing w:after="160"/></w:pPr><w:rPr><w:lang w:val="en-US"/><w:sz w:val="24"/></w:rPr></w:style>)"
              R"(<w:style w:type="character" w:default="on" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>)"
              R"(<w:style w:type="table" w:default="on" w:styleId="T"><w:name w:val="T"/><w:tblPr/></w:style></w:styles>)");

    const XmlNode themed = written_root(package_of(
        "", R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr></w:rPrDefault></w:docDefaults>)"));
    EXPECT_EQ(child_xml(themed, "w:fonts"), "(none)");

    // A style without the container gets it before its run or table properties.
    XmlNode style = docx_xml("w:style", R"(<w:name w:val="S"/><w:rPr/><w:tblPr/>)");
    const XmlNode spacing{.name = "w:spacing"};
    merge_default_properties(style, "w:pPr", std::span(&spacing, 1));
    EXPECT_EQ(style.children[1].element()->to_xml(), "<w:pPr><w:spacing/></w:pPr>");
}

PartTable read_ok(std::string_view text)
{
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    auto parts = read_wordml2003(bytes);
    EXPECT_TRUE(parts) << (parts ? "" : parts.error().message());
    return parts ? *parts : PartTable{};
}

std::string part_text(const PartTable& parts, std::string_view name)
{
    const base::Bytes* bytes = find_part(parts, name);
    return bytes && *bytes ? text_of(**bytes) : std::string("(none)");
}

std::string body_of(const PartTable& parts)
{
    auto root = read_xml_part(parts, "word/document.xml");
    if (!root || !*root || !(*root)->child("w:body"))
        return "(none)";
    std::string out;
    for (const auto& child : (*root)->child("w:body")->children)
        out += child.element() ? child.element()->to_xml() : xml_escape(*child.text());
    return out;
}

std::string word_document(std::string_view inner)
{
    return "<w:wordDocument" + std::string(kWordMlNamespaces) + ">" + std::string(inner) + "</w:wordDocument>";
}

TEST(WordMlReader, ABodyAloneGivesTheSmallestPackage)
{
    const PartTable parts = read_ok(word_document("<w:body><wx:sect><w:p><w:r><w:t>Hi</w:t></w:r></w:p></wx:sect></w:body>"));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : parts)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               "word/document.xml", "word/styles.xml"}));
    EXPECT_EQ(body_of(parts), "<w:p><w:r><w:t>Hi</w:t></w:r></w:p>");
    EXPECT_TRUE(part_text(parts, "word/styles.xml").ends_with("\"w14 w15 wp14\"/>"));

    const std::string hello = word_document("<w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p></w:body>");
    auto document = read_single_xml(std::vector<std::uint8_t>(hello.begin(), hello.end()));
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_EQ(doc::story_plain_text(*document, doc::StoryRef::body(), doc::PlainTextMode::Visible), "Hello");

    const std::string other = "<w:document xmlns:w=\"" + std::string(kWordMl2003Namespace) + "\"/>";
    auto refused = read_wordml2003(std::vector<std::uint8_t>(other.begin(), other.end()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "not a Word document: root element is w:document");
}

TEST(WordMlReader, Pictures)
{
    const std::string png = base::base64_encode(kPng);
    std::string broken = png;
    broken.insert(4, "\n");
    broken.insert(9, "\r\n ");
    const std::string jpeg = base::base64_encode(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0});
    const std::string plain = base::base64_encode(std::vector<std::uint8_t>{1, 2, 3});
    const auto pict = [](std::string_view bin_name, std::string_view data) {
        return R"(<w:r><w:pict><w:binData w:name=")" + std::string(bin_name) + R"(">)" + std::string(data) +
               R"(</w:binData><v:shape><v:imagedata src=")" + std::string(bin_name) + R"(" o:title=""/></v:shape></w:pict></w:r>)";
    };
    std::vector<std::string> warnings;
    static std::vector<std::string>* sink_target = nullptr;
    sink_target = &warnings;
    set_warning_sink([](std::string_view target, std::string_view message) {
        if (target == kWordMl2003LogTarget)
            sink_target->emplace_back(message);
    });
    const PartTable parts = read_ok(word_document(
        "<w:body><w:p>" + pict("wordml://1.png", broken) + pict("wordml://1.png", jpeg) +
        pict("wordml://2.jpg", png) + pict("pic.tiff", plain) + pict("odd.xml", plain) + pict("long.abcdef", plain) +
        pict("bad.png", "ab$d") + pict("wordml://3.jpg", jpeg) + "</w:p></w:body>"));
    set_warning_sink(nullptr);
    EXPECT_EQ(warnings, (std::vector<std::string>{"wordml2003: skipping picture bad.png: invalid base64"}));
    EXPECT_EQ(part_text(parts, "word/media/image1.png"), text_of(kPng));
    EXPECT_EQ(part_text(parts, "word/media/image2.png"), text_of(kPng));
    EXPECT_NE(part_text(parts, "word/media/image3.tiff"), "(none)");
    EXPECT_NE(part_text(parts, "word/media/image4.bin"), "(none)");
    EXPECT_NE(part_text(parts, "word/media/image5.bin"), "(none)");
    EXPECT_NE(part_text(parts, "word/media/image6.jpeg"), "(none)");
    const std::string rels = part_text(parts, "word/_rels/document.xml.rels");
    EXPECT_NE(rels.find(R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png")"),
              std::string::npos);
    const std::string body = body_of(parts);
    // Both shapes naming "wordml://1.png" point at the first picture, whatever the second data was.
    const std::string first = R"(<v:imagedata src="wordml://1.png" o:title="" r:id="rId1"/>)";
    EXPECT_NE(body.find(first), body.rfind(first));
    EXPECT_NE(body.find(R"(<v:imagedata src="bad.png" o:title=""/>)"), std::string::npos);
    const std::string types = part_text(parts, "[Content_Types].xml");
    EXPECT_NE(types.find(R"(<Default Extension="bin" ContentType="application/octet-stream"/><Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="png" ContentType="image/png"/><Default Extension="tiff" ContentType="application/octet-stream"/>)"),
              std::string::npos)
        << types;
}

TEST(WordMlReader, AnnotationsNotesAndSections)
{
    const PartTable parts = read_ok(word_document(
        R"(<w:body><wx:sect><w:p>)"
        R"(<aml:annotation aml:id="+12" w:type="Word.Bookmark.Start" w:name="b"/>)"
        R"(<aml:annotation aml:id="1x" w:type="Word.Bookmark.End"/>)"
        R"(<aml:annotation aml:id="99999999999999999999" w:type="Word.Comment.Start"/>)"
        R"(<aml:annotation aml:id="-3" w:type="Word.Insertion" aml:author="A" aml:createdate="D"><aml:content><w:r><w:t>in</w:t></w:r></aml:content></aml:annotation>)"
        R"(<aml:annotation aml:id="4" w:type="Word.Formatting"><aml:content><w:r><w:t>gone</w:t></w:r></aml:content></aml:annotation>)"
        R"(<w:r><aml:annotation aml:id="5" w:type="Word.Comment" aml:author="B" w:initials="b"><aml:content><w:p><w:r><w:t>c</w:t></w:r></w:p></aml:content></aml:annotation></w:r>)"
        R"(<w:r><w:footnote><w:p><w:r><w:t>f</w:t></w:r></w:p></w:footnote></w:r>)"
        R"(<w:r><w:endnote><w:p><w:r><w:t>e</w:t></w:r></w:p></w:endnote></w:r>)"
        R"(<w:r><w:footnote w:type="separator"/><wx:font wx:val="Arial"/><w:rPr><w:rFonts w:h-ansi="X" w:fareast="Y"/></w:rPr></w:r>)"
        R"(<w:hlink w:dest="https://example.org/" w:bookmark="b" w:screenTip="t" w:target="_blank" w:other="x"><w:r><w:t>l</w:t></w:r></w:hlink>)"
        R"(<w:pPr><w:listPr><w:ilvl/><w:ilvl w:val="2"/><w:ilfo w:val="7"/><wx:t wx:val="1."/></w:listPr></w:pPr>)"
        R"(</w:p><w:sectPr><w:pgSz w:w="1"/></w:sectPr><w:p/>)"
        R"(<w:sectPr><w:hdr w:type="odd"><w:p><w:r><w:t>h</w:t></w:r></w:p></w:hdr><w:pgSz w:w="2"/>)"
        R"(<w:ftr w:type="first"><w:p/></w:ftr></w:sectPr></wx:sect></w:body>)"));
    EXPECT_EQ(body_of(parts),
              R"(<w:p><w:bookmarkStart w:id="+12" w:name="b"/><w:bookmarkEnd w:id="0"/><w:commentRangeStart w:id="0"/>)"
              R"(<w:ins w:id="-3" w:author="A" w:date="D"><w:r><w:t>in</w:t></w:r></w:ins>)"
              R"(<w:r><w:commentReference w:id="5"/></w:r><w:r><w:footnoteReference w:id="1"/></w:r>)"
              R"(<w:r><w:endnoteReference w:id="2"/></w:r><w:r><w:rPr><w:rFonts w:hAnsi="X" w:eastAsia="Y"/></w:rPr></w:r>)"
              R"(<w:hyperlink r:id="rId1" w:anchor="b" w:tooltip="t" w:tgtFrame="_blank"><w:r><w:t>l</w:t></w:r></w:hyperlink>)"
              R"(<w:pPr><w:numPr><w:ilvl w:val="2"/><w:numId w:val="7"/></w:numPr></w:pPr></w:p><w:p/>)"
              R"(<w:sectPr><w:headerReference w:type="default" r:id="rId2"/><w:footerReference w:type="first" r:id="rId3"/>)"
              R"(<w:pgSz w:w="2"/></w:sectPr>)");
    EXPECT_NE(part_text(parts, "word/comments.xml")
                  .find(R"(<w:comment w:id="5" w:author="B" w:initials="b"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>)"),
              std::string::npos);
    EXPECT_NE(part_text(parts, "word/footnotes.xml").find(R"(<w:footnote w:id="1"><w:p>)"), std::string::npos);
    EXPECT_NE(part_text(parts, "word/endnotes.xml").find(R"(<w:endnote w:id="2"><w:p>)"), std::string::npos);
    EXPECT_NE(part_text(parts, "word/header1.xml").find("<w:t>h</w:t>"), std::string::npos);
    EXPECT_NE(part_text(parts, "word/footer2.xml"), "(none)");
    const std::string rels = part_text(parts, "word/_rels/document.xml.rels");
    for (const std::string_view wanted :
         {R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External")",
          R"(Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml")",
          R"(Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml")",
          R"(Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml")"}) {
        SCOPED_TRACE(wanted);
        EXPECT_NE(rels.find(wanted), std::string::npos) << rels;
    }
    const std::string types = part_text(parts, "[Content_Types].xml");
    EXPECT_NE(types.find(R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/><Override PartName="/word/footer2.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"),
              std::string::npos)
        << types;
}

TEST(WordMlReader, ListsStylesAndProperties)
{
    const PartTable parts = read_ok(word_document(
        R"(<o:DocumentProperties><o:Title> T </o:Title><o:Author>A &amp; B</o:Author><o:Pages>3</o:Pages><o:Revision>2</o:Revision></o:DocumentProperties>)"
        R"(<w:fonts><w:defaultFonts w:ascii="Calibri" w:fareast="PMingLiU" w:h-ansi="Calibri"/><w:font w:name="Arial"/></w:fonts>)"
        R"(<w:lists><w:list w:ilfo="1"><w:ilst w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="2"/></w:lvlOverride><w:other/></w:list>)"
        R"(<w:list w:ilfo="2"/>)"
        R"(<w:listDef w:listDefId="0"><w:lsid w:val="1A"/><w:plt w:val="HybridMultilevel"/><w:tmpl w:val="9"/>)"
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:nfc w:val=" 4 "/><w:lvlText w:val="%1."/></w:lvl>)"
        R"(<w:lvl w:ilvl="1"><w:nfc w:val="8"/></w:lvl><w:lvl w:ilvl="2"><w:nfc w:val="-1"/></w:lvl><w:lvl w:ilvl="3"><w:nfc w:val="+23"/></w:lvl></w:listDef>)"
        R"(<w:listDef><w:plt w:val="SingleLevel"/></w:listDef></w:lists>)"
        R"(<w:styles><w:versionOfBuiltInStyleNames w:val="7"/><w:style w:type="paragraph" w:default="on" w:styleId="Normal">)"
        R"(<w:name w:val="Normal"/><wx:uiName wx:val="Normal"/><w:rPr><w:sz-cs w:val="22"/></w:rPr></w:style></w:styles>)"
        "<w:body/>"));
    const std::string numbering = part_text(parts, "word/numbering.xml");
    EXPECT_NE(numbering.find(
                  R"(<w:abstractNum w:abstractNumId="0"><w:nsid w:val="1A"/><w:multiLevelType w:val="hybridMultilevel"/><w:tmpl w:val="9"/>)"
                  R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1."/></w:lvl>)"
                  R"(<w:lvl w:ilvl="1"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="2"><w:numFmt w:val="decimal"/></w:lvl>)"
                  R"(<w:lvl w:ilvl="3"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
                  R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="2"/></w:lvlOverride></w:num></w:numbering>)"),
              std::string::npos)
        << numbering;
    const std::string styles = part_text(parts, "word/styles.xml");
    EXPECT_NE(styles.find(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:eastAsia="PMingLiU" w:hAnsi="Calibri"/></w:rPr></w:rPrDefault></w:docDefaults>)"
                          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:szCs w:val="22"/></w:rPr></w:style></w:styles>)"),
              std::string::npos)
        << styles;
    EXPECT_EQ(part_text(parts, "docProps/core.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
              "<dc:title>T</dc:title><dc:creator>A &amp; B</dc:creator><cp:revision>2</cp:revision></cp:coreProperties>");
}

TEST(WordMlReader, StoriesStopAtTheirBound)
{
    std::string body = "<w:body><w:p>";
    for (std::int64_t i = 0; i <= kMaxWordMlStories; ++i)
        body += R"(<w:r><aml:annotation aml:id="1" w:type="Word.Comment"/></w:r>)";
    body += "</w:p></w:body>";
    const PartTable parts = read_ok(word_document(body));
    const std::string text = body_of(parts);
    std::size_t references = 0;
    for (auto at = text.find("w:commentReference"); at != std::string::npos; at = text.find("w:commentReference", at + 1))
        ++references;
    EXPECT_EQ(references, static_cast<std::size_t>(kMaxWordMlStories));
}

TEST(WordMl, DocumentsRoundTrip)
{
    doc::Document document = doc::document_from_plain_text("First line\nسطر عربي\nThird & last");
    document.core.make_mut().title = "Round trip";
    const auto bytes = write_wordml2003(document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_TRUE(is_wordml2003(*bytes));
    EXPECT_EQ(detect_word_xml_kind(*bytes), WordXmlKind::WordMl2003);
    const auto back = read_single_xml(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(doc::story_plain_text(*back, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible));
    EXPECT_EQ(back->core->title, "Round trip");
    EXPECT_EQ(back->body.size(), document.body.size());
}

}
}
