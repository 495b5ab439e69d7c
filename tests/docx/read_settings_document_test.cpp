/*
 * Runs the settings reader on a table of package parts and checks note settings, protection, the
 * attached template, math properties and the handling of a missing or broken part. A ReaderContext
 * starts from a new document, read_settings changes that document's settings in place, and the
 * test then inspects them, so whatever the part does not state normally keeps its starting value.
 * The last test goes through read_docx, where the settings part is found by its relationship.
 */
#include "read_settings_fixtures.h"

#include "docx/read/read_settings.h"
#include "read_fixture.h"

#include "doc/construct.h"
#include "docx/read/read_docx.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_settings_fixtures;

// The number format goes into footnoteFormat or endnoteFormat, and numFmt inside the note
// properties stays empty. An unknown format becomes Decimal. Start numbers are held between 1 and
// 32767, so 0 gives 1 and 99999 gives 32767.
TEST(ReadSettings, NoteSettingsKeepTheFormatApart)
{
    auto s = read_settings_of(
        "<w:footnotePr><w:pos w:val=\"beneathText\"/><w:numFmt w:val=\"lowerLetter\"/><w:numStart w:val=\"0\"/>"
        "<w:numRestart w:val=\"eachPage\"/></w:footnotePr>"
        "<w:endnotePr><w:numFmt w:val=\"noSuchFormat\"/><w:numStart w:val=\"99999\"/></w:endnotePr>");
    EXPECT_EQ(s.footnoteFormat, doc::NumFormat::LowerLetter);
    EXPECT_EQ(s.footnotePr.pos, doc::NotePos::BeneathText);
    EXPECT_FALSE(s.footnotePr.numFmt);
    EXPECT_EQ(s.footnotePr.numStart, 1u);
    EXPECT_EQ(s.footnotePr.numRestart, doc::NoteRestart::EachPage);
    EXPECT_EQ(s.endnoteFormat, doc::NumFormat::Decimal);
    EXPECT_FALSE(s.endnotePr.numFmt);
    EXPECT_EQ(s.endnotePr.numStart, 32767u);
    EXPECT_FALSE(s.endnotePr.pos);
}

TEST(ReadSettings, DocumentProtection)
{
    using Hash = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string name;
        std::string attrs;
        std::optional<std::string> protection;
        bool formatting;
        Hash hash;
    };
    // Protection counts only when enforcement is present and on, whatever edit says. An edit word
    // that is not recognised still gives "none" if formatting is restricted, but with no edit and
    // formatting off nothing is stored. Hash attributes come out in a fixed order, not in file
    // order: salt is written first here and is expected last. An empty spinCount is left out, and
    // so is a hash value of 1025 characters, while the protection itself remains.
    const Case cases[] = {
        {"read only", "w:edit=\"readOnly\" w:enforcement=\"1\"", "readOnly", false, {}},
        {"enforcement off", "w:edit=\"readOnly\" w:enforcement=\"0\"", std::nullopt, false, {}},
        {"enforcement false", "w:edit=\"comments\" w:enforcement=\"false\"", std::nullopt, false, {}},
        {"no enforcement", "w:edit=\"forms\"", std::nullopt, false, {}},
        {"formatting only", "w:edit=\"everything\" w:formatting=\"1\" w:enforcement=\"on\"", "none", true, {}},
        {"formatting off", "w:edit=\"trackedChanges\" w:formatting=\"off\" w:enforcement=\"true\"", "trackedChanges", false, {}},
        {"nothing restricted", "w:formatting=\"0\" w:enforcement=\"1\"", std::nullopt, false, {}},
        {"hash in the fixed order",
         "w:salt=\"S\" w:hashValue=\"H\" w:enforcement=\"1\" w:edit=\"readOnly\" w:algorithmName=\"SHA-512\" w:spinCount=\"\"",
         "readOnly", false, Hash{{"w:algorithmName", "SHA-512"}, {"w:hashValue", "H"}, {"w:salt", "S"}}},
        {"overlong hash value", "w:enforcement=\"1\" w:edit=\"forms\" w:hash=\"" + std::string(1025, 'a') + "\"", "forms", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = read_settings_of("<w:documentProtection " + c.attrs + "/>");
        // The stored value is turned into an optional std::string so that an absent protection
        // compares as absent and not as empty text.
        EXPECT_EQ(s.protection ? std::optional<std::string>(std::string(*s.protection)) : std::nullopt, c.protection);
        EXPECT_EQ(s.protectFormatting, c.formatting);
        EXPECT_EQ(s.protectHash, c.hash);
    }
}

