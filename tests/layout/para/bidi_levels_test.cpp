#include "layout/para/bidi_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

TEST(BidiLevels, LeftToRightTextWithoutRtlCharactersHasNoLevels)
{
    EXPECT_TRUE(bidi_levels("plain text", false).empty());
    EXPECT_TRUE(bidi_levels("", false).empty());
    EXPECT_TRUE(bidi_levels("caf\xC3\xA9", false).empty());
    EXPECT_FALSE(has_rtl_chars("caf\xC3\xA9"));
    EXPECT_TRUE(has_rtl_chars("a \xD8\xB3"));
}

TEST(BidiLevels, GivesOneLevelPerByte)
{
    // "ab " then Arabic seen (2 bytes) and meem (2 bytes), in a left-to-right paragraph.
    const std::string mixed = "ab \xD8\xB3\xD9\x85";
    EXPECT_EQ(bidi_levels(mixed, false), (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1, 1}));

    // Latin inside a right-to-left paragraph is embedded at level 2.
    const std::string rtl = "\xD8\xB3 ab";
    EXPECT_EQ(bidi_levels(rtl, true), (std::vector<std::uint8_t>{1, 1, 1, 2, 2}));

    // A right-to-left paragraph of Latin text still gets levels.
    EXPECT_EQ(bidi_levels("ab", true), (std::vector<std::uint8_t>{2, 2}));

    // A character beyond the basic plane (two UTF-16 units) keeps its bytes together.
    const std::string astral = "\xD8\xB3\xF0\x9F\x98\x80";
    EXPECT_EQ(bidi_levels(astral, true), (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1}));

    // Invalid bytes count as neutral characters and keep the text's length.
    const std::string broken = "\xD8\xB3\xFF\xD8\xB3";
    EXPECT_EQ(bidi_levels(broken, false).size(), broken.size());
}

TEST(BidiLevels, ReusesItsBuffersAcrossCalls)
{
    std::vector<std::uint8_t> levels;
    bidi_levels_into(std::string(300, 'a') + "\xD8\xB3", false, levels);
    EXPECT_EQ(levels.size(), 302u);
    bidi_levels_into("\xD8\xB3", false, levels);
    EXPECT_EQ(levels, (std::vector<std::uint8_t>{1, 1}));
}

}
}
