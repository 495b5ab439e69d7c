#include "doc/paragraph.h"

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

InlineObject bookmark(std::string name)
{
    InlineObject::BookmarkStart b;
    b.name = std::move(name);
    return InlineObject{b};
}

std::vector<std::uint64_t> lengths(const Paragraph& p)
{
    std::vector<std::uint64_t> out;
    for (const doc::Run& run : p.runs())
        out.push_back(run.len);
    return out;
}

// The paragraph's runs as given, bypassing the upkeep, as a reader that fills the members would.
Paragraph raw(std::string text, std::vector<Run> runs, CharProps mark = {})
{
    Paragraph p;
    auto edit = p.edit();
    edit.text() = std::move(text);
    edit.runs() = std::move(runs);
    edit.mark() = std::move(mark);
    return p;
}

void expect_not_boundary(const ModelError& error, std::uint64_t offset)
{
    EXPECT_EQ(error.kind(), ModelErrorKind::NotCharBoundary);
    EXPECT_EQ(error.message(), "offset " + std::to_string(offset) + " is not a character boundary in the paragraph");
}

TEST(InsertText, DropsObjectCharactersAndCountsBytes)
{
    Paragraph p = new_paragraph();
    auto inserted = insert_text_in_paragraph(p, 0, std::string("ab") + std::string(kObj) + "c", {});
    ASSERT_TRUE(inserted.has_value());
    EXPECT_EQ(*inserted, 3u);
    EXPECT_EQ(p.text(), "abc");
    EXPECT_TRUE(p.objects().empty());

    const auto stamp = p.stamp();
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
    ASSERT_TRUE(insert_text_in_paragraph(two, 2, "B", bold()));
    ASSERT_TRUE(insert_text_in_paragraph(two, 2, "p", {}));
    EXPECT_EQ(two.text(), "abpBcd");
    EXPECT_EQ(lengths(two), (std::vector<std::uint64_t>{3, 3}));
}

TEST(InsertText, InvalidUtf8IsReplaced)
{
    Paragraph p = paragraph_from_text("ab", bold());
    ASSERT_TRUE(insert_text_in_paragraph(p, 1, "\x80", {}));
    EXPECT_EQ(p.text(), "a\uFFFDb");
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 3, 1}));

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
    const Case cases[] = {{"past the end", abc, 4}, {"inside a character", accent, 1}, {"far away", abc, 1ull << 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t valid = c.base.text().size();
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
        check([&](Paragraph& p) { return delete_in_paragraph(p, c.offset, valid); });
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
    ASSERT_TRUE(insert_object_in_paragraph(p, 0, bookmark("first"), {}));
    EXPECT_EQ(p.text(), std::string(kObj) + "a" + std::string(kObj) + "b");
    ASSERT_EQ(p.objects().size(), 2u);
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(p.objects()[0].value).name, "first");
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(p.objects()[1].value).name, "second");
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{4, 3, 1}));
}

TEST(Delete, WholeTextHandsItsLookToTheMark)
{
    CharProps mark;
    mark.ins = 4;
    mark.del = 5;
    mark.italic = true;
    Paragraph p = raw("Hello", {doc::Run{5, bold()}}, mark);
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
    const std::uint64_t keep[] = {1, 1, 3};  // a repeat and an offset that is no object character
    ASSERT_TRUE(delete_in_paragraph_keeping(kept, 5, 1, keep));
    EXPECT_EQ(kept.text(), std::string("a") + std::string(kObj));
    ASSERT_EQ(kept.objects().size(), 1u);

    Paragraph equal = base;
    const auto stamp = equal.stamp();
    ASSERT_TRUE(delete_in_paragraph(equal, 1, 1));
    EXPECT_EQ(equal.stamp(), stamp);
}

