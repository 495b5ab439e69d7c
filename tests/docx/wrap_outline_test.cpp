// The outline text wraps around when a shape wrapped tight or through has none of its own: the
// preset's outline in its unit box, and the wrap polygon the writer makes of it.

#include "docx/read/read_docx.h"
#include "docx/package/package.h"
#include "docx/drawing/wrap_outline.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using K = doc::ShapeKind;
using Points = std::vector<std::array<float, 2>>;

// Compares the two coordinates apart, so a failure names the axis. The tolerance is absolute and
// covers expected values that are given to six decimals, such as 0.617557.
void expect_near(const std::array<float, 2>& got, std::array<float, 2> want)
{
    EXPECT_NEAR(got[0], want[0], 1e-5) << "x";
    EXPECT_NEAR(got[1], want[1], 1e-5) << "y";
}

// These kinds yield no outline even at an ordinary size of 100 by 50, so a caller must be ready
// for an empty result. For a rectangle the writer then falls back to the four corners of the box,
// as the last test here shows.
TEST(WrapOutline, KindsWithoutAnOutlineOfTheirOwn)
{
    for (K kind : {K::Rectangle, K::Line, K::TextBox, K::Freeform, K::StraightConnector, K::ElbowConnector,
                   K::CurvedConnector}) {
        // Names the kind by its enum number, since the loop runs the same check for several kinds
        // and a failure would not tell them apart.
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_FALSE(preset_shape_outline(kind, std::nullopt, 100, 50));
    }
}

