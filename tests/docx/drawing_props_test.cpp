// The shared DrawingML readers: colours against a theme, shape kinds, paint, effects, transforms,
// guides, text warps, anchored placement and alternative text.

#include "docx/drawing/read_drawing_props.h"

#include "drawing_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using doc::Rgb;

XmlNode el(std::string_view xml) { return test::drawing_element(xml); }

// Colours are looked up by position: tx1 gives entry 0, accent1 entry 4 and accent2 entry 5.
// Reordering the entries changes what the scheme colour rows below expect.
const std::vector<Rgb> kTheme = {
    {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x44, 0x54, 0x6A}, {0xE7, 0xE6, 0xE6}, {0x44, 0x72, 0xC4},
    {0xED, 0x7D, 0x31}, {0xA5, 0xA5, 0xA5}, {0xFF, 0xC0, 0x00}, {0x5B, 0x9B, 0xD5}, {0x70, 0xAD, 0x47},
    {0x05, 0x63, 0xC1}, {0x95, 0x4F, 0x72},
};

TEST(DrawingColors, ResolveAgainstTheTheme)
{
    struct Case {
        const char* xml;
        std::optional<Rgb> expected;
        // A theme of 4 entries stops just before accent1 at index 4, so that lookup must give no
        // colour instead of reading past the span.
        std::size_t theme_size = 12;
    };
    // Hues are in 60000ths of a degree and wrap: -60000 is -1, hence 359 degrees, which is red
    // with 255 / 60, about 4, of blue, while 7200000 is 120 degrees, pure green. The scrgbClr
    // parts are linear light, so 50000 becomes 0xBC and not 0x80, and 150000 is held at 0xFF. A
    // bad lastClr falls back to the system colour's own value where one is known. Alpha leaves the
    // RGB value alone, and a fill with two colours gives the first.
    const Case cases[] = {
        {"<a:srgbClr val=\"#FF0000\"/>", Rgb{0xFF, 0, 0}},
        {"<a:srgbClr val=\"FF00\"/>", std::nullopt},
        {"<a:schemeClr val=\"accent1\"/>", std::nullopt, 4},
        {"<a:schemeClr val=\"phClr\"/>", std::nullopt},
        {"<a:schemeClr val=\"tx1\"/>", Rgb{0, 0, 0}},
        {"<a:sysClr val=\"window\" lastClr=\"123456\"/>", Rgb{0x12, 0x34, 0x56}},
        {"<a:sysClr val=\"windowText\" lastClr=\"zz\"/>", Rgb{0, 0, 0}},
        {"<a:sysClr val=\"scrollBar\"/>", std::nullopt},
        {"<a:hslClr hue=\"-60000\" sat=\"100000\" lum=\"50000\"/>", Rgb{0xFF, 0x00, 0x04}},
        {"<a:hslClr hue=\"7200000\" sat=\"100000\" lum=\"50000\"/>", Rgb{0x00, 0xFF, 0x00}},
        {"<a:hslClr lum=\"50000\"/>", Rgb{0x80, 0x80, 0x80}},
        {"<a:scrgbClr r=\"50000\" g=\"0\" b=\"0\"/>", Rgb{0xBC, 0, 0}},
        {"<a:scrgbClr r=\"150000\" g=\"0\" b=\"0\"/>", Rgb{0xFF, 0, 0}},
        {"<a:srgbClr val=\"000000\"><a:tint val=\"50000\"/></a:srgbClr>", Rgb{0x80, 0x80, 0x80}},
        {"<a:srgbClr val=\"FFFFFF\"><a:shade val=\"50000\"/></a:srgbClr>", Rgb{0x80, 0x80, 0x80}},
        {"<a:srgbClr val=\"4472C4\"><a:lumMod val=\"75000\"/></a:srgbClr>", Rgb{0x2F, 0x55, 0x97}},
        {"<a:srgbClr val=\"4472C4\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:srgbClr>",
         Rgb{0x8F, 0xAB, 0xDB}},
        {"<a:srgbClr val=\"4472C4\"><a:lumOff val=\"0\"/></a:srgbClr>", Rgb{0x44, 0x72, 0xC4}},
        {"<a:srgbClr val=\"112233\"><a:alpha val=\"50000\"/></a:srgbClr>", Rgb{0x11, 0x22, 0x33}},
        {"<a:solidFill><a:prstClr val=\"navy\"/><a:srgbClr val=\"FF0000\"/></a:solidFill>", Rgb{0, 0, 0x80}},
        {"<a:solidFill><a:noFill/></a:solidFill>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The span only views kTheme, so theme_size must stay within its 12 entries.
        const std::span<const Rgb> theme(kTheme.data(), c.theme_size);
        EXPECT_EQ(resolve_color(el(c.xml), theme), c.expected);
    }
}

TEST(DrawingColors, FillsTakeTheirFirstStop)
{
    // "First" means document order, not position: the stop at 100000 is written before the one at
    // 0, so blue wins over red.
    const XmlNode gradient = el("<a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs>"
                                "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill>");
    EXPECT_EQ(fill_color(gradient, kTheme), (Rgb{0, 0, 0xFF}));
    // A pattern fill is reduced to its foreground colour.
    EXPECT_EQ(fill_color(el("<a:pattFill><a:fgClr><a:srgbClr val=\"00FF00\"/></a:fgClr></a:pattFill>"), kTheme),
              (Rgb{0, 0xFF, 0}));
    EXPECT_EQ(first_fill_color(el("<wps:spPr><a:noFill/></wps:spPr>"), kTheme), std::nullopt);
}

TEST(DrawingShapes, PresetNamesGiveKinds)
{
    using K = doc::ShapeKind;
    // Names are matched with their case, so "RoundRect" is as unknown as "unknownShape" and both
    // fall back to Rectangle. Several presets share a kind where there is no closer one, such as
    // cloud with Ellipse and lineInv with Line.
    const std::pair<const char*, K> cases[] = {
        {"rect", K::Rectangle},      {"RoundRect", K::Rectangle},        {"roundRect", K::RoundedRectangle},
        {"cloud", K::Ellipse},       {"flowChartOr", K::FlowchartOr},    {"rtTriangle", K::RightTriangle},
        {"flowChartDecision", K::Diamond}, {"lineInv", K::Line},         {"stripedRightArrow", K::Arrow},
        {"star32", K::Star},         {"heart", K::Heart},                {"straightConnector1", K::StraightConnector},
        {"bentConnector4", K::ElbowConnector}, {"curvedConnector2", K::CurvedConnector}, {"unknownShape", K::Rectangle},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(preset_shape_kind(name), kind);
    }
}

TEST(DrawingShapes, PaintFromPropertiesAndStyle)
{
    struct Case {
        const char* what;
        const char* sp_pr;
        const char* style;
        ShapePaint expected;
    };
    // Expected values are fill, stroke and width in points, with 12700 EMU to the point. A line
    // with noFill loses its colour even when the style offers one, yet the width is still taken:
    // lnRef 3 gives 1.5. An own w of 12700 gives 1 and beats that reference. A painted line
    // without any width gets 0.75, and 2000000 EMU, about 157 points, is cut to 100.
    const Case cases[] = {
        {"no fill wins over a solid fill", "<wps:spPr><a:noFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></wps:spPr>",
         nullptr, {}},
        {"fill reference 0", nullptr, "<wps:style><a:fillRef idx=\"0\"><a:srgbClr val=\"FF0000\"/></a:fillRef></wps:style>", {}},
        {"fill reference 2 with a scheme colour", nullptr,
         "<wps:style><a:fillRef idx=\"2\"><a:schemeClr val=\"accent2\"/></a:fillRef></wps:style>",
         {Rgb{0xED, 0x7D, 0x31}, std::nullopt, 0}},
        {"no line, width from the reference", "<wps:spPr><a:ln><a:noFill/></a:ln></wps:spPr>",
         "<wps:style><a:lnRef idx=\"3\"><a:srgbClr val=\"00FF00\"/></a:lnRef></wps:style>", {std::nullopt, std::nullopt, 1.5f}},
        {"own width beats the reference", "<wps:spPr><a:ln w=\"12700\"><a:noFill/></a:ln></wps:spPr>",
         "<wps:style><a:lnRef idx=\"3\"/></wps:style>", {std::nullopt, std::nullopt, 1}},
        {"solid line without width", "<wps:spPr><a:ln><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></wps:spPr>",
         nullptr, {std::nullopt, Rgb{0, 0, 0xFF}, 0.75f}},
        {"width cut to 100", "<wps:spPr><a:ln w=\"2000000\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></wps:spPr>",
         nullptr, {std::nullopt, Rgb{0, 0, 0xFF}, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The optionals own the parsed nodes, because read_shape_paint takes plain pointers and
        // the nodes have to outlive the call. A null pointer stands for an element that is absent.
        const std::optional<XmlNode> sp_pr = c.sp_pr ? std::optional(el(c.sp_pr)) : std::nullopt;
        const std::optional<XmlNode> style = c.style ? std::optional(el(c.style)) : std::nullopt;
        EXPECT_EQ(read_shape_paint(sp_pr ? &*sp_pr : nullptr, style ? &*style : nullptr, kTheme), c.expected);
    }
}

TEST(DrawingShapes, EffectsAndTransforms)
{
    // Lengths turn from EMU into points: 63500 / 12700 = 5 for the glow, 38100 / 12700 = 3 for the
    // shadow distance. The direction -5400000 / 60000 is -90 degrees and is brought into range as
    // 270.
    const doc::ShapeEffects effects = read_shape_effects(
        el("<a:effectLst><a:glow rad=\"63500\"><a:schemeClr val=\"accent1\"/></a:glow>"
           "<a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"-5400000\" rotWithShape=\"0\"><a:schemeClr val=\"tx1\"/>"
           "</a:outerShdw><a:softEdge rad=\"12700\"/></a:effectLst>"));
    ASSERT_TRUE(effects.shadow && effects.glow && effects.softEdge);
    EXPECT_EQ(effects.shadow->color, (Rgb{0, 0, 0}));
    EXPECT_EQ(effects.shadow->angle, 270);
    EXPECT_FALSE(effects.shadow->rotWithShape);
    EXPECT_EQ(effects.shadow->distance, 3);
    // No theme is passed to read_shape_effects here, so accent1 gives this colour and not the
    // 4472C4 held in kTheme.
    EXPECT_EQ(effects.glow->color, (Rgb{0x15, 0x60, 0x82}));
    EXPECT_EQ(effects.glow->size, 5);
    EXPECT_EQ(*effects.softEdge, 1);

    // A full turn of 21600000 wraps to 0, and "no" is not taken as an off value, so rotWithShape
    // stays true.
    const doc::ShapeEffects other =
        read_shape_effects(el("<a:effectLst><a:outerShdw dir=\"21600000\" rotWithShape=\"no\"/><a:glow/></a:effectLst>"));
    ASSERT_TRUE(other.shadow);
    EXPECT_EQ(other.shadow->angle, 0);
    EXPECT_TRUE(other.shadow->rotWithShape);
    EXPECT_FALSE(other.glow) << "a glow without size is dropped";

    // A negative extent is read as 0, so cy="-5" gives no height. The missing chOff must stay
    // empty rather than become a zero offset, while chExt still gives 254000 / 12700 = 20 on both
    // axes.
    const XmlNode sp_pr = el("<wps:spPr><a:xfrm rot=\"-5400000\" flipH=\"1\" flipV=\"off\"><a:off x=\"12700\" y=\"25400\"/>"
                             "<a:ext cx=\"127000\" cy=\"-5\"/><a:chExt cx=\"254000\" cy=\"254000\"/></a:xfrm></wps:spPr>");
    const XfrmRotation r = read_xfrm_rotation(&sp_pr);
    EXPECT_EQ(r.rot, 270);
    EXPECT_TRUE(r.flipH);
    EXPECT_FALSE(r.flipV);
    const GroupXfrm g = read_group_xfrm(&sp_pr);
    EXPECT_EQ(g.x, 1);
    EXPECT_EQ(g.y, 2);
    EXPECT_EQ(g.w, 10);
    EXPECT_EQ(g.h, 0);
    EXPECT_FALSE(g.childOffset);
    EXPECT_EQ(g.childExtent, (std::array<float, 2>{20, 20}));
}

TEST(DrawingShapes, GuidesAndTextWarps)
{
    // Each geometry holds two guides named "adj", the second with the value 9. A reader that
    // skipped an unreadable first guide would return 9, which the last check below rules out.
    const auto adj = [](const char* fmla) {
        return preset_adjust_value(el(std::string("<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"") +
                                      fmla + "\"/><a:gd name=\"adj\" fmla=\"val 9\"/></a:avLst></a:prstGeom>"),
                                   "adj");
    };
    EXPECT_EQ(adj("val 16667"), 16667);
    EXPECT_EQ(adj("val -5"), -5);
    EXPECT_EQ(adj("*/ 1 2 3"), std::nullopt) << "an unreadable formula of the wanted guide ends the search";

    // Unlike the lookup of a single guide, reading a warp skips the guide it can't read and keeps
    // the others in document order. The values are stored as written, negative ones included.
    const auto warp = read_text_warp(el("<a:prstTxWarp prst=\"textWave1\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 12500\"/>"
                                        "<a:gd name=\"bad\" fmla=\"pin 0 1 2\"/><a:gd name=\"adj2\" fmla=\"val -3\"/>"
                                        "</a:avLst></a:prstTxWarp>"));
    ASSERT_TRUE(warp);
    EXPECT_EQ(warp->preset, "textWave1");
    EXPECT_EQ(warp->adj, (std::vector<std::pair<std::string, std::int64_t>>{{"adj1", 12500}, {"adj2", -3}}));
    // A preset name that isn't known gives no warp at all, not a warp with a default shape.
    EXPECT_FALSE(read_text_warp(el("<a:prstTxWarp prst=\"textWobble\"/>")));
}

// The tag is left open so that the test can add its closing bracket and children. The left
// distance is 114300 / 12700 = 9 points; the top one is about 2362 points and exceeds the accepted
// range.
constexpr std::string_view kAnchorOpen = "<wp:anchor distL=\"114300\" distR=\"0\" distT=\"30000000\"";

TEST(DrawingPlacement, AnchorsReadWrapPositionAndDistances)
{
    using W = doc::WrapKind;
    using R = doc::RelFrom;
    struct Case {
        const char* what;
        std::string xml;
        W wrap;
        R hRel;
        R vRel;
    };
    // Without a position element both axes are relative to the column, the vertical one too, and
    // without a wrap element the text wraps square. behindDoc decides between the two layers once
    // wrapNone is present. "line" has no horizontal meaning and falls back to Column, as
    // "character" does to Paragraph on the vertical axis. In alternate content the Fallback branch
    // is read, so the wrapTopAndBottom inside the Choice has no effect.
    const Case cases[] = {
        {"behind with wrap none", "<wp:anchor behindDoc=\"1\"><wp:wrapNone/></wp:anchor>", W::BehindText, R::Column, R::Column},
        {"in front with wrap none", "<wp:anchor><wp:wrapNone/></wp:anchor>", W::InFrontOfText, R::Column, R::Column},
        {"no wrap element", "<wp:anchor/>", W::Square, R::Column, R::Column},
        {"line and character", "<wp:anchor><wp:positionH relativeFrom=\"line\"/><wp:positionV relativeFrom=\"character\"/></wp:anchor>",
         W::Square, R::Column, R::Paragraph},
        {"margins", "<wp:anchor><wp:positionH relativeFrom=\"leftMargin\"/><wp:positionV relativeFrom=\"bottomMargin\"/></wp:anchor>",
         W::Square, R::LeftMargin, R::BottomMargin},
        {"fallback only", "<wp:anchor><mc:AlternateContent><mc:Choice Requires=\"wp14\"><wp:wrapTopAndBottom/></mc:Choice>"
                          "<mc:Fallback><wp:wrapNone/></mc:Fallback></mc:AlternateContent></wp:anchor>",
         W::InFrontOfText, R::Column, R::Column},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Float f = read_anchor_placement(el(c.xml));
        EXPECT_EQ(f.wrap, c.wrap);
        EXPECT_EQ(f.hRel, c.hRel);
        EXPECT_EQ(f.vRel, c.vRel);
    }

    // The horizontal axis has only an offset, 914400 / 12700 = 72. The vertical axis has both an
    // alignment and an offset: the blanks around "bottom" are ignored, it maps to End, and the
    // offset of 1 point is still read beside it.
    const doc::Float f = read_anchor_placement(el(std::string(kAnchorOpen) +
                                                  "><wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset>"
                                                  "</wp:positionH><wp:positionV relativeFrom=\"margin\"><wp:align> bottom </wp:align>"
                                                  "<wp:posOffset>12700</wp:posOffset></wp:positionV>"
                                                  "<wp:wrapSquare wrapText=\"largest\"/></wp:anchor>"));
    EXPECT_EQ(f.x, 72);
    EXPECT_FALSE(f.hAlign);
    EXPECT_EQ(f.vAlign, doc::ObjAlign::End);
    EXPECT_EQ(f.y, 1);
    EXPECT_EQ(f.dist, 9);
    // The top distance is cut to 1584 points, the largest one accepted.
    EXPECT_EQ(f.distTop, 1584);
    EXPECT_EQ(f.wrapText, doc::WrapSide::Largest);
}

TEST(DrawingPlacement, AnchorsReadTheCellAndOverlapFlagsOnWhenAbsent)
{
    struct Case {
        const char* xml;
        bool layoutInCell;
        bool allowOverlap;
    };
    // Both flags default to on, and the mixed rows show that switching one off leaves the other as
    // it was.
    const Case cases[] = {
        {"<wp:anchor/>", true, true},
        {"<wp:anchor layoutInCell=\"0\" allowOverlap=\"false\"/>", false, false},
        {"<wp:anchor layoutInCell=\"off\" allowOverlap=\"1\"/>", false, true},
        {"<wp:anchor layoutInCell=\"true\" allowOverlap=\"0\"/>", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const doc::Float f = read_anchor_placement(el(c.xml));
        EXPECT_EQ(f.layoutInCell, c.layoutInCell);
        EXPECT_EQ(f.allowOverlap, c.allowOverlap);
    }
}

TEST(DrawingPlacement, TurnedBoxesReachBeyondThemselvesOnlyWhereTheirBoundsGrow)
{
    struct Case {
        const char* what;
        float w, h, rot;
        double across, down;
    };
    // Growth is half the difference between the turned bounds and the box, per side, and not below
    // 0. A 100 by 50 box at 90 degrees becomes 50 by 100: (50 - 100) / 2 is raised to 0 across and
    // (100 - 50) / 2 = 25 down. At 45 degrees both bounds are 150 * 0.70710678 = 106.066, giving
    // 3.033 and 28.033. A width of 9000 counts as 4000, so (4000 - 50) / 2 = 1975. An infinite
    // width counts as 0, leaving (50 - 0) / 2 = 25 across.
    const Case cases[] = {
        {"not turned", 100, 50, 0, 0, 0},
        {"a wide box turned a quarter", 100, 50, 90, 0, 25},
        {"a tall box turned a quarter", 50, 100, 270, 25, 0},
        {"a square turned an eighth", 100, 100, 45, 20.710678, 20.710678},
        {"a wide box turned an eighth", 100, 50, 45, 3.033009, 28.033009},
        {"a half turn", 100, 50, 180, 0, 0},
        {"negative angles turn the other way", 100, 50, -90, 0, 25},
        {"sizes past the limit count at the limit", 9000, 50, 90, 0, 1975},
        {"no size", 0, 0, 30, 0, 0},
        {"a rotation that is no number", 100, 50, std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {"a size that is no number", std::numeric_limits<float>::infinity(), 50, 90, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [across, down] = rotation_growth(c.w, c.h, c.rot);
        // The expected eighth turns are rounded to six decimals, so an exact comparison would
        // fail.
        EXPECT_NEAR(across, c.across, 1e-5);
        EXPECT_NEAR(down, c.down, 1e-5);
        EXPECT_GE(across, 0);
        EXPECT_GE(down, 0);
    }
}

// Wraps the points in an anchor with a tight outline, the first as wp:start and the later ones as
// wp:lineTo. Closing the outline is up to the caller, who repeats the first point if it is wanted.
std::string polygon(const std::vector<std::array<int, 2>>& points, bool edited)
{
    std::string xml = std::string("<wp:anchor><wp:wrapTight><wp:wrapPolygon edited=\"") + (edited ? "1" : "0") + "\">";
    for (std::size_t i = 0; i < points.size(); ++i)
        xml += std::string(i == 0 ? "<wp:start" : "<wp:lineTo") + " x=\"" + std::to_string(points[i][0]) + "\" y=\"" +
               std::to_string(points[i][1]) + "\"/>";
    return xml + "</wp:wrapPolygon></wp:wrapTight></wp:anchor>";
}

TEST(DrawingPlacement, WrapPolygons)
{
    // Outline coordinates run from 0 to 21600 across the drawing whatever its size, so these
    // points trace exactly its own box. That says nothing beyond a plain wrap and is dropped
    // unless it is marked as edited.
    const std::vector<std::array<int, 2>> box = {{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}, {0, 0}};
    EXPECT_FALSE(read_anchor_placement(el(polygon(box, false))).wrapPolygon) << "the plain box is no outline";
    const doc::Float edited = read_anchor_placement(el(polygon(box, true)));
    ASSERT_TRUE(edited.wrapPolygon);
    // Five points go in and four come out, since the last only repeats the first to close the
    // outline.
    EXPECT_EQ(edited.wrapPolygon->points.size(), 4u);
    EXPECT_TRUE(edited.wrapPolygon->edited);
    // Two points enclose no area, so even an edited outline is dropped.
    EXPECT_FALSE(read_anchor_placement(el(polygon({{0, 0}, {5, 5}}, true))).wrapPolygon);
    // Coordinates may lie outside the box but are held within four times its size: 4 * 21600 =
    // 86400 in either direction.
    EXPECT_EQ(read_anchor_placement(el(polygon({{0, 0}, {100000, 5}, {5, -100000}}, false))).wrapPolygon->points,
              (std::vector<std::array<std::int32_t, 2>>{{0, 0}, {86400, 5}, {5, -86400}}));

    std::vector<std::array<int, 2>> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back({i, i});
    // An outline with too many points is kept but ends after 1024 of them.
    EXPECT_EQ(read_anchor_placement(el(polygon(many, false))).wrapPolygon->points.size(), 1024u);
}

TEST(DrawingPlacement, AlternativeText)
{
    const XmlNode titled = el("<wp:docPr id=\"1\" name=\"x\" title=\"Sunset\"/>");
    const doc::AltText title_only = read_doc_pr(&titled);
    // A title without a description also serves as the text, so the drawing doesn't end up without
    // any.
    EXPECT_EQ(title_only.text, "Sunset");
    EXPECT_EQ(title_only.title, "Sunset");
    const std::string decorative =
        "<wp:docPr id=\"1\" descr=\"d\"><a:extLst><a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\">"
        "<adec:decorative xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext>"
        "</a:extLst></wp:docPr>";
    const XmlNode with = el(decorative);
    EXPECT_TRUE(read_doc_pr(&with).decorative);
    std::string other = decorative;
    // Changes only the identifier of the extension and leaves the decorative element in place. The
    // flag must then be off, which shows that the element counts only inside the extension with
    // the right uri.
    other.replace(other.find("{C183"), 5, "{D183");
    const XmlNode without = el(other);
    EXPECT_FALSE(read_doc_pr(&without).decorative);
    // A drawing without a docPr element is passed as null and gives empty alternative text.
    EXPECT_EQ(read_doc_pr(nullptr), doc::AltText{});
}

}
}
