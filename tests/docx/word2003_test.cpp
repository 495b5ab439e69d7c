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

// Flattens converted siblings into one string that a test can compare with a literal. A child that
// is not an element is taken to be text and escaped here, because only elements have to_xml to do
// that for them.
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

// The target is given relative to the folder of the main part, so "media/a.png" in the
// relationships of word/document.xml leads to the table entry word/media/a.png.
std::string image_rel(std::string_view id, std::string_view target)
{
    return "<Relationship Id=\"" + std::string(id) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"" +
           std::string(target) + "\"/>";
}

// Converts the children of a DOCX body snippet under the main part's relationships.
struct Conversion {
    // The context keeps a pointer to this member, so a Conversion has to stay where it was built.
    // A copied or moved one would carry a context that still points at the table of the old
    // object.
    PartTable parts;
    WordMlContext context;
    std::vector<Relationship> rels;

    explicit Conversion(PartTable table = {}) : parts(std::move(table))
    {
        // The pointer is taken from the member and not from the constructor argument, whose
        // contents have already been moved away.
        context.parts = &parts;
        rels = read_relationships(parts, "word/document.xml");
    }

    // Every call on one object uses the same context, so whatever a conversion records there, such
    // as inlined_parts, carries over into the next call. Tests that need fresh numbering build a
    // new Conversion.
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
    // Capitals inside a w: name become a hyphen and a lower case letter, as in firstLineChars to
    // first-line-chars, while eastAsia has its own spelling, fareast. Names with another prefix or
    // with none pass unchanged, which is why a bare eastAsia stays as it is.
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
    // The expected lists also fix the order of the surviving attributes, which is that of the
    // source. On/off spelling depends on the element and on exact case: "0" turns into "off" on
    // w:i but stays a number on w:sz, and "True" is left alone. Theme, rsid, w14 and unprefixed
    // attributes vanish from w: elements, whereas v:shape keeps its plain ones and o:spt. Of the
    // xml: attributes shown, space stays and lang goes.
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
        // This has to be an ASSERT, since the next line indexes the first child and would read
        // past the end of an empty list.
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
    // A missing value and a format without a code of its own, here arabicAlpha, both fall back to
    // 0, the code for decimal. An unnumbered list is not 0 but 255.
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
    // The level is written before the list number even when the source has them the other way
    // round, as in the second case. An absent level is left out and not written as 0, and empty
    // input still gives an empty w:listPr.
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
    // Values are rounded to two decimals and then lose trailing zeros and a bare point: 72.256
    // gives 72.26, and 0.004 becomes 0.00 and then 0. The 100 case guards against stripping zeros
    // that belong to the whole part.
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
    // The comment is put straight into the context, keyed by its w:id of 7, so the converter finds
    // the text by id when it meets the reference in the body.
    conversion.context.comments.notes =
        index_notes_by_id(docx_xml("w:comments", R"(<w:comment w:id="7" w:author="Ann" w:initials="A"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:comment>)")
                              .children,
                          "w:comment");
    // The input mixes id spaces on purpose: the bookmark has id 0, the insertion 3 and the comment
    // 7. It also holds an insertion mark inside run properties and a bookmark end without an id,
    // neither of which may reach the output.
    const std::string out = conversion.body(
        R"(<w:p><w:ins w:id="3" w:author="A" w:date="D"><w:r><w:t>new</w:t></w:r></w:ins>)"
        R"(<w:r><w:rPr><w:ins w:id="4"/></w:rPr><w:t>x</w:t></w:r>)"
        R"(<w:bookmarkStart w:id="0" w:name="here"/><w:commentRangeStart w:id="7"/><w:bookmarkEnd w:id="0"/>)"
        R"(<w:commentRangeEnd w:id="7"/><w:r><w:commentReference w:id="7"/></w:r><w:bookmarkEnd/></w:p>)");
    // Annotations share one new numbering in order of first appearance: insertion 3 becomes 0,
    // bookmark 0 becomes 1 and comment 7 becomes 2. Ends and the reference must reuse the number
    // of their start, or the ranges would no longer pair up. The comment body moves into the run
    // that held the reference.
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
    // Footnote 1 refers to itself, so a converter that followed references inside notes would
    // recurse without end.
    conversion.context.footnotes.notes = index_notes_by_id(
        docx_xml("w:footnotes",
                 R"(<w:footnote w:type="separator" w:id="0"/>)"
                 R"(<w:footnote w:id="1"><w:p><w:r><w:t>inner</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p></w:footnote>)")
            .children,
        "w:footnote");
    // The inner reference and the reference to the unknown id 9 both leave an empty run, so the
    // surrounding run structure survives even where nothing can be inlined.
    EXPECT_EQ(conversion.body(R"(<w:p><w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:footnoteReference w:id="9"/></w:r></w:p>)"),
              "<w:p><w:r><w:footnote><w:p><w:r><w:t>inner</w:t></w:r><w:r/></w:p></w:footnote></w:r><w:r/></w:p>");
    // Just the one note that was really inlined counts; the nested and the unresolved reference do
    // not.
    EXPECT_EQ(conversion.context.inlined_parts, 1);
}

