// Word 2003 XML both ways: the name and attribute rules, the DOCX-to-2003 element converter, the
// writer's assembly of the file and the reader's rewrite into a DOCX package.

#include "word2003_fixtures.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "docx/package/entry_points.h"
#include "docx/warnings.h"
#include "docx/package/word2003_convert.h"
#include "docx/package/word2003_names.h"
#include "docx/package/word2003_read.h"
#include "docx/package/word2003_write.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace word2003_fixtures;

// A package as write_story would build it, from its main parts' XML.
PartTable package_of(std::string_view body, std::string_view styles = {}, std::string_view numbering = {},
                     std::string_view package_rels = {})
{
    PartTable parts;
    std::string main_rels;
    // A part and its relationship are added together or not at all, so an empty argument stands
    // for a package that has no such part, not for one with an empty part.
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
    // Written even when there are no relationships to list, in which case it is an empty list.
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(main_rels));
    // A non-empty package_rels replaces the default entry entirely, so a caller that passes one
    // has to name the main part itself.
    parts["_rels/.rels"] = shared(rels_xml(
        package_rels.empty()
            ? R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
            : package_rels));
    return parts;
}

// Runs the writer and parses its output again, so the tests compare elements and not raw text. As
// the function returns a value it cannot use ASSERT, which needs a void function; it records the
// failure and returns an empty node.
XmlNode written_root(const PartTable& parts, const doc::CoreProps& core = {})
{
    const auto bytes = wordml2003_from_package(parts, core);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes)
        return {};
    const std::string text = text_of(*bytes);
    // The order is fixed: XML declaration, then the processing instruction that marks the file as
    // a Word document, then the root element.
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<?mso-application progid=\"Word.Document\"?>\n<w:wordDocument "));
    // Binds the 2003 namespaces to the prefixes that the tests use in their lookups, such as
    // w:body and wx:sect.
    const XmlNamespace extra[] = {{"w", kWordMl2003Namespace}, {"wx", kWordMl2003AuxNamespace}, {"aml", kAmlNamespace}};
    auto root = parse_xml(text, extra);
    EXPECT_TRUE(root);
    return root ? *root : XmlNode{};
}

// The "(none)" result keeps a missing element apart from an empty one, which serialises as, for
// example, <w:styles/>.
std::string child_xml(const XmlNode& root, std::string_view name)
{
    const XmlNode* child = root.child(name);
    return child ? child->to_xml() : std::string("(none)");
}

TEST(WordMlWriter, PropertiesSettingsAndBody)
{
    doc::CoreProps core;
    // Surrounding spaces must be trimmed from the title, and a subject made only of spaces must
    // produce no element at all.
    core.title = "  Report  ";
    core.subject = "   ";
    core.creator = "Ann";
    const XmlNode root = written_root(package_of("<w:p><w:r><w:t>Hi</w:t></w:r></w:p>"), core);
    EXPECT_EQ(child_xml(root, "o:DocumentProperties"),
              "<o:DocumentProperties><o:Title>Report</o:Title><o:Author>Ann</o:Author></o:DocumentProperties>");
    EXPECT_EQ(child_xml(root, "w:docPr"), R"(<w:docPr><w:view w:val="print"/><w:zoom w:percent="100"/></w:docPr>)");
    EXPECT_EQ(child_xml(root, "w:body"), "<w:body><wx:sect><w:p><w:r><w:t>Hi</w:t></w:r></w:p></wx:sect></w:body>");
    // Without a styles part the writer still emits an empty w:styles, but lists and fonts are left
    // out when there is nothing to put in them.
    EXPECT_EQ(child_xml(root, "w:styles"), "<w:styles/>");
    EXPECT_EQ(child_xml(root, "w:lists"), "(none)");
    EXPECT_EQ(child_xml(root, "w:fonts"), "(none)");

    const XmlNode bare = written_root(package_of(""), {});
    EXPECT_EQ(child_xml(bare, "o:DocumentProperties"), "<o:DocumentProperties/>");

    // The first officeDocument relationship decides, and a missing target means the usual name.
    PartTable parts = package_of("<w:p><w:r><w:t>main</w:t></w:r></w:p>");
    parts["word/other.xml"] = shared("<w:document" + std::string(kDocxNamespaces) +
                                     "><w:body><w:p><w:r><w:t>other</w:t></w:r></w:p></w:body></w:document>");
    // The first relationship names a part that is not in the table. The writer must then turn to
    // word/document.xml and not try the second relationship, although that one would resolve.
    parts["_rels/.rels"] = shared(rels_xml(
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/gone.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/other.xml"/>)"));
    EXPECT_EQ(written_root(parts).child("w:body")->all_text(), "main");

    // The relationships still point to the absent part, so this cut-off XML is what the fallback
    // reads, and the parse failure has to come back as an error of kind Xml.
    parts["word/document.xml"] = shared("<w:document");
    const auto broken = wordml2003_from_package(parts, {});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), DocxErrorKind::Xml);
}

