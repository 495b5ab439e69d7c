// Files made to hurt: every bound of playback holds, and what came before the damage stays drawn.

#include "metafile/metafile.h"
#include "metafile/players.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace calvera::metafile {
namespace {

using test::Bytes;
using test::Emf;
using test::Wmf;

Bytes ints(std::initializer_list<std::int32_t> vs) { return Bytes{}.i32s(vs); }

TEST(HostileMetafile, PointCountsThatLie)
{
    // A billion points claimed in a record of two: the record is skipped, the next one drawn.
    Emf e;
    e.record(3, Bytes{}.zeros(16).u32(1'000'000'000).i32s({0, 0, 5, 5}));
    e.record(87, Bytes{}.zeros(16).u32(1'900'000).i16s({0, 0, 5, 5}));
    e.record(8, Bytes{}.zeros(16).u32(2).u32(4).u32(0xFFFFFFFF).u32(1));  // counts that overflow
    e.record(43, ints({0, 0, 1, 1}));
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.items.size(), 1U);

    Wmf w;
    w.record(0x0324, Bytes{}.u16(0xFFFF).i16s({0, 0, 1, 1}));
    w.record(0x0538, Bytes{}.u16(0xFFFF).u16(3));
    w.record(0x041B, Bytes{}.i16s({1, 1, 0, 0}));
    auto wr = play_wmf(w.finish());
    ASSERT_TRUE(wr);
    EXPECT_EQ(wr->state.items.size(), 1U);
}

TEST(HostileMetafile, RecordSizesThatLie)
{
    // Sizes under 8, not a multiple of 4, and past the end each end playback at once.
    for (std::uint32_t size : {0U, 4U, 13U, 0xFFFFFFF0U}) {
        SCOPED_TRACE(size);
        Emf e;
        e.record(43, ints({0, 0, 1, 1}));
        e.raw(43, size, ints({0, 0, 2, 2}));
        e.record(43, ints({0, 0, 3, 3}));
        auto r = play_emf(e.without_eof());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->state.items.size(), 1U);
    }
    for (std::uint32_t words : {0U, 2U, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
        SCOPED_TRACE(words);
        Wmf w;
        w.record(0x041B, Bytes{}.i16s({1, 1, 0, 0}));
        w.raw(words, 0x041B, Bytes{}.i16s({2, 2, 0, 0}));
        auto r = play_wmf(w.finish());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->state.items.size(), 1U);
    }
    // A bitmap record whose offsets point past itself draws nothing and playback goes on.
    Emf b;
    b.record(81, Bytes{}.zeros(16).i32s({0, 0, 0, 0, 1, 1}).u32(0xFFFFFFF0).u32(40).u32(200).u32(0x7FFFFFFF).zeros(16));
    b.record(43, ints({0, 0, 1, 1}));
    auto br = play_emf(b.finish());
    ASSERT_TRUE(br);
    EXPECT_EQ(br->state.items.size(), 1U);
}

TEST(HostileMetafile, AHugeBitmapIsRefusedFromItsHeader)
{
    // 100000 x 100000 pixels claimed, a few bytes held: refused before any pixel buffer is made.
    Bytes bmp = test::dib(100000, 100000, 32, 0, {}, std::vector<std::uint8_t>(64, 0));
    Wmf w;
    w.record(0x0F43, Bytes{}.u32(0x00CC0020).i16s({0, 0, 0, 0, 0, 10, 10, 0, 0}).bytes(bmp.b));
    auto r = play_wmf(w.finish());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->state.items.empty());
}

TEST(HostileMetafile, CommentsAreNotFollowed)
{
    // Comments holding EMF+ records that each hold another whole EMF, nested deep: comments are
    // never played, so nesting costs nothing and draws nothing.
    std::vector<std::uint8_t> inner = Emf().record(43, ints({0, 0, 9, 9})).finish();
    for (int depth = 0; depth < 12; ++depth) {
        Bytes plus;
        plus.u32(0x2B464D45);                                                       // "EMF+"
        plus.u16(0x4008).u16(0).u32(std::uint32_t(inner.size() + 12)).u32(std::uint32_t(inner.size()));
        plus.bytes(inner);
        Emf outer;
        outer.record(70, Bytes{}.u32(std::uint32_t(plus.size())).bytes(plus.b));
        inner = outer.finish();
    }
    auto r = play_metafile(inner);
    ASSERT_FALSE(r.has_value() && !r->items.empty());
}

TEST(HostileMetafile, SavedContextsAndItemsAreBounded)
{
    Emf e;
    for (int i = 0; i < 1100; ++i)
        e.record(33, {});
    e.record(43, ints({0, 0, 1, 1}));  // after the stop: not drawn
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.dc_stack.size(), kMaxSavedDcs);
    EXPECT_TRUE(r->state.items.empty());

    Wmf w;
    for (std::size_t i = 0; i < kMaxItems + 10; ++i)
        w.record(0x041B, Bytes{}.i16s({1, 1, 0, 0}));
    auto wr = play_wmf(w.finish());
    ASSERT_TRUE(wr);
    EXPECT_EQ(wr->state.items.size(), kMaxItems);
    EXPECT_TRUE(wr->state.stopped);
}

TEST(HostileMetafile, TheGeometryBudgetStopsPlayback)
{
    // Polygons of two million points, 112 MB of segments each: the third passes 256 MiB.
    Bytes body;
    body.zeros(16).u32(std::uint32_t(kMaxRecordPoints));
    for (std::uint64_t i = 0; i < kMaxRecordPoints; ++i)
        body.i16(std::int16_t(i)).i16(std::int16_t(i >> 16));
    Emf e;
    for (int i = 0; i < 4; ++i)
        e.record(86, body);
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.items.size(), 2U);
    EXPECT_TRUE(r->state.stopped);
    EXPECT_LE(r->state.budget, kMaxBudget);
}

// Regions of thousands of rectangles, each intersected with the clip before and a shape drawn
// under it: every clip is a copy the items keep, so the copies count against the budget and
// playback stops before they can grow past it.
TEST(HostileMetafile, ClipCopiesAreBoundedByTheBudget)
{
    Bytes region;
    region.u32(32 + 16 * std::uint32_t(kMaxClipRects)).u32(1);  // RGN_AND
    region.u32(32).u32(1).u32(std::uint32_t(kMaxClipRects)).u32(16 * std::uint32_t(kMaxClipRects));
    region.zeros(16);
    for (std::size_t i = 0; i < kMaxClipRects; ++i)
        region.i32s({std::int32_t(i), 0, std::int32_t(i) + 1, 10});
    Emf e;
    for (int i = 0; i < 400; ++i) {
        e.record(75, region);
        e.record(43, ints({0, 0, 100, 10}));
    }
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->state.stopped);
    EXPECT_LE(r->state.budget, kMaxBudget);
    std::uint64_t kept = 0;
    std::set<const ClipState*> clips;
    for (const auto& item : r->state.items)
        if (const auto& clip = std::get<DevicePath>(item).clip; clip && clips.insert(clip.get()).second)
            for (const auto& area : clip->areas)
                kept += area.segments.size();
    EXPECT_LE(kept * kSegmentCost, kMaxBudget);
}

TEST(HostileMetafile, TheObjectTableIsBounded)
{
    Emf e;
    e.record(39, ints({4095, 0, 0xFF}));
    e.record(39, ints({4096, 0, 0xFF00}));       // beyond the table: ignored
    e.record(39, ints({int(0x7FFFFFFF), 0, 0}));  // likewise
    auto r = play_emf(e.finish());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state.objects.size(), kMaxObjects);
}

}
}
