/*
 * Joins and splits paragraphs and checks how their runs keep up with the text. Neighbouring runs
 * with equal properties merge, and runs hold their properties in a shared record that is copied
 * when one of them changes. normalize_runs repairs run lists whose lengths do not fit the text,
 * with lengths counted in bytes.
 */
#include "para_edit_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace para_edit_fixtures;

TEST(Append, JoinsAndTakesTheSection)
{
    Paragraph a = paragraph_from_text("ab", {});
    Paragraph b = paragraph_from_text("cd", {});
    SectionProps landscape;
    landscape.landscape = true;
    b.edit().section() = landscape;
    b.edit().mark() = bold();
    append_paragraph(a, b);
    EXPECT_EQ(a.text(), "abcd");
    // Both texts have the same properties, so their runs merge into one of length 4.
    EXPECT_EQ(lengths(a), (std::vector<std::uint64_t>{4}));
    ASSERT_NE(a.section(), nullptr);
    EXPECT_TRUE(a.section()->landscape);
    // The mark stays that of the first paragraph; the bold mark of the appended one is dropped.
    EXPECT_EQ(a.mark(), CharProps{});

    // This paragraph has no section, so the one taken over before stays. Its bold run differs from
    // the run before it and remains separate.
    append_paragraph(a, paragraph_from_text("e", bold()));
    ASSERT_NE(a.section(), nullptr);
    EXPECT_TRUE(a.section()->landscape);
    EXPECT_EQ(lengths(a), (std::vector<std::uint64_t>{4, 1}));
}

// Runs, their pieces and copies of a paragraph share one properties record until one changes it.
TEST(SharedRunProps, AChangeReachesOnlyTheRunItIsMadeTo)
{
    CharProps italic_bold = bold();
    italic_bold.italic = true;
    const auto add_italic = [](CharProps& props) { props.italic = true; };

    // The halves of a split run.
    Paragraph head = paragraph_from_text("abcd", bold());
    auto tail = split_paragraph(head, 2);
    ASSERT_TRUE(tail.has_value());
    // Both halves of the split hold the same record, so the change must give the head a record of
    // its own or the tail would turn italic too.
    ASSERT_TRUE(apply_char_props(head, 0, 2, add_italic));
    EXPECT_EQ(*head.runs()[0].props, italic_bold);
    EXPECT_EQ(*tail->runs()[0].props, bold());

    // A copy of the paragraph, and the pieces of a run cut by an insertion.
    Paragraph original = paragraph_from_text("abcd", bold());
    Paragraph copy = original;
    ASSERT_TRUE(insert_text_in_paragraph(copy, 2, "x", CharProps{}));
    ASSERT_TRUE(apply_char_props(copy, 0, 1, add_italic));
    // Inserting "x" at 2 cuts the run into "ab" and "cd", and the change to byte 0 then cuts "ab"
    // again. The runs are "a", "b", "x" and "cd", and only the first is italic.
    ASSERT_EQ(lengths(copy), (std::vector<std::uint64_t>{1, 1, 1, 2}));
    EXPECT_EQ(*copy.runs()[0].props, italic_bold);
    EXPECT_EQ(*copy.runs()[1].props, bold());
    EXPECT_EQ(*copy.runs()[3].props, bold());
    ASSERT_EQ(lengths(original), (std::vector<std::uint64_t>{4}));
    EXPECT_EQ(*original.runs()[0].props, bold());
}

TEST(SharedRunProps, RunsWithoutPropertiesShareOneRecord)
{
    const auto unset = unset_run_props();
    EXPECT_TRUE(doc::Run{}.props.shares_with(unset));
    EXPECT_TRUE(share_run_props(CharProps{}).shares_with(unset));
    EXPECT_FALSE(share_run_props(bold()).shares_with(unset));
    Paragraph p = paragraph_from_text("ab", CharProps{});
    ASSERT_TRUE(insert_text_in_paragraph(p, 1, "x", bold()));
    // The bold "x" cuts the plain run in two, and both pieces go on holding the shared record.
    ASSERT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 1, 1}));
    EXPECT_TRUE(p.runs()[0].props.shares_with(unset));
    EXPECT_TRUE(p.runs()[2].props.shares_with(unset));

    // Changing a run that holds the shared record gives it its own.
    ASSERT_TRUE(apply_char_props(p, 0, 1, [](CharProps& props) { props.italic = true; }));
    EXPECT_EQ(p.runs()[0].props->italic, true);
    // The record is shared by plain runs in general, so writing to it in place would make
    // unrelated text italic.
    EXPECT_EQ(*unset, CharProps{});
}

// A split leaves both halves holding the same record; with a NaN in it they still differ, as
// runs with a NaN always do, so joining them again keeps two runs.
TEST(SharedRunProps, HalvesHoldingNanStayApart)
{
    CharProps nan;
    nan.size = std::nanf("");
    Paragraph p = paragraph_from_text("abcd", nan);
    auto tail = split_paragraph(p, 2);
    ASSERT_TRUE(tail.has_value());
    // NaN is not equal to itself, so the comparison must look at the values and not take the same
    // record as proof of equality.
    EXPECT_NE(p.runs()[0], tail->runs()[0]);
    append_paragraph(p, std::move(*tail));
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{2, 2}));
    EXPECT_EQ(normalize_runs(p), 2u);
}

TEST(NormalizeRuns, RebuildsRunsThatDisagreeWithTheText)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<doc::Run> runs;
        std::vector<std::uint64_t> expected;
    };
    // Two plain runs of 1 and 5 merge and are cut to the 3 bytes of "abc". If the second is bold,
    // it is cut to 2 instead. Runs of 1 and 1 over "abcd" leave 2 bytes uncovered, and the last
    // run grows to 3. With two huge lengths, the first run already covers the text and the second
    // is dropped.
    const Case cases[] = {
        {"no runs", "xyz", {}, {3}},
        {"equal runs merge and are cut", "abc", {doc::Run{1, {}}, doc::Run{5, {}}}, {3}},
        {"different runs are cut", "abc", {doc::Run{1, {}}, doc::Run{5, bold()}}, {1, 2}},
        {"empty runs go", "ab", {doc::Run{0, bold()}, doc::Run{2, {}}, doc::Run{0, bold()}}, {2}},
        {"short runs are extended", "abcd", {doc::Run{1, bold()}, doc::Run{1, {}}}, {1, 3}},
        {"ends inside a character move forward", "\u00E9x", {doc::Run{1, bold()}, doc::Run{2, {}}}, {2, 1}},
        {"huge lengths saturate", "ab", {doc::Run{~0ull, {}}, doc::Run{~0ull, bold()}}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark differs from the runs in the table, so filling the uncovered bytes of "abcd"
        // from it would give a third run.
        CharProps mark;
        mark.italic = true;
        Paragraph p = raw(c.text, c.runs, mark);
        EXPECT_EQ(normalize_runs(p), c.expected.size());
        EXPECT_EQ(lengths(p), c.expected);
    }
    // With no run to extend, the new run takes its properties from the paragraph mark.
    Paragraph gap = raw("xyz", {}, bold());
    normalize_runs(gap);
    EXPECT_EQ(*gap.runs()[0].props, bold());

    Paragraph normal = paragraph_from_text("abc", {});
    const auto stamp = normal.stamp();
    EXPECT_EQ(normalize_runs(normal), 1u);
    // Runs that already fit are left alone, so the stamp does not report a change.
    EXPECT_EQ(normal.stamp(), stamp);
}

}
}
