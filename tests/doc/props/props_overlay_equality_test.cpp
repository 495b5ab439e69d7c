/*
 * Checks how property records compare and when they count as unset or invisible. A field that is
 * set differs from an unset one even if its value is empty, false or black. Comparison goes by
 * value and by order, and NaN is unequal to itself.
 */
#include "doc/props/overlay.h"
#include "doc/model_fields.h"

#include "props_overlay_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

using namespace props_overlay_fixtures;

TEST(PropsAreDefault, OnlyTheAllUnsetRecord)
{
    struct Case {
        const char* name;
        CharProps props;
        bool is_default;
    };
    std::vector<Case> cases;
    cases.push_back({"all unset", {}, true});
    {
        CharProps p;
        p.link = "https://example.org";
        cases.push_back({"link only", p, false});
        // The link is not part of the formatting, so nothing remains once it is taken out.
        cases.push_back({"formatting of link only", char_props_formatting(p), true});
    }
    {
        CharProps p;
        // The empty string is a set value, so the record is no longer the default one.
        p.style = "";
        cases.push_back({"empty style", p, false});
    }
    {
        CharProps p;
        p.fontSource = FontSource{};
        cases.push_back({"empty font source", p, false});
    }
    {
        CharProps p;
        p.textEffects = TextEffects{};
        cases.push_back({"empty effects", p, false});
    }
    {
        CharProps p;
        p.bold = false;
        cases.push_back({"bold false", p, false});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(props_are_default(c.props), c.is_default);
    }
}

TEST(PropEquality, BordersCompareEdgeByEdge)
{
    const Border thin{BorderStyle::Single, 0.5f, std::nullopt, 0};
    Border coloured = thin;
    // Black is a chosen colour and must not equal an unset one, even if both might be drawn alike.
    coloured.color = Rgb{0, 0, 0};
    EXPECT_TRUE(border_eq(thin, thin));
    EXPECT_FALSE(border_eq(thin, coloured));

    Borders a;
    a.top = thin;
    Borders b;
    b.top = thin;
    EXPECT_TRUE(borders_eq(a, b));
    // The inner edges count too, not just the four outer sides.
    b.inside_v = thin;
    EXPECT_FALSE(borders_eq(a, b));
}

TEST(PropEquality, FontSourcesCompareAttributesThenNames)
{
    const FontSource a = theme_source({{"w:asciiTheme", "minorHAnsi"}, {"w:hint", "cs"}});
    // The same attributes in another order make a different source.
    FontSource reordered = theme_source({{"w:hint", "cs"}, {"w:asciiTheme", "minorHAnsi"}});
    FontSource renamed = a;
    // The attributes still match here, so the recorded font name alone must make the difference.
    renamed.fontEa = "SimSun";
    EXPECT_TRUE(font_source_eq(a, a));
    EXPECT_FALSE(font_source_eq(a, reordered));
    EXPECT_FALSE(font_source_eq(a, renamed));
}

TEST(PropEquality, NaNIndentIsNotEqualToItsCopy)
{
    ParaProps props;
    props.indentLeft = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(para_props_eq(props, clone_para_props(props)));
}

TEST(BordersVisible, NeedsAStyleAndAWidth)
{
    struct Case {
        const char* name;
        std::optional<Border> edge;
        bool visible;
    };
    // Two cases each lack one condition: a width of 1 without a style, and a style with width 0.
    // The smallest width tried, 0.25, is enough.
    const Case cases[] = {
        {"unset", std::nullopt, false},
        {"style none", Border{BorderStyle::None, 1, std::nullopt, 0}, false},
        {"zero width", Border{BorderStyle::Single, 0, std::nullopt, 0}, false},
        {"drawn", Border{BorderStyle::Dotted, 0.25f, std::nullopt, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Borders borders;
        // One inner edge is set and nothing else, so a single edge of any position must be able to
        // decide the answer.
        borders.inside_v = c.edge;
        EXPECT_EQ(borders_visible(borders), c.visible);
    }
    EXPECT_FALSE(borders_visible(Borders{}));
}

}
}
