/*
 * Checks lookups that take a byte offset into a paragraph's text: the object at an offset, the
 * visible text, and the word or sentence around a caret. Objects stand in the text as U+FFFC,
 * three bytes each, and pair with the object list by order. The word and sentence tests run tables
 * of cases on plain strings and need no paragraph.
 */
#include "para_paragraph_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace para_paragraph_fixtures;

InlineObject field(std::string result)
{
    InlineObject::Field f;
    f.result = std::move(result);
    return InlineObject{f};
}

InlineObject picture() { return InlineObject{InlineObject::Image{}}; }

TEST(ObjectAt, FindsTheObjectOfAnObjectCharacter)
{
    const Paragraph p = make({{std::string("a") + std::string(kObj) + "b" + std::string(kObj), {}}},
                             {field("1"), field("2")});
    ASSERT_NE(object_at(p, 1), nullptr);
    EXPECT_EQ(object_visible_text(*object_at(p, 1)), "1");
    ASSERT_NE(object_at(p, 5), nullptr);
    EXPECT_EQ(object_visible_text(*object_at(p, 5)), "2");
    // The text is a at 0, an object at 1 to 3, b at 4 and an object at 5 to 7. Offsets 2 and 3
    // fall inside the first object character, 8 is the end and 100 lies past it, and none of them
    // may resolve to a nearby object.
    for (const std::uint64_t off : {0u, 2u, 3u, 4u, 8u, 100u}) {
        SCOPED_TRACE(off);
        EXPECT_EQ(object_at(p, off), nullptr);
    }

    // A second U+FFFC without an object of its own.
    Paragraph short_of_objects = make({{std::string(kObj), {}}}, {field("1")});
    {
        auto edit = short_of_objects.edit();
        edit.text() += kObj;
    }
    // Offset 3 holds the second object character, but the list has one entry, so the lookup must
    // answer null and not index past the list.
    EXPECT_EQ(object_at(short_of_objects, 3), nullptr);

    Paragraph p2 = p;
    const auto before = p2.stamp();
    {
        // The block ends the edit before the stamp and the text are read again. The edit runs on a
        // copy because p is const.
        auto edit = p2.edit();
        InlineObject* object = object_at_mut(edit, 5);
        ASSERT_NE(object, nullptr);
        std::get<InlineObject::Field>(object->value).result = "9";
    }
    EXPECT_GT(p2.stamp(), before);
    EXPECT_EQ(visible_text(p2), "a1b9");
}

TEST(VisibleText, ReplacesObjectsByTheirText)
{
    const std::string text = std::string("a") + std::string(kObj) + "b";
    EXPECT_EQ(visible_text(make({{text, {}}}, {field("12")})), "a12b");
    EXPECT_EQ(visible_text(make({{text, {}}}, {picture()})), "ab");

    InlineObject::Equation equation;
    equation.linear = "x^2";
    EXPECT_EQ(visible_text(make({{text, {}}}, {InlineObject{equation}})), "ax^2b");

    Paragraph missing = make({{"ab", {}}});
    // The character goes in without an object, and visible_text then gives no text for it, neither
    // the raw U+FFFC nor a placeholder.
    missing.edit().text().insert(1, kObj);
    EXPECT_EQ(visible_text(missing), "ab");
}

TEST(VisibleText, MapsSymbolFontRuns)
{
    CharProps symbol;
    symbol.font = "Symbol";
    // U+F061 and 'a' in Symbol are both alpha; the plain run keeps its 'a'.
    const Paragraph p = make({{"\uF061a", symbol}, {"a", {}}});
    EXPECT_EQ(mapped_visible_text(p), "\u03B1\u03B1a");
    // Plain visible_text ignores the font and returns the stored U+F061 as it is.
    EXPECT_EQ(visible_text(p), "\uF061aa");
}

TEST(VisibleText, LeavesOutRanges)
{
    const Paragraph p = make({{std::string("ab") + std::string(kObj) + "cd" + std::string(kObj) + "e", {}}},
                             {field("X"), field("Y")});
    // Offsets: a0 b1 X2 c5 d6 Y7 e10.
    const std::vector<ByteRange> ranges = {{6, 8}, {0, 1}, {2, 5}};
    EXPECT_EQ(visible_text_excluding(p, ranges), "bce");
    EXPECT_EQ(visible_text_excluding(p, {}), "abXcdYe");
    // The second range lies inside the first. Output must resume at 6, the furthest end so far;
    // resuming at 2 would bring X and c back.
    const std::vector<ByteRange> overlapping = {{0, 6}, {1, 2}};
    EXPECT_EQ(visible_text_excluding(p, overlapping), "dYe");
}

TEST(WordRangeAt, WordWithItsSpaces)
{
    struct Case {
        std::string text;
        std::uint64_t offset;
        TextRange range;
    };
    // An offset on the space belongs to the word before it, and one at the end of the text to the
    // last word. In the Arabic case five two-byte characters and a space make 11 bytes, and offset
    // 3 falls inside the second character, a vowel mark that does not split the word.
    const Case cases[] = {
        {"hello world", 2, {0, 6}},
        {"hello world", 5, {0, 6}},
        {"hello world", 11, {6, 11}},
        {", x", 0, {0, 2}},
        {"don't stop", 1, {0, 6}},
        {"\u0643\u064E\u062A\u064E\u0628 \u0648", 3, {0, 11}},
        {"a\u00E9b", 2, {0, 4}},  // inside é: moved back to its start
        {"", 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.offset));
        EXPECT_EQ(word_range_at(c.text, c.offset), c.range);
    }
}

TEST(SentenceRangeAt, SentenceWithItsTrailingSpaces)
{
    struct Case {
        std::string text;
        std::uint64_t offset;
        TextRange range;
    };
    // At offset 5, the border between two sentences, the range covers both, 0 to 10, while offset
    // 6 gives the second alone. A run such as !? ends one sentence, so offset 5 between its two
    // marks still yields 0 to 7.
    const Case cases[] = {
        {"One. Two. Three", 6, {5, 10}},
        {"One. Two. Three", 5, {0, 10}},
        {"One. Two. Three", 0, {0, 5}},
        {"One. Two. Three", 12, {10, 15}},
        {"Wait!? Yes", 5, {0, 7}},
        {"Wait!? Yes", 8, {7, 10}},
        {"No end", 3, {0, 6}},
        {"Trailing.   ", 2, {0, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.offset));
        EXPECT_EQ(sentence_range_at(c.text, c.offset), c.range);
    }
}

TEST(WordStarts, WordWiseCaretMovement)
{
    struct Case {
        std::string text;
        std::uint64_t offset;
        std::uint64_t next;
        std::uint64_t prev;
    };
    // At either end of the text the caret stays where it is. An apostrophe within a word does not
    // stop it, but a leading one does, so 'quoted gives 1. Each no-break space takes two bytes,
    // which puts y at 5.
    const Case cases[] = {
        {"stop here", 0, 5, 0},
        {"stop here", 5, 9, 0},
        {"stop here", 9, 9, 5},
        {"it's fine", 0, 5, 0},
        {"it's fine", 9, 9, 5},
        {"a, b", 1, 3, 0},
        {"x\u00A0\u00A0y", 0, 5, 0},
        {"'quoted", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.offset));
        EXPECT_EQ(next_word_start(c.text, c.offset), c.next);
        EXPECT_EQ(prev_word_start(c.text, c.offset), c.prev);
    }
}

}
}
