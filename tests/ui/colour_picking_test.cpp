// The arithmetic of the colour gallery and the "Colors" dialog: tints and shades, where a chosen
// colour goes in a command's parameters, the custom colour field and strip, and the recent colours
// as the settings file keeps them.

#include "ui/dialogs/colors/colors_dialog.h"

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/colour_gallery.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::ui {
namespace {

// A positive factor moves each channel that share of the way to 255, and a negative one takes that
// share away. The fraction is cut off at the end: for 0x80, 128 + 127 x 0.8 = 229.6 becomes 229,
// which is E5.
TEST(ColourGallery, TintsAndShadesCutToWholeNumbers)
{
    struct Case {
        doc::Rgb base;
        double factor;
        std::string_view expected;
    };
    const Case cases[] = {
        {{0x40, 0x80, 0xC0}, 0.8, "D8E5F2"},   // 64 + 191 x 0.8 = 216.8 is 216, not 217
        {{0x40, 0x80, 0xC0}, -0.5, "204060"},
        {{0x40, 0x80, 0xC0}, 0, "4080C0"},
        {{0xFF, 0xFF, 0xFF}, -0.25, "BFBFBF"},  // 191.25
        {{0x00, 0x00, 0x00}, 0.4, "666666"},    // 102
    };
    for (const Case& c : cases)
        EXPECT_EQ(colour_hex(tint_or_shade(c.base, c.factor)), c.expected) << c.factor;
    // For this base, entry 1 of the column is the 0.8 tint and entry 5 the -0.5 shade from the
    // table above.
    EXPECT_EQ(colour_hex(theme_gallery_column({0x40, 0x80, 0xC0})[1]), "D8E5F2");
    EXPECT_EQ(colour_hex(theme_gallery_column({0x40, 0x80, 0xC0})[5]), "204060");
}

TEST(ColourGallery, TheColourGoesWhereTheTargetPoints)
{
    struct Case {
        std::string_view params;
        std::string_view pointer;
        std::string_view expected;
    };
    // The pointers are JSON pointers, in which ~1 stands for a slash inside a key. A pointer that
    // is empty, or that leads into an array without that element, falls back to a "color" member
    // at the top level. The expected texts have their keys in alphabetical order.
    const Case cases[] = {
        {R"({"color":null})", "/color", R"({"color":"C00000"})"},
        {R"({"kind":"bottom"})", "/color", R"({"color":"C00000","kind":"bottom"})"},
        {R"({"border":{"color":"000000","width":1}})", "/border/color", R"({"border":{"color":"C00000","width":1}})"},
        {R"({"stops":[{"color":"000000"}]})", "/stops/0/color", R"({"stops":[{"color":"C00000"}]})"},
        {R"({"stops":[]})", "/stops/0/color", R"({"color":"C00000","stops":[]})"},
        {R"({"a/b":"x"})", "/a~1b", R"({"a/b":"C00000"})"},
        {R"({"color":"FFFFFF"})", "", R"({"color":"C00000"})"},
    };
    for (const Case& c : cases) {
        ColourTarget target{"format.color", *json::parse(c.params), std::string(c.pointer)};
        EXPECT_EQ(params_with_colour(target, "C00000").to_compact(), c.expected) << c.params << " " << c.pointer;
        // Compared with the text the case was parsed from, so the parameters in the table must be
        // written just as to_compact prints them, without spaces.
        EXPECT_EQ(target.params.to_compact(), c.params) << "the target is not changed";
    }
}

TEST(ColourGallery, HexTexts)
{
    EXPECT_EQ(parse_colour_hex("#c0392b"), (doc::Rgb{0xC0, 0x39, 0x2B}));
    EXPECT_EQ(parse_colour_hex("C0392B"), (doc::Rgb{0xC0, 0x39, 0x2B}));
    // Exactly six hex digits are wanted after an optional "#". "-10000" has the right length but
    // starts with a sign, which a general number parser would let through.
    for (std::string_view bad : {"", "C0392", "C0392BB", "G0392B", "auto", "#", "-10000"})
        EXPECT_FALSE(parse_colour_hex(bad)) << bad;
}

TEST(ColoursDialog, TheCustomFieldAndStrip)
{
    CustomColour colour = custom_colour_of({0, 0, 0});
    // The first position runs across the hues and the second down from full saturation. The top
    // left corner is therefore pure red, once the lightness has been lifted from 0.
    pick_hue_and_saturation(colour, 0, 0);
    EXPECT_FLOAT_EQ(colour.lightness, 0.5f) << "black shows no hue: a pick brings the lightness to half";
    EXPECT_EQ(colour.text, "FF0000");

    // Held at 359.9 because 360 would wrap round to red, the colour at the opposite edge.
    pick_hue_and_saturation(colour, 2.5f, 0);
    EXPECT_FLOAT_EQ(colour.hue, 359.9f) << "beyond the right edge is the last hue, not the first";
    // The bottom edge has no saturation, so the hue at one third does not show. Half of 255 is
    // 127.5 and comes out as 128, hex 80: this conversion rounds, where the tints above cut.
    pick_hue_and_saturation(colour, 1.0f / 3, 1);
    EXPECT_FLOAT_EQ(colour.saturation, 0.0f);
    EXPECT_EQ(colour.text, "808080") << "no saturation at half lightness is the middle grey";

    // A dark red with a lightness of about 0.2, from (77 + 26) / 2 / 255. It differs from 0.5, so
    // a pick that reset the lightness would be noticed.
    colour = custom_colour_of({0x4D, 0x1A, 0x1A});
    const float lightness = colour.lightness;
    ASSERT_GT(lightness, 0.0f);
    pick_hue_and_saturation(colour, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(colour.lightness, lightness) << "a lightness strictly between 0 and 1 stays";

    // The strip runs from lightness 1 at position 0 down to 0 at position 1, and 1.7 is held at
    // the bottom.
    pick_lightness(colour, 0);
    EXPECT_EQ(colour.text, "FFFFFF") << "the top of the strip is white whatever the hue";
    pick_lightness(colour, 1.7f);
    EXPECT_EQ(colour.text, "000000");
    // Not-a-number fails every ordered comparison, so a plain clamp would pass it on into the
    // colour; it has to be caught separately.
    pick_lightness(colour, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(colour.text, "FFFFFF") << "a pointer position that is no number reads as the top";
}

TEST(ColoursDialog, BytesAndHueSaturationLightnessAgree)
{
    // The samples include black and white, which have no hue of their own, and (255, 0, 1), whose
    // hue is about -0.24 degrees before wrapping and must come out as about 359.76, not negative
    // and not 360.
    for (const doc::Rgb rgb : {doc::Rgb{0, 0, 0}, doc::Rgb{255, 255, 255}, doc::Rgb{0xC0, 0x39, 0x2B},
                               doc::Rgb{0x00, 0x70, 0xC0}, doc::Rgb{0x92, 0xD0, 0x50}, doc::Rgb{0x70, 0x30, 0xA0},
                               doc::Rgb{1, 2, 3}, doc::Rgb{255, 0, 1}}) {
        const CustomColour colour = custom_colour_of(rgb);
        EXPECT_EQ(hsl_to_rgb(colour.hue, colour.saturation, colour.lightness), rgb) << colour.text;
        EXPECT_GE(colour.hue, 0.0f);
        EXPECT_LT(colour.hue, 360.0f);
    }
    EXPECT_EQ(colour_hex(hsl_to_rgb(120, 1, 0.5f)), "00FF00");
    // Full saturation at a quarter lightness gives a blue of 0.5 x 255 = 127.5, rounded to 128,
    // hex 80.
    EXPECT_EQ(colour_hex(hsl_to_rgb(240, 1, 0.25f)), "000080");
    // 780 degrees less two full turns is 60, which is yellow.
    EXPECT_EQ(colour_hex(hsl_to_rgb(720 + 60, 1, 0.5f)), "FFFF00") << "hues wrap around the circle";
}

TEST(ColourGallery, RecentColoursAreKeptNewestFirstAndBounded)
{
    AppState state{engine::session_new(doc::document_from_plain_text(""))};
    EXPECT_TRUE(recent_colours(state).empty());
    // What a settings file written by hand may hold: a bad entry and a repeat are passed over.
    state.ui.kept.set("recentColors", *json::parse(R"(["00B050", 7, "nonsense", "#C00000", "00b050"])"));
    // Of the five entries two count: 7 is no text, "nonsense" is no colour, and "00b050" repeats
    // the first in small letters. The order of the list is kept, so C00000 comes second.
    ASSERT_EQ(recent_colours(state).size(), 2u);
    EXPECT_EQ(recent_colours(state)[1], (doc::Rgb{0xC0, 0, 0}));

    remember_recent_colour(state, {0xC0, 0, 0});
    // Writing the list back also tidies it: the unusable entries are gone and the colours are
    // stored in capitals without "#".
    EXPECT_EQ(state.ui.kept.get("recentColors")->to_compact(), R"(["C00000","00B050"])")
        << "a colour chosen again moves to the front, once";
    // Twenty different greys, enough to bring the list to kMaxRecentColours. The last one
    // remembered, 19, has to be at the front.
    for (std::uint8_t i = 0; i < 20; ++i)
        remember_recent_colour(state, {i, i, i});
    const std::vector<doc::Rgb> recent = recent_colours(state);
    ASSERT_EQ(recent.size(), kMaxRecentColours);
    EXPECT_EQ(recent.front(), (doc::Rgb{19, 19, 19}));
}

}
}