TEST(Delete, MergesTheRunsThatMeet)
{
    Paragraph p = paragraph_from_text("aa", {});
    ASSERT_TRUE(insert_text_in_paragraph(p, 1, "BB", bold()));
    ASSERT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 2, 1}));
    ASSERT_TRUE(delete_in_paragraph(p, 1, 3));
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{2}));
}

TEST(ApplyCharProps, CutsRunsAtTheRange)
{
    Paragraph changed = paragraph_from_text("abcdefg", {});
    int calls = 0;
    ASSERT_TRUE(apply_char_props(changed, 5, 2, [&](CharProps& props) {
        ++calls;
        props.bold = true;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lengths(changed), (std::vector<std::uint64_t>{2, 3, 2}));
    EXPECT_EQ(*changed.runs()[1].props, bold());

    Paragraph unchanged = paragraph_from_text("abcdefg", {});
    ASSERT_TRUE(apply_char_props(unchanged, 2, 5, [](CharProps&) {}));
    EXPECT_EQ(lengths(unchanged), (std::vector<std::uint64_t>{7}));

    // Every run piece inside the range sees the edit once.
    Paragraph three = changed;
    calls = 0;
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
    auto tail = split_paragraph(p, 5);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(p.text(), "Hello");
    EXPECT_TRUE(tail->text().empty());
    EXPECT_EQ(tail->mark(), bold());  // no link, no Hyperlink style
    EXPECT_EQ(tail->props(), p.props());
    EXPECT_EQ(tail->auto_direction(), std::optional<bool>(true));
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
    auto tail = split_paragraph(p, 5);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 3, 1}));
    EXPECT_EQ(lengths(*tail), (std::vector<std::uint64_t>{1, 3, 1}));
    ASSERT_EQ(p.objects().size(), 1u);
    ASSERT_EQ(tail->objects().size(), 1u);
    EXPECT_EQ(std::get<InlineObject::BookmarkStart>(tail->objects()[0].value).name, "2");
    EXPECT_EQ(tail->mark(), CharProps{});
}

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
    EXPECT_EQ(lengths(a), (std::vector<std::uint64_t>{4}));
    ASSERT_NE(a.section(), nullptr);
    EXPECT_TRUE(a.section()->landscape);
    EXPECT_EQ(a.mark(), CharProps{});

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
    ASSERT_TRUE(apply_char_props(head, 0, 2, add_italic));
    EXPECT_EQ(*head.runs()[0].props, italic_bold);
    EXPECT_EQ(*tail->runs()[0].props, bold());

    // A copy of the paragraph, and the pieces of a run cut by an insertion.
    Paragraph original = paragraph_from_text("abcd", bold());
    Paragraph copy = original;
    ASSERT_TRUE(insert_text_in_paragraph(copy, 2, "x", CharProps{}));
    ASSERT_TRUE(apply_char_props(copy, 0, 1, add_italic));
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
    ASSERT_EQ(lengths(p), (std::vector<std::uint64_t>{1, 1, 1}));
    EXPECT_TRUE(p.runs()[0].props.shares_with(unset));
    EXPECT_TRUE(p.runs()[2].props.shares_with(unset));

    // Changing a run that holds the shared record gives it its own.
    ASSERT_TRUE(apply_char_props(p, 0, 1, [](CharProps& props) { props.italic = true; }));
    EXPECT_EQ(p.runs()[0].props->italic, true);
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
        CharProps mark;
        mark.italic = true;
        Paragraph p = raw(c.text, c.runs, mark);
        EXPECT_EQ(normalize_runs(p), c.expected.size());
        EXPECT_EQ(lengths(p), c.expected);
    }
    Paragraph gap = raw("xyz", {}, bold());
    normalize_runs(gap);
    EXPECT_EQ(*gap.runs()[0].props, bold());

    Paragraph normal = paragraph_from_text("abc", {});
    const auto stamp = normal.stamp();
    EXPECT_EQ(normalize_runs(normal), 1u);
    EXPECT_EQ(normal.stamp(), stamp);
}

}
}
