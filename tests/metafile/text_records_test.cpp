// Text records: the glyph outlines land where the reference point and the alignment put them, in
// the text colour, with the record's spacing when it has one.

#include "metafile/players.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace calvera::metafile {
namespace {

using test::Bytes;
using test::Emf;
using test::Wmf;

// Creates font object 1: the handle, then height, width, escapement and orientation (the same
// angle twice), weight 400, eight byte fields with the charset fourth, and the face name in 32
// UTF-16 units filled up with zeros. A negative height asks for an em size, so -20 gives a 20-unit
// em.
Bytes font_w(std::int32_t height, std::int32_t escapement, std::u16string_view face, std::uint8_t charset = 0)
{
    Bytes b;
    b.u32(1).i32(height).i32(0).i32(escapement).i32(escapement).i32(400);
    b.u8(0).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0);
    for (std::size_t i = 0; i < 32; ++i)
        b.u16(i < face.size() ? face[i] : 0);
    return b;
}

// EXTTEXTOUTW (or A): bounds, graphics mode, scales, then the text record; the string and the
// spacing follow at 76 and after.
Bytes text_w(std::int32_t x, std::int32_t y, std::u16string_view text, std::vector<std::int32_t> dx = {})
{
    Bytes b;
    b.zeros(16).u32(1).f32(1).f32(1).i32(x).i32(y).u32(std::uint32_t(text.size())).u32(76).u32(0).zeros(16);
    // Offsets count from the start of the record, whose 8 bytes of type and size come before these
    // 68 bytes of fixed fields, hence 76. The string is rounded up to four bytes: HIH takes 6, so
    // its spacing would start at 76 + 8 = 84. Zero means there is no spacing array.
    const std::uint32_t dx_at = dx.empty() ? 0 : std::uint32_t(76 + ((2 * text.size() + 3) & ~std::size_t(3)));
    b.u32(dx_at);
    for (char16_t c : text)
        b.u16(c);
    // The fixed fields take 68 bytes, so padding the whole buffer to four ends exactly where dx_at
    // points.
    while (b.size() % 4)
        b.u8(0);
    for (auto d : dx)
        b.i32(d);
    return b;
}

Bytes text_a(std::int32_t x, std::int32_t y, std::string_view text)
{
    Bytes b;
    b.zeros(16).u32(1).f32(1).f32(1).i32(x).i32(y).u32(std::uint32_t(text.size())).u32(76).u32(0).zeros(16).u32(0);
    for (char c : text)
        b.u8(std::uint8_t(c));
    return b;
}

// Starts inside out, so the first point sets both corners.
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

Box box_of(const DevicePath& p)
{
    Box b;
    for (const auto& s : p.segments) {
        if (s.kind == DeviceSeg::Kind::Close)
            continue;
        b.x0 = std::min(b.x0, s.p.x), b.y0 = std::min(b.y0, s.p.y);
        b.x1 = std::max(b.x1, s.p.x), b.y1 = std::max(b.y1, s.p.y);
    }
    return b;
}

// The reference points into r, so r has to outlive it. A temporary lasts to the end of the full
// expression, which is enough for box_of(only_path(emf(...))).
const DevicePath& only_path(const PlayerResult& r)
{
    EXPECT_EQ(r.state.items.size(), 1U);
    return std::get<DevicePath>(r.state.items.at(0));
}

// Sets red text, the alignment and font 1 before the text record, which is drawn with the state in
// force when it is played. A failed playback is reported here and gives an empty result, so
// only_path fails as well.
PlayerResult emf(std::uint32_t align, Bytes text_record, std::int32_t escapement = 0, std::uint32_t type = 84)
{
    Emf e;
    e.record(24, Bytes{}.u32(0x0000FF));
    e.record(22, Bytes{}.u32(align));
    e.record(82, font_w(-20, escapement, u"Liberation Sans"));
    e.record(37, Bytes{}.u32(1));
    e.record(type, text_record);
    auto r = play_emf(e.finish());
    EXPECT_TRUE(r);
    return r ? std::move(*r) : PlayerResult{};
}

TEST(TextRecords, AlignmentPlacesTheRun)
{
    {
        SCOPED_TRACE("baseline, left");
        const auto r = emf(24, text_w(10, 50, u"HI"));
        const auto& p = only_path(r);
        ASSERT_TRUE(p.fill);
        EXPECT_EQ(*p.fill, (Rgba{255, 0, 0, 255}));
        EXPECT_FALSE(p.stroke);
        const Box b = box_of(p);
        EXPECT_GE(b.x0, 10);
        EXPECT_LT(b.x0, 14);
        EXPECT_NEAR(b.y1, 50, 0.5);       // H and I stand on the baseline
        EXPECT_NEAR(b.y0, 50 - 14.3, 1);  // the capital height of a 20-unit em
    }
    {
        SCOPED_TRACE("top");
        const Box b = box_of(only_path(emf(0, text_w(10, 50, u"HI"))));
        // y grows downwards, and with alignment 0 the reference point is the top of the text, so
        // the ink lies below it.
        EXPECT_GT(b.y0, 50);
    }
    {
        SCOPED_TRACE("right");
        const Box b = box_of(only_path(emf(24 | 2, text_w(10, 50, u"HI"))));
        EXPECT_LE(b.x1, 10);
    }
    {
        SCOPED_TRACE("centre");
        // HIH is symmetrical, so the middle of its ink is also the middle of its advance width.
        const Box b = box_of(only_path(emf(24 | 6, text_w(100, 50, u"HIH"))));
        EXPECT_NEAR((b.x0 + b.x1) / 2, 100, 1);
    }
}

