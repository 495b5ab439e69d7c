/*
 * Parses small w14 elements from text and checks what read_w14_color and read_w14_effect make of
 * them. Most tests go through effects_of, which hands one parsed element to the reader and returns
 * the filled doc::TextEffects for comparison. The last test reads a whole package instead, to see
 * where the effects end up on a run. The tests share nothing but the constant theme palette, so
 * they can run in any order.
 */
#include "docx/drawing/read_effects.h"

#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using test::paragraph_at;
using test::parse_element;
using test::read_body;

// Indexed by scheme position: accent1 resolves to entry 4 and accent2 to entry 5. The list stops
// there on purpose of the folHlink case, which needs a theme too short to hold that name and so
// gets the default scheme's colour. Adding entries would change what that case tests.
const std::vector<doc::Rgb> kTheme = {{0, 0, 0}, {255, 255, 255}, {0x44, 0x54, 0x6A}, {0xE7, 0xE6, 0xE6},
                                      {0x44, 0x72, 0xC4}, {0xED, 0x7D, 0x31}};

// A true result means that the element was recognised, not that an effect was set: a glow of
// radius 0 passes the check here and still leaves glow empty. Elements that the reader should
// refuse must therefore call read_w14_effect directly.
doc::TextEffects effects_of(std::string_view xml, std::span<const doc::Rgb> theme = kTheme)
{
    doc::TextEffects effects;
    EXPECT_TRUE(read_w14_effect(parse_element(xml), theme, effects));
    return effects;
}

