/*
 * Plays small Windows metafiles, built record by record in memory, and compares what they draw
 * with short text dumps. The helpers lay out record parameters in their stored order, with()
 * strings the records together, and play() turns the result into a dump or an error text. One
 * table covers the record kinds, with the whole dump expected for each case, so the default pen,
 * brush and fill mode are checked along the way. The later tests read the player's result
 * directly, for the picture's size, its frame, and input that is cut short or has a bad header.
 */
#include "metafile/players.h"

#include "dump.h"
#include "fixtures.h"

#include <gtest/gtest.h>

namespace calvera::metafile {
namespace {

using test::Bytes;
using test::Wmf;

Bytes words(std::initializer_list<std::int16_t> vs) { return Bytes{}.i16s(vs); }

// The count comes first, then x before y in each pair, the reverse of the box and position
// records.
Bytes points(std::initializer_list<std::array<int, 2>> pts)
{
    Bytes b;
    b.u16(std::uint16_t(pts.size()));
    for (const auto& p : pts)
        b.i16(std::int16_t(p[0])).i16(std::int16_t(p[1]));
    return b;
}

// The width is stored as a point; its y is the zero between width and colour.
Bytes pen(std::uint16_t style, std::int16_t width, std::uint32_t colour)
{
    return Bytes{}.u16(style).i16(width).i16(0).u32(colour);
}

// The last word is the hatch index, which a solid brush has no use for. The hatched cases in the
// table write their own.
Bytes brush(std::uint16_t style, std::uint32_t colour) { return Bytes{}.u16(style).u32(colour).u16(0); }

// Bottom, right, top, left, as the records store them.
Bytes box(int l, int t, int r, int b) { return words({std::int16_t(b), std::int16_t(r), std::int16_t(t), std::int16_t(l)}); }

// A 2 x 1 bitmap, 24 bits: red then blue.
Bytes two_pixels() { return test::dib(2, 1, 24, 0, {}, {0, 0, 255, 255, 0, 0, 0, 0}); }

Wmf with(std::initializer_list<std::pair<std::uint16_t, Bytes>> records)
{
    Wmf w;
    for (const auto& [function, params] : records)
        w.record(function, params);
    return w;
}

// An empty string means the file played and drew nothing, which several cases expect. A failure
// gives a text starting with "error", so it can't pass for that.
std::string play(const Wmf& w)
{
    auto r = play_wmf(w.finish());
    return r ? test::dump(r->state.items) : "error " + r.error().message();
}

// In the dumps F is the fill and S the stroke with its width, both in RGB order, while the records
// keep red in the low byte: 0xFF gives ff0000. E is the default fill rule and N the winding one.
// The letters are the segments (move, line, curve, close), the brackets hold the bounds, and clip
// + or - marks a region kept or cut out. An image shows its pixel size, then its position and
// size.
TEST(WmfPlayer, EveryRecordKind)
{
    const auto rect = box(0, 0, 1, 1);
    // Parameters are stored last argument first. In the window and viewport case, words({50, 200})
    // is therefore a viewport 200 wide and 50 high over a 100 x 100 window. The box corner (20,
    // 20) lies 10 units from the window origin (10, 10), so x = 10 * 200 / 100 + 50 = 70 and y =
    // 10 * 50 / 100 + 0 = 5.
    struct Case {
        const char* name;
        Wmf wmf;
        const char* want;
    };
    // New objects take the lowest free slot, so the cases select by position. Three brushes fill
    // slots 0 to 2; deleting 1 makes room for the yellow one, and selecting 1 then fills with
    // ffff00. A blit without a bitmap has one extra word before the height: DIBBITBLT then has 2
    // words of raster operation, 7 of parameters and 3 of record header, 12 in all.
    const Case cases[] = {
        {"INTERSECTCLIPRECT, kept by RESTOREDC",
         with({{0x001E, {}}, {0x0416, box(2, 2, 5, 5)}, {0x041B, box(0, 0, 9, 9)}, {0x0127, words({-1})},
               {0x041B, box(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip +[2,2 5,5]\n"
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9]"},
        {"EXCLUDECLIPRECT and OFFSETCLIPRGN", with({{0x0415, box(2, 2, 5, 5)}, {0x0220, words({1, 3})}, {0x041B, box(0, 0, 9, 9)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 9,9] clip -[5,3 8,6]"},
        {"a hatched brush over an opaque background of SETBKCOLOR",
         with({{0x0201, Bytes{}.u32(0x00FF00)}, {0x0102, words({2})},
               {0x02FC, Bytes{}.u16(2).u32(0xFF0000).u16(1)}, {0x012D, words({0})}, {0x041B, box(0, 0, 16, 16)}}),
         "path F=00ff00 E MLLLZ [0,0 16,16]\n"
         "path S=0000ff/0 N MLMLML [0,0 16,16] clip +[0,0 16,16]\n"
         "path S=000000/0 E MLLLZ [0,0 16,16]"},
        {"SETBKMODE transparent",
         with({{0x0102, words({1})}, {0x02FC, Bytes{}.u16(2).u32(0xFF0000).u16(0)}, {0x012D, words({0})},
               {0x041B, box(0, 0, 16, 16)}}),
         "path S=0000ff/0 N MLMLML [0,0 16,16] clip +[0,0 16,16]\n"
         "path S=000000/0 E MLLLZ [0,0 16,16]"},
        {"SAVEDC and RESTOREDC",
         with({{0x001E, {}}, {0x02FC, brush(0, 0xFF)}, {0x012D, words({0})}, {0x0127, words({-1})}, {0x041B, rect}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
        {"placeholders take the lowest slots",
         with({{0x00F7, {}}, {0x0142, {}}, {0x01F9, {}}, {0x02FB, {}}, {0x06FF, {}}, {0x02FC, brush(0, 0xFF)},
               {0x012D, words({5})}, {0x041B, rect}}),
         "path F=ff0000 S=000000/0 E MLLLZ [0,0 1,1]"},
        {"SETMAPMODE, twips with y up", with({{0x0103, words({6})}, {0x041B, box(0, 0, 1440, 1440)}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,-96 96,0]"},
        {"SETROP2 no-op", with({{0x0104, words({11})}, {0x041B, rect}}), ""},
        {"SETPOLYFILLMODE winding", with({{0x0106, words({2})}, {0x041B, rect}}),
         "path F=ffffff S=000000/0 N MLLLZ [0,0 1,1]"},
        {"SELECTOBJECT 0x8004 is the black brush", with({{0x012D, Bytes{}.u16(0x8004)}, {0x041B, rect}}),
         "path F=000000 S=000000/0 E MLLLZ [0,0 1,1]"},
        {"DELETEOBJECT frees a slot the next object takes",
         with({{0x02FC, brush(0, 0xFF)}, {0x02FC, brush(0, 0xFF00)}, {0x02FC, brush(0, 0xFF0000)},
               {0x01F0, words({1})}, {0x02FC, brush(0, 0x00FFFF)}, {0x012D, words({1})}, {0x041B, rect}}),
         "path F=ffff00 S=000000/0 E MLLLZ [0,0 1,1]"},
        {"window and viewport, origins and extents",
         with({{0x0103, words({8})}, {0x020B, words({10, 10})}, {0x020C, words({100, 100})},
               {0x020D, words({0, 50})}, {0x020E, words({50, 200})}, {0x041B, box(10, 10, 20, 20)}}),
         "path F=ffffff S=000000/0 E MLLLZ [50,0 70,5]"},
        {"MOVETO and LINETO", with({{0x0214, words({2, 1})}, {0x0213, words({6, 5})}}),
         "path S=000000/0 E ML [1,2 5,6]"},
        {"CREATEPENINDIRECT", with({{0x02FA, pen(0, 3, 0xFF)}, {0x012D, words({0})}, {0x0325, points({{0, 0}, {4, 0}})}}),
         "path S=ff0000/3 E ML [0,0 4,0]"},
        {"a null pen", with({{0x02FA, pen(5, 3, 0xFF)}, {0x012D, words({0})}, {0x0325, points({{0, 0}, {4, 0}})}}),
         ""},
        {"CREATEBRUSHINDIRECT", with({{0x02FC, brush(0, 0xFF00)}, {0x012D, words({0})}, {0x041B, rect}}),
         "path F=00ff00 S=000000/0 E MLLLZ [0,0 1,1]"},
        {"POLYGON", with({{0x0324, points({{0, 0}, {4, 0}, {4, 3}})}}), "path F=ffffff S=000000/0 E MLLZ [0,0 4,3]"},
        {"POLYLINE", with({{0x0325, points({{0, 0}, {4, 0}, {4, 3}})}}), "path S=000000/0 E MLL [0,0 4,3]"},
        {"POLYGON whose points do not fit", with({{0x0324, Bytes{}.u16(9).i16(0).i16(0)}}), ""},
        {"ELLIPSE", with({{0x0418, box(0, 0, 8, 4)}}), "path F=ffffff S=000000/0 E MCCCCZ [0,0 8,4]"},
        {"RECTANGLE", with({{0x041B, box(1, 2, 3, 4)}}), "path F=ffffff S=000000/0 E MLLLZ [1,2 3,4]"},
        {"POLYPOLYGON", with({{0x0538, Bytes{}.u16(2).u16(3).u16(3).i16s({0, 0, 1, 0, 1, 1, 5, 5, 6, 5, 6, 6})}}),
         "path F=ffffff S=000000/0 E MLLZMLLZ [0,0 6,6]"},
        {"ROUNDRECT", with({{0x061C, words({4, 4, 20, 10, 0, 0})}}), "path F=ffffff S=000000/0 E MLCLCLCLCZ [0,0 10,20]"},
        {"ARC", with({{0x0817, words({5, 0, 5, 10, 10, 10, 0, 0})}}), "path S=000000/0 E MCC [0,0 10,5]"},
        {"PIE", with({{0x081A, words({0, 5, 5, 10, 10, 10, 0, 0})}}), "path F=ffffff S=000000/0 E MLCLZ [5,0 10,5]"},
        {"CHORD", with({{0x0830, words({5, 0, 5, 10, 10, 10, 0, 0})}}), "path F=ffffff S=000000/0 E MCCZ [0,0 10,5]"},
        {"DIBBITBLT of 12 words, whiteness",
         with({{0x0940, Bytes{}.u32(0x00FF0062).i16s({0, 0, 0, 4, 3, 2, 1})}}), "path F=ffffff E MLLLZ [1,2 4,6]"},
        {"DIBBITBLT with a bitmap",
         with({{0x0940, Bytes{}.u32(0x00CC0020).i16s({0, 0, 1, 2, 7, 8}).bytes(two_pixels().b)}}),
         "image 2x1 [8,7 2x1]"},
        {"DIBSTRETCHBLT without a bitmap, blackness",
         with({{0x0B41, Bytes{}.u32(0x00000042).i16s({0, 0, 0, 0, 0, 4, 3, 2, 1})}}), "path F=000000 E MLLLZ [1,2 4,6]"},
        {"DIBSTRETCHBLT with a bitmap",
         with({{0x0B41, Bytes{}.u32(0x00CC0020).i16s({1, 2, 0, 0, 10, 20, 0, 0}).bytes(two_pixels().b)}}),
         "image 2x1 [0,0 20x10]"},
        {"STRETCHDIB", with({{0x0F43, Bytes{}.u32(0x00CC0020).i16s({0, 1, 2, 0, 0, 10, 20, 5, 5}).bytes(two_pixels().b)}}),
         "image 2x1 [5,5 20x10]"},
        {"an unknown function is skipped", with({{0x0626, words({1, 2})}, {0x041B, rect}}),
         "path F=ffffff S=000000/0 E MLLLZ [0,0 1,1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison takes in the number and order of the items too, one line per item.
        EXPECT_EQ(play(c.wmf), c.want);
    }
}

TEST(WmfPlayer, PlaceableBoxMapsToPoints)
{
    Wmf w(0, 0, 1440, 720, 1440);
    // The line starts at the default position (0, 0). At 1440 units per inch the end (1440, 720)
    // is 1 by 0.5 inch, which is 72 by 36 points.
    w.record(0x0213, words({720, 1440}));
    auto r = play_wmf(w.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->basis, SizeBasis::Scaled);
    EXPECT_EQ(r->size_pt, (DPoint{72, 36}));
    EXPECT_EQ(test::dump(r->state.items), "path S=000000/0 E ML [0,0 72,36]");

    Wmf zero(0, 0, 1440, 720, 0);  // no units per inch: 1440
    zero.record(0x041B, box(0, 0, 1, 1));
    auto z = play_wmf(zero.finish());
    ASSERT_TRUE(z);
    EXPECT_EQ(z->size_pt, (DPoint{72, 36}));

    Wmf empty(5, 5, 5, 5, 1440);  // an empty box: the standard header still follows at 22
    empty.record(0x041B, box(0, 0, 1, 1));
    auto e = play_wmf(empty.finish());
    ASSERT_TRUE(e);
    // An empty box gives no size, yet the records are still played.
    EXPECT_EQ(e->basis, SizeBasis::Unknown);
    EXPECT_EQ(e->state.items.size(), 1U);
}

TEST(WmfPlayer, FrameWithoutAPlaceableBox)
{
    Wmf w;
    // The window extent is y = -1000, x = 2000, and no viewport extent is set. The viewport takes
    // the same size without the sign, and the sign turns up in the map factor, so y runs upwards.
    w.record(0x0103, words({8})).record(0x020C, words({-1000, 2000}));
    auto r = play_wmf(w.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.mapping.viewport_ext, (DPoint{2000, 1000}));
    EXPECT_EQ(map_factor(r->state), (DPoint{1, -1}));
    EXPECT_EQ(r->basis, SizeBasis::Device);
    EXPECT_EQ(r->origin, (DPoint{0, 0}));
    EXPECT_EQ(r->extent, (DPoint{2000, 1000}));

    auto unknown = play_wmf(with({{0x041B, box(0, 0, 1, 1)}}).finish());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->basis, SizeBasis::Unknown);
}

TEST(WmfPlayer, HeadersAndEndOfFile)
{
    // The four marker bytes of a placeable header, then too few bytes to complete it.
    const std::vector<std::uint8_t> short_placeable = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(play_wmf(short_placeable).error().kind(), ErrorKind::BadHeader);
    // Gives a header size of 8 words where the standard header has 9, and stops after six bytes.
    const std::vector<std::uint8_t> small_header = {1, 0, 8, 0, 0, 3};
    EXPECT_EQ(play_wmf(small_header).error().kind(), ErrorKind::BadHeader);
    // Function 0 with size 3 ends playback and is not counted.
    Wmf only_eof;
    EXPECT_EQ(play_wmf(only_eof.finish()).error().kind(), ErrorKind::NoRecords);
    // A record that claims more words than the file holds ends playback, keeping what came before.
    Wmf cut = with({{0x041B, box(0, 0, 1, 1)}});
    // raw() writes the claimed size of 5000 words as given, so the second rectangle must not be
    // drawn although its own parameters are there.
    cut.raw(5000, 0x041B, box(0, 0, 2, 2));
    auto r = play_wmf(cut.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.items.size(), 1U);
}

}
}
