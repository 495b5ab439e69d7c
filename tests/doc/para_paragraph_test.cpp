/*
 * Checks the paragraph type itself: its JSON keys, its stamps, construction, equality and the
 * formatting found at an offset. Content changes go through edit(), which renews the stamp, while
 * a copy keeps the stamp of its source. Equality looks at content and leaves out the stamp and the
 * automatic direction.
 */
#include "para_paragraph_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace para_paragraph_fixtures;

CharProps bold()
{
    CharProps p;
    p.bold = true;
    return p;
}

CharProps italic()
{
    CharProps p;
    p.italic = true;
    return p;
}

// The keys, their order (also the positional order) and which are required, as the JSON form has them.
template <typename R>
std::string field_keys()
{
    std::string out;
    json::for_each_field<R>([&](const auto& f) {
        if (!out.empty())
            out += ' ';
        out += f.key;
        // The exclamation mark flags a required key, so a change from required to optional fails
        // the comparison just as a rename or a reorder does.
        if (f.presence == json::Presence::Required)
            out += '!';
    });
    return out;
}

TEST(FieldTables, ParagraphAndRunKeys)
{
    // The stamp and the automatic direction have no key here, so they are not part of the JSON
    // form.
    EXPECT_EQ(field_keys<Paragraph>(), "text! runs! props mark objects section");
    // The qualifier is needed in a test body, where plain Run would find the member function of
    // testing::Test.
    EXPECT_EQ(field_keys<doc::Run>(), "len! props");
}

TEST(ChangeStamp, IsUniqueAndIncreasing)
{
    const auto a = take_paragraph_stamp();
    const auto b = take_paragraph_stamp();
    EXPECT_GT(b, a);
    // Only order and the lower bound are checked, so the test holds however many stamps were taken
    // earlier in the process.
    EXPECT_GE(a, 1u);
}

TEST(ModelError, Texts)
{
    EXPECT_EQ(ModelError::not_char_boundary(4).message(), "offset 4 is not a character boundary in the paragraph");
    EXPECT_EQ(ModelError::no_paragraph("2/0/1/0").message(), "no paragraph at 2/0/1/0");
    // An empty path is accepted and leaves the message ending in a space.
    EXPECT_EQ(ModelError::no_paragraph("").message(), "no paragraph at ");
    EXPECT_EQ(ModelError::no_story("Part(9)").message(), "no story Part(9)");
    EXPECT_EQ(ModelError::message_only("range spans stories").message(), "range spans stories");
    EXPECT_EQ(ModelError::not_char_boundary(4).kind(), ModelErrorKind::NotCharBoundary);
}

TEST(Paragraph, NewParagraphIsEmptyWithAFreshStamp)
{
    const Paragraph a = new_paragraph();
    const Paragraph b = new_paragraph();
    EXPECT_TRUE(a.text().empty());
    EXPECT_TRUE(a.runs().empty());
    EXPECT_TRUE(a.objects().empty());
    EXPECT_EQ(a.section(), nullptr);
    EXPECT_FALSE(a.auto_direction().has_value());
    EXPECT_EQ(a.mark(), CharProps{});
    EXPECT_EQ(a.props(), ParaProps{});
    EXPECT_GT(b.stamp(), a.stamp());
}

TEST(Paragraph, FromTextDropsObjectCharacters)
{
    const Paragraph p = paragraph_from_text(std::string("ab") + std::string(kObj) + "c", bold());
    EXPECT_EQ(p.text(), "abc");
    ASSERT_EQ(p.runs().size(), 1u);
    // The input has six bytes. Dropping the three-byte object character leaves three, and the run
    // length must count what is left.
    EXPECT_EQ(p.runs()[0].len, 3u);
    EXPECT_EQ(*p.runs()[0].props, bold());
    EXPECT_EQ(p.mark(), bold());

    const Paragraph empty = paragraph_from_text(kObj, bold());
    EXPECT_TRUE(empty.text().empty());
    // Text that becomes empty gets no run at all, not one of length zero, and the properties
    // survive in the mark.
    EXPECT_TRUE(empty.runs().empty());
    EXPECT_EQ(empty.mark(), bold());
}

TEST(Paragraph, EveryEditRenewsTheStampAndCopiesKeepIt)
{
    Paragraph p = new_paragraph();
    const auto before = p.stamp();
    {
        auto edit = p.edit();
        edit.props().keepNext = true;
    }
    EXPECT_GT(p.stamp(), before);
    const Paragraph copy = p;
    EXPECT_EQ(copy.stamp(), p.stamp());
    EXPECT_EQ(copy, p);
}

TEST(Paragraph, EqualityIgnoresStampAndDirection)
{
    Paragraph a = paragraph_from_text("x", bold());
    Paragraph b = paragraph_from_text("x", bold());
    // The temporary edit ends with this statement, so the stamp read on the next line is the
    // renewed one.
    b.edit().auto_direction() = true;
    EXPECT_NE(a.stamp(), b.stamp());
    EXPECT_TRUE(paragraph_content_eq(a, b));

    Paragraph c = b;
    c.edit().section() = SectionProps{};
    EXPECT_FALSE(paragraph_content_eq(b, c));
    Paragraph d = c;
    EXPECT_TRUE(paragraph_content_eq(c, d));
    // The edit must reach d's section alone. If the copy shared its section with c, both would
    // change and the comparison would still find them equal.
    d.edit().section()->landscape = true;
    EXPECT_FALSE(paragraph_content_eq(c, d));
}

TEST(Paragraph, RunsHoldingNanNeverCompareEqual)
{
    CharProps nan;
    nan.size = std::nanf("");
    const Paragraph a = paragraph_from_text("x", nan);
    // Even a direct copy compares unequal, because NaN differs from itself, so a false result does
    // not prove that something was edited.
    const Paragraph b = a;
    EXPECT_FALSE(paragraph_content_eq(a, b));
}

TEST(CharPropsAt, TakesTheRunEndingAtABoundary)
{
    const Paragraph empty = [] {
        Paragraph p = new_paragraph();
        p.edit().mark() = italic();
        return p;
    }();
    EXPECT_EQ(char_props_at(empty, 0), italic());
    // Without runs the mark answers for any offset, including one past the end.
    EXPECT_EQ(char_props_at(empty, 7), italic());

    const Paragraph p = make({{"ab", bold()}, {"cd", italic()}});
    struct Case {
        std::uint64_t offset;
        CharProps props;
    };
    // Offset 2 lies between the runs and takes the bold one that ends there, while 0 has no run
    // before it and takes the first. Offset 99 falls back to the last run.
    const Case cases[] = {{0, bold()}, {1, bold()}, {2, bold()}, {3, italic()}, {4, italic()}, {99, italic()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(char_props_at(p, c.offset), c.props);
    }
}

}
}