TEST(WordMlConvert, HyperlinksPicturesAndDroppedMarkup)
{
    PartTable parts;
    parts["word/document.xml"] = shared("<w:document/>");
    // All four parts hold the same bytes, so the expected output shows that data is shared by part
    // and not by content: a.png and b.png each get their own binData.
    parts["word/media/a.png"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/media/b.png"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/media/c.JPEG"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/media/d.webp"] = std::make_shared<const std::vector<std::uint8_t>>(kPng);
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(
        image_rel("rA", "media/a.png") + image_rel("rB", "media/b.png") + image_rel("rC", "media/c.JPEG") +
        image_rel("rD", "media/d.webp") +
        R"(<Relationship Id="rL" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External"/>)"));
    Conversion conversion(std::move(parts));
    // The extent is in EMU, at 12700 to the point, so 914400 by 457200 must come out as 72pt by
    // 36pt. The descr text is expected twice, as alt and as o:title.
    const auto drawing = [](std::string_view id) {
        return R"(<w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="1" name="p" descr="Logo"/>)"
               R"(<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=")" +
               std::string(id) + R"("/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
    };
    // rA appears a second time to test reuse, rD leads to a webp part, and rX has no relationship
    // at all.
    const std::string out = conversion.body(
        "<w:p>" + drawing("rA") + drawing("rB") + drawing("rA") + drawing("rC") + drawing("rD") + drawing("rX") +
        R"(<w:hyperlink w:anchor="top"><w:r><w:t>in</w:t></w:r></w:hyperlink>)"
        R"(<w:hyperlink r:id="rL" w:tooltip="tip"><w:r><w:t>out</w:t></w:r></w:hyperlink></w:p>)");
    const std::string png = base::base64_encode(kPng);
    // Shape ids start at 1025 and grow with each picture, independently of the image name, so a
    // repeated image still gets a shape id of its own.
    const auto shape = [](int n, std::string_view name) {
        return R"(<v:shape id="_x0000_i)" + std::to_string(n) +
               R"(" style="width:72pt;height:36pt" coordsize="21600,21600" o:spt="75" path="m0,0l0,21600,21600,21600,21600,0xe" filled="f" stroked="f" alt="Logo"><v:imagedata src=")" +
               std::string(name) + R"(" o:title="Logo"/></v:shape>)";
    };
    const auto bin = [&](std::string_view name) {
        return R"(<w:binData w:name=")" + std::string(name) + R"(" xml:space="preserve">)" + png + "</w:binData>";
    };
    // The third picture has a new shape, 1027, but refers back to 03000001.png without repeating
    // the data. The extension is taken from the part name in lower case, JPEG giving .jpeg. The
    // webp picture and the unresolved one leave empty runs.
    EXPECT_EQ(out, "<w:p>"
                   "<w:r><w:pict>" + bin("wordml://03000001.png") + shape(1025, "wordml://03000001.png") + "</w:pict></w:r>"
                   "<w:r><w:pict>" + bin("wordml://03000002.png") + shape(1026, "wordml://03000002.png") + "</w:pict></w:r>"
                   "<w:r><w:pict>" + shape(1027, "wordml://03000001.png") + "</w:pict></w:r>"
                   "<w:r><w:pict>" + bin("wordml://03000003.jpeg") + shape(1028, "wordml://03000003.jpeg") + "</w:pict></w:r>"
                   "<w:r/><w:r/>"
                   R"(<w:hlink w:bookmark="top"><w:r><w:t>in</w:t></w:r></w:hlink>)"
                   R"(<w:hlink w:dest="https://example.org/" w:screenTip="tip"><w:r><w:t>out</w:t></w:r></w:hlink>)"
                   "</w:p>");

    // Content controls are unwrapped and keep their content, but smart tags, custom XML and math
    // go together with the text inside them. An embedded object is removed without taking its run
    // along. For alternate content the Fallback branch is converted, giving "old" and not "new".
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
    // The target of h3 is absent from the part table, so its reference must disappear without
    // leaving an empty w:hdr.
    parts["word/_rels/document.xml.rels"] = shared(rels_xml(
        R"(<Relationship Id="h1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(<Relationship Id="h2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header2.xml"/>)"
        R"(<Relationship Id="h3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="missing.xml"/>)"));
    Conversion conversion(std::move(parts));
    // The references are interleaved with the page settings to prove that headers are gathered to
    // the front, while the other children keep their relative order. The type "default" is
    // respelled "odd"; "first" stays.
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
    // Each step descends into the node it has just added. The pointer stays valid because a child
    // list is never extended again once the loop has moved below it.
    for (int i = 0; i < 300; ++i) {
        at->children.emplace_back(XmlNode{.name = "w:p"});
        at = at->children.back().element();
    }
    Conversion conversion;
    // The walk starts at depth 1, as in Conversion::body, and the expected count below depends on
    // that number.
    const auto out = wordml_convert_children(conversion.context, root, {}, "w:body", 1);
    std::size_t levels = 0;
    // Every node has at most one child, so following the first child measures the whole depth; an
    // empty result counts as zero levels.
    for (const XmlNode* node = out.empty() ? nullptr : out[0].element(); node;
         node = node->children.empty() ? nullptr : node->children[0].element())
        ++levels;
    // The starting depth uses up one level of the bound, hence the minus one. The 300 levels built
    // above have to exceed kMaxWordMlDepth, or nothing would be cut and the count would be 300.
    EXPECT_EQ(levels, kMaxWordMlDepth - 1);
}

}  // namespace
}
