/*
 * Exercises the edits that take text out of a paragraph, restyle a range or cut the paragraph in
 * two. Cases build a paragraph, apply one edit by byte offset, then compare text, run lengths,
 * objects, paragraph mark and stamp. Run lengths are bytes and an object character takes three, so
 * offsets after an object move by three. Run lists are compared whole, which shows both missing
 * cuts and neighbours left unmerged.
 */
#include "para_edit_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace para_edit_fixtures;

TEST(Delete, WholeTextHandsItsLookToTheMark)
{
    CharProps mark;
    mark.ins = 4;
    mark.del = 5;
    mark.italic = true;
    Paragraph p = raw("Hello", {doc::Run{5, bold()}}, mark);
    // The offsets come in reverse order, 5 then 0, and still name the whole text. The emptied
    // paragraph's mark takes bold from the deleted run and loses its own italic, but keeps its
    // revision indices 4 and 5.
    ASSERT_TRUE(delete_in_paragraph(p, 5, 0));
    EXPECT_TRUE(p.text().empty());
    EXPECT_TRUE(p.runs().empty());
    CharProps expected = bold();
    expected.ins = 4;
    expected.del = 5;
    EXPECT_EQ(p.mark(), expected);

    // Deleting only part keeps the mark.
    Paragraph q = raw("Hello", {doc::Run{5, bold()}}, mark);
    ASSERT_TRUE(delete_in_paragraph(q, 1, 5));
    EXPECT_EQ(q.mark(), mark);
    EXPECT_EQ(q.text(), "H");
}

TEST(Delete, RemovesObjectsOrKeepsTheListedOnes)
{
    // The bytes are "a" at 0, the object character at 1 to 4 and "b" at 4, so the text ends at 5.
    const Paragraph base = [] {
        Paragraph p = paragraph_from_text("ab", {});
        EXPECT_TRUE(insert_object_in_paragraph(p, 1, bookmark("m"), {}));
        return p;
    }();
    Paragraph gone = base;
    ASSERT_TRUE(delete_in_paragraph(gone, 1, 5));
    EXPECT_EQ(gone.text(), "a");
    EXPECT_TRUE(gone.objects().empty());

    Paragraph kept = base;
    // Offset 3 lies inside the object character, so it protects nothing, and the repeated 1 must
    // not duplicate the object.
    const std::uint64_t keep[] = {1, 1, 3};  // a repeat and an offset that is no object character
    ASSERT_TRUE(delete_in_paragraph_keeping(kept, 5, 1, keep));
    EXPECT_EQ(kept.text(), std::string("a") + std::string(kObj));
    ASSERT_EQ(kept.objects().size(), 1u);

    Paragraph equal = base;
    const auto stamp = equal.stamp();
    // An empty range succeeds without counting as an edit, so the stamp stays.
    ASSERT_TRUE(delete_in_paragraph(equal, 1, 1));
    EXPECT_EQ(equal.stamp(), stamp);
}

TEST(Delete, MergesTheRunsThatMeet)
{
    Paragraph p = paragraph_from_text("aa", {});
    ASSERT_TRUE(insert_text_in_paragraph(p, 1, "BB", bold()));
    ASSERT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 2, 1}));
    // Removing the bold middle brings two plain runs of one byte together; they must become one
    // run of 2.
    ASSERT_TRUE(delete_in_paragraph(p, 1, 3));
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{2}));
}

