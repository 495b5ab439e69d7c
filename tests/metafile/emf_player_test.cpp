/*
 * Plays small EMF files built record by record and checks the drawing that comes out. The helpers
 * at the top lay out record bodies; with strings them into a file, play runs it, and the result is
 * compared as the text that dump makes of its items. Tests whose point the text does not show,
 * such as alpha, the direction of hatch lines or the size of the frame, look into the result
 * themselves. The last test damages the record structure and checks how much of the drawing
 * survives.
 */
#include "metafile/players.h"

#include "dump.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::metafile {
namespace {

using test::Bytes;
using test::Emf;

// The body of a poly record: bounds, count, points as i32 or i16 pairs.
Bytes poly(std::initializer_list<std::array<int, 2>> points, bool wide = true)
{
    // The bounds stay zero, yet the expected boxes are those of the points, so a drawing's extent
    // must not be taken from this field.
    Bytes b;
    b.zeros(16).u32(std::uint32_t(points.size()));
    for (const auto& p : points) {
        if (wide)
            b.i32(p[0]).i32(p[1]);
        else
            b.i16(std::int16_t(p[0])).i16(std::int16_t(p[1]));
    }
    return b;
}

// The body of a record with several runs: bounds, number of runs, number of points, the length of
// each run, then the points of all runs one after another. Nothing checks that the lengths add up
// to the points given, so the caller must keep them in step, as in {2, 2} with four points.
Bytes poly_poly(std::vector<std::uint32_t> counts, std::initializer_list<std::array<int, 2>> points, bool wide)
{
    Bytes b;
    b.zeros(16).u32(std::uint32_t(counts.size())).u32(std::uint32_t(points.size()));
    for (auto c : counts)
        b.u32(c);
    for (const auto& p : points) {
        if (wide)
            b.i32(p[0]).i32(p[1]);
        else
            b.i16(std::int16_t(p[0])).i16(std::int16_t(p[1]));
    }
    return b;
}

Bytes ints(std::initializer_list<std::int32_t> vs) { return Bytes{}.i32s(vs); }

// These are edges, not a corner and a size. The bitmap records take x, y, width and height
// instead, so 1, 2, 3, 4 there covers the box from 1,2 to 4,6.
Bytes rect_body(int l, int t, int r, int b) { return ints({l, t, r, b}); }

// Six floats, 24 bytes. A point x, y goes to m11 x + m21 y + dx and m12 x + m22 y + dy; with 2, 0,
// 0, 3, 1, 1 the corner 1,1 lands on 3,4.
Bytes xform(float m11, float m12, float m21, float m22, float dx, float dy)
{
    return Bytes{}.f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy);
}

// A 2 x 1 bitmap, 24 bits: red then blue.
Bytes two_pixels() { return test::dib(2, 1, 24, 0, {}, {0, 0, 255, 255, 0, 0, 0, 0}); }

// A bitmap record: the fixed fields up to the bitmap offsets, then header and bits placed after them.
Bytes with_bitmap(Bytes fixed, std::size_t header_field, std::size_t bits_field, std::size_t fixed_end)
{
    const Bytes bmp = two_pixels();
    // Offsets count from the record's start, 8 bytes before the body.
    const std::uint32_t header_at = std::uint32_t(fixed_end);
    // Fills the gap up to the bitmap with zeros: nine integers are 36 bytes, so for an end at 100
    // this adds 100 - 8 - 36 = 56. The fixed part must not already reach past that end, or the
    // unsigned subtraction wraps round.
    fixed.zeros(fixed_end - 8 - fixed.size());
    // Writes an offset, low byte first, and its size in the four bytes after it. It overwrites
    // bytes that are already there, so the padding has to come first. Field positions also count
    // from the record's start, hence the 8 taken off.
    auto put = [&](std::size_t field, std::uint32_t off, std::uint32_t size) {
        for (int i = 0; i < 4; ++i) {
            fixed.b[field - 8 + i] = std::uint8_t(off >> (8 * i));
            fixed.b[field - 4 + i] = std::uint8_t(size >> (8 * i));
        }
    };
    put(header_field, header_at, 40);
    // A 24-bit bitmap has no colour table, so its pixels follow the 40-byte header directly. For
    // two pixels they take 8 bytes: six of colour and two of padding.
    put(bits_field, header_at + 40, std::uint32_t(bmp.size() - 40));
    fixed.bytes(bmp.b);
    return fixed;
}