TEST(ReadW14Color, SchemeAndRgbWithModifiers)
{
    struct Case {
        std::string name;
        std::string xml;
        std::optional<W14Color> expected;
    };
    // Alpha is in thousandths of a percent and is kept as transparency, so 25000 gives 25 and
    // 250000 is held at 100. Halving the lightness of pure red takes 255 to 127.5, which rounds to
    // 128. An offset of 100000 lifts black all the way to white. A name or value that can't be
    // resolved gives no colour at all rather than black.
    const Case cases[] = {
        {"rgb", "<w14:srgbClr w14:val=\"#00FF00\"/>", W14Color{{0, 255, 0}, 0}},
        {"alpha", "<w14:srgbClr w14:val=\"00FF00\"><w14:alpha w14:val=\"25000\"/></w14:srgbClr>", W14Color{{0, 255, 0}, 25}},
        {"alpha beyond one", "<w14:srgbClr w14:val=\"00FF00\"><w14:alpha w14:val=\"250000\"/></w14:srgbClr>",
         W14Color{{0, 255, 0}, 100}},
        {"theme entry", "<w14:schemeClr w14:val=\"accent2\"/>", W14Color{{0xED, 0x7D, 0x31}, 0}},
        {"theme too short: the default scheme", "<w14:schemeClr w14:val=\"folHlink\"/>", W14Color{{0x96, 0x60, 0x7D}, 0}},
        {"luminance", "<w14:srgbClr w14:val=\"FF0000\"><w14:lumMod w14:val=\"50000\"/></w14:srgbClr>",
         W14Color{{128, 0, 0}, 0}},
        {"luminance offset", "<w14:srgbClr w14:val=\"000000\"><w14:lumOff w14:val=\"100000\"/></w14:srgbClr>",
         W14Color{{255, 255, 255}, 0}},
        {"unknown scheme name", "<w14:schemeClr w14:val=\"accent9\"/>", std::nullopt},
        {"not a colour", "<w14:srgbClr w14:val=\"red\"/>", std::nullopt},
        {"no value", "<w14:srgbClr/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader takes a list of children and looks for the colour among them, so each colour
        // needs a parent. The namespaces are declared on that parent and the colour inherits them.
        XmlNode holder = parse_element("<w14:solidFill>" + c.xml + "</w14:solidFill>");
        EXPECT_EQ(read_w14_color(holder.children, kTheme), c.expected);
    }
}

TEST(ReadW14Effect, Glow)
{
    struct Case {
        std::string rad;
        std::optional<float> size;
    };
    // A bare number is in EMU, 12700 to the point: 63500 / 12700 = 5. 5000000 would be about 394
    // points and is held at 150. A "pt" suffix is read as points, but "5 PT" yields no size, and
    // without a size above zero there is no glow.
    const Case cases[] = {{"63500", 5}, {"0", std::nullopt}, {"5000000", 150}, {"5pt", 5}, {"5 PT", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rad);
        auto e = effects_of("<w14:glow w14:rad=\"" + c.rad +
                            "\"><w14:schemeClr w14:val=\"accent2\"><w14:alpha w14:val=\"60000\"/></w14:schemeClr>"
                            "</w14:glow>");
        // Stops the test on a mismatch, because the checks below dereference both optionals.
        ASSERT_EQ(e.glow.has_value(), c.size.has_value());
        if (!c.size)
            continue;
        EXPECT_FLOAT_EQ(e.glow->size, *c.size);
        EXPECT_EQ(e.glow->color, (doc::Rgb{0xED, 0x7D, 0x31}));
        EXPECT_FLOAT_EQ(e.glow->transparency, 60);
    }
}

TEST(ReadW14Effect, ShadowReflectionAndOutline)
{
    // 50800 and 38100 EMU are 4 and 3 points. Angles are in 60000ths of a degree, so -5400000 is
    // -90, which is brought into the 0 to 360 range as 270.
    auto shadow = effects_of("<w14:shadow w14:blurRad=\"50800\" w14:dist=\"38100\" w14:dir=\"-5400000\">"
                             "<w14:srgbClr w14:val=\"000000\"><w14:alpha w14:val=\"40000\"/></w14:srgbClr></w14:shadow>")
                      .shadow;
    ASSERT_TRUE(shadow);
    EXPECT_FLOAT_EQ(shadow->blur, 4);
    EXPECT_FLOAT_EQ(shadow->distance, 3);
    EXPECT_FLOAT_EQ(shadow->angle, 270);
    EXPECT_FLOAT_EQ(shadow->transparency, 40);

    // stA is an opacity, unlike the alpha above: 48000 means 48 percent opaque, hence a
    // transparency of 100 - 48 = 52. An endPos of 200 percent is held at 100.
    auto reflection = effects_of("<w14:reflection w14:stA=\"48000\" w14:endPos=\"200000\" w14:dist=\"12700\"/>").reflection;
    ASSERT_TRUE(reflection);
    EXPECT_FLOAT_EQ(reflection->transparency, 52);
    EXPECT_FLOAT_EQ(reflection->size, 100);
    EXPECT_FLOAT_EQ(reflection->distance, 1);

    struct Case {
        std::string name;
        std::string inner;
        std::optional<doc::Rgb> color;
    };
    // A missing fill child and an explicit noFill differ: the first draws black, the second has no
    // colour. The gradient lists blue before red; sorted by position it is red, blue, and the
    // entry at index 2 / 2 = 1 is blue. Without the sort the same index would give red.
    const Case cases[] = {
        {"no fill child: black", "", doc::Rgb{0, 0, 0}},
        {"no fill", "<w14:noFill/>", std::nullopt},
        {"solid", "<w14:solidFill><w14:srgbClr w14:val=\"0000FF\"/></w14:solidFill>", doc::Rgb{0, 0, 255}},
        {"unreadable solid", "<w14:solidFill><w14:srgbClr w14:val=\"x\"/></w14:solidFill>", std::nullopt},
        {"gradient: the middle stop after sorting",
         "<w14:gradFill><w14:gsLst><w14:gs w14:pos=\"100000\"><w14:srgbClr w14:val=\"0000FF\"/></w14:gs>"
         "<w14:gs w14:pos=\"0\"><w14:srgbClr w14:val=\"FF0000\"/></w14:gs></w14:gsLst></w14:gradFill>",
         doc::Rgb{0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outline = effects_of("<w14:textOutline w14:w=\"25400\">" + c.inner + "</w14:textOutline>").outline;
        // The outline itself exists in every case, even where its colour is empty, so its width of
        // 25400 / 12700 = 2 can be checked each time.
        ASSERT_TRUE(outline);
        EXPECT_EQ(outline->color, c.color);
        EXPECT_FLOAT_EQ(outline->width, 2);
    }
}

TEST(ReadW14Effect, TextFill)
{
    // The stop at 10000 has an unreadable colour and is dropped; the other two come back sorted,
    // 20 before 60. The angle 27000000 / 60000 = 450 wraps round to 90.
    auto grad = effects_of("<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos=\"60000\"><w14:srgbClr "
                           "w14:val=\"00FF00\"/></w14:gs><w14:gs w14:pos=\"10000\"><w14:srgbClr w14:val=\"x\"/></w14:gs>"
                           "<w14:gs w14:pos=\"20000\"><w14:schemeClr w14:val=\"accent1\"/></w14:gs></w14:gsLst>"
                           "<w14:lin w14:ang=\"27000000\"/></w14:gradFill></w14:textFill>")
                    .fill;
    ASSERT_TRUE(grad);
    const auto* g = std::get_if<doc::GradientFill>(&grad->value);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->stops.size(), 2u);
    EXPECT_FLOAT_EQ(g->stops[0].pos, 20);
    EXPECT_EQ(g->stops[0].color, (doc::Rgb{0x44, 0x72, 0xC4}));
    EXPECT_FLOAT_EQ(g->stops[1].pos, 60);
    EXPECT_FLOAT_EQ(g->angle, 90);

    // Without a lin element the angle falls back to 90, and a single stop with no position is
    // still enough for a fill.
    auto no_lin = effects_of("<w14:textFill><w14:gradFill><w14:gsLst><w14:gs><w14:srgbClr w14:val=\"00FF00\"/></w14:gs>"
                             "</w14:gsLst></w14:gradFill></w14:textFill>")
                      .fill;
    ASSERT_TRUE(no_lin);
    EXPECT_FLOAT_EQ(std::get<doc::GradientFill>(no_lin->value).angle, 90);

    // An explicit noFill is stored as a value of its own, while a gradient without stops leaves
    // fill unset. Both elements still count as recognised.
    EXPECT_EQ(effects_of("<w14:textFill><w14:noFill/></w14:textFill>").fill, doc::TextFill{doc::NoFill{}});
    EXPECT_FALSE(effects_of("<w14:textFill><w14:gradFill/></w14:textFill>").fill);
}

TEST(ReadW14Effect, OtherW14ElementsAreNotEffects)
{
    // Passed straight to the reader since effects_of expects true. The comparison below makes sure
    // that a refused element leaves the output untouched.
    doc::TextEffects effects;
    EXPECT_FALSE(read_w14_effect(parse_element("<w14:ligatures w14:val=\"standard\"/>"), kTheme, effects));
    EXPECT_EQ(effects, doc::TextEffects{});
}

TEST(ReadW14Effect, RunPropertiesCarryEffectsOnlyWhenRead)
{
    // The second run holds a glow of radius 0 and an element that is no effect. Neither may leave
    // an empty textEffects behind, so that run must look as if it had no effects at all.
    auto doc = read_body("<w:p><w:r><w:rPr><w14:glow w14:rad=\"63500\"><w14:srgbClr w14:val=\"FF0000\"/></w14:glow>"
                         "<w14:ligatures w14:val=\"all\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w14:glow w14:rad=\"0\"/>"
                         "<w14:ligatures w14:val=\"all\"/></w:rPr><w:t>b</w:t></w:r></w:p>");
    const auto& p = paragraph_at(doc.body, 0);
    const auto& a = doc::char_props_at(p, 0);
    ASSERT_TRUE(a.textEffects);
    ASSERT_TRUE(a.textEffects->glow);
    EXPECT_EQ(a.textEffects->glow->color, (doc::Rgb{255, 0, 0}));
    // At a run boundary the properties are those of the run ending there, so the second run is
    // asked for at its end.
    EXPECT_FALSE(doc::char_props_at(p, 2).textEffects);
}

}
}
