/*
 * Tests the built-in icons from path text to pixels. A path of one-letter commands is parsed into
 * subpaths of points on a 24-unit grid, with curves already flattened, or refused with a message
 * that names the icon. The table test then checks each built-in icon for a unique name, its
 * category and its bounds, and the rendering tests check stroke width, colour, size limits and the
 * amount of ink. The last test also writes a sheet of all the icons as a PNG into the build's test
 * output.
 */
#include "render/icon_library.h"

#include "render/pixmap.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace calvera::render {
namespace {

// Wraps one path in a single-layer record. The name x is what the expected error messages start
// with.
IconRecord record_of(std::string_view path, IconLayerKind kind = IconLayerKind::Stroke)
{
    IconRecord record;
    record.name = "x";
    record.layers[0] = IconLayer{kind, path};
    record.layer_count = 1;
    return record;
}

TEST(IconPath, ReadsThePathLanguage)
{
    struct Case {
        const char* path;
        std::vector<std::size_t> points;  // per subpath
        std::vector<bool> closed;
    };
    // The counts follow from the flattening. A circle has 48 points, one per 7.5°, and does not
    // repeat its first; the 270° arc has 36 such steps and so 37 points. A rounded corner has 7
    // points, a Q adds 12 and each C adds 16. A subpath of one point is dropped, extra number
    // pairs after M are lines, and a circle is a closed subpath of its own between its neighbours.
    const Case cases[] = {
        {"M1 1", {}, {}},
        {"M1 1 Z", {}, {}},
        {"M0 0 1 1 2 2", {3}, {false}},
        {"M0,0 L5\u00a05 L5\u30000 Z", {3}, {true}},
        {"A12 12 7.5 -45 225", {37}, {false}},
        {"M0 0 A12 12 7.5 0 1", {4}, {false}},  // the joint, then the least two segments
        {"O12 12 9", {48}, {true}},
        {"R0 0 10 4 9", {28}, {true}},
        {"M0 0 Q1 1 2 0", {13}, {false}},
        {"M0 0 C1 1 2 1 3 0 4 4 5 5 6 6", {33}, {false}},
        {"M1 1 L2 2 O5 5 1 M3 3 L4 4", {2, 48, 2}, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto parsed = parse_icon_path(record_of(c.path));
        ASSERT_TRUE(parsed) << parsed.error().message();
        ASSERT_EQ(parsed->size(), c.points.size());
        for (std::size_t i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ((*parsed)[i].points.size(), c.points[i]);
            EXPECT_EQ((*parsed)[i].closed, c.closed[i]);
            EXPECT_FALSE((*parsed)[i].filled);
        }
    }
}

TEST(IconPath, PlacesPointsWhereTheCommandsSay)
{
    const auto moved = parse_icon_path(record_of("M0 0 1 1 2 2"));
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0].points, (std::vector<IconPoint>{{0, 0}, {1, 1}, {2, 2}}));

    // "1-2" is two numbers; a leading plus is a sign.
    const auto signs = parse_icon_path(record_of("M1-2 L+3 .5"));
    ASSERT_TRUE(signs);
    EXPECT_EQ((*signs)[0].points, (std::vector<IconPoint>{{1, -2}, {3, 0.5F}}));

    // The radius is clamped to half the shorter side; the first corner is the top right one.
    const auto rect = parse_icon_path(record_of("R0 0 10 4 9"));
    ASSERT_TRUE(rect);
    const auto& p = (*rect)[0].points;
    // The radius 9 becomes 2, half of the height 4, so the top right corner is centred on (8, 2).
    // Its seven points, 0 to 6, run from (8, 0) to (10, 2).
    EXPECT_NEAR(p[0].x, 8, 1e-5);
    EXPECT_NEAR(p[0].y, 0, 1e-5);
    EXPECT_NEAR(p[6].x, 10, 1e-5);
    EXPECT_NEAR(p[6].y, 2, 1e-5);
    EXPECT_NEAR(p[27].x, 2, 1e-5);  // the top left corner ends at -90°, back at the top edge
    EXPECT_NEAR(p[27].y, 0, 1e-5);

