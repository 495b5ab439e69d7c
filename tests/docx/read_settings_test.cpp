/*
 * Checks how single settings elements become values of the model: zoom, compatibility, switches,
 * lengths and the hyphen limit. Most cases use read_settings_of, which starts from a new document
 * and returns the settings after the read. Where a test must tell an untouched value from a
 * written one, it builds the ReaderContext itself and sets a known value first.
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

TEST(ReadSettings, Zoom)
{
    struct Case {
        std::string name;
        std::string element;
        std::optional<doc::Zoom> expected;
    };
    // The percent may carry a sign and is held between 10 and 500, so -20 gives 10. A plain 100
    // without a fit stores nothing, but a fit without a percent stores 100 beside it. An unknown
    // fit word is dropped, and together with the unreadable "abc" nothing is left to store.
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
    // The mode is held between 11 and 99. A setting with a foreign uri does not count as a match,
    // so the search goes on and finds 15; one without a uri does match. The first match ends the
    // search even when its value cannot be read: "x" leaves the starting 12 although a 14 follows.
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
        // The starting mode is fixed here so that the rows expecting 12 mean "left unchanged",
        // whatever a new document begins with.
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
    // The two flags treat repeats differently. For allowSpaceOfSameStyleInTable the first element
    // decides, so an "off" followed by an "on" stays false. For the spacing flag a single "on"
    // anywhere is enough, so the same order gives true.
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
    // A bare element means on. When trackRevisions is repeated the last one wins, unlike the
    // first-wins rule for allowSpaceOfSameStyleInTable. The doNotHyphenateCaps element is stored
    // inverted, so switching it on makes hyphenateCaps false.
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
    // Fallback rows compare with a default-constructed Settings, while the read starts from a new
    // document, so these length fields must begin with the same values in both.
    const doc::Settings defaults;
    using Field = float doc::Settings::*;
    struct Case {
        std::string element;
        Field field;
        float expected;
    };
    // Plain numbers are twentieths of a point, and a unit is accepted too: 720 and 0.5in both give
    // 36. Large lengths stop at 1584. Tiny ones are raised to a minimum: a tab stop of 1 is 0.05
    // points and becomes 1, a grid step of 2 is 0.1 and becomes 0.5. Zero falls back to the
    // default for tabs and grid, but is a valid hyphenation zone.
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
    // Numbers are held between 0 and 32767, so -5 gives 0 and is not ignored. Only the unreadable
    // "many" keeps the 7 set before the read.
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

}  // namespace
}