TEST(WordMlWriter, ListDefinitions)
{
    // Besides the valid definitions the input holds an abstractNum without an id, a num without an
    // id, and num 6 without an abstract reference. None of these can be linked to anything, so
    // none may appear in the output.
    const XmlNode root = written_root(package_of(
        R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="5"/></w:numPr></w:pPr></w:p>)", {},
        R"(<w:abstractNum w:abstractNumId="1"><w:nsid w:val="AB"/><w:multiLevelType w:val="hybridMultilevel"/>)"
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum>)"
        R"(<w:abstractNum><w:multiLevelType w:val="singleLevel"/></w:abstractNum>)"
        R"(<w:abstractNum w:abstractNumId="2"><w:multiLevelType w:val="HybridMultilevel"/><w:numStyleLink w:val="L"/></w:abstractNum>)"
        R"(<w:abstractNum w:abstractNumId="3"><w:multiLevelType w:val="singleLevel"/></w:abstractNum>)"
        R"(<w:num w:numId="5"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:num>)"
        R"(<w:num><w:abstractNumId w:val="1"/></w:num><w:num w:numId="6"/>)"));
    // The type match is case sensitive: "hybridMultilevel" is recognised, but "HybridMultilevel"
    // is not and falls back to "Multilevel". In the level, lowerLetter becomes code 4. A num turns
    // into a w:list whose w:ilst names the listDef, here list 5 using definition 1.
    EXPECT_EQ(child_xml(root, "w:lists"),
              R"(<w:lists><w:listDef w:listDefId="1"><w:lsid w:val="AB"/><w:plt w:val="HybridMultilevel"/>)"
              R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:nfc w:val="4"/><w:lvlText w:val="%1."/></w:lvl></w:listDef>)"
              R"(<w:listDef w:listDefId="2"><w:plt w:val="Multilevel"/><w:listStyleLink w:val="L"/></w:listDef>)"
              R"(<w:listDef w:listDefId="3"><w:plt w:val="SingleLevel"/></w:listDef>)"
              R"(<w:list w:ilfo="5"><w:ilst w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:list>)"
              "</w:lists>");
    // The paragraph keeps number 5, which matches the w:ilfo of the w:list above; the two must
    // agree for the paragraph to find its list.
    EXPECT_EQ(child_xml(root, "w:body"),
              R"(<w:body><wx:sect><w:p><w:pPr><w:listPr><w:ilvl w:val="0"/><w:ilfo w:val="5"/></w:listPr></w:pPr></w:p></wx:sect></w:body>)");
}

TEST(WordMlWriter, DefaultParagraphStyleTakesTheDocumentDefaults)
{
    // The defaults set size 22 while Normal sets 24, and Normal has no paragraph properties, so
    // both the conflict and the missing container are covered. The character and table styles are
    // defaults too, but must not receive any of these properties.
    const XmlNode root = written_root(package_of(
        "",
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:eastAsia="MS Mincho" w:hAnsiTheme="minorHAnsi"/>)"
        R"(<w:sz w:val="22"/><w:lang w:val="en-US"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault><w:pPr><w:spacing w:after="160"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:sz w:val="24"/></w:rPr></w:style>)"
        R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>)"
        R"(<w:style w:type="table" w:default="true" w:styleId="T"><w:name w:val="T"/><w:tblPr/></w:style>)"));
    // Default fonts go here and not into the Normal style. The theme font is dropped, since only
    // literal font names are carried over.
    EXPECT_EQ(child_xml(root, "w:fonts"), R"(<w:fonts><w:defaultFonts w:ascii="Calibri" w:fareast="MS Mincho"/></w:fonts>)");
    // The style's own size of 24 wins over the default 22, and the language, which the style
    // lacks, is added ahead of it. The new w:pPr is placed before w:rPr.
    EXPECT_EQ(child_xml(root, "w:styles"),
              R"(<w:styles><w:style w:type="paragraph" w:default="on" w:styleId="Normal"><w:name w:val="Normal"/>)"
              R"(<w:pPr><w:spacing w:after="160"/></w:pPr><w:rPr><w:lang w:val="en-US"/><w:sz w:val="24"/></w:rPr></w:style>)"
              R"(<w:style w:type="character" w:default="on" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>)"
              R"(<w:style w:type="table" w:default="on" w:styleId="T"><w:name w:val="T"/><w:tblPr/></w:style></w:styles>)");

    // With nothing but a theme font in the defaults no attribute is left, and the whole w:fonts
    // element is omitted.
    const XmlNode themed = written_root(package_of(
        "", R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr></w:rPrDefault></w:docDefaults>)"));
    EXPECT_EQ(child_xml(themed, "w:fonts"), "(none)");

    // A style without the container gets it before its run or table properties.
    XmlNode style = docx_xml("w:style", R"(<w:name w:val="S"/><w:rPr/><w:tblPr/>)");
    const XmlNode spacing{.name = "w:spacing"};
    merge_default_properties(style, "w:pPr", std::span(&spacing, 1));
    // Index 1 is the place right after w:name and before w:rPr and w:tblPr; appending the
    // container at the end would put it at index 3.
    EXPECT_EQ(style.children[1].element()->to_xml(), "<w:pPr><w:spacing/></w:pPr>");
}

TEST(WordMl, DocumentsRoundTrip)
{
    // The text covers right-to-left script and an ampersand, which has to be escaped on writing
    // and restored on reading.
    doc::Document document = doc::document_from_plain_text("First line\nسطر عربي\nThird & last");
    document.core.make_mut().title = "Round trip";
    const auto bytes = write_wordml2003(document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_TRUE(is_wordml2003(*bytes));
    // Checks that the general detector agrees with is_wordml2003 on the same bytes.
    EXPECT_EQ(detect_word_xml_kind(*bytes), WordXmlKind::WordMl2003);
    const auto back = read_single_xml(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // Compares against the text of the original document and not the input literal, so both sides
    // go through the same extraction.
    EXPECT_EQ(doc::story_plain_text(*back, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible));
    EXPECT_EQ(back->core->title, "Round trip");
    // The block count catches an extra or lost paragraph that the text comparison might not show.
    EXPECT_EQ(back->body.size(), document.body.size());
}

}  // namespace
}