TEST(ReadSettings, AttachedTemplate)
{
    // The blanks around the first target check the trimming, and the second target consists of
    // nothing but blanks, so it trims to empty and counts as no template.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate\" "
        "Target=\" file:///C:/Templates/Report.dotx \" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate\" "
        "Target=\"   \" TargetMode=\"External\"/>"
        "</Relationships>";
    struct Case {
        std::string name;
        std::string element;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"external target, trimmed", "<w:attachedTemplate r:id=\"rId1\"/>", "file:///C:/Templates/Report.dotx"},
        {"no such relationship", "<w:attachedTemplate r:id=\"rId9\"/>", std::nullopt},
        {"blank target", "<w:attachedTemplate r:id=\"rId2\"/>", std::nullopt},
        {"no id", "<w:attachedTemplate/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table({{std::string(kSettingsPart), test::word_part("w:settings", c.element)},
                                         {"word/_rels/settings.xml.rels", rels}});
        auto start = doc::new_document();
        // A template is already set before the read. The rows that expect no value therefore show
        // that the reader clears the old one when the element has no usable target, and does not
        // merely leave the field alone.
        start.settings.make_mut().attachedTemplate = "earlier.dotx";
        ReaderContext ctx(package, std::move(start));
        read_settings(ctx, kSettingsPart);
        const auto& t = ctx.doc.settings->attachedTemplate;
        EXPECT_EQ(t ? std::optional<std::string>(std::string(*t)) : std::nullopt, c.expected);
    }
}

TEST(ReadSettings, MathProperties)
{
    struct Case {
        std::string inner;
        doc::MathProps expected;
    };
    // An empty element equals the default properties. An indent of 720 becomes 36 points, and the
    // last row, which gives none, keeps 72. A bare wrapRight means on, as for other switches.
    const Case cases[] = {
        {"", doc::MathProps{}},
        {"<m:brkBin m:val=\"after\"/><m:brkBinSub m:val=\"+-\"/><m:wrapIndent m:val=\"720\"/><m:wrapRight/>",
         doc::MathProps{doc::MathBreakBin::After, doc::MathBreakBinSub::PlusMinus, 36, true}},
        {"<m:brkBin m:val=\"repeat\"/><m:brkBinSub m:val=\"-+\"/><m:wrapRight m:val=\"off\"/>",
         doc::MathProps{doc::MathBreakBin::Repeat, doc::MathBreakBinSub::MinusPlus, 72, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner);
        EXPECT_EQ(read_settings_of("<m:mathPr>" + c.inner + "</m:mathPr>").math, c.expected);
    }
}

TEST(ReadSettings, MissingOrUnreadablePart)
{
    // Both reads below must leave the settings equal to those of a new document, so neither an
    // absent part nor a broken one may change them halfway.
    const doc::Settings fresh = *doc::new_document().settings;
    {
        PartTable package;
        ReaderContext ctx(package, doc::new_document());
        read_settings(ctx, kSettingsPart);
        EXPECT_EQ(*ctx.doc.settings, fresh);
    }
    // The collector is created before the broken part is read and must see exactly one warning.
    // Only the beginning of the message is compared, since the rest depends on the parse error.
    test::ReadWarnings warnings;
    auto package = test::part_table({{std::string(kSettingsPart), "<w:settings"}});
    ReaderContext ctx(package, doc::new_document());
    read_settings(ctx, kSettingsPart);
    EXPECT_EQ(*ctx.doc.settings, fresh);
    ASSERT_EQ(warnings.seen().size(), 1u);
    EXPECT_TRUE(warnings.seen()[0].starts_with("scribova_docx::read docx: ignoring unreadable settings: "));
}

TEST(ReadSettings, ThroughTheReadDriver)
{
    struct Case {
        std::string name;
        std::vector<test::Related> related;
        std::uint32_t compatMode;
        bool track;
    };
    // A document that states no mode ends up with 12, with or without a settings part. An external
    // settings target is not read, yet the document still opens, with the same values as if it had
    // no settings.
    const Case cases[] = {
        {"no settings part", {}, 12, false},
        {"settings without a mode",
         {{"settings", "settings.xml", test::word_part("w:settings", "<w:trackRevisions/>")}}, 12, true},
        {"settings with a mode",
         {{"settings", "settings.xml",
           test::word_part("w:settings", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"14\"/></w:compat>")}},
         14, false},
        {"external settings",
         {{"settings", "http://example.com/settings.xml", "", true}}, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_docx(test::make_word_package("<w:p/>", c.related));
        ASSERT_TRUE(doc) << doc.error().message();
        EXPECT_EQ(doc->settings->compatMode, c.compatMode);
        EXPECT_EQ(doc->settings->trackChanges, c.track);
    }
}

}  // namespace
}
