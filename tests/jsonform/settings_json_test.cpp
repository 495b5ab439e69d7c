// The settings on the three reading routes, with their defaults.

#include "members_support.h"

#include "doc/construct.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Reads settings on all three routes against a baseline from default_settings(), then checks error
// messages and the written keys. Each case copies the baseline and changes only the members its
// JSON names, so a key that disturbed another member would break the comparison. Reading fills
// absent keys from the same defaults, which is why the baseline's own values are pinned first.
TEST(SettingsJson, DefaultsAndEdgeCases)
{
    const Settings defaults = default_settings();
    EXPECT_TRUE(reads_as("{}", defaults));
    EXPECT_TRUE(reads_as("[]", defaults));
    EXPECT_TRUE(reads_as(R"({"TrackChanges":true,"x":{"y":[[{}]]}})", defaults));
    EXPECT_TRUE(defaults.hyphenateCaps);
    EXPECT_EQ(defaults.compatMode, 15u);
    EXPECT_EQ(defaults.majorFont, "Aptos Display");
    EXPECT_EQ(defaults.themeName, "Norvel Calvera");
    EXPECT_EQ(defaults.themeColors.size(), 12u);
    EXPECT_EQ(defaults.endnoteFormat, NumFormat::LowerRoman);

    Settings tracked = defaults;
    tracked.trackChanges = true;
    EXPECT_TRUE(reads_as(R"({"trackChanges":true})", tracked));
    EXPECT_TRUE(reads_as("[true]", tracked));
    // Elements follow the field order. The fourth, false, equals its default, so the expected
    // record has no assignment for it.
    Settings positional = defaults;
    positional.trackChanges = true;
    positional.defaultTab = 18;
    positional.evenOddHeaders = true;
    positional.autoHyphenation = true;
    EXPECT_TRUE(reads_as("[true,18,true,false,true]", positional));
    // As an object, zoom may omit `fit`, but its array form needs both elements: `[120,null]`
    // reads, while `[120]` is refused below.
    Settings zoom = defaults;
    zoom.zoom = Zoom{120, std::nullopt};
    EXPECT_TRUE(reads_as(R"({"zoom":{"percent":120}})", zoom));
    EXPECT_TRUE(reads_as(R"({"zoom":[120,null]})", zoom));
    zoom.zoom->fit = ZoomFit::PageWidth;
    EXPECT_TRUE(reads_as(R"({"zoom":{"percent":120,"fit":{"pageWidth":null}}})", zoom));
    // Either empty form makes a watermark with default members, whereas null leaves the settings
    // without one.
    Settings mark = defaults;
    mark.watermark = Watermark{};
    EXPECT_TRUE(reads_as(R"({"watermark":{}})", mark));
    EXPECT_TRUE(reads_as(R"({"watermark":[]})", mark));
    mark.watermark->text = "COPY";
    EXPECT_TRUE(reads_as(R"({"watermark":["COPY"]})", mark));
    // `fillType` leaves no trace in the expected record: it is skipped as an unknown key, inside a
    // nested record just as at the top level.
    Settings picture = defaults;
    picture.pagePicture = PagePicture{"image1.png", "", ""};
    EXPECT_TRUE(reads_as(R"({"pagePicture":{"media":"image1.png","fillType":"tile"}})", picture));
    Settings math = defaults;
    math.math = MathProps{};
    EXPECT_TRUE(reads_as(R"({"math":{}})", math));
    math.math->brkBin = MathBreakBin::After;
    EXPECT_TRUE(reads_as(R"({"math":{"brkBin":{"after":null}}})", math));
    EXPECT_TRUE(reads_as(R"({"bibStyle":null,"attachedTemplate":null,"protection":null,"pageColor":null,"math":null})",
                         defaults));
    // A given list replaces the twelve default colours instead of adding to them, so `[]` leaves
    // none and one entry leaves one.
    Settings colours = defaults;
    colours.themeColors.clear();
    EXPECT_TRUE(reads_as(R"({"themeColors":[]})", colours));
    // Repeated leading `#` signs are accepted: `##156082` gives the bytes 0x15, 0x60 and 0x82.
    colours.themeColors = {Rgb{0x15, 0x60, 0x82}};
    EXPECT_TRUE(reads_as(R"({"themeColors":["##156082"]})", colours));
    Settings hash = defaults;
    hash.protectHash = {{"a", "b"}, {"c", "d"}};
    EXPECT_TRUE(reads_as(R"({"protectHash":[["a","b"],["c","d"]]})", hash));
    Settings tab = defaults;
    tab.defaultTab = 12.5f;
    EXPECT_TRUE(reads_as(R"({"defaultTab":12.5})", tab));

    // Null is refused for plain values, strings, lists and nested records that are not optional. A
    // duplicate counts by key, not by value, so `zoom` fails the second time even though the first
    // was null. As in the section tests, one string lists the three routes where their messages
    // differ.
    expect_errors<Settings>({
        {R"({"hyphenateCaps":null})", "invalid type: null, expected a boolean"},
        {R"({"zoom":{"fit":"pageWidth"}})", "missing field `percent`"},
        {R"({"zoom":[120]})", "invalid length 1, expected struct Zoom with 2 elements"},
        {R"({"zoom":{"percent":120,"fit":"bestFit"}})",
         "unknown variant `bestFit`, expected one of `onePage`, `pageWidth`, `textWidth`"},
        {R"({"zoom":{"percent":120,"fit":"PageWidth"}})",
         "unknown variant `PageWidth`, expected one of `onePage`, `pageWidth`, `textWidth`"},
        {R"({"zoom":{"percent":-5}})", "invalid value: integer `-5`, expected u32"},
        {R"({"zoom":{"percent":100.5}})", "invalid type: floating point `100.5`, expected u32"},
        {R"({"watermark":{"color":null}})",
         "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"pagePicture":{"title":null}})", "invalid type: null, expected a string"},
        {R"({"math":{"brkBin":null}})", "text: expected value | tree: invalid type: null, expected string or map | "
                                        "buffered: invalid type: null, expected string or map"},
        {R"({"majorFont":null})", "invalid type: null, expected a string"},
        {R"({"footnotePr":null})", "invalid type: null, expected struct NoteProps"},
        {R"({"romanFonts":null})", "invalid type: null, expected a sequence"},
        {R"({"themeColors":[[1,2]]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"protectHash":[["a"]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"consecutiveHyphenLimit":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"compatMode":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"trackChanges":true,"trackChanges":false})", duplicate("trackChanges")},
        {R"({"zoom":null,"zoom":{"percent":100}})", duplicate("zoom")},
    });
    // Only the text route is checked, since its message for a null enum is not the one the other
    // routes give.
    EXPECT_EQ(error_on<Settings>(Route::Text, R"({"footnoteFormat":null})"), "expected value");
    // Sets all twelve conditional keys so that the array form has an element for each field. One
    // missing would shift the later elements onto the wrong fields when read back.
    Settings every = defaults;
    every.footnotePr.numStart = 1;
    every.endnotePr.numStart = 1;
    every.protectFormatting = true;
    every.protectHash = {{"w:hash", "x"}};
    every.romanFonts = {"Times"};
    every.sumParagraphSpacing = true;
    every.math = MathProps{};
    every.bibStyle = "APA";
    every.attachedTemplate = "Normal.dotm";
    every.zoom = Zoom{};
    every.removePersonalInfo = true;
    every.removeDateTime = true;
    const std::string array = as_array(every);
    EXPECT_TRUE(reads_as(array, every)) << array;
    // Replacing the final bracket with `,0]` adds one element beyond the last field.
    EXPECT_EQ(error_on<Settings>(Route::Text, array.substr(0, array.size() - 1) + ",0]"), "trailing characters");

    // The twelve conditional keys stay out of the default settings; the four nullable ones are null.
    const auto keys = keys_of(defaults);
    // The table has 35 keys, so 23 remain. The loop below then checks the names, because the count
    // alone would not show which keys were left out.
    EXPECT_EQ(keys.size(), 35u - 12u);
    for (const auto* key : {"footnotePr", "endnotePr", "protectFormatting", "protectHash", "romanFonts",
                            "sumParagraphSpacing", "math", "bibStyle", "attachedTemplate", "zoom",
                            "removePersonalInfo", "removeDateTime"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << key;
    // Colours are written as number triples, though the reader also takes hex strings. The part
    // ends in a comma after the third colour, so only the first three are pinned.
    const std::string written = json::to_compact_string(defaults);
    for (const auto* part : {R"("pageColor":null)", R"("pagePicture":null)", R"("watermark":null)",
                             R"("protection":null)", R"("themeColors":[[0,0,0],[255,255,255],[14,40,65],)"})
        EXPECT_NE(written.find(part), std::string::npos) << part;
    // A default Zoom is enough to bring its key out, since presence decides and not the value: it
    // is written with percent 100 and a null `fit`.
    Settings all = defaults;
    all.removeDateTime = true;
    all.zoom = Zoom{};
    all.romanFonts = {"Times"};
    const std::string more = json::to_compact_string(all);
    for (const auto* part : {R"("removeDateTime":true)", R"("zoom":{"percent":100,"fit":null})",
                             R"("romanFonts":["Times"])"})
        EXPECT_NE(more.find(part), std::string::npos) << part;
}

}
}