TEST(ApplyCharProps, CutsRunsAtTheRange)
{
    Paragraph changed = paragraph_from_text("abcdefg", {});
    int calls = 0;
    // Reversed offsets again: bytes 2 to 5 become one piece, so the callback runs once and 7
    // splits into 2, 3 and 2.
    ASSERT_TRUE(apply_char_props(changed, 5, 2, [&](CharProps& props) {
        ++calls;
        props.bold = true;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lengths(changed), (std::vector<std::uint64_t>{2, 3, 2}));
    EXPECT_EQ(*changed.runs()[1].props, bold());

    Paragraph unchanged = paragraph_from_text("abcdefg", {});
    // A callback that changes nothing must leave no cuts behind, so the single run of 7 comes
    // back.
    ASSERT_TRUE(apply_char_props(unchanged, 2, 5, [](CharProps&) {}));
    EXPECT_EQ(lengths(unchanged), (std::vector<std::uint64_t>{7}));

    // Every run piece inside the range sees the edit once.
    Paragraph three = changed;
    calls = 0;
    // The runs 2, 3, 2 are cut at 1 and 6. The pieces inside are 1, 3 and 1 bytes long, hence
    // three calls, while the outer bytes stay without italic.
    ASSERT_TRUE(apply_char_props(three, 1, 6, [&](CharProps& props) {
        ++calls;
        props.italic = true;
    }));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(lengths(three), (std::vector<std::uint64_t>{1, 1, 3, 1, 1}));
}

TEST(Split, HeadKeepsTheFrontTailTakesTheRest)
{
    CharProps link = bold();
    link.link = "https://example.org";
    link.style = "Hyperlink";
    Paragraph p = paragraph_from_text("Hello", link);
    {
        auto edit = p.edit();
        edit.props().keepNext = true;
        edit.auto_direction() = true;
    }
    const auto before = p.stamp();
    // Splitting at the end leaves an empty tail, whose mark takes its look from the text before
    // the cut, minus the link and its style, so typing there does not continue the link.
    auto tail = split_paragraph(p, 5);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(p.text(), "Hello");
    EXPECT_TRUE(tail->text().empty());
    EXPECT_EQ(tail->mark(), bold());  // no link, no Hyperlink style
    EXPECT_EQ(tail->props(), p.props());
    EXPECT_EQ(tail->auto_direction(), std::optional<bool>(true));
    // Both halves get new stamps, the tail first and the head after it.
    EXPECT_GT(tail->stamp(), before);
    EXPECT_GT(p.stamp(), tail->stamp());
}

TEST(Split, AtTheStartMovesEverything)
{
    CharProps mark;
    mark.italic = true;
    Paragraph p = paragraph_from_text("ab", bold());
    ASSERT_TRUE(insert_object_in_paragraph(p, 1, bookmark("x"), bold()));
    {
        auto edit = p.edit();
        edit.mark() = mark;
        // The section belongs to the paragraph's end, so it has to move with the tail and leave
        // the head without one.
        edit.section() = SectionProps{};
    }
    auto tail = split_paragraph(p, 0);
    ASSERT_TRUE(tail.has_value());
    EXPECT_TRUE(p.text().empty());
    EXPECT_TRUE(p.runs().empty());
    EXPECT_EQ(p.section(), nullptr);
    EXPECT_EQ(tail->text(), std::string("a") + std::string(kObj) + "b");
    EXPECT_EQ(tail->objects().size(), 1u);
    EXPECT_NE(tail->section(), nullptr);
    EXPECT_EQ(tail->mark(), mark);
    EXPECT_EQ(p.mark(), mark);
}

TEST(Split, CutsTheStraddlingRunAndShareOutObjects)
{
    Paragraph p = paragraph_from_text("abcd", {});
    ASSERT_TRUE(insert_object_in_paragraph(p, 1, bookmark("1"), bold()));
    ASSERT_TRUE(insert_object_in_paragraph(p, 6, bookmark("2"), bold()));
    // a [obj1] bc [obj2] d: runs 1, 3, 2, 3, 1.
    ASSERT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 3, 2, 3, 1}));
    // Byte 5 falls between "b" and "c" in the plain run of 2, so each half gets one byte of it and
    // one object.
    auto tail = split_paragraph(p, 5);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 3, 1}));
    EXPECT_EQ(lengths(*tail), (std::vector<std::uint64_t>{1, 3, 1}));
    ASSERT_EQ(p.objects().size(), 1u);
    ASSERT_EQ(tail->objects().size(), 1u);
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(tail->objects()[0].value).name, "2");
    EXPECT_EQ(tail->mark(), CharProps{});
}

}
}
