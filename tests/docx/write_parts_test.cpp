/*
 * Checks the settings, theme, document property and comment parts of a written package. Some tests
 * call the writer of a single part and inspect the string it returns; others run write_story and
 * pick parts out of the result by name, which also shows how parts relate, such as a relationship
 * part and its owner. One test saves and reloads a document to compare the math settings. Source
 * data that the model does not hold as fields is planted in the passthrough map under the keys the
 * writers look up.
 */
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::docx {
namespace {

// Gives an empty string when no part has the name, so a missing part shows up as a failed text
// check in the caller.
std::string part_text(const DocxParts& parts, std::string_view name)
{
    for (const auto& part : parts)
        if (part.name == name)
            return std::string(part.bytes.begin(), part.bytes.end());
    return {};
}

// Stores the text as raw bytes in the passthrough map. An entry already under the key is replaced.
void keep(doc::Document& d, std::string key, std::string_view text)
{
    d.passthrough.make_mut().insert_or_assign(std::move(key),
                                              base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end())));
}

doc::BlockList story(std::string_view text)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::paragraph_from_text(text, {})));
    return blocks;
}

bool contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

TEST(WriteSettings, WritesTheSettingsOfANewDocument)
{
    RelationshipRegistry rels;
    // The registry is an output: the writer adds the relationships that the settings refer to. A
    // new document needs none, so it must still be empty afterwards.
    const std::string xml = write_settings_part(doc::new_document(), rels, false, false);
    EXPECT_TRUE(contains(xml, "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>"
                              "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:footnotePr></w:footnotePr>"
                              "<w:endnotePr></w:endnotePr><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                              "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"))
        << xml;
    EXPECT_TRUE(rels.empty());
}

TEST(WriteSettings, WritesMathSettingsLastAndReadsThemBack)
{
    struct Case {
        const char* name;
        doc::MathProps math;
        const char* xml;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Indents are written in twips. 0.025 points is half a twip and gives 1, and 5000 points would
    // be 100000 twips but is capped at 31680. NaN falls back to the default of 1440 and not to 0.
    // When wrapping to the right is on, the indent of 10 is not written, since wrapRight takes the
    // place of wrapIndent.
    const Case cases[] = {
        {"defaults", {}, "<m:mathPr><m:brkBin m:val=\"before\"/><m:brkBinSub m:val=\"--\"/><m:wrapIndent m:val=\"1440\"/></m:mathPr>"},
        {"wrap right replaces the indent",
         {doc::MathBreakBin::Repeat, doc::MathBreakBinSub::PlusMinus, 10, true},
         "<m:mathPr><m:brkBin m:val=\"repeat\"/><m:brkBinSub m:val=\"+-\"/><m:wrapRight/></m:mathPr>"},
        {"indent rounds half away from zero",
         {doc::MathBreakBin::After, doc::MathBreakBinSub::MinusPlus, 0.025f, false},
         "<m:brkBin m:val=\"after\"/><m:brkBinSub m:val=\"-+\"/><m:wrapIndent m:val=\"1\"/>"},
        {"indent clamped", {doc::MathBreakBin::Before, doc::MathBreakBinSub::MinusMinus, 5000, false}, "<m:wrapIndent m:val=\"31680\"/>"},
        {"indent not a number", {doc::MathBreakBin::Before, doc::MathBreakBinSub::MinusMinus, nan, false}, "<m:wrapIndent m:val=\"1440\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = doc::new_document();
        d.settings.make_mut().math = c.math;
        RelationshipRegistry rels;
        const std::string xml = write_settings_part(d, rels, false, false);
        EXPECT_TRUE(contains(xml, c.xml)) << xml;
        // The math settings must follow w:compat directly and close the settings element. These
        // needles fail if anything comes between.
        EXPECT_TRUE(contains(xml, "</w:compat><m:mathPr>") && contains(xml, "</m:mathPr></w:settings>")) << xml;
    }

    auto d = doc::new_document();
    // 36 points is exactly 720 twips, so the value survives the conversion both ways and the
    // structs can be compared for equality.
    const doc::MathProps math{doc::MathBreakBin::After, doc::MathBreakBinSub::MinusPlus, 36, false};
    d.settings.make_mut().math = math;
    const auto back = read_docx(write_docx(d).value()).value();
    ASSERT_TRUE(back.settings->math.has_value());
    EXPECT_EQ(*back.settings->math, math);
}

TEST(WriteSettings, LinksTheAttachedTemplateFromItsOwnRelationships)
{
    doc::Document d = doc::new_document();
    // The surrounding spaces are trimmed before the name becomes the relationship target.
    d.settings.make_mut().attachedTemplate = "  Normal.dotm ";
    // With a protection kind of none the stored hash still brings out the element, enforced but
    // without naming a kind of editing.
    d.settings.make_mut().protection = "none";
    // Only known attribute names get through, so w:other is dropped, and they come out in the
    // writer's own order: the hash precedes the salt although the salt is listed first here.
    d.settings.make_mut().protectHash = {{"w:salt", "s"}, {"w:other", "x"}, {"w:hash", "h"}};
    const DocxParts parts = write_story(d).value();
    const std::string xml = part_text(parts, "word/settings.xml");
    EXPECT_TRUE(contains(xml, "<w:attachedTemplate r:id=\"rId1\"/>"));
    EXPECT_TRUE(contains(xml, "<w:documentProtection w:enforcement=\"1\" w:hash=\"h\" w:salt=\"s\"/>"));
    // The settings part has its own relationship file. Its ids are separate from those of the main
    // document, which is why the template gets rId1.
    const std::string rels = part_text(parts, "word/_rels/settings.xml.rels");
    EXPECT_TRUE(contains(rels, "Target=\"Normal.dotm\" TargetMode=\"External\""));
    std::size_t rels_at = 0, settings_at = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == "word/_rels/settings.xml.rels")
            rels_at = i;
        if (parts[i].name == "word/settings.xml")
            settings_at = i;
    }
    // The relationship part must come immediately before the part it belongs to. If neither were
    // found, both positions would stay 0 and the comparison would fail.
    EXPECT_EQ(rels_at + 1, settings_at);
}

TEST(WriteTheme, KeepsTheSourceFontSchemeWithTheDocumentFonts)
{
    doc::Document d = doc::new_document();
    d.settings.make_mut().majorFont = "Amiri";
    // Without a kept source theme the font scheme is generated, with the document's heading font
    // in place.
    EXPECT_TRUE(contains(write_theme_part(d), "<a:majorFont><a:latin typeface=\"Amiri\"/><a:ea typeface=\"\"/>"));
    // From here on a source theme is available, and its font scheme is the base for the output.
    // The scheme name, the panose attribute and the per-script fonts stay, while the latin
    // typefaces are replaced by those of the document.
    keep(d, "scribova:theme.orig",
         "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
         "<a:fontScheme name=\"Kept\"><a:majorFont><a:latin typeface=\"Old\" panose=\"1\"/>"
         "<a:font script=\"Arab\" typeface=\"Times New Roman\"/></a:majorFont><a:minorFont><a:latin typeface=\"Old\"/>"
         "</a:minorFont></a:fontScheme></a:themeElements></a:theme>");
    const std::string xml = write_theme_part(d);
    EXPECT_TRUE(contains(xml, "<a:fontScheme name=\"Kept\">")) << xml;
    EXPECT_TRUE(contains(xml, "<a:latin panose=\"1\" typeface=\"Amiri\"/>")) << xml;
    EXPECT_TRUE(contains(xml, "script=\"Arab\""));
    // The body font was not set in this test, so the minor typeface takes the default of a new
    // document and not the Old from the source theme.
    EXPECT_TRUE(contains(xml, "<a:latin typeface=\"Aptos\"/>"));
}

TEST(WriteDocProps, LeavesOutPersonalInformation)
{
    doc::Document d = doc::new_document();
    d.core.make_mut().creator = "Ann";
    d.core.make_mut().title = "T";
    d.core.make_mut().revision = 3;
    // Each kept property is a line of name, tab and value. Both kinds of line ending are accepted
    // without leaking into the value, and the line without a tab adds nothing between Company and
    // HyperlinkBase in the output.
    keep(d, "scribova:app.kept", "Company\tACME\r\nTotalTime\t5\nno tab\nHyperlinkBase\thttp://x/\n");
    std::string core = write_core_props_part(d);
    EXPECT_TRUE(contains(core, "<dc:title>T</dc:title><dc:creator>Ann</dc:creator><cp:revision>3</cp:revision>"));
    std::string app = write_app_props_part(d);
    EXPECT_TRUE(contains(app, "<Application>Norvel Calvera</Application>"));
    EXPECT_TRUE(contains(app, "<DocSecurity>0</DocSecurity><Company>ACME</Company><HyperlinkBase>http://x/"
                              "</HyperlinkBase></Properties>"))
        << app;
    // The flag is looked at while writing. The model and the kept lines still hold the creator and
    // the company, but neither may reach the output.
    d.settings.make_mut().removePersonalInfo = true;
    EXPECT_FALSE(contains(write_core_props_part(d), "Ann"));
    EXPECT_FALSE(contains(write_app_props_part(d), "ACME"));
}

TEST(WriteComments, NumbersParagraphIdsAndDurableIds)
{
    doc::Document d = doc::new_document();
    // Stores the blocks as a part of their own and then enters a comment record that points to it.
    // The durable id keeps its default unless one is given.
    auto add_comment = [&](std::uint32_t id, doc::BlockList blocks, std::optional<std::string> durable) {
        doc::Comment c;
        c.part = doc::add_part(d, doc::PartKind::Comment, std::move(blocks)).value();
        if (durable)
            c.durableId = *durable;
        d.comments.make_mut().insert_or_assign(id, c);
    };
    // The first and the last comment carry the same durable id in different letter case. Ids are
    // compared as hexadecimal values, so the last one counts as a duplicate.
    add_comment(5, story("one"), "1A2B");
    add_comment(9, {}, std::nullopt);
    add_comment(12, story("three"), "1a2b");
    // The comment without text still got an empty paragraph from add_part; take it away again.
    d.parts.make_mut().find(d.comments->find(9)->second.part)->second.blocks.clear();
    const DocxParts parts = write_story(d).value();
    const std::string comments = part_text(parts, "word/comments.xml");
    EXPECT_TRUE(contains(comments, "<w:comment w:id=\"5\" w:author=\"Unknown\"><w:p w14:paraId=\"10000001\" "
                                   "w14:textId=\"77777777\">"));
    // The third comment gets 10000003 although the empty paragraph written for comment 9 carries
    // no id, so 10000002 is skipped.
    EXPECT_TRUE(contains(comments, "w14:paraId=\"10000003\""));
    EXPECT_TRUE(contains(comments, "<w:comment w:id=\"9\" w:author=\"Unknown\"><w:p/></w:comment>"));
    const std::string ids = part_text(parts, "word/commentsIds.xml");
    // A stored durable id is padded to eight upper-case digits, so 1A2B becomes 00001A2B.
    EXPECT_TRUE(contains(ids, "w16cid:paraId=\"10000001\" w16cid:durableId=\"00001A2B\""));
    // The duplicate is replaced by a generated id. Durable ids are numbered apart from paragraph
    // ids, so 10000001 may occur in both roles.
    EXPECT_TRUE(contains(ids, "w16cid:paraId=\"10000003\" w16cid:durableId=\"10000001\""));
}

}  // namespace
}
