/*
 * Checks the JSON form of the Options record and the settings derived from it. Writing is compared
 * with a full listing of the defaults, then a changed record is written and read back. Reading is
 * tested from both sides: absent or unknown keys are accepted, values of the wrong form refuse the
 * whole text. The last tests work out the units from the record and a locale passed in separately,
 * and check the members reported to callers.
 */
#include "engine/options.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera;
using engine::Options;

namespace {

// Returns a default value after a failed parse, so the comparison that follows fails as well
// instead of reading an absent result.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : json::Value();
}

}

TEST(Options, WritesEveryKeyWithItsDefault)
{
    // The full set of keys and defaults. A key added to the writer, or a default that changes,
    // fails the test until this text is changed to match. Unset colours, units, region and folder
    // are written as null rather than left out.
    const auto expected = parse(R"({
        "countNotes": true,
        "markup": {"comments": true, "ink": true, "insertionsDeletions": true, "formatting": true,
                   "balloons": "commentsAndFormatting", "commentDisplay": "margin", "insertMark": "underline",
                   "insertColor": null, "deleteMark": "strikethrough", "deleteColor": null,
                   "changedLines": "outside", "changedLinesColor": null, "trackFormatting": true},
        "printMarkup": false, "detectLanguage": true, "autoPageDirection": true, "autoParagraphDirection": false,
        "detectVariety": true, "languageDefaultMode": "auto", "typingReplacesSelection": true,
        "insertKeyOvertype": false, "overtype": false, "measurementUnits": null, "region": null,
        "dictionariesFolder": null,
        "marks": {"tabs": false, "spaces": false, "paragraphs": false, "hidden": false},
        "markGrammar": true, "grammarEnglish": true, "grammarArabic": true, "grammarRulesOff": [],
        "markAmbiguous": false, "ignoreUppercase": true, "ignoreNumbers": true, "ignoreInternet": true,
        "autocorrect": {"enabled": true, "replaceText": true, "twoInitialCaps": true, "capSentences": true,
                        "capCells": true, "capDays": true, "capsLock": true, "smartQuotes": true,
                        "fractions": true, "ordinals": true, "dashes": true, "links": true, "bullets": true,
                        "numbering": true, "borderLines": true, "entries": [], "removed": [], "exceptions": [],
                        "exceptionsRemoved": [], "initialCapsExceptions": []},
        "plainZoom": 1.0, "plainColumn": "full",
        "irab": {"on": false, "layer": "parts", "legend": true, "panel": true},
        "meaningsShowRareClassical": false
    })");
    // Pretty text puts the members on lines of their own, so a failure shows the key that differs
    // rather than two long values.
    EXPECT_EQ(engine::options_to_json(engine::default_options()).to_pretty(), expected.to_pretty());
}

TEST(Options, RoundTripsThroughJson)
{
    // Each field set below differs from its default. A field that the writer or the reader forgets
    // would come back as the default and break the comparison, which a field left at its default
    // couldn't show.
    Options options = engine::default_options();
    options.markup.insertColor = doc::Rgb{31, 78, 121};
    options.markup.deleteMark = engine::DeleteMark::Caret;
    options.markup.balloons = engine::BalloonMode::Inline;
    options.measurementUnits = engine::Units::Picas;
    options.region = "pl-PL";
    options.dictionariesFolder = "/home/u/dicts";
    options.marks.spaces = true;
    options.grammarRulesOff = {"en.ThenThan", "ar.ila"};
    // The second pair is Arabic, so the text also has to survive the round trip outside ASCII.
    options.autocorrect.entries = {{"teh", "the"}, {"اللة", "الله"}};
    options.autocorrect.capDays = false;
    // 1.25 has an exact binary form, so the comparison after the round trip doesn't depend on
    // rounding.
    options.plainZoom = 1.25f;
    options.plainColumn = engine::PlainColumn::Narrow;
    options.irab.layer = engine::IrabLayer::Both;
    options.autoParagraphDirection = true;

    const auto written = engine::options_to_json(options);
    const auto back = engine::options_from_json(written);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, options);
    // Colours are written as a list of three numbers, although the reader takes a hex string too.
    // The written form is fixed here on its own, because a round trip alone would pass with
    // either.
    EXPECT_EQ(*written.get("markup")->get("insertColor"), parse("[31, 78, 121]"));
}

