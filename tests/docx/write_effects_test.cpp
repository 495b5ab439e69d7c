/*
 * Checks how text effects are written as w14 elements and that they survive a full write and read.
 * The first test calls the effects writer alone and looks for the converted units and the handling
 * of odd values. The second sets every kind of effect at once, checks the order of the elements,
 * then sends the same effects through a whole DOCX package and compares them with what comes back.
 */
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "docx/drawing/write_effects.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace calvera::docx {
namespace {

// The writer appends to the string it is given, so each call starts from an empty one.
std::string effects_xml(const doc::TextEffects& effects)
{
    std::string out;
    write_text_effects(out, effects);
    return out;
}

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

TEST(WriteTextEffects, WritesEachPartInItsUnits)
{
    struct Case {
        const char* what;
        doc::TextEffects effects;
        std::string_view expected;
    };
    doc::TextEffects glow;
    // Sizes are points, at 12700 units each: 10 becomes 127000. A transparency of 0 writes no
    // w14:alpha.
    glow.glow = doc::Glow{{255, 0, 0}, 10, 0};
    doc::TextEffects shadow;
    // A transparency of 60 becomes an alpha of 60000, a blur of 4 points 50800, a distance of 3
    // points 38100, and 45 degrees, at 60000 units each, 2700000.
    shadow.shadow = doc::Shadow{{0, 0, 0}, 60, 4, 3, 45, false};
    doc::TextEffects reflection;
    reflection.reflection = doc::Reflection{50, 50, 0, 0.5f};
    // A reflection's start value is an opacity, the reverse of the shadow's alpha: transparency 0
    // gives (100 - 0) * 1000 = 100000.
    doc::TextEffects opaque_reflection;
    opaque_reflection.reflection = doc::Reflection{0, 50, 0, 0};
    doc::TextEffects faint;
    // Scaled by 1000 this is 0.4, which is written as 0. The alpha element still appears, because
    // the transparency itself is not zero.
    faint.fill = doc::TextFill{doc::SolidFill{{1, 2, 3}, 0.0004f}};
    doc::TextEffects no_stops;
    no_stops.fill = doc::TextFill{doc::GradientFill{{}, 90}};
    doc::TextEffects hollow_outline;
    // An outline without a colour is still written, with w14:noFill in place of a fill.
    hollow_outline.outline = doc::TextOutline{std::nullopt, 1, 0};
    doc::TextEffects sizeless_glow;
    // A size that is not a number drops the whole glow, since no valid radius could be written.
    sizeless_glow.glow = doc::Glow{{0, 0, 0}, std::nanf(""), 0};
    doc::TextEffects turned_shadow;
    // Negative angles wrap into the full circle: -90 becomes 270, and 270 * 60000 is 16200000.
    turned_shadow.shadow = doc::Shadow{{0, 0, 0}, 0, 0, 0, -90, false};
    const Case cases[] = {
        {"glow", glow, "<w14:glow w14:rad=\"127000\"><w14:srgbClr w14:val=\"FF0000\"/></w14:glow>"},
        {"shadow",
         shadow,
         "<w14:shadow w14:blurRad=\"50800\" w14:dist=\"38100\" w14:dir=\"2700000\" w14:sx=\"100000\" w14:sy=\"100000\" "
         "w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\"><w14:srgbClr w14:val=\"000000\"><w14:alpha w14:val=\"60000\"/>"
         "</w14:srgbClr></w14:shadow>"},
        {"negative shadow angle", turned_shadow, "w14:dir=\"16200000\""},
        {"reflection",
         reflection,
         "<w14:reflection w14:blurRad=\"6350\" w14:stA=\"50000\" w14:stPos=\"0\" w14:endA=\"0\" w14:endPos=\"50000\" "
         "w14:dist=\"0\" w14:dir=\"5400000\" w14:fadeDir=\"5400000\" w14:sx=\"100000\" w14:sy=\"-100000\" w14:kx=\"0\" "
         "w14:ky=\"0\" w14:algn=\"bl\"/>"},
        {"opaque reflection", opaque_reflection, "w14:stA=\"100000\""},
        {"barely transparent fill",
         faint,
         "<w14:textFill><w14:solidFill><w14:srgbClr w14:val=\"010203\"><w14:alpha w14:val=\"0\"/></w14:srgbClr>"
         "</w14:solidFill></w14:textFill>"},
        {"gradient without stops",
         no_stops,
         "<w14:textFill><w14:gradFill><w14:gsLst></w14:gsLst><w14:lin w14:ang=\"5400000\" w14:scaled=\"0\"/>"
         "</w14:gradFill></w14:textFill>"},
        {"outline without colour",
         hollow_outline,
         "<w14:textOutline w14:w=\"12700\" w14:cap=\"flat\" w14:cmpd=\"sng\" w14:algn=\"ctr\"><w14:noFill/>"
         "<w14:prstDash w14:val=\"solid\"/><w14:round/></w14:textOutline>"},
        {"glow without size", sizeless_glow, ""},
        {"nothing", doc::TextEffects{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = effects_xml(c.effects);
        // Every string contains the empty one, so the cases that expect no output need an exact
        // comparison.
        if (c.expected.empty())
            EXPECT_EQ(xml, "");
        else
            EXPECT_TRUE(contains(xml, c.expected)) << xml;
    }
}

TEST(WriteTextEffects, PartsFollowInTheirOrderAndReadBack)
{
    doc::TextEffects effects;
    effects.fill = doc::TextFill{doc::GradientFill{{{0, {255, 0, 0}, 0}, {100, {0, 0, 255}, 25}}, 45}};
    effects.outline = doc::TextOutline{doc::Rgb{10, 20, 30}, 0.5f, 0};
    effects.shadow = doc::Shadow{{0, 0, 0}, 40, 2, 1, 90, false};
    effects.glow = doc::Glow{{21, 96, 130}, 5, 60};
    effects.reflection = doc::Reflection{50, 40, 1, 0.5f};
    const std::string xml = effects_xml(effects);
    std::size_t last = 0;
    // The list is in the expected order. Each search starts at the beginning of the text, and
    // `last` holds the previous position, so an element written too early fails.
    for (std::string_view element : {"<w14:glow", "<w14:shadow", "<w14:reflection", "<w14:textOutline", "<w14:textFill"}) {
        SCOPED_TRACE(element);
        const std::size_t at = xml.find(element);
        ASSERT_NE(at, std::string::npos);
        EXPECT_GE(at, last);
        last = at;
    }

    doc::Document d = doc::new_document();
    doc::CharProps props;
    props.textEffects = effects;
    d.body = {doc::share_block(doc::paragraph_from_text("shine", props))};
    const doc::Document back = read_docx(write_docx(d).value()).value();
    // These two checks guard the indexing below, which would be undefined on an empty body or
    // paragraph.
    ASSERT_FALSE(back.body.empty());
    ASSERT_FALSE(back.body[0]->paragraph()->runs().empty());
    const auto& read = back.body[0]->paragraph()->runs()[0].props->textEffects;
    ASSERT_TRUE(read.has_value());
    // The comparison can be exact because the sample values convert to whole units: a width of 0.5
    // points, for example, is 6350.
    EXPECT_EQ(*read, effects);
}

}  // namespace
}
