// Sections on the three reading routes, with their defaults and written form.

#include "members_support.h"

#include "doc/section.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Checks that section JSON gives the expected record whether it is read as text, as a parsed tree
// or as buffered block data, that bad input fails with exact messages, and that the writer emits
// the right keys. Expected records start from the C++ defaults and change only what the JSON
// names, so each comparison also shows that absent keys keep their defaults. The tests share no
// state and need no order.
TEST(SectionJson, DefaultsFromEmptyForms)
{
    EXPECT_TRUE(reads_as("{}", SectionProps{}));
    EXPECT_TRUE(reads_as("[]", SectionProps{}));
    // Keys match by exact spelling: none of these three names a field, so their values, nested
    // ones included, are skipped and pageW stays 612.
    EXPECT_TRUE(reads_as(R"({"pageSize":[1,{}],"PageW":5,"page_w":6})", SectionProps{}));
    for (const auto* text : {"{}", "[]"}) {
        EXPECT_TRUE(reads_as(text, NoteProps{}));
        EXPECT_TRUE(reads_as(text, HeaderSet{}));
        EXPECT_TRUE(reads_as(text, Columns{}));
        EXPECT_TRUE(reads_as(text, LineNumbers{}));
        EXPECT_TRUE(reads_as(text, DocGrid{}));
    }
    // The reads above only compare with whatever the C++ defaults are, so a changed default would
    // pass them; these literals pin the values themselves.
    const SectionProps section;
    EXPECT_EQ(section.pageW, 612);
    EXPECT_EQ(section.pageH, 792);
    EXPECT_EQ(section.columns.count, 1u);
    EXPECT_EQ(section.columns.space, 36);
    EXPECT_EQ(LineNumbers{}.countBy, 1u);
    EXPECT_EQ(DocGrid{}.linePitch, 18);
}

