// A review finding found again after editing: in place, moved, or gone.

#include "ui/chrome/review_anchor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Builds the anchor from a paragraph as it stands before any edit, with the contexts taken from
// the same text, so a later lookup can be compared with known positions. The words must occur more
// than `occurrence` times in the paragraph, because the result of find is used unchecked.
ReviewAnchor anchor_in(const std::vector<std::string>& paragraphs, std::size_t paragraph, std::string_view words,
                       std::size_t occurrence = 0)
{
    const std::string& text = paragraphs[paragraph];
    std::size_t start = text.find(words);
    // Occurrence 0 is the first match. Each further one is searched from one byte past the last
    // start, so overlapping matches would count too.
    for (std::size_t i = 0; i < occurrence; ++i)
        start = text.find(words, start + 1);
    const std::size_t end = start + words.size();
    const AnchorContext context = anchor_context(text, start, end);
    return ReviewAnchor{std::string(words), context.before, context.after, paragraph, start, end};
}

// Lets the tests pass a plain vector where relocate_anchor wants a paragraph count and a callback.
// The callback copies the paragraph out and answers nullopt for an index past the end.
std::optional<AnchorPlace> relocate(const ReviewAnchor& anchor, const std::vector<std::string>& paragraphs)
{
    return relocate_anchor(anchor, paragraphs.size(), [&](std::size_t i) -> std::optional<std::string> {
        return i < paragraphs.size() ? std::optional(paragraphs[i]) : std::nullopt;
    });
}

TEST(AnchorContext, TakesTenCharactersEachSide)
{
    const std::string text = "\xd9\x85\xd9\x86 the quick brown fox jumps over";  // من (two letters)
    const std::size_t start = text.find("brown");
    // "brown" is at bytes 15 to 20, since the two Arabic letters take four bytes. Ten characters
    // back from 15 reach byte 5, just after the space that follows them.
    const AnchorContext c = anchor_context(text, start, start + 5);
    EXPECT_EQ(c.before, "the quick ");
    EXPECT_EQ(c.after, " fox jumps");
    // Fewer at the paragraph's start, counted in characters, not bytes.
    const AnchorContext at_start = anchor_context(text, text.find("the"), text.find("the") + 3);
    // "the" starts at byte 5, yet only three characters precede it: two letters of two bytes each
    // and a space.
    EXPECT_EQ(at_start.before, "\xd9\x85\xd9\x86 ");
    // A reversed range, one past the end and one that starts inside the first two-byte letter each
    // give an empty context rather than a partial one.
    for (const auto& [s, e] : {std::pair<std::size_t, std::size_t>{5, 3}, {0, 1000}, {1, 4}})
        EXPECT_EQ(anchor_context(text, s, e), AnchorContext{}) << s << "-" << e;
}