    // Angles grow clockwise on screen: 90° points down.
    const auto arc = parse_icon_path(record_of("A0 0 2 0 90"));
    ASSERT_TRUE(arc);
    EXPECT_NEAR((*arc)[0].points.back().x, 0, 1e-5);
    EXPECT_NEAR((*arc)[0].points.back().y, 2, 1e-5);

    // The layer's kind travels with each subpath, so the drawing step can tell fills from strokes
    // without the record.
    const auto filled = parse_icon_path(record_of("O1 1 1", IconLayerKind::Fill));
    ASSERT_TRUE(filled);
    EXPECT_TRUE((*filled)[0].filled);
}

TEST(IconPath, RefusesWithTheIconNameAndTheReason)
{
    struct Case {
        const char* path;
        const char* message;
    };
    // L, Q and C need a point to start from. Commands are case sensitive, and E is read as a
    // command, not as an exponent. Numbers left over after a complete M, L or C start another
    // group, so L1 1 2 lacks one number, whereas O and Z take no further group. Zero sizes, values
    // too large to hold and an arc of 721° are refused too.
    const Case cases[] = {
        {"L1 1", "x: L without a current point"},
        {"Q1 1 2 2", "x: Q without a current point"},
        {"C1 1 2 2 3 3", "x: C without a current point"},
        {"m1 1", "x: unknown command m"},
        {"M1 1 E", "x: unknown command E"},
        {"1 1", "x: number without a command"},
        {"O1 1 1 5", "x: number without a command"},
        {"Z 1", "x: number without a command"},
        {"M0 0 C1 2 3", "x: C needs 6 numbers"},
        {"M0 0 L1 1 2 Z", "x: L needs 2 numbers"},
        {"M", "x: M needs 2 numbers"},
        {"M1.2.3 4", "x: bad number 1.2.3"},
        {"M1 \u00e9", "x: bad number \u00e9"},
        {"M1 999999999999999999999999999999999999999999", "x: bad number 999999999999999999999999999999999999999999"},
        {"O1 1 0", "x: bad circle"},
        {"R0 0 0 4 1", "x: bad rectangle"},
        {"A0 0 0 0 90", "x: bad arc"},
        {"A0 0 1 0 721", "x: bad arc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto parsed = parse_icon_path(record_of(c.path));
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message(), c.message);
    }
}

TEST(IconLibrary, HoldsSixtyOneIconsThatAllParseAndStayOnTheGrid)
{
    const auto table = icon_table();
    ASSERT_EQ(table.size(), 61U);
    const auto& library = icon_library();
    // The parsed library runs parallel to the table: entry i holds the subpaths of record i, which
    // the loop below relies on.
    ASSERT_EQ(library.size(), table.size());
    std::set<std::string_view> names;
    // The category's numeric value is the index here, so a new category needs a longer array as
    // well as a new expected count.
    std::array<int, 10> per_category{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const IconRecord& icon = table[i];
        SCOPED_TRACE(std::string(icon.name));
        EXPECT_TRUE(names.insert(icon.name).second);
        // The addresses are compared, so the lookup has to return the table's own record and not a
        // copy.
        EXPECT_EQ(find_icon(icon.name), &icon);
        ++per_category[std::size_t(icon.category)];
        EXPECT_GE(icon.keyword_count, 2);
        ASSERT_FALSE(library[i].empty());
        // With the stroke's half width of 1, every outline stays inside the 24-unit square.
        for (const IconSubpath& subpath : library[i])
            for (const IconPoint& p : subpath.points) {
                // The small tolerance allows for rounding in the computed points of arcs and
                // curves.
                EXPECT_GE(p.x, 1 - 1e-3);
                EXPECT_LE(p.x, 23 + 1e-3);
                EXPECT_GE(p.y, 1 - 1e-3);
                EXPECT_LE(p.y, 23 + 1e-3);
            }
    }
    // The ten counts add up to the 61 icons, so adding an icon means changing both this list and
    // the total above.
    EXPECT_EQ(per_category, (std::array<int, 10>{6, 5, 7, 5, 5, 7, 5, 8, 7, 6}));
    EXPECT_EQ(find_icon("Star"), nullptr);
}

