// The interface text layer's pure parts: directional runs, glyph packing, private-use characters
// and shaping on the interface faces.

#include "ui/widgets/ui_text.h"

#include <gtest/gtest.h>

#include <set>

namespace calvera::ui {
namespace {

struct RunCase {
    const char* name;
    std::string text;
    bool rtl;
    std::vector<TextRun> runs;
};

TEST(UiText, VisualRunsOfMixedLabels)
{
    // Byte lengths: each Arabic letter here is two bytes.
    const RunCase cases[] = {
        {"empty", "", false, {}},
        {"Latin", "Save", false, {{0, 4, false}}},
        {"Arabic alone, left-to-right paragraph", "حفظ", false, {{0, 6, true}}},
        {"Arabic inside Latin", "Open ملف now", false, {{0, 5, false}, {5, 11, true}, {11, 15, false}}},
        // ملف · space · PDF · space · جديد: the Latin word sits between the Arabic ones, read from the right.
        {"Latin inside Arabic", "ملف PDF جديد", true, {{10, 19, true}, {7, 10, false}, {0, 7, true}}},
        {"digits after Arabic", "عدد 123", true, {{7, 10, false}, {0, 7, true}}},
        {"Latin in a right-to-left paragraph", "Save", true, {{0, 4, false}}},
    };
    for (const RunCase& c : cases)
        EXPECT_EQ(visual_runs(c.text, c.rtl), c.runs) << c.name;
}

TEST(UiText, OnlyTextTheToolkitCannotDrawNeedsTheLayer)
{
    const std::pair<const char*, bool> cases[] = {
        {"Save", false},        {"Café au lait", false}, {"\xE2\x80\x9Cquoted\xE2\x80\x9D\xE2\x80\xA6", false},
        {"", false},            {"حفظ", true},           {"Save حفظ", true},
        {"日本語", true},       {"Ω", true},              {"\xE2\x80\x8F", true},  // a direction mark
    };
    for (const auto& [text, needed] : cases)
        EXPECT_EQ(needs_text_layer(text), needed) << text;
}

TEST(UiText, ShelfPackerPlacesWithoutOverlapAndEvictsTheOldestShelf)
{
    ShelfPacker packer(64, 16);
    // Two shelves of 8 texels fill the region.
    std::vector<AtlasBox> boxes;
    for (std::uint64_t key = 1; key <= 4; ++key) {
        auto box = packer.place(key, 32, 8, 1);
        ASSERT_TRUE(box) << key;
        boxes.push_back(*box);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const AtlasBox &a = boxes[i], &b = boxes[j];
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    EXPECT_EQ(packer.find(3, 1), boxes[2]);
    EXPECT_FALSE(packer.find(9, 1));
    EXPECT_TRUE(packer.take_evicted().empty());

    // Everything is in use this frame: nothing is given up.
    EXPECT_FALSE(packer.place(5, 8, 8, 1));
    // Too large for the region, whatever the frame.
    EXPECT_FALSE(packer.place(6, 65, 4, 2));
    EXPECT_FALSE(packer.place(6, 4, 17, 2));

    // In frame 3 the second shelf (keys 3, 4) was used in frame 2, the first only in frame 1.
    ASSERT_TRUE(packer.find(4, 2));
    auto box = packer.place(5, 8, 8, 3);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->y, boxes[0].y);
    std::vector<std::uint64_t> evicted = packer.take_evicted();
    std::sort(evicted.begin(), evicted.end());
    EXPECT_EQ(evicted, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_FALSE(packer.find(1, 3));
    EXPECT_TRUE(packer.find(3, 3));
    EXPECT_TRUE(packer.take_evicted().empty());

    // A box taller than every shelf cannot evict its way in once the region's height is spent.
    EXPECT_FALSE(packer.place(7, 4, 12, 4));
}

TEST(UiText, PrivateUseCharactersAreStableAndReusedOldestFirst)
{
    PrivateUseMap map(kLabelCodeFirst, 3);
    const PrivateUseKey a{1, 10, 0, 2}, b{1, 12, 0, 2}, c{2, 10, 1, 2}, d{3, 8, 0, 0};

    auto ca = map.code_for(a, 1);
    ASSERT_TRUE(ca);
    EXPECT_TRUE(ca->fresh);
    EXPECT_EQ(ca->code, kLabelCodeFirst);
    auto again = map.code_for(a, 1);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->fresh);
    EXPECT_EQ(again->code, ca->code);

    // One glyph at two advances is two characters.
    auto cb = map.code_for(b, 1);
    auto cc = map.code_for(c, 2);
    ASSERT_TRUE(cb && cc);
    EXPECT_EQ(std::set<char32_t>({ca->code, cb->code, cc->code}).size(), 3u);
    EXPECT_EQ(map.key_of(cb->code), b);
    EXPECT_FALSE(map.key_of(kLabelCodeFirst + 3));

    // Full, and every character used in frame 2: none for a new key in frame 2.
    ASSERT_TRUE(map.code_for(a, 2) && map.code_for(b, 2));
    EXPECT_FALSE(map.code_for(d, 2));
    // In frame 3 only a's character stays unused, so d takes it.
    ASSERT_TRUE(map.code_for(c, 3) && map.code_for(b, 3));
    auto cd = map.code_for(d, 3);
    ASSERT_TRUE(cd);
    EXPECT_TRUE(cd->fresh);
    EXPECT_EQ(cd->code, ca->code);
    EXPECT_FALSE(map.key_of(ca->code) == a);

    // The bitmap of glyph 1 goes: its characters go with it and are handed out first.
    const std::vector<char32_t> gone = map.forget_glyph(1);
    EXPECT_EQ(gone, std::vector<char32_t>{cb->code});
    EXPECT_FALSE(map.key_of(cb->code));
    EXPECT_EQ(map.code_for(c, 3)->code, cc->code);
    auto ce = map.code_for(PrivateUseKey{4, 1, 1, 1}, 3);
    ASSERT_TRUE(ce);
    EXPECT_EQ(ce->code, cb->code);
}

class UiTextShaping : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer = TextLayer::create();
        if (!layer->has_arabic_face())
            GTEST_SKIP() << "Noto Sans Arabic (fonts-noto-core) is not installed";
    }
    std::unique_ptr<TextLayer> layer;
};

