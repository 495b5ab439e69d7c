/*
 * Checks that settings which a document carries but the model does not hold survive a load and a
 * save. The tests go from the parts to the whole: the decision to keep a stored settings part, the
 * scan that finds its top-level children, the merge of stored and generated text, and last the
 * trip from a zip package through read_docx and write_story. The settings() helper wraps bare
 * child elements in one shared root, so that the tables list just the children and results compare
 * as whole strings.
 */
#include "doc/construct.h"
#include "docx/read/read_docx.h"
#include "docx/package/settings_merge.h"
#include "docx/write/write_docx.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

// The root declares just w, m and r, yet cases below use w14 and w15 children and expect them to
// be handled by their written names. The text must end in the root's closing bracket: the
// self-closing cases cut off that last character and add "/>", and the scan test takes its length
// as the start of the content.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
constexpr std::string_view kTail = "</w:settings>";
// Differs from kMode14 in the value alone, so the merged text shows which side the mode came from.
constexpr std::string_view kMode15 =
    "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/>";
constexpr std::string_view kMode14 =
    "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"14\"/>";

std::string settings(std::string_view children) { return std::string(kHead) + std::string(children) + std::string(kTail); }

// A part is worth keeping when it has at least one child the model cannot write again. The last
// three cases do hold an unmodelled child and still expect false, because text that cannot be
// scanned could not be merged later either.
TEST(SettingsNeedKeeping, KeepsOnlyPartsWithSettingsTheModelDoesNotRead)
{
    struct Case {
        std::string label;
        std::string xml;
        bool keep;
    };
    // Zoom and the math element count as modelled here, and so does a compat element with nothing
    // in it but the compatibility mode. One more setting inside compat turns the answer to true.
    const Case cases[] = {
        {"modelled children only",
         settings("<w:zoom w:percent=\"90\"/><w:trackRevisions/><w:defaultTabStop w:val=\"720\"/><m:mathPr/>"), false},
        {"a compat holding only the mode", settings("<w:compat>" + std::string(kMode15) + "</w:compat>"), false},
        {"an empty compat", settings("<w:compat/>"), false},
        {"a compat with another setting",
         settings("<w:compat><w:doNotExpandShiftReturn/>" + std::string(kMode15) + "</w:compat>"), true},
        {"an unmodelled child", settings("<w:proofState w:spelling=\"clean\"/>"), true},
        {"a w14 child", settings("<w14:docId w14:val=\"1\"/>"), true},
        {"a self-closing root", std::string(kHead.substr(0, kHead.size() - 1)) + "/>", false},
        {"not UTF-8", settings("<w:proofState w:spelling=\"\xFF\"/>"), false},
        {"a CDATA section", settings("<w:proofState><![CDATA[x]]></w:proofState>"), false},
        {"an unclosed child", settings("<w:rsids><w:rsid/>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(settings_need_keeping(c.xml), c.keep);
    }
}

// Each child is reported with its name and a byte range that covers the whole element, closing tag
// included. Nested elements such as w:rsid and w:y belong to their parent's range and get no entry
// of their own.
TEST(ScanSettingsChildren, FindsTheTopLevelChildren)
{
    // The space, the comment and the processing instruction between the children must be skipped
    // without ending the scan or showing up as children.
    const std::string xml = settings("<w:zoom w:percent=\"90\"/> <!-- note --><w:rsids><w:rsid w:val=\"1\"/>"
                                     "<w:x><w:y/></w:x></w:rsids><?pi x?><w:compat></w:compat>");
    const auto scan = scan_settings_children(xml);
    ASSERT_TRUE(scan);
    std::vector<std::string> texts;
    for (const auto& child : scan->children)
        texts.push_back(child.name + " " + xml.substr(child.start, child.end - child.start));
    EXPECT_EQ(texts, (std::vector<std::string>{"w:zoom <w:zoom w:percent=\"90\"/>",
                                               "w:rsids <w:rsids><w:rsid w:val=\"1\"/><w:x><w:y/></w:x></w:rsids>",
                                               "w:compat <w:compat></w:compat>"}));
    // The content range runs from just after the root's opening tag to just before its closing
    // tag, so text put at either end stays inside the root.
    EXPECT_EQ(scan->contentStart, kHead.size());
    EXPECT_EQ(scan->contentEnd, xml.size() - kTail.size());
}

// The scan returns nothing rather than a partial list. The inputs are a wrong root, a root left
// open, stray closing tags, a DOCTYPE inside the root, a comment that swallows the rest, and a
// child still open when the root closes.
TEST(ScanSettingsChildren, RefusesTextItCannotWalkSafely)
{
    for (std::string_view xml : {"<w:other/>", "<w:settings>", "<w:settings><w:a></w:a></w:b></w:b></w:settings>",
                                 "<w:settings><!DOCTYPE x></w:settings>", "<w:settings><!-- open</w:settings>",
                                 "<w:settings><w:a></w:settings>"}) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(scan_settings_children(xml));
    }
}

// An unmodelled child stays as stored. A modelled child takes the generated text in the stored
// place, and goes away when the generated part lacks it. Zoom and the math element are exceptions:
// a stored one wins over the generated one, and of the two only the math element is inserted when
// the stored part has none.
TEST(MergeSettings, CarriesUnmodelledSettingsAndTakesTheModelledOnesFromTheModel)
{
    // All three texts are bare children; the loop wraps them in the same root, so a difference can
    // only come from the children.
    struct Case {
        std::string label;
        std::string stored;
        std::string generated;
        std::string merged;
    };
    const std::string compat = "<w:compat>" + std::string(kMode15) + "</w:compat>";
    // A new child goes in by schema order: w:defaultTabStop lands between w:trackRevisions and
    // w:characterSpacingControl, and ahead of a w15 element that the schema order does not know. A
    // child with an r:id is dropped, since the merge works on two texts alone and cannot bring the
    // relationship along. Inside compat only the mode setting changes; its neighbours keep their
    // order.
    const Case cases[] = {
        {"an unmodelled child keeps its place", "<w:zoom w:percent=\"90\"/><w:proofState w:spelling=\"clean\"/>" + compat,
         "<w:zoom w:percent=\"100\"/>" + compat,
         "<w:zoom w:percent=\"90\"/><w:proofState w:spelling=\"clean\"/>" + compat},
        {"a modelled child the model dropped is removed", "<w:mirrorMargins/><w:proofState/>", "", "<w:proofState/>"},
        {"a replaced child takes the stored place", "<w:proofState/><w:trackRevisions w:val=\"0\"/><w:docVars/>",
         "<w:trackRevisions/>", "<w:proofState/><w:trackRevisions/><w:docVars/>"},
        {"a generated zoom is never inserted", "<w:proofState/>", "<w:zoom w:percent=\"100\"/>", "<w:proofState/>"},
        {"a stored math element wins", "<w:proofState/><m:mathPr><m:brkBin m:val=\"after\"/></m:mathPr>",
         "<m:mathPr><m:brkBin m:val=\"before\"/></m:mathPr>",
         "<w:proofState/><m:mathPr><m:brkBin m:val=\"after\"/></m:mathPr>"},
        {"a math element the part lacks is inserted", "<w:proofState/><w:rsids/>", "<m:mathPr/>",
         "<w:proofState/><w:rsids/><m:mathPr/>"},
        {"inserted in schema order", "<w:proofState/><w:trackRevisions/><w:characterSpacingControl w:val=\"x\"/>",
         "<w:trackRevisions/><w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>",
         "<w:proofState/><w:trackRevisions/><w:defaultTabStop w:val=\"720\"/>"
         "<w:characterSpacingControl w:val=\"doNotCompress\"/>"},
        {"inserted before an element outside the schema", "<w:proofState/><w15:chartTrackingRefBased/>",
         "<w:defaultTabStop w:val=\"720\"/>", "<w:proofState/><w:defaultTabStop w:val=\"720\"/><w15:chartTrackingRefBased/>"},
        {"a child naming a relationship is dropped", "<w:mailMerge><w:dataSource r:id=\"rId1\"/></w:mailMerge><w:proofState/>",
         "", "<w:proofState/>"},
        {"comments between children go, comments inside stay", "<w:proofState/><!-- gone --><w:rsids><!-- kept --></w:rsids>",
         "", "<w:proofState/><w:rsids><!-- kept --></w:rsids>"},
        {"the compatibility mode is merged",
         "<w:compat><w:doNotExpandShiftReturn/>" + std::string(kMode14) + "<w:compatSetting w:name=\"other\"/></w:compat>",
         compat,
         "<w:compat><w:doNotExpandShiftReturn/>" + std::string(kMode15) + "<w:compatSetting w:name=\"other\"/></w:compat>"},
        {"a missing compatibility mode is added", "<w:compat><w:doNotExpandShiftReturn/></w:compat>", compat,
         "<w:compat><w:doNotExpandShiftReturn/>" + std::string(kMode15) + "</w:compat>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The merge returns an optional, and an empty one never equals a string, so a refused
        // merge fails here too.
        EXPECT_EQ(merge_settings(settings(c.stored), settings(c.generated)), settings(c.merged));
    }
}

// Giving up is an empty optional, which differs from a merge whose result has no children.
TEST(MergeSettings, GivesUpWhenTheMergeCannotBeSafe)
{
    // This root declares w alone, so an m element put into it would use an undeclared prefix and
    // the part would no longer be namespace-valid XML.
    const std::string no_math_ns = "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                   "<w:proofState/></w:settings>";
    struct Case {
        std::string label;
        std::string stored;
        std::string generated;
    };
    // A self-closing compat or root has no closing tag in front of which a child could be
    // inserted. In the last case the byte C3 opens a two-byte UTF-8 sequence, but a quote follows
    // it instead of a continuation byte.
    const Case cases[] = {
        {"a self-closing stored compat", settings("<w:compat/>"),
         settings("<w:compat>" + std::string(kMode15) + "</w:compat>")},
        {"an undeclared math prefix", no_math_ns, settings("<m:mathPr/>")},
        {"a CDATA section", settings("<w:rsids><![CDATA[x]]></w:rsids>"), settings("")},
        {"a self-closing stored root", std::string(kHead.substr(0, kHead.size() - 1)) + "/>", settings("")},
        {"stored text not UTF-8", settings("<w:proofState w:x=\"\xC3\"/>"), settings("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(merge_settings(c.stored, c.generated), std::nullopt);
    }
    // The same stored text accepts a w child, so the missing math namespace matters only when a
    // math element has to be inserted.
    EXPECT_EQ(merge_settings(no_math_ns, settings("<w:trackRevisions/>")),
              "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
              "<w:proofState/><w:trackRevisions/></w:settings>");
}

// The index is the sort key for inserting children. w:listSeparator is at 97 and a name outside
// the schema gets 98, so a modelled child is placed before it. Adding or removing a schema name
// shifts these numbers.
TEST(SettingsSchemaIndex, PlacesNamesOutsideTheSchemaLast)
{
    EXPECT_EQ(settings_schema_index("w:writeProtection"), 0u);
    EXPECT_EQ(settings_schema_index("m:mathPr"), 83u);
    EXPECT_EQ(settings_schema_index("sl:schemaLibrary"), 93u);
    EXPECT_EQ(settings_schema_index("w:listSeparator"), 97u);
    EXPECT_EQ(settings_schema_index("w14:docId"), 98u);
}

// A part that is not there comes back as an empty string, so the caller's checks on the text fail
// instead of the lookup.
std::string part_text(const DocxParts& parts, std::string_view name)
{
    for (const auto& part : parts)
        if (part.name == name)
            return std::string(part.bytes.begin(), part.bytes.end());
    return {};
}

// The settings part hangs on the document's own relationships, and its target is relative to the
// word folder. Both relationship parts can use rId1, because ids need to be unique only within one
// part.
std::vector<std::uint8_t> package_with_settings(std::string_view settings_xml)
{
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return test::make_zip({
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/>"
                        "</Relationships>"},
        {"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:body><w:p/></w:body></w:document>"},
        {"word/_rels/document.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                         "<Relationship Id=\"rId1\" Type=\"" + rel + "settings\" Target=\"settings.xml\"/>"
                                         "</Relationships>"},
        {"word/settings.xml", std::string(settings_xml)},
    });
}

TEST(MergeSettings, KeepsUnknownSettingsAcrossAReadAndASave)
{
    const std::string stored = settings("<w:zoom w:percent=\"120\"/><w:proofState w:spelling=\"clean\" w:grammar=\"dirty\"/>"
                                        "<w:trackRevisions/><w:rsids><w:rsidRoot w:val=\"00A1B2C3\"/>"
                                        "<w:rsid w:val=\"00A1B2C3\"/></w:rsids><w:compat>" +
                                        std::string(kMode15) + "</w:compat>");
    doc::Document d = read_docx(package_with_settings(stored)).value();
    // The stored text travels with the document under this key, and it is there because proofState
    // and rsids are not modelled.
    ASSERT_TRUE(d.passthrough->contains("scribova:settings.orig"));
    // One setting is switched off and one is switched on, so the save must both remove a stored
    // child and insert a new one.
    d.settings.make_mut().trackChanges = false;
    d.settings.make_mut().mirrorMargins = true;
    const std::string saved = part_text(write_story(d).value(), "word/settings.xml");
    // The stored root tag has to come back byte for byte, which shows that the result was merged
    // and not generated afresh.
    EXPECT_TRUE(saved.starts_with(kHead)) << saved;
    EXPECT_TRUE(saved.ends_with(kTail)) << saved;
    EXPECT_EQ(saved.find("<w:trackRevisions"), std::string::npos) << saved;
    // The stored children in their stored order, byte for byte, with the model's settings in between
    // at their places in the schema's order.
    const std::string_view in_order[] = {
        "<w:zoom w:percent=\"120\"/>",
        "<w:mirrorMargins/>",
        "<w:proofState w:spelling=\"clean\" w:grammar=\"dirty\"/>",
        "<w:defaultTabStop ",
        "<w:rsids><w:rsidRoot w:val=\"00A1B2C3\"/><w:rsid w:val=\"00A1B2C3\"/></w:rsids>",
        "<w:compat>",
    };
    // Each search begins where the last match ended, so a piece that is present but out of order
    // is not found.
    std::size_t at = 0;
    for (std::string_view piece : in_order) {
        SCOPED_TRACE(piece);
        const std::size_t found = saved.find(piece, at);
        // This has to stop the test: adding to npos would wrap round and give the next search a
        // meaningless start.
        ASSERT_NE(found, std::string::npos) << saved;
        at = found + piece.size();
    }
}

// Zoom and trackRevisions are both modelled, so the stored text is not carried along and the
// writer has nothing to merge with.
TEST(MergeSettings, WritesTheGeneratedPartWhenNothingNeededKeeping)
{
    const std::string stored = settings("<w:zoom w:percent=\"120\"/><w:trackRevisions/>");
    const doc::Document d = read_docx(package_with_settings(stored)).value();
    EXPECT_FALSE(d.passthrough->contains("scribova:settings.orig"));
    const std::string saved = part_text(write_story(d).value(), "word/settings.xml");
    EXPECT_TRUE(saved.find("<w:trackRevisions/>") != std::string::npos) << saved;
    // The generated root differs from kHead, so a match here would mean that the stored text was
    // used.
    EXPECT_FALSE(saved.starts_with(kHead));
}

}  // namespace
}