TEST(SectionJson, EdgeCases)
{
    // The array form is positional: start, pageW, pageH and so on. A short array is accepted, and
    // the fields past its end keep their defaults.
    SectionProps continuous;
    continuous.start = SectionStart::Continuous;
    EXPECT_TRUE(reads_as(R"(["continuous"])", continuous));
    continuous.pageW = 595;
    continuous.pageH = 842;
    EXPECT_TRUE(reads_as(R"(["continuous",595,842])", continuous));
    SectionProps a4;
    a4.pageW = 842;
    a4.pageH = 595;
    EXPECT_TRUE(reads_as(R"({"pageW":842,"pageH":595})", a4));
    // An enum value may also be a one-key object whose content is null; any other content is
    // refused, as `{"nextPage":1}` shows below.
    SectionProps odd;
    odd.start = SectionStart::OddPage;
    EXPECT_TRUE(reads_as(R"({"start":{"oddPage":null}})", odd));
    // Three spellings read as one value; the writer uses only `justify`, so the other two do not
    // survive a round trip as text.
    SectionProps justified;
    justified.valign = PageVAlign::Justify;
    for (const auto* text : {R"({"valign":"both"})", R"({"valign":"justified"})", R"({"valign":"justify"})"})
        EXPECT_TRUE(reads_as(text, justified)) << text;
    // An empty object makes the optional member present with its own defaults, which is not the
    // same as leaving it unset.
    SectionProps lines;
    lines.lineNumbers = LineNumbers{};
    EXPECT_TRUE(reads_as(R"({"lineNumbers":{}})", lines));
    // The member `primary` has the key `default`, and a null for `even` leaves that header unset.
    SectionProps headers;
    headers.headers.primary = 3;
    EXPECT_TRUE(reads_as(R"({"headers":{"default":3,"even":null}})", headers));
    // The 18 is the default line pitch, filled in because the JSON gives only charSpace.
    SectionProps grid;
    grid.docGrid = DocGrid{DocGridType::Default, 18, -4096};
    EXPECT_TRUE(reads_as(R"({"docGrid":{"charSpace":-4096}})", grid));
    SectionProps change;
    change.fmtChange = PropChange<SectionProps>{3, SectionProps{}};
    EXPECT_TRUE(reads_as(R"({"fmtChange":{"rev":3,"old":{}}})", change));
    // Zero is a set value, distinct from the null below, so a reader must not treat it as absent.
    SectionProps zero;
    zero.pageNumStart = 0;
    EXPECT_TRUE(reads_as(R"({"pageNumStart":0})", zero));
    SectionProps nulls;
    EXPECT_TRUE(reads_as(
        R"({"pageNumStart":null,"lineNumbers":null,"docGrid":null,"pageBorders":null,"fmtChange":null,"formProt":null})",
        nulls));

    const std::string five = "one of `nextPage`, `continuous`, `evenPage`, `oddPage`, `nextColumn`";
    // Members such as columns and headers are not optional, so null is refused there, unlike for
    // the keys above. Where routes disagree, one string lists all three results, as error_of
    // builds it: for `start` the text reader stops with "expected value", while the other two name
    // the type they found. 4294967296 is one more than a u32 can hold. A repeated key fails even
    // when both values are equal.
    expect_errors<SectionProps>({
        {R"({"pageW":"595"})", "invalid type: string \"595\", expected f32"},
        {R"({"pageW":null})", "invalid type: null, expected f32"},
        {R"({"valign":"Top"})",
         "unknown variant `Top`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`"},
        {R"({"start":{"nextPage":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"start":"NextPage"})", "unknown variant `NextPage`, expected " + five},
        {R"({"start":3})", "text: expected value | tree: invalid type: integer `3`, expected string or map | "
                           "buffered: invalid type: integer `3`, expected string or map"},
        {R"({"start":null})", "text: expected value | tree: invalid type: null, expected string or map | "
                              "buffered: invalid type: null, expected string or map"},
        {R"({"footnotePr":null})", "invalid type: null, expected struct NoteProps"},
        {R"({"columns":null})", "invalid type: null, expected struct Columns"},
        {R"({"headers":null})", "invalid type: null, expected struct HeaderSet"},
        {R"({"columns":{"widths":[[200]]}})", "invalid length 1, expected a tuple of size 2"},
        {R"({"columns":{"count":2.0}})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"columns":{"count":null}})", "invalid type: null, expected u32"},
        {R"({"pageNumStart":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"pageNumStart":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"pageNumStart":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"fmtChange":{"old":{}}})", "missing field `rev`"},
        {R"({"rtl":true,"rtl":true})", duplicate("rtl")},
        {R"({"gutter":1,"gutter":2})", duplicate("gutter")},
        {R"({"headers":{},"headers":{}})", duplicate("headers")},
    });
    // The array form holds every key in table order; one element more is refused.
    SectionProps every;
    // These assignments turn on the seven keys written only when set. With the 25 that are always
    // written they make 32 elements; were one left out, the later elements would no longer line up
    // with their fields.
    every.pageNumSet = true;
    every.formProt = true;
    every.textDirection = TextDirection::Down;
    every.textDirectionSet = true;
    every.fmtChange = PropChange<SectionProps>{1, SectionProps{}};
    every.footnotePr.numStart = 2;
    every.endnotePr.pos = NotePos::DocEnd;
    const std::string array = as_array(every);
    EXPECT_TRUE(reads_as(array, every)) << array;
    // Dropping the closing bracket and adding `,0]` makes 33 elements. The text route reports
    // leftover input after the 32nd, while the buffered route knows the count and names it.
    const std::string longer = array.substr(0, array.size() - 1) + ",0]";
    EXPECT_EQ(error_on<SectionProps>(Route::Text, longer), "trailing characters");
    EXPECT_EQ(error_on<SectionProps>(Route::Buffered, longer), "invalid length 33, expected 32 elements in sequence");
}

TEST(SectionJson, WrittenForm)
{
    // The default section: every key but the seven written only when set.
    EXPECT_EQ(keys_of(SectionProps{}),
              (std::vector<std::string>{"start", "pageW", "pageH", "landscape", "marginTop", "marginBottom",
                                        "marginLeft", "marginRight", "header", "footer", "gutter", "columns",
                                        "headers", "footers", "titlePage", "pageNumStart", "pageNumFormat",
                                        "lineNumbers", "valign", "pageBorders", "pgOffsetFrom", "pgDisplay",
                                        "pgZOrder", "rtl", "docGrid"}));
    // formProt is set to false on purpose: it must be written because it holds a value, not
    // because that value is true.
    SectionProps set;
    set.formProt = false;
    set.textDirection = TextDirection::Up;
    set.textDirectionSet = true;
    set.pageNumSet = true;
    set.footnotePr.numStart = 2;
    set.valign = PageVAlign::Justify;
    const std::string compact = json::to_compact_string(set);
    for (const auto* part : {R"("formProt":false)", R"("textDirection":"up")", R"("textDirectionSet":true)",
                             R"("pageNumSet":true)", R"("footnotePr":{"numStart":2})", R"("valign":"justify")"})
        EXPECT_NE(compact.find(part), std::string::npos) << part << " in " << compact;
    // endnotePr still equals its default and fmtChange is unset, so neither key may appear.
    EXPECT_EQ(compact.find("endnotePr"), std::string::npos);
    EXPECT_EQ(compact.find("fmtChange"), std::string::npos);
}

}
}
