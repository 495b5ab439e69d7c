/*
 * Checks inserting text and objects into a paragraph, and how the edit functions refuse a bad
 * offset. Offsets and counts are in UTF-8 bytes, so an offset must fall between whole characters.
 * A successful insertion is judged by text, objects and run lengths together, because the three
 * have to stay in step. A refused one must leave content and stamp as they were.
 */
#include "para_edit_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace para_edit_fixtures;

void expect_not_boundary(const ModelError& error, std::uint64_t offset)
{
    EXPECT_EQ(error.kind(), ModelErrorKind::NotCharBoundary);
    EXPECT_EQ(error.message(), "offset " + std::to_string(offset) + " is not a character boundary in the paragraph");
}

TEST(InsertText, DropsObjectCharactersAndCountsBytes)
{
    Paragraph p = new_paragraph();
    // An object character in the text has to stand for an entry in the object list, so plain
    // insertion strips it: of 6 bytes given, 3 are inserted.
    auto inserted = insert_text_in_paragraph(p, 0, std::string("ab") + std::string(kObj) + "c", {});
    ASSERT_TRUE(inserted.has_value());
    EXPECT_EQ(*inserted, 3u);
    EXPECT_EQ(p.text(), "abc");
    EXPECT_TRUE(p.objects().empty());

    const auto stamp = p.stamp();
    // Once the object character is stripped nothing is left to insert, so the call succeeds with 0
    // and leaves the stamp alone.
    inserted = insert_text_in_paragraph(p, 1, kObj, bold());
    ASSERT_TRUE(inserted.has_value());
    EXPECT_EQ(*inserted, 0u);
    EXPECT_EQ(p.stamp(), stamp);
    EXPECT_EQ(p.text(), "abc");
}

TEST(InsertText, TakesExactlyTheGivenProperties)
{
    Paragraph plain_into_plain = paragraph_from_text("abcd", {});
    ASSERT_TRUE(insert_text_in_paragraph(plain_into_plain, 2, "XY", {}));
    EXPECT_EQ(plain_into_plain.text(), "abXYcd");
    EXPECT_EQ(lengths(plain_into_plain), (std::vector<std::uint64_t>{6}));

    Paragraph bold_into_plain = paragraph_from_text("abcd", {});
    ASSERT_TRUE(insert_text_in_paragraph(bold_into_plain, 2, "XY", bold()));
    EXPECT_EQ(lengths(bold_into_plain), (std::vector<std::uint64_t>{2, 2, 2}));
    EXPECT_EQ(*bold_into_plain.runs()[1].props, bold());

    // At a boundary the text joins the run with its own properties, on either side.
    Paragraph two = paragraph_from_text("ab", {});
    ASSERT_TRUE(insert_text_in_paragraph(two, 2, "cd", bold()));
    // Bold "B" at offset 2 joins the bold run on its right, giving 2 and 3. Plain "p" at the same
    // offset then joins the plain run on its left, giving 3 and 3.
    ASSERT_TRUE(insert_text_in_paragraph(two, 2, "B", bold()));
    ASSERT_TRUE(insert_text_in_paragraph(two, 2, "p", {}));
    EXPECT_EQ(two.text(), "abpBcd");
    EXPECT_EQ(lengths(two), (std::vector<std::uint64_t>{3, 3}));
}

TEST(InsertText, InvalidUtf8IsReplaced)
{
    Paragraph p = paragraph_from_text("ab", bold());
    // The stray byte becomes U+FFFD, three bytes long, and the run length must count the
    // replacement rather than the input.
    ASSERT_TRUE(insert_text_in_paragraph(p, 1, "\x80", {}));
    EXPECT_EQ(p.text(), "a\uFFFDb");
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 3, 1}));

    // A character cut short at the end of the text is replaced too: 1 byte for "a" plus 3 makes 4.
    const Paragraph from_text = paragraph_from_text("a\xC3", {});
    EXPECT_EQ(from_text.text(), "a\uFFFD");
    EXPECT_EQ(lengths(from_text), (std::vector<std::uint64_t>{4}));
}

TEST(Edits, RefuseOffsetsOffCharacterBoundaries)
{
    const Paragraph abc = paragraph_from_text("abc", bold());
    const Paragraph accent = paragraph_from_text("\u00E9", bold());
    struct Case {
        const char* name;
        const Paragraph& base;
        std::uint64_t offset;
    };
    // The accented letter takes two bytes, so offset 1 splits it. The low 32 bits of 1 << 40 are
    // zero, so narrowing the offset would turn it into a valid 0.
    const Case cases[] = {{"past the end", abc, 4}, {"inside a character", accent, 1}, {"far away", abc, 1ull << 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t valid = c.base.text().size();
        // Runs one edit on a fresh copy, so cases cannot affect one another, and expects the error
        // to name the bad offset.
        auto check = [&](auto&& op) {
            Paragraph p = c.base;
            const auto error = op(p);
            ASSERT_FALSE(error.has_value());
            expect_not_boundary(error.error(), c.offset);
            EXPECT_TRUE(paragraph_content_eq(p, c.base));
            EXPECT_EQ(p.stamp(), c.base.stamp());
        };
        check([&](Paragraph& p) { return insert_text_in_paragraph(p, c.offset, "x", {}); });
        check([&](Paragraph& p) { return insert_object_in_paragraph(p, c.offset, bookmark("b"), {}); });
        check([&](Paragraph& p) { return delete_in_paragraph(p, 0, c.offset); });
        // The bad offset is now the start of the range, with a valid end, since both ends need
        // checking.
        check([&](Paragraph& p) { return delete_in_paragraph(p, c.offset, valid); });
        // With 0 as the second offset the range is reversed, and the error must still report the
        // bad one.
        check([&](Paragraph& p) { return apply_char_props(p, c.offset, 0, [](CharProps& props) { props.bold = false; }); });
        check([&](Paragraph& p) { return split_paragraph(p, c.offset); });
        const std::uint64_t keep[] = {0};
        check([&](Paragraph& p) { return delete_in_paragraph_keeping(p, 0, c.offset, keep); });
    }
    // The end of the text is a valid offset.
    Paragraph p = abc;
    EXPECT_TRUE(insert_text_in_paragraph(p, 3, "d", {}).has_value());
}

TEST(InsertObject, PlacesTheObjectByItsCharacter)
{
    Paragraph p = paragraph_from_text("ab", {});
    ASSERT_TRUE(insert_object_in_paragraph(p, 1, bookmark("second"), bold()));
    // Inserted second but placed in front, this object must come first in the list, which follows
    // text order. Its three plain bytes join the "a" to make a run of 4.
    ASSERT_TRUE(insert_object_in_paragraph(p, 0, bookmark("first"), {}));
    EXPECT_EQ(p.text(), std::string(kObj) + "a" + std::string(kObj) + "b");
    ASSERT_EQ(p.objects().size(), 2u);
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(p.objects()[0].value).name, "first");
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(p.objects()[1].value).name, "second");
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{4, 3, 1}));
}

}
}