TEST(RenderIcon, DrawsStrokesTwoGridUnitsWideInTheColour)
{
    // At 48 pixels one grid unit is two pixels, so a stroke two units wide covers four. The colour
    // 255 has only its lowest byte set.
    const Pixmap plus = render_icon("plus", 48, 255);
    ASSERT_EQ(plus.width, 48U);
    ASSERT_EQ(plus.height, 48U);
    // Row 12 crosses only the vertical bar, which stands at x = 24 and is 4 pixels wide.
    std::vector<std::uint32_t> inked;
    for (std::uint32_t x = 0; x < 48; ++x) {
        // Pixels take four bytes with alpha last. The colour is premultiplied, so its full lowest
        // byte equals the alpha in byte 0, and bytes 1 and 2 stay zero.
        const std::uint8_t* p = &plus.data[(12 * 48 + x) * 4];
        if (p[3] > 127) {
            inked.push_back(x);
            EXPECT_EQ(p[0], p[3]);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 0);
        }
    }
    // Four pixels centred on x = 24 cover 22 to 26, which is columns 22 to 25.
    EXPECT_EQ(inked, (std::vector<std::uint32_t>{22, 23, 24, 25}));

    // Sizes are clamped to the range 8 to 4096: 3 becomes 8 here and 100000 becomes 4096 below. An
    // unknown name still gives a pixmap of the clamped size, with every byte zero.
    const Pixmap tiny = render_icon("plus", 3, 0);
    EXPECT_EQ(tiny.width, 8U);
    EXPECT_EQ(tiny.data.size(), 8U * 8 * 4);
    const Pixmap huge = render_icon("nothing-by-this-name", 100000, 0);
    EXPECT_EQ(huge.width, 4096U);
    EXPECT_TRUE(std::all_of(huge.data.begin(), huge.data.end(), [](std::uint8_t b) { return b == 0; }));
}

// Every icon drawn at 48 pixels on a sheet, eight to a row, kept with the screenshots of the window
// tests in the build's test output for a reviewer's eye.
// Each one must put ink on the square, and none may fill most of it: a broken outline shows as one
// or the other.
TEST(RenderIcon, EveryIconDrawsALegibleOutline)
{
    constexpr std::uint32_t kSide = 48, kGap = 8, kColumns = 8;
    const auto table = icon_table();
    // Rounds up so that a partly filled last row gets its place: 61 icons give (61 + 7) / 8 = 8
    // rows, and the sheet is 8 * 56 + 8 = 456 pixels each way.
    const std::uint32_t rows = std::uint32_t((table.size() + kColumns - 1) / kColumns);
    Pixmap sheet;
    sheet.width = kColumns * (kSide + kGap) + kGap;
    sheet.height = rows * (kSide + kGap) + kGap;
    // Filling with 255 makes the sheet opaque white. The copy below writes three of the four
    // bytes, so the alpha set here stays.
    sheet.data.assign(std::size_t(sheet.width) * sheet.height * 4, 255);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(std::string(table[i].name));
        const Pixmap icon = render_icon(table[i].name, kSide, 0x202020);
        std::size_t inked = 0;
        // Icon 9 falls in column 1 of row 1, so its top left pixel is at 8 + 56 = 64 both ways.
        const std::uint32_t left = kGap + std::uint32_t(i % kColumns) * (kSide + kGap);
        const std::uint32_t top = kGap + std::uint32_t(i / kColumns) * (kSide + kGap);
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x < kSide; ++x) {
                const std::uint8_t* p = &icon.data[(std::size_t(y) * kSide + x) * 4];
                inked += p[3] > 127;
                std::uint8_t* q = &sheet.data[(std::size_t(top + y) * sheet.width + left + x) * 4];
                for (int k = 0; k < 3; ++k)  // over white: premultiplied colour plus white times (1 - alpha)
                    q[k] = std::uint8_t(p[k] + (255 - p[3]));
            }
        // Of 2304 pixels, at least 93 and at most 1382 must be more than half opaque.
        const double share = double(inked) / (kSide * kSide);
        EXPECT_GT(share, 0.04);
        EXPECT_LT(share, 0.6);
    }
    const auto png = encode_png(sheet);
    ASSERT_FALSE(png.empty());
    const std::filesystem::path folder = std::filesystem::path(CALVERA_BINARY_DIR) / "test-output" / "render";
    // Opening a stream for writing does not create missing folders, so they are made first.
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "icon-library.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    EXPECT_TRUE(out.good()) << (folder / "icon-library.png");
}

}
}
