/*
 * Checks how paths and positions in a story are resolved. Read access returns a null pointer when
 * a path leads nowhere, while write access returns an error whose text names the path or story.
 * The position tests then cover repair of stale positions, the start and end of a story, and steps
 * between neighbouring paragraphs. Offsets are in bytes, which matters for text outside ASCII.
 */
#include "model_story_fixtures.h"

#include <gtest/gtest.h>

using namespace model_story_fixtures;

namespace {

std::string error_text(const ModelError& e) { return e.message(); }

TEST(StoryAddressing, EmptyPathNamesTheFirstBlock)
{
    Document doc = doc_with({para("first"), para("second")});
    const Paragraph* p = paragraph_at(doc, StoryRef::body(), {});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text(), "first");
}

TEST(StoryAddressing, ResolvesIntoCells)
{
    Document doc = table_doc();
    struct Case {
        BlockPath path;
        const char* text;  // nullptr: no paragraph
    };
    // The null cases cover different failures: a table where a paragraph is wanted, a row, cell or
    // block out of range, a path that goes into a paragraph, and paths of two or three entries,
    // which stop between levels.
    const Case cases[] = {
        {{1, 0, 1, 0}, "y"}, {{1, 1, 0, 1}, "q"}, {{2}, "b"},  {{1}, nullptr},        {{1, 2, 0, 0}, nullptr},
        {{1, 0, 2, 0}, nullptr}, {{0, 0, 0, 0}, nullptr}, {{1, 0}, nullptr}, {{1, 0, 0}, nullptr}, {{3}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt_block_path(c.path));
        const Paragraph* p = paragraph_at(doc, StoryRef::body(), c.path);
        if (c.text) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->text(), c.text);
        } else {
            EXPECT_EQ(p, nullptr);
        }
    }
    EXPECT_NE(table_at(doc, StoryRef::body(), {1}), nullptr);
    EXPECT_EQ(table_at(doc, StoryRef::body(), {0}), nullptr);
}

