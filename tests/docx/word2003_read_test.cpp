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

// The prefix w is bound to another namespace here than in kDocxNamespaces, so a w:p in the input
// and a w:p in the output are different elements despite their equal spelling.
constexpr std::string_view kWordMlNamespaces =
    " xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\""
    " xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\""
    " xmlns:aml=\"http://schemas.microsoft.com/aml/2001/core\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// A failure is recorded but does not stop the test; the empty table then makes the later checks
// fail instead of reading a missing result.
PartTable read_ok(std::string_view text)
{
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    auto parts = read_wordml2003(bytes);
    EXPECT_TRUE(parts) << (parts ? "" : parts.error().message());
    return parts ? *parts : PartTable{};
}

// A missing part and a null one both give "(none)", so comparing against that text tests whether a
// part exists. A part that is there but empty gives an empty string.
std::string part_text(const PartTable& parts, std::string_view name)
{
    const base::Bytes* bytes = find_part(parts, name);
    return bytes && *bytes ? text_of(**bytes) : std::string("(none)");
}

// Serialises the children of w:body without the root, which keeps the root's namespace
// declarations out of the expected texts.
std::string body_of(const PartTable& parts)
{
    auto root = read_xml_part(parts, "word/document.xml");
    if (!root || !*root || !(*root)->child("w:body"))
        return "(none)";
    std::string out;
    // A child is either an element or text; text is escaped again so that the result stays markup.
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
    // The wx:sect wrapper must vanish while its paragraph stays, as the check of the body shows.
    const PartTable parts = read_ok(word_document("<w:body><wx:sect><w:p><w:r><w:t>Hi</w:t></w:r></w:p></wx:sect></w:body>"));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : parts)
        names.push_back(name);
    // The content types, both relationship parts and the styles are made even though the input has
    // none of them.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               "word/document.xml", "word/styles.xml"}));
    EXPECT_EQ(body_of(parts), "<w:p><w:r><w:t>Hi</w:t></w:r></w:p>");
    // The root of the styles closes itself right after its attributes, so no style is invented.
    EXPECT_TRUE(part_text(parts, "word/styles.xml").ends_with("\"w14 w15 wp14\"/>"));

    const std::string hello = word_document("<w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p></w:body>");
    // Goes all the way from the bytes to the document model, where the checks above stop at the
    // package parts.
    auto document = read_single_xml(std::vector<std::uint8_t>(hello.begin(), hello.end()));
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_EQ(doc::story_plain_text(*document, doc::StoryRef::body(), doc::PlainTextMode::Visible), "Hello");

    // The namespace is right but the root is not w:wordDocument, so the reader must refuse it and
    // name the root it found.
    const std::string other = "<w:document xmlns:w=\"" + std::string(kWordMl2003Namespace) + "\"/>";
    auto refused = read_wordml2003(std::vector<std::uint8_t>(other.begin(), other.end()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "not a Word document: root element is w:document");
}

