// The interface's CJK fallback: which characters are missing, and which candidate file wins.

#include "fixtures.h"
#include "fonts/matching.h"
#include "fonts/ui_fallback.h"

#include <gtest/gtest.h>

namespace calvera::fonts {
namespace {

using fixtures::TempDir;

TEST(InterfaceFallback, CjkCharactersByRange)
{
    const std::pair<char32_t, bool> cases[] = {
        {0x2E7F, false}, {0x2E80, true},  {0x2FDF, true},   {0x2FE0, false}, {0x3000, true},  {0x4DBF, true},
        {0x4DC0, false}, {0x4E00, true},  {0x9FFF, true},   {0xAC00, true},  {0xD7AF, true},  {0xD7B0, false},
        {0xF900, true},  {0xFAFF, true},  {0xFE30, true},   {0xFE4F, true},  {0xFE50, false}, {0xFF00, true},
        {0xFFEF, true},  {0xFFF0, false}, {0x1FFFF, false}, {0x20000, true}, {0x3FFFF, true}, {0x40000, false},
        {'A', false},    {0x0627, false},
    };
    for (const auto& [c, cjk] : cases)
        EXPECT_EQ(is_cjk_char(c), cjk) << std::hex << static_cast<std::uint32_t>(c);
}

TEST(InterfaceFallback, MissingCharactersAreSortedDistinctAndCjkOnly)
{
    // 设置 (U+8BBE U+7F6E), 日本 (U+65E5 U+672C); the Latin and Arabic letters are never counted.
    const std::vector<std::string> texts = {"设置 Settings", "日本 إعدادات 设置"};
    const std::vector<FaceRef> faces = {builtin_fallback_face(), nullptr};
    EXPECT_EQ(missing_interface_chars(texts, faces), (std::vector<char32_t>{0x65E5, 0x672C, 0x7F6E, 0x8BBE}));
    EXPECT_TRUE(missing_interface_chars(std::vector<std::string>{"Settings"}, faces).empty());
    // A face that maps a character takes it off the list; a face that does not parse is ignored.
    const std::vector<FaceRef> with_broken = {fixtures::face_from(std::vector<std::uint8_t>(64, 0))};
    EXPECT_EQ(missing_interface_chars(std::vector<std::string>{"日"}, with_broken), std::vector<char32_t>{0x65E5});
}

TEST(InterfaceFallback, CandidateOrderPerLanguage)
{
    struct Case {
        bool chinese, korean;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {false, true, 20, "noto-cjk/NotoSansCJKkr-Regular.otf", "truetype/droid/DroidSansFallbackFull.ttf"},
        {true, false, 12, "noto-cjk/NotoSansCJK-Regular.ttc", "truetype/droid/DroidSansFallbackFull.ttf"},
        {false, false, 14, "noto-cjk/NotoSansCJKjp-Regular.otf", "truetype/droid/DroidSansFallbackFull.ttf"},
        {true, true, 20, "noto-cjk/NotoSansCJKkr-Regular.otf", "truetype/droid/DroidSansFallbackFull.ttf"},
    };
    for (const Case& c : cases) {
        const auto names = interface_fallback_candidates(c.chinese, c.korean);
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
    // Japanese: both Japanese names before the Chinese ones.
    const auto japanese = interface_fallback_candidates(false, false);
    EXPECT_EQ(japanese[1], "opentype/noto/NotoSansCJKjp-Regular.otf");
    EXPECT_EQ(japanese[2], "noto-cjk/NotoSansCJK-Regular.ttc");
}

TEST(InterfaceFallback, EarlierCandidateWinsOnEqualCoverageAndFilesThatAreNotFontsAreSkipped)
{
    // The probe characters are plain Latin here: the fixtures are the built-in Latin faces
    // standing in under candidate names.
    TempDir first, second;
    first.write("truetype/droid/DroidSansFallbackFull.ttf", fixtures::builtin_bytes(0));  // Source Sans 3
    second.write("noto-cjk/NotoSansCJKsc-Regular.otf", fixtures::builtin_bytes(9));       // Inter
    first.write("noto-cjk/NotoSansCJK-Regular.ttc", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o',
                                                                                'n', 't', '!', '!', '!'});
    const std::vector<std::string> dirs = {first.str(), second.str()};
    const std::vector<char32_t> latin = {'A', 'B', 'C'};
    auto found = ui_font_fallback_in(dirs, true, false, latin);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->family, "Inter");
    EXPECT_EQ(found->face_index, 0u);
    EXPECT_EQ(found->data, fixtures::builtin_bytes(9));

    // Only part covered: the earlier candidate still stays against an equal later one.
    const std::vector<char32_t> partly = {'A', 0x65E5};
    found = ui_font_fallback_in(dirs, true, false, partly);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->family, "Inter");

    // Japanese tries no Chinese-only name before its own; nothing here has ‘の’.
    EXPECT_FALSE(ui_font_fallback_in(dirs, false, false, {}));
    EXPECT_FALSE(ui_font_fallback_in({}, true, false, latin));
}

TEST(InterfaceFallback, CollectionsAreReadFaceByFace)
{
    TempDir dir;
    // A collection whose declared count does not fit is skipped; a good one gives its first face.
    std::vector<std::uint8_t> broken = fixtures::make_collection(fixtures::builtin_bytes(0), 2);
    fixtures::put32(broken, 8, 100000);
    dir.write("noto-cjk/NotoSansCJK-Regular.ttc", broken);
    dir.write("wenquanyi/wqy-zenhei/wqy-zenhei.ttc", fixtures::make_collection(fixtures::builtin_bytes(0), 3));
    const std::vector<char32_t> latin = {'x'};
    const auto found = ui_font_fallback_in({dir.str()}, true, false, latin);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->family, "Source Sans 3");
    EXPECT_EQ(found->face_index, 0u);
}

}
}