// Outlines are fractions of the shape's box with y growing downwards. Each case fixes the number
// of points and a few of them by index, so the start point and the direction of travel count as
// part of the result.
TEST(WrapOutline, PresetOutlines)
{
    struct Case {
        const char* name;
        K kind;
        // Without a value the default corner applies: at 200 by 100 the radius is 16, so the first
        // point lies at 1 - 16/100 = 0.84 down the right side and point 7 at 16/200 = 0.08 along
        // the bottom. A value of 80000 stops at half the side, which gives 0.5.
        std::optional<std::uint32_t> corner;
        // The size matters where a part keeps its proportions. The arrow's head is half the height
        // long: at 100 by 40 that is 20, so it starts at x = 1 - 20/100 = 0.8. At 10 by 40 the
        // head would be longer than the shape and stops at x = 0.
        float w, h;
        // An ellipse has 48 points, 7.5 degrees apart, so point 12 is a quarter turn from the
        // right, at the bottom, and point 24 is at the left. A rounded rectangle has four corners
        // of 7 points, and with no width the 7 of one corner fall together.
        std::size_t count;
        std::vector<std::pair<std::size_t, std::array<float, 2>>> points;  // index, expected point
    };
    // Infinity must not turn into NaN coordinates. The arrow is expected to start its head at x =
    // 0.5 for it, the same as for a width of zero.
    const float inf = std::numeric_limits<float>::infinity();
    // The star alternates between radius 0.5 and radius 0.2 around the centre in steps of 36
    // degrees. Point 1 is therefore an inner one at x = 0.5 + 0.2 * sin 36° = 0.617557, and point
    // 5 is the inner one straight below the centre at y = 0.7.
    const Case cases[] = {
        {"triangle at any size", K::Triangle, std::nullopt, 7, 900, 3, {{0, {0.5f, 0}}, {1, {1, 1}}, {2, {0, 1}}}},
        {"right triangle", K::RightTriangle, std::nullopt, 1, 1, 3, {{0, {0, 0}}, {1, {1, 1}}, {2, {0, 1}}}},
        {"diamond", K::Diamond, std::nullopt, 1, 1, 4, {{1, {1, 0.5f}}, {3, {0, 0.5f}}}},
        {"ellipse from the right through the bottom", K::Ellipse, std::nullopt, 10, 10, 48,
         {{0, {1, 0.5f}}, {12, {0.5f, 1}}}},
        {"flowchart or is an ellipse", K::FlowchartOr, std::nullopt, 10, 10, 48, {{24, {0, 0.5f}}}},
        {"star", K::Star, std::nullopt, 10, 10, 10,
         {{0, {0.5f, 0}}, {1, {0.617557f, 0.338197f}}, {5, {0.5f, 0.7f}}, {8, {0.024472f, 0.345492f}}}},
        {"wide arrow", K::Arrow, std::nullopt, 100, 40, 7, {{1, {0.8f, 0.3f}}, {3, {1, 0.5f}}}},
        {"narrow arrow", K::Arrow, std::nullopt, 10, 40, 7, {{1, {0, 0.3f}}}},
        {"arrow without width", K::Arrow, std::nullopt, 0, 40, 7, {{1, {0.5f, 0.3f}}}},
        {"arrow of endless width counts as the largest", K::Arrow, std::nullopt, inf, 40, 7, {{1, {0.5f, 0.3f}}}},
        {"rounded rectangle, default corner", K::RoundedRectangle, std::nullopt, 200, 100, 28,
         {{0, {1, 0.84f}}, {7, {0.08f, 1}}}},
        {"rounded rectangle, corner past a half", K::RoundedRectangle, 80000, 100, 100, 28,
         {{0, {1, 0.5f}}, {6, {0.5f, 1}}}},
        {"rounded rectangle without width", K::RoundedRectangle, std::nullopt, 0, 100, 28,
         {{0, {1, 1}}, {6, {1, 1}}, {7, {0, 1}}, {27, {1, 0}}}},
        {"heart starts at its notch", K::Heart, std::nullopt, 10, 10, 40, {{0, {0.5f, 0.3f}}, {10, {0, 0.3f}}, {20, {0.5f, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outline = preset_shape_outline(c.kind, c.corner, c.w, c.h);
        // The outline is dereferenced next and then indexed, so a missing or wrongly sized one has
        // to end the test here instead of reading out of bounds.
        ASSERT_TRUE(outline);
        ASSERT_EQ(outline->size(), c.count);
        for (const auto& [i, want] : c.points) {
            SCOPED_TRACE(i);
            expect_near((*outline)[i], want);
        }
    }
}

// Each coordinate is multiplied by the scale and rounded to a whole number. Points outside the box
// are allowed, as 1.2 * 21600 = 25920 shows.
TEST(WrapOutline, ScalingIntoWrapPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The point with a NaN is dropped whole, not written with a zero in its place. The -5 is held
    // at -4, which gives -4 * 21600 = -86400 and not -108000.
    const Points points = {{0.5f, 1.2f}, {nan, 0}, {-5, 0}, {0.25f, 0.75f}};
    EXPECT_EQ(scale_outline_points(points, 21600, 1024),
              (std::vector<std::array<std::int32_t, 2>>{{10800, 25920}, {-86400, 0}, {5400, 16200}}));
    // The skipped point does not count against the maximum.
    EXPECT_EQ(scale_outline_points(points, 21600, 2), (std::vector<std::array<std::int32_t, 2>>{{10800, 25920}, {-86400, 0}}));
    // With a scale of 2 the coordinates become 0.5 and -0.5, exactly halfway, and go to 1 and -1.
    EXPECT_EQ(scale_outline_points(Points{{0.25f, -0.25f}}, 2, 4),
              (std::vector<std::array<std::int32_t, 2>>{{1, -1}})) << "halves round away from zero";
}

// Builds a document whose one paragraph holds just the shape. Leaving the polygon out gives a
// shape with no outline of its own, the condition under which the writer turns to the preset.
doc::Document shape_document(K kind, doc::WrapKind wrap, doc::Shared<doc::WrapPolygon> polygon = {})
{
    doc::InlineObject::Shape shape;
    shape.kind = kind;
    shape.w = 100;
    shape.h = 50;
    shape.fill = doc::Rgb{200, 10, 10};
    shape.placement.wrap = wrap;
    shape.placement.wrapPolygon = std::move(polygon);
    doc::Document d = doc::new_document();
    doc::Paragraph p = doc::new_paragraph();
    EXPECT_TRUE(doc::insert_object_in_paragraph(p, 0, doc::InlineObject{std::move(shape)}, {}));
    // Emptied first so that the shape's paragraph is the sole block, whatever a new document
    // starts with.
    d.body.clear();
    d.body.push_back(doc::share_block(std::move(p)));
    return d;
}

// Goes through the finished package and not just the writer's parts. A missing main part comes
// back as an empty string, so the searches in it fail with a plain mismatch.
std::string main_part(const doc::Document& d)
{
    const auto written = write_docx(d).value();
    const PartTable table = open_package(written).value();
    const base::Bytes* bytes = find_part(table, "word/document.xml");
    return bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

std::size_t count_of(const std::string& text, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The preset's fractions are scaled by 21600 on the way out: the ellipse's first point (1, 0.5)
// becomes 21600, 10800 and the triangle's tip (0.5, 0) becomes 10800, 0.
TEST(WrapOutline, TightShapesWithoutAnOutlineGetTheirPresets)
{
    struct Case {
        const char* name;
        K kind;
        doc::WrapKind wrap;
        std::size_t points;
        const char* first;
    };
    const Case cases[] = {
        {"tight ellipse", K::Ellipse, doc::WrapKind::Tight, 48, "<wp:start x=\"21600\" y=\"10800\"/>"},
        {"through triangle", K::Triangle, doc::WrapKind::Through, 3, "<wp:start x=\"10800\" y=\"0\"/>"},
        {"tight rectangle keeps its box", K::Rectangle, doc::WrapKind::Tight, 4, "<wp:start x=\"0\" y=\"0\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = main_part(shape_document(c.kind, c.wrap));
        EXPECT_NE(xml.find(c.first), std::string::npos) << xml;
        // The first point is a start element and the others are lineTo elements, so 48 points mean
        // one start and 47 lines. The sum also shows that the first point is not repeated to close
        // the outline.
        EXPECT_EQ(count_of(xml, "<wp:start ") + count_of(xml, "<wp:lineTo "), c.points) << xml;
        EXPECT_NE(xml.find("<wp:wrapPolygon edited=\"0\">"), std::string::npos);
    }
    // An outline of the shape's own goes out as it is.
    doc::WrapPolygon own;
    // Set against the 0 that a preset polygon gets, so the check below can tell that the flag came
    // from the shape's own polygon. Its three points likewise differ from an ellipse's 48.
    own.edited = true;
    own.points = {{0, 0}, {21600, 0}, {0, 21600}};
    const std::string xml = main_part(shape_document(K::Ellipse, doc::WrapKind::Tight, doc::Shared<doc::WrapPolygon>(own)));
    EXPECT_NE(xml.find("<wp:wrapPolygon edited=\"1\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"0\"/>"),
              std::string::npos)
        << xml;
}

}  // namespace
}
