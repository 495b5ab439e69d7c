/*
 * Checks the functions that split UTF-8 text into clusters and Myanmar syllables and that step
 * over them. Offsets are byte positions, so the expected numbers follow from encoded lengths: one
 * byte for ASCII, two for the combining acute and the Arabic letters, three for the joiner and for
 * Myanmar, Khmer and Devanagari, four for the emoji. The tests go from whole lists of starts,
 * through questions about a single offset, to forward, backward and backspace steps.
 */
#include "doc/text/segmentation.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using Offsets = std::vector<std::size_t>;

// A list holds where clusters begin but not the end of the text, so one letter gives {0}. In the
// emoji row x takes byte 0, the sequence takes 4 + 3 + 4 = 11 bytes from 1, and y starts at 12.
TEST(GraphemeBoundaries, ListsClusterStarts)
{
    struct Case {
        const char* name;
        std::string text;
        Offsets starts;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one letter", "a", {0}},
        {"combining acute", "e\u0301", {0}},
        {"latin", "abc", {0, 1, 2}},
        {"crlf is one cluster", "a\r\nb", {0, 1, 3}},
        {"arabic with vowel marks", "\u0643\u064E\u062A\u064E\u0628", {0, 4, 8}},
        {"emoji zwj sequence", "x\U0001F469\u200D\U0001F4BBy", {0, 1, 12}},
        {"flag", "\U0001F1EF\U0001F1F5z", {0, 8}},
        {"myanmar stacked consonant", "\u1000\u1039\u1000", {0}},
        {"khmer coeng", "\u1780\u17D2\u1780", {0}},
        {"tai tham sakot", "\u1A20\u1A60\u1A20", {0}},
        {"myanmar consonant and vowel sign", "\u1000\u102C\u1001", {0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grapheme_boundaries(c.text), c.starts);
    }
}

// Both ends of the text count as boundaries, and so does an offset past it. Offset 1 in é does
// not, since it falls between the two bytes of one character.
TEST(IsGraphemeBoundary, FollowsClustersAndJoinedSyllables)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t offset;
        bool boundary;
    };
    const Case cases[] = {
        {"start", "ab", 0, true},
        {"end", "ab", 2, true},
        {"past the end", "ab", 9, true},
        {"between letters", "ab", 1, true},
        {"inside a utf-8 sequence", "\u00E9", 1, false},
        {"before a combining mark", "e\u0301", 1, false},
        {"after a combining mark", "e\u0301x", 3, true},
        {"inside an emoji zwj sequence", "\U0001F469\u200D\U0001F4BB", 4, false},
        {"myanmar second consonant under virama", "\u1000\u1039\u1000", 6, false},
        {"before myanmar vowel sign", "\u1000\u102C", 3, false},
        {"before khmer vowel sign", "\u1780\u17B6", 3, false},
        {"khmer after coeng", "\u1780\u17D2\u1780", 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_grapheme_boundary(c.text, c.offset), c.boundary);
    }
}

// The start of the text is not listed as a break. A second consonant opens a syllable unless an
// asat, directly or after a medial, ties it to the one before, or a virama stacks it: U+1001 at
// byte 3 gives a break with visarga but none with asat.
TEST(MyanmarSyllableBreaks, BreaksBeforeUnkilledStarters)
{
    struct Case {
        const char* name;
        std::string text;
        Offsets breaks;
    };
    const Case cases[] = {
        {"consonant vowel consonant", "\u1000\u102C\u1001", {6}},
        {"killed by asat", "\u1000\u1001\u103A", {}},
        {"killed after a medial", "\u1000\u1001\u103B\u103A", {}},
        {"visarga does not kill", "\u1000\u1001\u1038", {3}},
        {"after a virama", "\u1000\u1039\u1001", {}},
        {"latin before myanmar", "a\u1000", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(myanmar_syllable_breaks(c.text), c.breaks);
    }
}

TEST(ClusterBoundary, StepsOverWholeClusters)
{
    const std::string text = "a\u0301b\U0001F469\u200D\U0001F4BB\u1000\u1039\u1000c";
    // Cluster starts: a+acute 0, b 3, emoji 4, myanmar 15, c 24, end 25.
    const Offsets forward = {3, 4, 15, 24, 25};
    // at carries over from the forward walk into the backward one, so each step starts from the
    // previous result.
    std::size_t at = 0;
    for (const std::size_t expected : forward) {
        at = next_cluster_boundary(text, at);
        EXPECT_EQ(at, expected);
    }
    EXPECT_EQ(next_cluster_boundary(text, text.size()), text.size());
    EXPECT_EQ(next_cluster_boundary(text, 1000), text.size());
    // at is 25 here, the last forward entry, so the first expected value is the one before it, 24.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        at = prev_cluster_boundary(text, at);
        EXPECT_EQ(at, *it);
    }
    EXPECT_EQ(prev_cluster_boundary(text, 3), 0u);
    EXPECT_EQ(prev_cluster_boundary(text, 0), 0u);
    // An offset inside a character counts from that character's start.
    EXPECT_EQ(next_cluster_boundary(text, 5), 15u);
    // Offset 17 lies in the character that starts at 15, and the cluster before that starts at 4.
    EXPECT_EQ(prev_cluster_boundary(text, 17), 4u);
}

// Four Devanagari characters make 12 bytes, and backspace from the end takes only the vowel sign,
// giving 9. An offset past the end counts as the end, and one inside a character as that
// character's start, so offset 2 in aé gives 0.
TEST(BackspaceBoundary, CodePointsInIndicScriptsClustersElsewhere)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t offset;
        std::size_t start;
    };
    const std::string devanagari = "\u0915\u094D\u0937\u093F";
    const Case cases[] = {
        {"devanagari vowel sign alone", devanagari, devanagari.size(), devanagari.size() - 3},
        {"combining acute with its letter", "xe\u0301", 4, 1},
        {"emoji sequence whole", "a\U0001F469\u200D\U0001F4BB", 12, 1},
        {"start of text", "abc", 0, 0},
        {"past the end", "ab", 50, 1},
        {"inside a character", "a\u00E9", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backspace_boundary(c.text, c.offset), c.start);
    }
}

}
}