TEST(IsWordBounded, NeedsNonWordCharactersOnBothSides)
{
    const std::string kitab = "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8";  // كتاب
    const std::string fatha = "\xd9\x8e";
    struct Case {
        std::string text;
        std::string word;
        bool bounded;
    };
    // The ends of the text count as boundaries, so "cat" alone is bounded. "concat" fails on its
    // left side and "cats" on its right, and a Latin letter touching an Arabic one joins it just
    // the same.
    const Case cases[] = {
        {"a cat sat", "cat", true},
        {"concat", "cat", false},
        {"cats", "cat", false},
        {"cat", "cat", true},
        {"(cat)", "cat", true},
        {kitab + " x", kitab, true},
        {kitab + fatha + " x", kitab, false},  // a harakah still belongs to the word
        {kitab + "\xd9\x80", kitab, false},     // tatweel
        {"x" + kitab, kitab, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t start = c.text.find(c.word);
        EXPECT_EQ(is_word_bounded(c.text, start, start + c.word.size()), c.bounded);
    }
}

TEST(RelocateAnchor, FollowsTheWordsThroughEdits)
{
    const std::vector<std::string> original = {"first paragraph here", "the quick brown fox jumps", "last one"};
    // The anchor holds paragraph 1, bytes 10 to 15, "the quick " before and " fox jumps" after.
    // The cases below each disturb some of these.
    const ReviewAnchor fox = anchor_in(original, 1, "brown");
    struct Case {
        const char* what;
        std::vector<std::string> now;
        std::optional<AnchorPlace> want;
    };
    const Case cases[] = {
        {"typing elsewhere", {"first paragraph here and more", original[1], original[2]}, AnchorPlace{1, 10, 15}},
        // The range no longer holds the words, the context before changed: found by the context after.
        {"a word inserted before", {original[0], "the very quick brown fox jumps", original[2]}, AnchorPlace{1, 15, 20}},
        {"changed right after", {original[0], "the quick brown cat", original[2]}, AnchorPlace{1, 10, 15}},
        {"paragraph moved down", {original[0], original[2], "x", "y", "the quick brown fox jumps"},
         AnchorPlace{4, 10, 15}},
        {"both sides edited", {original[0], "a slow, brown dog", original[2]}, std::nullopt},
        {"words gone", {original[0], "the quick fox", original[2]}, std::nullopt},
        {"only inside a longer word", {original[0], "the quick brownish fox jumps", original[2]}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One matching side is enough to find the words, as in the inserted and changed-after
        // cases. With both sides different the result is nullopt, and "brownish" is refused
        // although bytes 10 to 15 still read "brown", because the match is not word bounded.
        EXPECT_EQ(relocate(fox, c.now), c.want);
    }
}

TEST(RelocateAnchor, NearerOccurrencesWinTies)
{
    const std::vector<std::string> paragraphs = {"say the word now", "x", "say the word now", "say the word now"};
    // Paragraphs 0, 2 and 3 hold the same text, so context cannot tell them apart. Only the stored
    // paragraph index, 2, decides.
    ReviewAnchor anchor = anchor_in(paragraphs, 2, "word");
    anchor.start = anchor.end = 0;  // its range lost: found by search
    EXPECT_EQ(relocate(anchor, paragraphs), (AnchorPlace{2, 8, 12}));

    // Two occurrences in one paragraph with the same ten characters around them: the one whose
    // start is nearer the stored start wins.
    const std::vector<std::string> one = {"aaaaaaaaaa word bbbbbbbbbb aaaaaaaaaa word bbbbbbbbbb"};
    ReviewAnchor twin = anchor_in(one, 0, "word", 1);
    // Pins the layout the distances below rely on: the first "word" starts at 11 and the second at
    // 38.
    ASSERT_EQ(twin.start, 38u);
    // Neither stored range holds "word", so both go to the search. From 37 the distances are 26
    // and 1, which picks 38; from 20 they are 9 and 18, which picks 11.
    for (const auto& [stored, found] : {std::pair<std::size_t, std::size_t>{37, 38}, {20, 11}}) {
        twin.start = stored;
        twin.end = stored + 4;
        EXPECT_EQ(relocate(twin, one), (AnchorPlace{0, found, found + 4})) << stored;
    }
}

TEST(RelocateAnchor, ARangeInsideACharacterIsSearchedNotUsed)
{
    const std::string kitab = "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8";
    const std::vector<std::string> paragraphs = {"x " + kitab + " y"};
    ReviewAnchor anchor = anchor_in(paragraphs, 0, kitab);
    // The word lies at bytes 2 to 10, four letters of two bytes. Moved by one, the range starts at
    // byte 3, inside the first letter, so it cannot be used as it is and the search has to bring
    // back 2 to 10.
    anchor.start += 1;
    anchor.end += 1;
    EXPECT_EQ(relocate(anchor, paragraphs), (AnchorPlace{0, 2, 10}));
    EXPECT_FALSE(relocate(ReviewAnchor{}, paragraphs)) << "an anchor without words";
}

}
}
