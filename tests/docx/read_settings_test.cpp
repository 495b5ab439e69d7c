#include "docx/read_settings.h"
#include "read_fixture.h"

#include "doc/construct.h"
#include "docx/read_docx.h"
#include "docx/xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

constexpr std::string_view kSettingsPart = "word/settings.xml";

doc::Settings read_settings_of(std::string_view inner, std::string rels = {})
{
    std::vector<std::pair<std::string, std::string>> parts = {
        {std::string(kSettingsPart), test::word_part("w:settings", inner)}};
    if (!rels.empty())
        parts.emplace_back("word/_rels/settings.xml.rels", std::move(rels));
    auto package = test::part_table(parts);
    ReaderContext ctx(package, doc::new_document());
    read_settings(ctx, kSettingsPart);
    return *ctx.doc.settings;
}

TEST(ReadSettings, Zoom)
{
    struct Case {
        std::string name;
        std::string element;
        std::optional<doc::Zoom> expected;
    };
    const Case cases[] = {
        {"percent with a sign", "<w:zoom w:percent=\"150%\"/>", doc::Zoom{150, std::nullopt}},
        {"too small", "<w:zoom w:percent=\"5\"/>", doc::Zoom{10, std::nullopt}},
        {"too large", "<w:zoom w:percent=\"900\"/>", doc::Zoom{500, std::nullopt}},
        {"negative", "<w:zoom w:percent=\"-20\"/>", doc::Zoom{10, std::nullopt}},
        {"the default says nothing", "<w:zoom w:percent=\"100\"/>", std::nullopt},
        {"fit without a percent", "<w:zoom w:val=\"bestFit\"/>", doc::Zoom{100, doc::ZoomFit::PageWidth}},
        {"whole page", "<w:zoom w:val=\"fullPage\" w:percent=\"80\"/>", doc::Zoom{80, doc::ZoomFit::OnePage}},
        {"text width", "<w:zoom w:val=\"textFit\"/>", doc::Zoom{100, doc::ZoomFit::TextWidth}},
        {"unknown fit word", "<w:zoom w:val=\"none\" w:percent=\"abc\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_settings_of(c.element).zoom, c.expected);
    }
}

TEST(ReadSettings, CompatibilityMode)
{
    auto mode = [](std::string_view name, std::string_view val, std::string_view uri = "http://schemas.microsoft.com/office/word") {
        return "<w:compatSetting w:name=\"" + std::string(name) + "\" w:uri=\"" + std::string(uri) + "\" w:val=\"" +
               std::string(val) + "\"/>";
    };
    struct Case {
        std::string name;
        std::string compat;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"fifteen", mode("compatibilityMode", "15"), 15},
        {"below the range", mode("compatibilityMode", "8"), 11},
        {"negative", mode("compatibilityMode", "-4"), 11},
        {"above the range", mode("compatibilityMode", "150"), 99},
        {"another uri is passed over", mode("compatibilityMode", "14", "urn:other") + mode("compatibilityMode", "15"), 15},
        {"no uri", "<w:compatSetting w:name=\"compatibilityMode\" w:val=\"14\"/>", 14},
        {"first matching setting only", mode("compatibilityMode", "x") + mode("compatibilityMode", "14"), 12},
        {"other settings", mode("overrideTableStyleFontSizeAndJustification", "1"), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table({{std::string(kSettingsPart), test::word_part("w:settings", "<w:compat>" + c.compat + "</w:compat>")}});
        auto start = doc::new_document();
        start.settings.make_mut().compatMode = 12;
        ReaderContext ctx(package, std::move(start));
        read_settings(ctx, kSettingsPart);
        EXPECT_EQ(ctx.doc.settings->compatMode, c.expected);
    }
}

TEST(ReadSettings, CompatibilityFlags)
{
    struct Case {
        std::string name;
        std::string compat;
        bool allowSpace;
        bool sumSpacing;
    };
    const Case cases[] = {
        {"none", "", false, false},
        {"both on", "<w:allowSpaceOfSameStyleInTable/><w:doNotUseHTMLParagraphAutoSpacing/>", true, true},
        {"first allow-space counts", "<w:allowSpaceOfSameStyleInTable w:val=\"0\"/><w:allowSpaceOfSameStyleInTable/>", false, false},
        {"any spacing flag that is on", "<w:doNotUseHTMLParagraphAutoSpacing w:val=\"off\"/><w:doNotUseHTMLParagraphAutoSpacing/>",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = read_settings_of("<w:compat>" + c.compat + "</w:compat>");
        EXPECT_EQ(s.allowSpaceOfSameStyleInTable, c.allowSpace);
        EXPECT_EQ(s.sumParagraphSpacing, c.sumSpacing);
    }
}

TEST(ReadSettings, OnOffSettings)
{
    using Field = bool doc::Settings::*;
    struct Case {
        std::string element;
        Field field;
        bool expected;
    };
    const Case cases[] = {
        {"<w:trackRevisions/>", &doc::Settings::trackChanges, true},
        {"<w:trackRevisions/><w:trackRevisions w:val=\"false\"/>", &doc::Settings::trackChanges, false},
        {"<w:linkStyles/>", &doc::Settings::linkStyles, true},
        {"<w:mirrorMargins w:val=\"1\"/>", &doc::Settings::mirrorMargins, true},
        {"<w:autoHyphenation/>", &doc::Settings::autoHyphenation, true},
        {"<w:removeDateAndTime/>", &doc::Settings::removeDateTime, true},
        {"<w:evenAndOddHeaders/>", &doc::Settings::evenOddHeaders, true},
        {"<w:removePersonalInformation/>", &doc::Settings::removePersonalInfo, true},
        {"<w:doNotHyphenateCaps/>", &doc::Settings::hyphenateCaps, false},
        {"<w:doNotHyphenateCaps w:val=\"0\"/>", &doc::Settings::hyphenateCaps, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(read_settings_of(c.element).*c.field, c.expected);
    }
}

TEST(ReadSettings, Lengths)
{
    const doc::Settings defaults;
    using Field = float doc::Settings::*;
    struct Case {
        std::string element;
        Field field;
        float expected;
    };
    const Case cases[] = {
        {"<w:defaultTabStop w:val=\"720\"/>", &doc::Settings::defaultTab, 36},
        {"<w:defaultTabStop w:val=\"0\"/>", &doc::Settings::defaultTab, defaults.defaultTab},
        {"<w:defaultTabStop w:val=\"40000\"/>", &doc::Settings::defaultTab, 1584},
        {"<w:defaultTabStop w:val=\"1\"/>", &doc::Settings::defaultTab, 1},
        {"<w:defaultTabStop w:val=\"0.5in\"/>", &doc::Settings::defaultTab, 36},
        {"<w:defaultTabStop w:val=\"wide\"/>", &doc::Settings::defaultTab, defaults.defaultTab},
        {"<w:hyphenationZone w:val=\"0\"/>", &doc::Settings::hyphenationZone, 0},
        {"<w:hyphenationZone w:val=\"-20\"/>", &doc::Settings::hyphenationZone, defaults.hyphenationZone},
        {"<w:hyphenationZone w:val=\"50000\"/>", &doc::Settings::hyphenationZone, 1584},
        {"<w:drawingGridHorizontalSpacing w:val=\"180\"/>", &doc::Settings::gridH, 9},
        {"<w:drawingGridHorizontalSpacing w:val=\"2\"/>", &doc::Settings::gridH, 0.5},
        {"<w:drawingGridVerticalSpacing w:val=\"0\"/>", &doc::Settings::gridV, defaults.gridV},
        {"<w:drawingGridVerticalSpacing w:val=\"360\"/>", &doc::Settings::gridV, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_FLOAT_EQ(read_settings_of(c.element).*c.field, c.expected);
    }
}

TEST(ReadSettings, ConsecutiveHyphenLimit)
{
    struct Case {
        std::string val;
        std::uint32_t expected;
    };
    const Case cases[] = {{"3", 3}, {"40000", 32767}, {"-5", 0}, {"many", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.val);
        auto package = test::part_table(
            {{std::string(kSettingsPart), test::word_part("w:settings", "<w:consecutiveHyphenLimit w:val=\"" + c.val + "\"/>")}});
        auto start = doc::new_document();
        start.settings.make_mut().consecutiveHyphenLimit = 7;
        ReaderContext ctx(package, std::move(start));
        read_settings(ctx, kSettingsPart);
        EXPECT_EQ(ctx.doc.settings->consecutiveHyphenLimit, c.expected);
    }
}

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
        EXPECT_EQ(s.protection ? std::optional<std::string>(std::string(*s.protection)) : std::nullopt, c.protection);
        EXPECT_EQ(s.protectFormatting, c.formatting);
        EXPECT_EQ(s.protectHash, c.hash);
    }
}

TEST(ReadSettings, AttachedTemplate)
{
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
    const doc::Settings fresh = *doc::new_document().settings;
    {
        PartTable package;
        ReaderContext ctx(package, doc::new_document());
        read_settings(ctx, kSettingsPart);
        EXPECT_EQ(*ctx.doc.settings, fresh);
    }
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

}
}