TEST_F(UiTextShaping, ArabicLettersTakeTheirJoiningForms)
{
    // ب ي ت joined in one word against each letter on its own.
    const ShapedLine word = layer->shape("بيت", 16, true);
    ASSERT_EQ(word.glyphs.size(), 3u);
    // Visual order: the last letter (cluster 4) is leftmost.
    EXPECT_EQ(word.glyphs[0].cluster, 4u);
    EXPECT_EQ(word.glyphs[2].cluster, 0u);
    const char* letters[] = {"ب", "ي", "ت"};
    for (std::size_t i = 0; i < 3; ++i) {
        const ShapedLine alone = layer->shape(letters[i], 16, true);
        ASSERT_EQ(alone.glyphs.size(), 1u);
        EXPECT_NE(alone.glyphs[0].glyph, word.glyphs[2 - i].glyph) << "letter " << i << " keeps its isolated form";
    }
    // Lam and alef become one ligature glyph.
    EXPECT_EQ(layer->shape("لا", 16, true).glyphs.size(), 1u);
    // A zero-width non-joiner keeps the letters apart: the isolated forms come back.
    const ShapedLine apart = layer->shape("ب\xE2\x80\x8Cي", 16, true);
    const ShapedLine beh = layer->shape("ب", 16, true);
    bool isolated_beh = false;
    for (const ShapedGlyph& g : apart.glyphs)
        isolated_beh = isolated_beh || g.glyph == beh.glyphs[0].glyph;
    EXPECT_TRUE(isolated_beh);
}

TEST_F(UiTextShaping, MixedLineRunsLeftToRightOnScreen)
{
    const std::string text = "Save حفظ";
    const ShapedLine line = layer->shape(text, 16, false);
    ASSERT_EQ(line.glyphs.size(), 8u);
    // Latin first in reading order, then the Arabic word from its last letter.
    const std::size_t clusters[] = {0, 1, 2, 3, 4, 9, 7, 5};
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
        EXPECT_EQ(line.glyphs[i].cluster, clusters[i]) << i;
        EXPECT_EQ(line.glyphs[i].face, i < 5 ? 0 : 1) << i;
        if (i > 0) {
            EXPECT_GE(line.glyphs[i].pen, line.glyphs[i - 1].pen) << i;
        }
    }
    EXPECT_GT(line.width, line.glyphs.back().pen);
    EXPECT_EQ(line.height, 16);
    EXPECT_GT(line.ascent, 8);
    EXPECT_LT(line.ascent, 16);
    // Twice the size, about twice the width.
    const ShapedLine large = layer->shape(text, 32, false);
    EXPECT_NEAR(large.width, 2 * line.width, 3);
}

TEST_F(UiTextShaping, EastAsianRequestTakesTheCjkFaceInAnyInterface)
{
    EXPECT_FALSE(layer->has_east_asian_face());
    if (!layer->prepare_east_asian("en"))
        GTEST_SKIP() << "none of the known CJK font files is installed";
    EXPECT_TRUE(layer->has_east_asian_face());
    EXPECT_TRUE(layer->prepare_east_asian("ar")) << "kept, not searched again";
    // Kana come from the East Asian face, now one of the interface faces, and Latin stays first.
    const ShapedLine line = layer->shape("かな a", 16, false);
    ASSERT_EQ(line.glyphs.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(line.glyphs[i].face, 2) << i;
        EXPECT_NE(line.glyphs[i].glyph, 0u) << i;
    }
    EXPECT_EQ(line.glyphs[3].face, 0);
    EXPECT_TRUE(layer->prepare_for_language("ja", {})) << "a Japanese interface finds it already there";
}

TEST_F(UiTextShaping, ChineseInterfaceFindsItsCjkFaceOnce)
{
    EXPECT_FALSE(layer->prepare_for_language("en", {"设置"}));
    EXPECT_FALSE(layer->prepare_for_language("ar", {"设置"}));
    if (!layer->prepare_for_language("zh-Hans", {"设置"}))
        GTEST_SKIP() << "none of the known CJK font files is installed";
    // Kept: the second call does not search again.
    EXPECT_TRUE(layer->prepare_for_language("zh-Hans", {}));
    const ShapedLine line = layer->shape("设置 OK", 16, false);
    ASSERT_EQ(line.glyphs.size(), 5u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(line.glyphs[i].face, 2) << i;
        EXPECT_NE(line.glyphs[i].glyph, 0u) << i;
    }
    EXPECT_EQ(line.glyphs[4].face, 0);
}

}
}
