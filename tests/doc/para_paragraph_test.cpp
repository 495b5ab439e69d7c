#include "doc/paragraph.h"

#include "doc/change_stamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::doc {
namespace {

constexpr std::string_view kObj = "\xEF\xBF\xBC";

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

InlineObject field(std::string result)
{
    InlineObject::Field f;
    f.result = std::move(result);
    return InlineObject{f};
}

InlineObject picture() { return InlineObject{InlineObject::Image{}}; }

// Builds a paragraph from (text, props) pieces and the objects of its U+FFFC characters.
Paragraph make(std::vector<std::pair<std::string, CharProps>> pieces, std::vector<InlineObject> objects = {})
{
    Paragraph p = new_paragraph();
    std::size_t object = 0;
    for (auto& [text, props] : pieces) {
        std::size_t from = 0;
        while (from <= text.size()) {
            const std::size_t at = text.find(kObj, from);
            const std::string plain = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
            if (!plain.empty()) {
                EXPECT_TRUE(insert_text_in_paragraph(p, p.text().size(), plain, props).has_value());
            }
            if (at == std::string::npos)
                break;
            EXPECT_TRUE(insert_object_in_paragraph(p, p.text().size(), std::move(objects.at(object++)), props));
            from = at + kObj.size();
        }
    }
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
        if (f.presence == json::Presence::Required)
            out += '!';
    });
    return out;
}

TEST(FieldTables, ParagraphAndRunKeys)
{
    EXPECT_EQ(field_keys<Paragraph>(), "text! runs! props mark objects section");
    EXPECT_EQ(field_keys<doc::Run>(), "len! props");
}

TEST(ChangeStamp, IsUniqueAndIncreasing)
{
    const auto a = take_paragraph_stamp();
    const auto b = take_paragraph_stamp();
    EXPECT_GT(b, a);
    EXPECT_GE(a, 1u);
}

TEST(ModelError, Texts)
{
    EXPECT_EQ(ModelError::not_char_boundary(4).message(), "offset 4 is not a character boundary in the paragraph");
    EXPECT_EQ(ModelError::no_paragraph("2/0/1/0").message(), "no paragraph at 2/0/1/0");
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
    EXPECT_EQ(p.runs()[0].len, 3u);
    EXPECT_EQ(*p.runs()[0].props, bold());
    EXPECT_EQ(p.mark(), bold());

    const Paragraph empty = paragraph_from_text(kObj, bold());
    EXPECT_TRUE(empty.text().empty());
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
    b.edit().auto_direction() = true;
    EXPECT_NE(a.stamp(), b.stamp());
    EXPECT_TRUE(paragraph_content_eq(a, b));

    Paragraph c = b;
    c.edit().section() = SectionProps{};
    EXPECT_FALSE(paragraph_content_eq(b, c));
    Paragraph d = c;
    EXPECT_TRUE(paragraph_content_eq(c, d));
    d.edit().section()->landscape = true;
    EXPECT_FALSE(paragraph_content_eq(c, d));
}

TEST(Paragraph, RunsHoldingNanNeverCompareEqual)
{
    CharProps nan;
    nan.size = std::nanf("");
    const Paragraph a = paragraph_from_text("x", nan);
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
    EXPECT_EQ(char_props_at(empty, 7), italic());

    const Paragraph p = make({{"ab", bold()}, {"cd", italic()}});
    struct Case {
        std::uint64_t offset;
        CharProps props;
    };
    const Case cases[] = {{0, bold()}, {1, bold()}, {2, bold()}, {3, italic()}, {4, italic()}, {99, italic()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(char_props_at(p, c.offset), c.props);
    }
}

TEST(ObjectAt, FindsTheObjectOfAnObjectCharacter)
{
    const Paragraph p = make({{std::string("a") + std::string(kObj) + "b" + std::string(kObj), {}}},
                             {field("1"), field("2")});
    ASSERT_NE(object_at(p, 1), nullptr);
    EXPECT_EQ(object_visible_text(*object_at(p, 1)), "1");
    ASSERT_NE(object_at(p, 5), nullptr);
    EXPECT_EQ(object_visible_text(*object_at(p, 5)), "2");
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
    EXPECT_EQ(object_at(short_of_objects, 3), nullptr);

    Paragraph p2 = p;
    const auto before = p2.stamp();
    {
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