// Gives the drawing or the error as one string, so that a case needs a single expected text. The
// file is finished on a copy because the cases are const.
std::string play(const Emf& e)
{
    auto copy = e;
    auto r = play_emf(copy.finish());
    if (!r)
        return "error " + r.error().message();
    return test::dump(r->state.items);
}

// The expected text is empty when the records must draw nothing.
struct Case {
    const char* name;
    Emf emf;
    const char* want;
};

Emf with(std::initializer_list<std::pair<std::uint32_t, Bytes>> records)
{
    Emf e;
    for (const auto& [type, body] : records)
        e.record(type, body);
    return e;
}

TEST(EmfPlayer, EveryRecordKind)
{
    // Slot 1, solid style, then the colour with red in its low byte, so 0x0000FF is dumped as
    // ff0000. Creating the brush does not select it; record 37 with the same slot number does.
    const Bytes red_brush = ints({1, 0, 0x0000FF});
    // Without a selected pen or brush, shapes come out with a white fill and a black pen of width
    // 0. Extents of 100 against 200 and -50 scale x by 2 and y by -0.5, so 10,10 lands on 20,-5.
    // MODIFYWORLDTRANSFORM moves by 5 before the older scale of 2, giving 10 to 12. In the first
    // POLYBEZIER16 case the fifth point does not complete another curve and is dropped. The region
    // record holds 64 bytes: a header of 32 and two rectangles of 16, whose common box is 1,1 to
    // 9,9.
    const Case cases[] = {
        {"POLYBEZIER", with({{2, poly({{0, 0}, {1, 1}, {2, 1}, {3, 0}})}}), "path S=000000/0 E MC [0,0 3,1]"},
        {"POLYBEZIER16", with({{85, poly({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {9, 9}}, false)}}),
         "path S=000000/0 E MC [0,0 3,1]"},
        {"POLYGON", with({{3, poly({{0, 0}, {10, 0}, {10, 5}})}}), "path F=ffffff S=000000/0 E MLLZ [0,0 10,5]"},
        {"POLYGON16", with({{86, poly({{0, 0}, {-10, 0}, {-10, 5}}, false)}}),
         "path F=ffffff S=000000/0 E MLLZ [-10,0 0,5]"},
        {"POLYLINE", with({{4, poly({{0, 0}, {10, 0}})}}), "path S=000000/0 E ML [0,0 10,0]"},
        {"POLYLINE16", with({{87, poly({{0, 0}, {10, 0}}, false)}}), "path S=000000/0 E ML [0,0 10,0]"},
        {"POLYBEZIERTO from the current position",
         with({{27, ints({5, 5})}, {5, poly({{6, 6}, {7, 6}, {8, 5}})}}), "path S=000000/0 E MC [5,5 8,6]"},
        {"POLYBEZIERTO16", with({{88, poly({{6, 6}, {7, 6}, {8, 5}}, false)}}), "path S=000000/0 E MC [0,0 8,6]"},
        {"POLYLINETO", with({{6, poly({{4, 0}, {4, 4}})}}), "path S=000000/0 E MLL [0,0 4,4]"},
        {"POLYLINETO16 moves the current position",
         with({{89, poly({{4, 0}}, false)}, {54, ints({4, 9})}}),
         "path S=000000/0 E ML [0,0 4,0]\npath S=000000/0 E ML [4,0 4,9]"},
        {"POLYPOLYLINE", with({{7, poly_poly({2, 2}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true)}}),
         "path S=000000/0 E MLML [0,0 1,1]"},
        {"POLYPOLYLINE16", with({{90, poly_poly({2}, {{0, 0}, {1, 0}}, false)}}), "path S=000000/0 E ML [0,0 1,0]"},
        {"POLYPOLYGON with an empty run",
         with({{8, poly_poly({3, 0, 3}, {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {6, 6}}, true)}}),
         "path F=ffffff S=000000/0 E MLLZMLLZ [0,0 6,6]"},
        {"POLYPOLYGON16", with({{91, poly_poly({3}, {{0, 0}, {1, 0}, {1, 1}}, false)}}),
         "path F=ffffff S=000000/0 E MLLZ [0,0 1,1]"},
        {"window and viewport extents under anisotropic mapping",
         with({{17, ints({8})}, {9, ints({100, 100})}, {11, ints({200, -50})}, {43, rect_body(0, 0, 10, 10)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,-5 20,0]"},
        {"window and viewport origins",
         with({{17, ints({8})}, {10, ints({10, 10})}, {12, ints({100, 0})}, {43, rect_body(10, 10, 20, 20)}}),
         "path F=ffffff S=000000/0 E MLLLZ [100,0 110,10]"},
        {"SETMAPMODE 3: hundredths of a millimetre, y up",
         with({{17, ints({3})}, {43, rect_body(0, 0, 2540, 2540)}}), "path F=ffffff S=000000/0 E MLLLZ [0,-100 100,0]"},
        {"SETPOLYFILLMODE winding", with({{19, ints({2})}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 N MLLLZ [0,0 1,1]"},
        {"SETROP2 no-op hides shapes, not pattern fills",
         with({{20, ints({11})}, {43, rect_body(0, 0, 1, 1)}, {76, ints({0, 0, 0, 0, 0, 0, 3, 3, 0x00FF0062})}}),
         "path F=ffffff E MLLLZ [0,0 3,3]"},
        {"MOVETOEX and LINETO", with({{27, ints({10, 10})}, {54, ints({20, 20})}}),
         "path S=000000/0 E ML [10,10 20,20]"},
        {"SAVEDC and RESTOREDC bring back the brush",
         with({{33, {}}, {39, red_brush}, {37, ints({1})}, {34, ints({-1})}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
        {"SETWORLDTRANSFORM", with({{35, xform(2, 0, 0, 3, 1, 1)}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 E MLLLZ [1,1 3,4]"},
        {"MODIFYWORLDTRANSFORM applies the new one first",
         with({{35, xform(2, 0, 0, 2, 0, 0)}, {36, xform(1, 0, 0, 1, 5, 0).u32(2)}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 E MLLLZ [10,0 12,2]"},
        {"SELECTOBJECT of a stock brush", with({{37, ints({int(0x80000004)})}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=000000 S=000000/0 E MLLLZ [0,0 1,1]"},
        {"CREATEPEN", with({{38, ints({1, 0, 3, 0, 0x0000FF})}, {37, ints({1})}, {4, poly({{0, 0}, {1, 0}})}}),
         "path S=ff0000/3 E ML [0,0 1,0]"},
        {"CREATEBRUSHINDIRECT", with({{39, red_brush}, {37, ints({1})}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ff0000 S=000000/0 E MLLLZ [0,0 1,1]"},
        {"a hatched brush fills with the background, then its lines kept to the shape",
         with({{39, ints({1, 2, 0x0000FF, 0})}, {37, ints({1})}, {43, rect_body(0, 0, 16, 16)}}),
         "path F=ffffff E MLLLZ [0,0 16,16]\n"
         "path S=ff0000/0 N MLMLML [0,0 16,16] clip +[0,0 16,16]\n"
         "path S=000000/0 E MLLLZ [0,0 16,16]"},
        {"SETBKMODE transparent leaves the background, SETBKCOLOR colours it",
         with({{25, ints({0x00FF00})}, {18, ints({1})}, {39, ints({1, 2, 0x0000FF, 1})}, {37, ints({1})},
               {43, rect_body(0, 0, 16, 16)}, {18, ints({2})}, {43, rect_body(0, 0, 16, 16)}}),
         "path S=ff0000/0 N MLMLML [0,0 16,16] clip +[0,0 16,16]\n"
         "path S=000000/0 E MLLLZ [0,0 16,16]\n"
         "path F=00ff00 E MLLLZ [0,0 16,16]\n"
         "path S=ff0000/0 N MLMLML [0,0 16,16] clip +[0,0 16,16]\n"
         "path S=000000/0 E MLLLZ [0,0 16,16]"},
        {"INTERSECTCLIPRECT clips what follows", with({{30, rect_body(2, 2, 5, 5)}, {43, rect_body(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[2,2 5,5]"},
        {"EXCLUDECLIPRECT keeps what lies outside", with({{29, rect_body(2, 2, 5, 5)}, {43, rect_body(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip -[2,2 5,5]"},
        {"clips intersect, and RESTOREDC brings the saved one back",
         with({{30, rect_body(0, 0, 6, 6)}, {33, {}}, {30, rect_body(2, 2, 9, 9)}, {43, rect_body(0, 0, 9, 9)},
               {34, ints({-1})}, {43, rect_body(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[0,0 6,6] +[2,2 9,9]\n"
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[0,0 6,6]"},
        {"OFFSETCLIPRGN moves the clip", with({{30, rect_body(0, 0, 2, 2)}, {26, ints({3, 4})}, {43, rect_body(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[3,4 5,6]"},
        {"SELECTCLIPPATH makes the bracket's figures the clip",
         with({{59, {}}, {43, rect_body(1, 1, 4, 4)}, {60, {}}, {67, ints({5})}, {43, rect_body(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[1,1 4,4]"},
        {"EXTSELECTCLIPRGN sets device rectangles, and without data removes the clip",
         with({{75, ints({64, 5, 32, 1, 2, 32, 0, 0, 10, 10, 1, 1, 3, 3, 6, 6, 9, 9})}, {43, rect_body(0, 0, 9, 9)},
               {75, ints({0, 5})}, {43, rect_body(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[1,1 9,9]\n"
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9]"},
        {"EXTSELECTCLIPRGN whose region data the record lacks is ignored",
         with({{75, ints({4096, 5})}, {43, rect_body(0, 0, 9, 9)}}), "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9]"},
        {"DELETEOBJECT frees the slot",
         with({{39, red_brush}, {40, ints({1})}, {37, ints({1})}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
        {"ELLIPSE", with({{42, rect_body(0, 0, 10, 20)}}), "path F=ffffff S=000000/0 E MCCCCZ [0,0 10,20]"},
        {"RECTANGLE", with({{43, rect_body(0, 0, 10, 20)}}), "path F=ffffff S=000000/0 E MLLLZ [0,0 10,20]"},
        {"ROUNDRECT", with({{44, ints({0, 0, 10, 20, 4, 4})}}),
         "path F=ffffff S=000000/0 E MLCLCLCLCZ [0,0 10,20]"},
        {"ARC, a half ellipse", with({{45, ints({0, 0, 10, 10, 10, 5, 0, 5})}}), "path S=000000/0 E MCC [0,0 10,5]"},
        {"CHORD", with({{46, ints({0, 0, 10, 10, 10, 5, 0, 5})}}), "path F=ffffff S=000000/0 E MCCZ [0,0 10,5]"},
        {"PIE, a quarter", with({{47, ints({0, 0, 10, 10, 10, 5, 5, 0})}}),
         "path F=ffffff S=000000/0 E MLCLZ [5,0 10,5]"},
        {"ARC with start and end together is the whole ellipse", with({{45, ints({0, 0, 10, 10, 10, 5, 10, 5})}}),
         "path S=000000/0 E MCCCC [0,0 10,10]"},
        {"a path bracket filled",
         with({{59, {}}, {27, ints({0, 0})}, {54, ints({4, 0})}, {54, ints({4, 4})}, {61, {}}, {60, {}}, {62, {}}}),
         "path F=ffffff E MLLZ [0,0 4,4]"},
        {"STROKEANDFILLPATH",
         with({{59, {}}, {3, poly({{0, 0}, {2, 0}, {2, 2}})}, {60, {}}, {63, {}}}),
         "path F=ffffff S=000000/0 E MLLZ [0,0 2,2]"},
        {"STROKEPATH", with({{59, {}}, {4, poly({{0, 0}, {2, 0}})}, {60, {}}, {64, {}}}),
         "path S=000000/0 E ML [0,0 2,0]"},
        {"BITBLT whiteness needs no bitmap", with({{76, ints({0, 0, 0, 0, 1, 2, 3, 4, 0x00FF0062})}}),
         "path F=ffffff E MLLLZ [1,2 4,6]"},
        {"BITBLT blackness", with({{76, ints({0, 0, 0, 0, 1, 2, 3, 4, 0x00000042})}}),
         "path F=000000 E MLLLZ [1,2 4,6]"},
        {"BITBLT of a bitmap", with({{76, with_bitmap(ints({0, 0, 0, 0, 10, 10, 2, 1, 0x00CC0020}), 84, 92, 100)}}),
         "image 2x1 [10,10 2x1]"},
        {"STRETCHBLT stretches the source",
         with({{77, with_bitmap(ints({0, 0, 0, 0, 0, 0, 20, 10, 0x00CC0020}), 84, 92, 108).i32(2).i32(1)}}),
         "image 2x1 [0,0 20x10]"},
        {"STRETCHBLT whiteness reads no bitmap", with({{77, ints({0, 0, 0, 0, 0, 0, 5, 5, 0x00FF0062})}}),
         "path F=ffffff E MLLLZ [0,0 5,5]"},
        {"SETDIBITSTODEVICE",
         with({{80, with_bitmap(ints({0, 0, 0, 0, 3, 4, 0, 0, 2, 1}), 48, 56, 76)}}), "image 2x1 [3,4 2x1]"},
        {"STRETCHDIBITS", [] {
             Bytes b = with_bitmap(ints({0, 0, 0, 0, 0, 0, 0, 0, 2, 1}), 48, 56, 80);
             // raster op at +68, destination size at +72 and +76
             Bytes rop = Bytes{}.u32(0x00CC0020).i32(40).i32(10);
             // Body position 60 is record position 68. The twelve bytes replace zero padding and
             // end at 72, exactly where the bitmap begins.
             std::copy(rop.b.begin(), rop.b.end(), b.b.begin() + 60);
             return with({{81, b}});
         }(),
         "image 2x1 [0,0 40x10]"},
        {"EXTCREATEPEN, geometric", with({{95, ints({1, 0, 0, 0, 0, 0x10000, 4, 0, 0x00FF00})}, {37, ints({1})},
                                          {4, poly({{0, 0}, {1, 0}})}}),
         "path S=00ff00/4 E ML [0,0 1,0]"},
        {"EXTCREATEPEN with a null brush is a null pen",
         with({{95, ints({1, 0, 0, 0, 0, 0x10000, 4, 1, 0x00FF00})}, {37, ints({1})}, {4, poly({{0, 0}, {1, 0}})}}),
         ""},
        {"ALPHABLEND", [] {
             Bytes fixed = ints({0, 0, 0, 0, 0, 0, 2, 1});
             // The blend bytes follow the destination rectangle; the third is the constant alpha.
             // The dumped line does not show alpha, so AlphaBlendScalesAlpha checks its effect.
             fixed.u8(0).u8(0).u8(128).u8(0);
             return with({{114, with_bitmap(fixed, 84, 92, 108).i32(2).i32(1)}});
         }(),
         "image 2x1 [0,0 2x1]"},
        {"a record of an unknown type is skipped", with({{999, ints({1})}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
        {"POLYLINE16 whose points do not fit is skipped", [] {
             Bytes b = poly({{0, 0}, {1, 1}}, false);
             // Byte 16, just after the bounds, is the low byte of the count. It now promises three
             // points where the body holds two, and the whole record must be dropped rather than
             // drawn in part.
             b.b[16] = 3;
             return with({{87, b}});
         }(),
         ""},
        {"SETWORLDTRANSFORM of 28 bytes is ignored",
         with({{35, Bytes{}.f32(2).f32(0).f32(0).f32(2).f32(0)}, {43, rect_body(0, 0, 1, 1)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.emf), c.want);
    }
}

// Each hatch style's lines: 8 device pixels apart, in their direction, anchored at the origin.
TEST(EmfPlayer, HatchLinesOfEveryStyle)
{
    struct Case {
        std::uint32_t hatch;
        std::size_t lines;
        const char* name;
    };
    // On a 16-unit square straight lines fall at 0, 8 and 16, which makes 3. Diagonals are told
    // apart by the difference or sum of their coordinates, which spans 32 units, so steps of 8
    // give 5. The crossed styles draw both directions: 6 and 10.
    const Case cases[] = {{0, 3, "horizontal"}, {1, 3, "vertical"}, {2, 5, "forward diagonal"},
                          {3, 5, "backward diagonal"},  {4, 6, "cross"},    {5, 10, "diagonal cross"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The transparent background mode matters here: with an opaque one the first item would be
        // the background fill, not the hatch lines.
        Emf e = with({{18, ints({1})}, {39, ints({1, 2, 0x0000FF, std::int32_t(c.hatch)})}, {37, ints({1})},
                      {43, rect_body(0, 0, 16, 16)}});
        auto r = play_emf(e.finish());
        ASSERT_TRUE(r);
        ASSERT_GE(r->state.items.size(), 1U);
        const auto& lines = std::get<DevicePath>(r->state.items[0]);
        ASSERT_TRUE(lines.stroke);
        ASSERT_TRUE(lines.clip);
        // Every line is a separate move and line-to, two segments, which is why the loop below
        // advances in pairs.
        EXPECT_EQ(lines.segments.size(), c.lines * 2);
        for (std::size_t i = 0; i + 1 < lines.segments.size(); i += 2) {
            const DPoint a = lines.segments[i].p, b = lines.segments[i + 1].p;
            const double dx = b.x - a.x, dy = b.y - a.y;
            // The differences are compared with their signs, yet a line may run from either end:
            // swapping its ends turns both signs at once. The straight styles also check that
            // lines sit on multiples of 8 counted from the origin, not from the shape. The crossed
            // styles mix directions and are held to their number only.
            switch (c.hatch) {
            case 0: EXPECT_EQ(dy, 0); EXPECT_EQ(std::fmod(a.y, 8), 0); break;
            case 1: EXPECT_EQ(dx, 0); EXPECT_EQ(std::fmod(a.x, 8), 0); break;
            case 2: EXPECT_DOUBLE_EQ(dx, dy); break;
            case 3: EXPECT_DOUBLE_EQ(dx, -dy); break;
            default: break;
            }
        }
    }
}

// A fill of a huge shape is not thousands of hatch lines.
TEST(EmfPlayer, HatchLinesAreBoundedOverAHugeShape)
{
    // The far edge still fits a signed 32-bit coordinate. At one line every 8 units, each diagonal
    // direction would need about 500 million lines.
    Emf e = with({{39, ints({1, 2, 0x0000FF, 5})}, {37, ints({1})}, {43, rect_body(0, 0, 2'000'000'000, 2'000'000'000)}});
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    std::size_t segments = 0;
    for (const auto& item : r->state.items)
        segments += std::get<DevicePath>(item).segments.size();
    // Two directions of at most kMaxHatchLines lines, at two segments a line, make the factor 4.
    // The 20 leaves room for the background and the outline, which are rectangles of five segments
    // each.
    EXPECT_LT(segments, 4 * kMaxHatchLines + 20);
}

// More intersections than a clip keeps leave the later ones out rather than growing without end.
TEST(EmfPlayer, AClipKeepsABoundedNumberOfAreas)
{
    Emf e;
    // The right edge moves in from 100 to 51, one unit every ten records, so the areas are not all
    // alike. Each still covers the 9 x 9 rectangle drawn afterwards.
    for (int i = 0; i < 500; ++i)
        e.record(30, rect_body(0, 0, 100 - i / 10, 100));
    e.record(43, rect_body(0, 0, 9, 9));
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->state.items.size(), 1U);
    // The exact limit is expected: fewer would mean that areas were lost early, more that the list
    // is not capped.
    EXPECT_EQ(std::get<DevicePath>(r->state.items[0]).clip->areas.size(), kMaxClipAreas);
}

TEST(EmfPlayer, AlphaBlendScalesAlpha)
{
    Bytes fixed = ints({0, 0, 0, 0, 0, 0, 2, 1});
    fixed.u8(0).u8(0).u8(128).u8(0);
    Emf e = with({{114, with_bitmap(fixed, 84, 92, 108).i32(2).i32(1)}});
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    const auto& im = std::get<DeviceImage>(r->state.items.at(0));
    // The bitmap has no alpha of its own and counts as opaque, so 255 scaled by 128 of 255 leaves
    // 128.
    EXPECT_EQ(im.pixels[3], 128);
    EXPECT_EQ(im.pixels[0], 255);  // red first: the bitmap's first column
}

TEST(EmfPlayer, FrameFromTheHeader)
{
    test::EmfHeader h;
    // The frame is in hundredths of a millimetre: 2540 is 25.4 mm, one inch or 72 points, and 1270
    // is half of that. The device has 1024 pixels on 320 mm, 3.2 per millimetre, so the extent is
    // 25.4 x 3.2 = 81.28 by 12.7 x 3.2 = 40.64 pixels.
    h.frame[0] = 0, h.frame[1] = 0, h.frame[2] = 2540, h.frame[3] = 1270;
    h.device[0] = 1024, h.device[1] = 768, h.device_mm[0] = 320, h.device_mm[1] = 240;
    Emf e(h);
    e.record(43, rect_body(0, 0, 1, 1));
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->basis, SizeBasis::Scaled);
    EXPECT_NEAR(r->size_pt.x, 72, 1e-9);
    EXPECT_NEAR(r->size_pt.y, 36, 1e-9);
    EXPECT_NEAR(r->extent.x, 81.28, 1e-9);
    EXPECT_NEAR(r->extent.y, 40.64, 1e-9);
    EXPECT_NEAR(r->state.mapping.px_per_mm.x, 3.2, 1e-12);

    test::EmfHeader no_frame;
    // An empty frame gives no physical size, so playback falls back to device units. The rectangle
    // drawn is one unit wide, which shows that the extent of 100 is not measured from the drawing.
    for (int& v : no_frame.frame)
        v = 0;
    Emf d(no_frame);
    d.record(43, rect_body(0, 0, 1, 1));
    auto device = play_emf(d.finish());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->basis, SizeBasis::Device);
    EXPECT_EQ(device->extent, (DPoint{100, 100}));
}

TEST(EmfPlayer, StructuralDamageEndsPlayback)
{
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* want;
    };
    const auto rect = rect_body(0, 0, 1, 1);
    // Damage is not an error once something has been drawn: the rectangle before it is kept. In
    // the second case a sound record follows the bad one and must not appear, because a wrong size
    // leaves no reliable place to go on from. An error is reported only when no records were
    // played.
    const Damage cases[] = {
        {"only EOF after the header", Emf().finish(), "error The metafile holds no records."},
        {"a record of size 10 ends playback",
         Emf().record(43, rect).raw(43, 10, rect).record(43, rect).finish(),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
        {"a size past the end", Emf().record(43, rect).raw(43, 4000, rect).without_eof(),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
        {"a header size of 40 still starts at 88", [] {
             test::EmfHeader h;
             // Only the size field changes. The first record stays at byte 88, so a player that
             // believed the field would read the rest of the header as records.
             h.header_size = 40;
             return Emf(h).record(43, rect_body(0, 0, 1, 1)).finish();
         }(),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = play_emf(c.bytes);
        // Builds the same text as play, but from bytes that are already complete, since finishing
        // them again would alter the damage.
        EXPECT_EQ(r ? test::dump(r->state.items) : "error " + r.error().message(), c.want);
    }
}

}
}