TEST(Options, ReadsMissingKeysAsDefaultsEachOnItsOwn)
{
    struct Case {
        std::string_view text;
        Options expected;
    };
    // Each expected record is the defaults with a single field changed, so a row also shows that
    // the keys it leaves out kept their defaults.
    Options overtype = engine::default_options();
    overtype.overtype = true;
    Options zoom = engine::default_options();
    zoom.plainZoom = 2.0f;
    // An empty region is a value that was set, and must not be read as null, which means no
    // region.
    Options empty_region = engine::default_options();
    empty_region.region = "";
    Options caret = engine::default_options();
    caret.markup.deleteMark = engine::DeleteMark::Caret;
    Options hex_colour = engine::default_options();
    hex_colour.markup.insertColor = doc::Rgb{31, 78, 121};
    Options picas = engine::default_options();
    picas.measurementUnits = engine::Units::Picas;

    // Unknown keys are ignored whatever they hold. A whole number is accepted for the zoom. Delete
    // marks can be given as an object with the name as its key, besides the plain string. The hex
    // colour matches the list form: 1F is 31, 4E is 78 and 79 is 121.
    const Case cases[] = {
        {"{}", engine::default_options()},
        {R"({"animatedViewport": {"x": [1, 2]}})", engine::default_options()},
        {R"({"overtype": true})", overtype},
        {R"({"plainZoom": 2})", zoom},
        {R"({"region": ""})", empty_region},
        {R"({"region": null, "measurementUnits": null, "markup": {}})", engine::default_options()},
        {R"({"measurementUnits": "picas"})", picas},
        {R"({"markup": {"deleteMark": {"caret": null}}})", caret},
        {R"({"markup": {"insertColor": "#1F4E79"}})", hex_colour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = engine::options_from_json_text(c.text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(*read, c.expected);
    }
}

TEST(Options, RefusesValuesOfTheWrongForm)
{
    // One wrong value refuses the whole text rather than falling back to that key's default. Names
    // are matched by exact case, so Points and Parts fail. The number 1 isn't a boolean, 256 is
    // one past the top of a colour channel, and a replacement needs both of its words. Null is
    // refused for markup, though it is a valid region. The last row is valid JSON but not an
    // object.
    for (std::string_view text : {
             R"({"plainZoom": "2"})",
             R"({"measurementUnits": "cm"})",
             R"({"measurementUnits": "Points"})",
             R"({"grammarRulesOff": ["ok", 1]})",
             R"({"markup": null})",
             R"({"markup": {"insertColor": [256, 0, 0]}})",
             R"({"marks": {"tabs": 1}})",
             R"({"irab": {"layer": "Parts"}})",
             R"({"autocorrect": {"entries": [["teh"]]}})",
             R"("editing")",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(engine::options_from_json_text(text).has_value());
    }
}

TEST(Options, UnitsFollowTheLocaleUnlessChosen)
{
    using engine::Measurement;
    struct Case {
        std::optional<engine::Units> chosen;
        std::string_view region;
        std::optional<Measurement> measurement;
        engine::Units effective;
    };
    // Three sources are tried in order: the units chosen in the record, the locale's measurement,
    // then its region. US, LR and MM give inches, and other regions, or none, give centimeters.
    // For the DE row the region alone would give centimeters, but the US measurement turns it into
    // inches.
    const Case cases[] = {
        {std::nullopt, "US", std::nullopt, engine::Units::Inches},
        {std::nullopt, "LR", std::nullopt, engine::Units::Inches},
        {std::nullopt, "MM", std::nullopt, engine::Units::Inches},
        {std::nullopt, "GB", std::nullopt, engine::Units::Centimeters},
        {std::nullopt, "", std::nullopt, engine::Units::Centimeters},
        // The locale's own preference stands over its region's.
        {std::nullopt, "DE", Measurement::UsCustomary, engine::Units::Inches},
        {std::nullopt, "US", Measurement::Metric, engine::Units::Centimeters},
        {engine::Units::Points, "US", std::nullopt, engine::Units::Points},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        Options options = engine::default_options();
        options.measurementUnits = c.chosen;
        // The locale is passed in complete and the record's own region stays unset, so the result
        // depends only on the chosen units and this locale.
        const engine::Locale locale{.language = "en", .region = std::string(c.region), .measurement = c.measurement};
        EXPECT_EQ(engine::effective_units(options, locale), c.effective);
    }
}

TEST(Options, SettingsMembersComeFromTheRecord)
{
    Options options = engine::default_options();
    options.overtype = true;
    options.marks.hidden = true;
    options.grammarRulesOff = {"ar.ila"};
    // The record's region and the locale passed below are separate inputs. The stored text only
    // makes regionFromSystem false; the inches come from LR in the locale, and unitsFromRegion is
    // true because no units were chosen.
    options.region = "en-LR";
    options.dictionariesFolder = "/srv/dicts";
    const auto expected = parse(R"({
        "units": "inches", "unitsFromRegion": true, "regionFromSystem": false,
        "typingReplacesSelection": true, "insertKeyOvertype": false, "overtype": true, "markGrammar": true,
        "grammarEnglish": true, "grammarArabic": true, "markAmbiguous": false, "ignoreUppercase": true,
        "ignoreNumbers": true, "ignoreInternet": true,
        "marks": {"tabs": false, "spaces": false, "paragraphs": false, "hidden": true},
        "grammarRulesOff": ["ar.ila"], "dictionariesFolder": "/srv/dicts"
    })");
    EXPECT_EQ(engine::options_settings_members(options, engine::Locale{.language = "en", .region = "LR"}).to_pretty(), expected.to_pretty());

    // Turns each derived member the other way. Chosen units make unitsFromRegion false, a cleared
    // region makes regionFromSystem true, and a cleared folder is reported as null.
    options.measurementUnits = engine::Units::Millimeters;
    options.region.reset();
    options.dictionariesFolder.reset();
    const auto chosen = engine::options_settings_members(options, engine::Locale{});
    EXPECT_EQ(*chosen.get("units"), json::Value("millimeters"));
    EXPECT_EQ(*chosen.get("unitsFromRegion"), json::Value(false));
    EXPECT_EQ(*chosen.get("regionFromSystem"), json::Value(true));
    // The member is still present when no folder is set, so callers find a null there rather than
    // a missing key.
    EXPECT_TRUE(chosen.get("dictionariesFolder")->is_null());
}