TEST(TextRecords, SpacingAndEscapement)
{
    const Box tight = box_of(only_path(emf(24, text_w(0, 50, u"II"))));
    const Box spaced = box_of(only_path(emf(24, text_w(0, 50, u"II", {40, 40}))));
    EXPECT_LT(tight.x1, 15);  // two of the font's own advances
    EXPECT_GT(spaced.x1, 40);  // the second I starts 40 units in
    // The last spacing value only moves the position after the final glyph, so the ink ends near
    // 40 and not near 80.
    EXPECT_LT(spaced.x1, 50);

    // A quarter turn: the run goes up the device.
    const Box turned = box_of(only_path(emf(24, text_w(50, 100, u"HHHH"), 900)));
    // Escapement is in tenths of a degree, so 900 is the quarter turn. Four Hs are much wider than
    // tall when level, and must be much taller than wide here.
    EXPECT_GT(turned.y1 - turned.y0, 2 * (turned.x1 - turned.x0));
    EXPECT_LE(turned.y1, 101);
}

TEST(TextRecords, SymbolSetAndEightBitText)
{
    // 'p' in the Symbol face is pi.
    Emf a;
    a.record(22, Bytes{}.u32(24)).record(82, font_w(-20, 0, u"Symbol", 2)).record(37, Bytes{}.u32(1));
    a.record(83, text_a(0, 50, "p"));
    Emf w;
    w.record(22, Bytes{}.u32(24)).record(82, font_w(-20, 0, u"Symbol", 2)).record(37, Bytes{}.u32(1));
    // The wide record names pi directly, while the byte record reaches it through charset 2. Equal
    // segments show the same glyph at the same place.
    w.record(84, text_w(0, 50, u"\u03C0"));
    auto ra = play_emf(a.finish());
    auto rw = play_emf(w.finish());
    ASSERT_TRUE(ra && rw);
    ASSERT_EQ(ra->state.items.size(), 1U);
    ASSERT_EQ(rw->state.items.size(), 1U);
    EXPECT_EQ(std::get<DevicePath>(ra->state.items[0]).segments, std::get<DevicePath>(rw->state.items[0]).segments);

    EXPECT_EQ(decode_ansi(std::vector<std::uint8_t>{0x80, 0x41, 0xE9}, 0), U"\u20ACA\u00E9");
    EXPECT_EQ(decode_ansi(std::vector<std::uint8_t>{0x61, 0xA5, 0xD6}, 2), U"\u03B1\u221E\u221A");
}

TEST(TextRecords, WmfTextOutAndExtTextOutAgree)
{
    // The 16-bit form of the font: five words, eight bytes and a 32-byte name that the array fills
    // up with zeros.
    auto font = [] {
        Bytes b;
        b.i16(-20).i16(0).i16(0).i16(0).i16(400).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
        const char name[32] = "Liberation Serif";
        for (char c : name)
            b.u8(std::uint8_t(c));
        return b;
    };
    Wmf t;
    t.record(0x0209, Bytes{}.u32(0x00FF00)).record(0x012E, Bytes{}.u16(24)).record(0x02FB, font());
    t.record(0x012D, Bytes{}.u16(0));
    t.record(0x0521, Bytes{}.i16(2).u8('A').u8('b').i16(40).i16(10));  // count, string, y, x
    Wmf e;
    e.record(0x0209, Bytes{}.u32(0x00FF00)).record(0x012E, Bytes{}.u16(24)).record(0x02FB, font());
    e.record(0x012D, Bytes{}.u16(0));
    e.record(0x0A32, Bytes{}.i16(40).i16(10).i16(2).u16(0).u8('A').u8('b'));  // y, x, count, options, string
    auto rt = play_wmf(t.finish());
    auto re = play_wmf(e.finish());
    ASSERT_TRUE(rt && re);
    ASSERT_EQ(rt->state.items.size(), 1U);
    ASSERT_EQ(re->state.items.size(), 1U);
    const auto& pt = std::get<DevicePath>(rt->state.items[0]);
    EXPECT_EQ(pt.segments, std::get<DevicePath>(re->state.items[0]).segments);
    EXPECT_EQ(*pt.fill, (Rgba{0, 255, 0, 255}));
    EXPECT_NEAR(box_of(pt).y1, 40, 0.6);

    // A count larger than the record skips it.
    Wmf bad;
    bad.record(0x0A32, Bytes{}.i16(40).i16(10).i16(30000).u16(0).u8('A'));
    auto rb = play_wmf(bad.finish());
    ASSERT_TRUE(rb);
    EXPECT_TRUE(rb->state.items.empty());
}

}
}
