/*
 * Checks how a story turns into plain text, how words are counted, and how the guard against
 * visiting stories repeatedly decides. The text and word tests run tables of inputs with expected
 * results. The list test adds numbering, where the label itself can count as a word, and the guard
 * test calls one function repeatedly on state the caller owns.
 */
#include "model_story_fixtures.h"

#include <gtest/gtest.h>

using namespace model_story_fixtures;

namespace {

TEST(StoryPlainText, LinesCellsAndEmptyParagraphs)
{
    struct Case {
        const char* name;
        BlockList body;
        const char* want;
    };
    // Newlines stand between blocks and not after the last one, so "a" and an empty paragraph give
    // "a\n". Cells are joined by tabs and paragraphs within a cell by a space. A row without cells
    // still makes a line. The array is not const because the loop moves each body out.
    Case cases[] = {
        {"letter then empty", {para("a"), para("")}, "a\n"},
        {"two empty", {para(""), para("")}, "\n"},
        {"nothing", {}, ""},
        {"table row", {para("a"), table({{{para("x")}, {para("y")}}}), para("b")}, "a\nx\ty\nb"},
        {"cell of two paragraphs", {table({{{para("p"), para("q")}}})}, "p q"},
        {"row without cells", {table({{}}), para("z")}, "\nz"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = doc_with(std::move(c.body));
        EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), c.want);
    }
    // The document has no part 3, and a missing story gives empty text instead of an error.
    EXPECT_EQ(story_plain_text(table_doc(), StoryRef::part(3), PlainTextMode::Visible), "");
}

TEST(StoryPlainText, LeavesOutTrackedDeletions)
{
    Paragraph p = paragraph_from_text("keep gone", CharProps{});
    // Bytes 4 to 9 include the space before "gone", which is why the result is "keep" with no
    // trailing space. Setting del to 0 still marks the text as deleted: what matters is that it is
    // set.
    MUST(apply_char_props(p, 4, 9, [](CharProps& props) { props.del = 0u; }));
    Document doc = doc_with({share_block(Block(std::move(p)))});
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::WithoutDeletions), "keep");
    EXPECT_EQ(story_plain_text(doc, StoryRef::body(), PlainTextMode::Visible), "keep gone");
}

TEST(StoryWords, CountsPiecesWithLettersOrDigits)
{
    struct Case {
        const char* text;
        std::uint64_t words;
    };
    // A piece without a letter or digit does not count, so "- !" gives 0. The literal before "b"
    // is closed early because the hex escape would otherwise take the b as another digit.
    const Case cases[] = {
        {"", 0},
        {"  ", 0},
        {"- !", 0},
        {"can't", 1},
        {"3.14", 1},
        {"e.g.", 1},
        {"\xD9\xA3", 1},                 // Arabic-Indic digit three
        {"a\xEF\xBF\xBC" "b", 2},        // split by U+FFFC
        {"x\xC2\xA0y", 2},               // split by no-break space
        {"\xD9\x83\xD8\xAA\xD8\xA8 \xD8\xB9", 2},  // Arabic words
        {"one\ttwo\nthree", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count_words(c.text), c.words);
    }
}

TEST(StoryWords, NumberedLabelsCountButBulletsDoNot)
{
    Numbering numbering;
    AbstractNum numbered;
    numbered.id = 1;
    numbered.levels.push_back(Level{});  // "%1." decimal
    AbstractNum bullets;
    bullets.id = 2;
    Level bullet;
    bullet.format = NumFormat::Bullet;
    bullet.text = "\xE2\x80\xA2";
    bullets.levels.push_back(bullet);
    numbering.abstracts = {numbered, bullets};
    // Num 1 uses the numbered definition and num 2 the bullets. There is no num 9, which the last
    // case relies on.
    numbering.nums = {Num{1, 1, {}, {}}, Num{2, 2, {}, {}}};

    const auto list_paragraph = [](std::uint32_t num) {
        Paragraph p = paragraph_from_text("two words", CharProps{});
        p.edit().props().numbering = NumRef{num, 0};
        return share_block(Block(std::move(p)));
    };
    const StyleSheet styles = empty_style_sheet();
    struct Case {
        const char* name;
        std::uint32_t num;
        std::uint64_t words;
    };
    // The text has two words. The label "1." holds a digit and adds a third, the bullet sign adds
    // none, and a missing list has no label to add.
    for (const Case c : {Case{"numbered", 1, 3}, Case{"bullet", 2, 2}, Case{"missing list", 9, 2}}) {
        SCOPED_TRACE(c.name);
        // New counters for each case keep one list from advancing the numbers of the next.
        ListCounters counters;
        EXPECT_EQ(blocks_word_count({list_paragraph(c.num)}, numbering, styles, counters, 0), c.words);
    }
}

TEST(StoryVisitGuard, RefusesRepeatsFifthIdsAndRunawayNesting)
{
    StoryVisitGuard guard;
    EXPECT_TRUE(visit_story_once(guard, 1));
    EXPECT_FALSE(visit_story_once(guard, 1));
    EXPECT_TRUE(visit_story_once(guard, 2));
    EXPECT_TRUE(visit_story_once(guard, 3));
    EXPECT_TRUE(visit_story_once(guard, 4));
    // Four different ids are accepted and a fifth is refused, even though it was not seen before.
    EXPECT_FALSE(visit_story_once(guard, 5));

    StoryVisitGuard nesting;
    ASSERT_TRUE(visit_story_once(nesting, 1));
    std::size_t accepted = 0;
    for (std::uint32_t id = 2; id < 200; ++id) {
        if (!visit_story_once(nesting, id))
            break;
        ++accepted;
        // Removing the id keeps the list at one entry, so neither the repeat check nor the limit
        // of four can end the loop. What stops it is a count that removing ids does not take back.
        nesting.ids.pop_back();  // the caller is done with that story
    }
    // Ids 2 to 65 are accepted and 66 is refused. The visit before the loop is not part of this
    // count.
    EXPECT_EQ(accepted, 64u);
}

}