TEST(WordMlReader, Pictures)
{
    const std::string png = base::base64_encode(kPng);
    // Line breaks and spaces inside the base64 data must be skipped, since the same picture is
    // expected back from it.
    std::string broken = png;
    broken.insert(4, "\n");
    broken.insert(9, "\r\n ");
    const std::string jpeg = base::base64_encode(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0});
    // These bytes match no known picture signature, so the extension has to come from the name.
    const std::string plain = base::base64_encode(std::vector<std::uint8_t>{1, 2, 3});
    // The data and the shape are tied together only by the name, given once in w:name and once in
    // src.
    const auto pict = [](std::string_view bin_name, std::string_view data) {
        return R"(<w:r><w:pict><w:binData w:name=")" + std::string(bin_name) + R"(">)" + std::string(data) +
               R"(</w:binData><v:shape><v:imagedata src=")" + std::string(bin_name) + R"(" o:title=""/></v:shape></w:pict></w:r>)";
    };
    std::vector<std::string> warnings;
    // The sink lambda captures nothing, so it reaches the local list through this static pointer.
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
    // The sink writes into a local vector, so it has to be removed before the test ends.
    set_warning_sink(nullptr);
    // The repeated name is dropped without a warning; only the undecodable picture is reported.
    EXPECT_EQ(warnings, (std::vector<std::string>{"wordml2003: skipping picture bad.png: invalid base64"}));
    EXPECT_EQ(part_text(parts, "word/media/image1.png"), text_of(kPng));
    EXPECT_EQ(part_text(parts, "word/media/image2.png"), text_of(kPng));
    EXPECT_NE(part_text(parts, "word/media/image3.tiff"), "(none)");
    // The extensions "xml" and "abcdef" are not taken over from the names; both pictures fall back
    // to "bin".
    EXPECT_NE(part_text(parts, "word/media/image4.bin"), "(none)");
    EXPECT_NE(part_text(parts, "word/media/image5.bin"), "(none)");
    EXPECT_NE(part_text(parts, "word/media/image6.jpeg"), "(none)");
    const std::string rels = part_text(parts, "word/_rels/document.xml.rels");
    EXPECT_NE(rels.find(R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png")"),
              std::string::npos);
    const std::string body = body_of(parts);
    // Both shapes naming "wordml://1.png" point at the first picture, whatever the second data was.
    const std::string first = R"(<v:imagedata src="wordml://1.png" o:title="" r:id="rId1"/>)";
    // The first and last matches differ only if the text occurs at least twice.
    EXPECT_NE(body.find(first), body.rfind(first));
    // The shape of the skipped picture stays, without an r:id, so no reference points to a part
    // that does not exist.
    EXPECT_NE(body.find(R"(<v:imagedata src="bad.png" o:title=""/>)"), std::string::npos);
    const std::string types = part_text(parts, "[Content_Types].xml");
    // One entry per extension, sorted, although two pictures each use "bin" and "png".
    EXPECT_NE(types.find(R"(<Default Extension="bin" ContentType="application/octet-stream"/><Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="png" ContentType="image/png"/><Default Extension="tiff" ContentType="application/octet-stream"/>)"),
              std::string::npos)
        << types;
}

// Runs many inline rules through one paragraph, followed by two sections. Comments, notes, headers
// and footers move out into parts of their own and leave references behind in the body.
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
    // Ids that read as numbers keep their spelling, as "+12" and "-3" do, while "1x" and the one
    // too large for an integer become 0. The formatting annotation goes together with its run.
    // Footnotes and endnotes share one counter, giving 1 and 2, and the separator note takes no
    // number. The section properties between the paragraphs are dropped; the last ones stay, with
    // the header and footer references moved ahead of the page size and "odd" renamed to
    // "default".
    EXPECT_EQ(body_of(parts),
              R"(<w:p><w:bookmarkStart w:id="+12" w:name="b"/><w:bookmarkEnd w:id="0"/><w:commentRangeStart w:id="0"/>)"
              R"(<w:ins w:id="-3" w:author="A" w:date="D"><w:r><w:t>in</w:t></w:r></w:ins>)"
              R"(<w:r><w:commentReference w:id="5"/></w:r><w:r><w:footnoteReference w:id="1"/></w:r>)"
              R"(<w:r><w:endnoteReference w:id="2"/></w:r><w:r><w:rPr><w:rFonts w:hAnsi="X" w:eastAsia="Y"/></w:rPr></w:r>)"
              R"(<w:hyperlink r:id="rId1" w:anchor="b" w:tooltip="t" w:tgtFrame="_blank"><w:r><w:t>l</w:t></w:r></w:hyperlink>)"
              R"(<w:pPr><w:numPr><w:ilvl w:val="2"/><w:numId w:val="7"/></w:numPr></w:pPr></w:p><w:p/>)"
              R"(<w:sectPr><w:headerReference w:type="default" r:id="rId2"/><w:footerReference w:type="first" r:id="rId3"/>)"
              R"(<w:pgSz w:w="2"/></w:sectPr>)");
    // The content of the comment lands here under the same id 5 that the body's reference carries.
    EXPECT_NE(part_text(parts, "word/comments.xml")
                  .find(R"(<w:comment w:id="5" w:author="B" w:initials="b"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>)"),
              std::string::npos);
    EXPECT_NE(part_text(parts, "word/footnotes.xml").find(R"(<w:footnote w:id="1"><w:p>)"), std::string::npos);
    EXPECT_NE(part_text(parts, "word/endnotes.xml").find(R"(<w:endnote w:id="2"><w:p>)"), std::string::npos);
    EXPECT_NE(part_text(parts, "word/header1.xml").find("<w:t>h</w:t>"), std::string::npos);
    // Headers and footers share one counter as well, so the footer after header1 is footer2.
    EXPECT_NE(part_text(parts, "word/footer2.xml"), "(none)");
    const std::string rels = part_text(parts, "word/_rels/document.xml.rels");
    // Ids go first to what the body refers to, in the order met: the link, the header and the
    // footer. The styles follow with rId4 and the comments come later, so adding a link to the
    // input shifts these numbers.
    for (const std::string_view wanted :
         {R"(Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.org/" TargetMode="External")",
          R"(Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml")",
          R"(Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml")",
          R"(Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml")"}) {
        SCOPED_TRACE(wanted);
        EXPECT_NE(rels.find(wanted), std::string::npos) << rels;
    }
    const std::string types = part_text(parts, "[Content_Types].xml");
    // Headers and footers are declared by part name, unlike the pictures, which are covered by
    // extension.
    EXPECT_NE(types.find(R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/><Override PartName="/word/footer2.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>)"),
              std::string::npos)
        << types;
}