TEST(StoryAddressing, WriteErrorsNameThePathOrStory)
{
    Document doc = table_doc();
    struct Case {
        const char* name;
        Result<void> got;
        const char* want;
    };
    // Drops the pointer and keeps the error, so that paragraph and table lookups fit the same Case
    // field.
    const auto para_err = [&](StoryRef s, BlockPath p) -> Result<void> {
        auto r = paragraph_mut_at(doc, s, p);
        if (!r)
            return tl::make_unexpected(r.error());
        return {};
    };
    const auto table_err = [&](BlockPath p) -> Result<void> {
        auto r = table_mut_at(doc, StoryRef::body(), p);
        if (!r)
            return tl::make_unexpected(r.error());
        return {};
    };
    // The lookups run while this array is built, all on one document. A failed table lookup is
    // also worded as "no paragraph", and a missing story is reported before the path is looked at.
    const Case cases[] = {
        {"short path", para_err(StoryRef::body(), {1, 2}), "no paragraph at 1/2"},
        {"three indices", para_err(StoryRef::body(), {1, 0, 0}), "no paragraph at 1/0/0"},
        {"table as paragraph", para_err(StoryRef::body(), {1}), "no paragraph at 1"},
        {"paragraph as table", table_err({0}), "no paragraph at 0"},
        {"row out of range", para_err(StoryRef::body(), {1, 5, 0, 0}), "no paragraph at 1/5/0/0"},
        {"not a table", para_err(StoryRef::body(), {0, 0, 0, 0}), "no paragraph at 0/0/0/0"},
        {"block out of range", para_err(StoryRef::body(), {9}), "no paragraph at 9"},
        {"missing part", para_err(StoryRef::part(9), {0}), "no story Part(9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.got.has_value());
        EXPECT_EQ(error_text(c.got.error()), c.want);
    }
}

TEST(StoryAddressing, ErrorTextsOfEveryKind)
{
    EXPECT_EQ(ModelError::not_char_boundary(9).message(), "offset 9 is not a character boundary in the paragraph");
    EXPECT_EQ(ModelError::no_paragraph(fmt_block_path({2, 0, 1, 0})).message(), "no paragraph at 2/0/1/0");
    // An empty path prints as nothing, so the message ends in a space.
    EXPECT_EQ(ModelError::no_paragraph(fmt_block_path({})).message(), "no paragraph at ");
    EXPECT_EQ(ModelError::no_story(story_debug_text(StoryRef::body())).message(), "no story Body");
    EXPECT_EQ(fmt_doc_error(ModelError::message_only("range spans stories")), "range spans stories");
}

TEST(StoryPositions, ClampRepairsOffsetsAndLostParagraphs)
{
    Document doc = doc_with({para("ab\xC3\xA9"), para("hello")});  // "abé": é is bytes 2..3
    // The id is taken from add_part instead of being assumed, because two cases below need the
    // part that exists.
    const std::uint32_t header = MUST(add_part(doc, PartKind::Header, {para("head")}));
    struct Case {
        const char* name;
        Pos in;
        Pos want;
    };
    // A missing paragraph is replaced by the last one before it, so {7} and {1, 0, 0, 0} both
    // become {1}. A missing part falls back to the body. The offset is kept where it fits,
    // otherwise cut to the text length, and moved back to the start of a character: 3 lies inside
    // the two bytes of é and becomes 2.
    const Case cases[] = {
        {"inside a character", body_pos(0, 3), body_pos(0, 2)},
        {"past the end", body_pos(1, 99), body_pos(1, 5)},
        {"deleted paragraph", body_pos(7, 3), body_pos(1, 3)},
        {"deleted part", Pos{StoryRef::part(42), {0}, 1}, body_pos(0, 1)},
        {"existing part", Pos{StoryRef::part(header), {3}, 9}, Pos{StoryRef::part(header), {0}, 4}},
        {"inside a vanished table", Pos{StoryRef::body(), {1, 0, 0, 0}, 9}, body_pos(1, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clamp_pos(doc, c.in), c.want);
    }
}

TEST(StoryPositions, ClampBeforeEveryParagraphTakesTheFirst)
{
    Document doc = doc_with({table({{{para("x")}}}), para("b")});
    // Block 0 is a table, so path [0] names no paragraph and every paragraph path is greater.
    EXPECT_EQ(clamp_pos(doc, body_pos(0, 4)), (Pos{StoryRef::body(), {0, 0, 0, 0}, 1}));
}

TEST(StoryPositions, StartAndEndOfStories)
{
    Document doc = table_doc();
    EXPECT_EQ(story_start_pos(doc, StoryRef::body()), body_pos(0, 0));
    // The end position lies after the last character, so "b" gives offset 1.
    EXPECT_EQ(story_end_pos(doc, StoryRef::body()), body_pos(2, 1));
    const std::uint32_t id = MUST(add_part(doc, PartKind::Footer, {table({{{}}})}));
    // A part without paragraphs falls back to path {0} and offset 0. The missing part 77 does the
    // same and keeps its story reference, unlike clamp_pos, which moves to the body.
    EXPECT_EQ(story_end_pos(doc, StoryRef::part(id)), (Pos{StoryRef::part(id), {0}, 0}));
    EXPECT_EQ(story_start_pos(doc, StoryRef::part(77)), (Pos{StoryRef::part(77), {0}, 0}));
}

TEST(StoryPositions, NeighbouringParagraphsInReadingOrder)
{
    Document doc = table_doc();
    // Steps go into and out of tables: after "a" comes the first cell, and after "q", the last
    // cell paragraph, comes block 2. At either end of the story there is no neighbour.
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {0}), (BlockPath{1, 0, 0, 0}));
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {1, 1, 0, 1}), (BlockPath{2}));
    EXPECT_EQ(prev_paragraph_path(doc, StoryRef::body(), {2}), (BlockPath{1, 1, 0, 1}));
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {2}), std::nullopt);
    EXPECT_EQ(prev_paragraph_path(doc, StoryRef::body(), {0}), std::nullopt);
    EXPECT_EQ(next_paragraph_path(doc, StoryRef::body(), {1}), std::nullopt);  // a table, not a paragraph
}

}