// Covers what stands outside the body: properties, fonts, lists and styles. The body is empty, so
// these parts must come about without any text that uses them.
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
    // The definitions come before the w:num elements, although the input has the lists first. The
    // number formats are read with spaces and a plus sign allowed: " 4 " gives lowerLetter and
    // "+23" bullet, while 8 and -1 fall back to decimal. List 2 names no definition, so no w:num
    // follows the first, and the unknown w:other is left out of the override's list.
    EXPECT_NE(numbering.find(
                  R"(<w:abstractNum w:abstractNumId="0"><w:nsid w:val="1A"/><w:multiLevelType w:val="hybridMultilevel"/><w:tmpl w:val="9"/>)"
                  R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1."/></w:lvl>)"
                  R"(<w:lvl w:ilvl="1"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="2"><w:numFmt w:val="decimal"/></w:lvl>)"
                  R"(<w:lvl w:ilvl="3"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
                  R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="2"/></w:lvlOverride></w:num></w:numbering>)"),
              std::string::npos)
        << numbering;
    const std::string styles = part_text(parts, "word/styles.xml");
    // The default fonts become the document defaults, with fareast and h-ansi renamed to eastAsia
    // and hAnsi. The value "on" is written as "1", sz-cs turns into szCs, and the wx:uiName hint
    // disappears.
    EXPECT_NE(styles.find(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:eastAsia="PMingLiU" w:hAnsi="Calibri"/></w:rPr></w:rPrDefault></w:docDefaults>)"
                          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:szCs w:val="22"/></w:rPr></w:style></w:styles>)"),
              std::string::npos)
        << styles;
    // An exact match, so it also shows that the page count is left out. The title loses its outer
    // spaces, and the ampersand in the author is escaped again.
    EXPECT_EQ(part_text(parts, "docProps/core.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
              "<dc:title>T</dc:title><dc:creator>A &amp; B</dc:creator><cp:revision>2</cp:revision></cp:coreProperties>");
}

// Stories beyond the limit are dropped without failing the read, as read_ok still expects success.
TEST(WordMlReader, StoriesStopAtTheirBound)
{
    std::string body = "<w:body><w:p>";
    // The "<=" makes one comment more than the limit, the smallest input that goes past it.
    for (std::int64_t i = 0; i <= kMaxWordMlStories; ++i)
        body += R"(<w:r><aml:annotation aml:id="1" w:type="Word.Comment"/></w:r>)";
    body += "</w:p></w:body>";
    const PartTable parts = read_ok(word_document(body));
    const std::string text = body_of(parts);
    std::size_t references = 0;
    // Each reference closes itself, so its name occurs once and the count of matches is the count
    // of elements. Exactly the limit must remain: the last allowed comment is kept and the surplus
    // one leaves no reference.
    for (auto at = text.find("w:commentReference"); at != std::string::npos; at = text.find("w:commentReference", at + 1))
        ++references;
    EXPECT_EQ(references, static_cast<std::size_t>(kMaxWordMlStories));
}

}  // namespace
}
