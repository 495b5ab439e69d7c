/*
 * Exercises lookup in a StyleSheet and the edits that keep it consistent. Styles refer to each
 * other by id, so a chain is found by following basedOn from one style to the next, and it is
 * returned with the root first and the requested style last. Removing a style therefore has to
 * mend the references held by others, while adding one needs an id that is still free. Small
 * handmade sheets cover the edge cases, and the built-in sheet covers realistic ones.
 */
#include "doc/styles/style_sheet.h"

#include "doc/styles/builtin_styles.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

// An empty name falls back to the id, so a style with no name cannot be made here. The fallback
// reads s.id because the parameter has already been moved from.
Style style(std::string id, std::optional<std::string> based_on = std::nullopt, std::string name = "")
{
    Style s;
    s.id = std::move(id);
    s.name = name.empty() ? s.id : std::move(name);
    if (based_on)
        s.basedOn = *based_on;
    return s;
}

StyleSheet sheet_of(std::vector<Style> styles)
{
    StyleSheet sheet = empty_style_sheet();
    sheet.styles = std::move(styles);
    return sheet;
}

// Copies the ids out of the chain, so the result stays valid when the caller passes a temporary
// sheet.
std::vector<std::string> chain_ids(const StyleSheet& sheet, std::string_view id)
{
    std::vector<std::string> ids;
    for (const Style* s : style_chain(sheet, id))
        ids.push_back(s->id);
    return ids;
}

TEST(EmptyStyleSheet, HasNoStylesAndPresentParagraphDefaults)
{
    const StyleSheet sheet = empty_style_sheet();
    EXPECT_TRUE(sheet.styles.empty());
    EXPECT_EQ(sheet.defaultChr, CharProps{});
    EXPECT_EQ(sheet.defaultPara, ParaProps{});
    // Presence is kept apart from content: paragraph defaults that set nothing still count as
    // present.
    EXPECT_TRUE(sheet.defaultParaPresent);
    EXPECT_FALSE(sheet.latentStyles);
}

TEST(StyleById, MatchesIdsExactlyThenNamesWithAsciiFolding)
{
    // Lookup has two steps, the exact id and then the display name without regard to ASCII case.
    // "HEADING 1" fails the first and succeeds in the second.
    const StyleSheet sheet = builtin_style_sheet();
    struct Case {
        const char* key;
        const char* want;  // null: nothing found
    };
    const Case cases[] = {
        {"Heading1", "Heading1"},
        {"heading 1", "Heading1"},  // by display name
        {"HEADING 1", "Heading1"},
        {"heading1", nullptr},  // ids compare exactly, and no name lacks the space
        {"Heading 1 ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Style* found = style_by_id(sheet, c.key);
        if (!c.want) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, c.want);
    }
    // The exact lookup stops after the first step, so a display name finds nothing.
    EXPECT_EQ(style_by_exact_id(sheet, "heading 1"), nullptr);
}

TEST(StyleById, FindsTheFirstOfDuplicateIds)
{
    // The ids are equal, so the priority is what tells which of the two was found.
    Style first = style("A");
    first.priority = 1;
    Style second = style("A");
    second.priority = 2;
    const StyleSheet sheet = sheet_of({first, second});
    ASSERT_NE(style_by_exact_id(sheet, "A"), nullptr);
    EXPECT_EQ(style_by_exact_id(sheet, "A")->priority, 1u);
}

TEST(StyleChain, StopsAtMissingParentsCyclesAndTheDepthLimit)
{
    std::vector<Style> deep;
    // S0 is based on S1, S1 on S2 and so on up to S39, which has no parent: 40 styles in one
    // chain.
    for (int i = 0; i < 40; ++i)
        deep.push_back(style("S" + std::to_string(i), i + 1 < 40 ? std::optional("S" + std::to_string(i + 1))
                                                                  : std::nullopt));
    const StyleSheet deep_sheet = sheet_of(deep);
    const auto deep_chain = chain_ids(deep_sheet, "S0");
    ASSERT_EQ(deep_chain.size(), kMaxStyleChain);
    // The limit cuts at the root end. The walk starts at S0 and keeps 32 styles, so S31 becomes
    // the front and S32 to S39 are left out.
    EXPECT_EQ(deep_chain.front(), "S31");
    EXPECT_EQ(deep_chain.back(), "S0");

    struct Case {
        const char* name;
        std::vector<Style> styles;
        const char* id;
        std::vector<std::string> want;
    };
    // A walk ends before a style it has already visited. In "cycle above" it goes A, B, C and
    // meets B again, so C is taken as the root and the result reads C, B, A.
    const Case cases[] = {
        {"missing parent", {style("A", "Gone")}, "A", {"A"}},
        {"two-style cycle", {style("A", "B"), style("B", "A")}, "A", {"B", "A"}},
        {"self parent", {style("A", "A")}, "A", {"A"}},
        {"cycle above", {style("A", "B"), style("B", "C"), style("C", "B")}, "A", {"C", "B", "A"}},
        {"unknown id", {style("A")}, "Z", {}},
        {"plain", {style("C"), style("B", "C"), style("A", "B")}, "A", {"C", "B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chain_ids(sheet_of(c.styles), c.id), c.want);
    }
}

TEST(StyleChain, OfTocHeadingInTheBuiltInSheet)
{
    EXPECT_EQ(chain_ids(builtin_style_sheet(), "TOCHeading"),
              (std::vector<std::string>{"Normal", "Heading1", "TOCHeading"}));
}

TEST(UniqueStyleId, DerivesAnUnusedIdFromTheName)
{
    const StyleSheet sheet = builtin_style_sheet();
    struct Case {
        const char* name;
        const char* want;
    };
    // Spaces, punctuation and invalid bytes are dropped from the name, and "Style" stands in when
    // nothing remains. If the id is taken, a number is appended: "Heading 1" becomes "Heading1",
    // which exists, and so ends as "Heading11".
    const Case cases[] = {
        {"My Style", "MyStyle"},
        {"Normal", "Normal1"},
        {"Heading 1", "Heading11"},
        {"", "Style"},
        {"   ", "Style"},
        {"a_b-c.d!", "abcd"},
        {"x\xC2\xB2", "x\xC2\xB2"},                                               // superscript two is numeric
        {"\xD8\xB9\xD9\x86\xD9\x88\xD8\xA7\xD9\x86 \xD8\xB1\xD8\xA6\xD9\x8A\xD8\xB3\xD9\x8A",  // Arabic, with a space
         "\xD8\xB9\xD9\x86\xD9\x88\xD8\xA7\xD9\x86\xD8\xB1\xD8\xA6\xD9\x8A\xD8\xB3\xD9\x8A"},
        {"bad\xFF byte", "badbyte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unique_style_id(sheet, c.name), c.want);
    }
}

TEST(UniqueStyleId, FallsBackToTheBaseWhenEveryNumberIsTaken)
{
    // With "Style" and all of Style1 to Style9999 in use, the search gives up and returns the
    // base, an id that already exists. Taking the last style away frees 9999, which shows that
    // this number is still tried.
    std::vector<Style> styles = {style("Style")};
    for (int n = 1; n <= 9999; ++n)
        styles.push_back(style("Style" + std::to_string(n)));
    StyleSheet sheet = sheet_of(styles);
    EXPECT_EQ(unique_style_id(sheet, ""), "Style");
    sheet.styles.pop_back();
    EXPECT_EQ(unique_style_id(sheet, ""), "Style9999");
}

TEST(UpsertStyle, ReplacesInPlaceOrAppends)
{
    // The match is by id. A hit keeps its position in the list, and a new id goes to the end.
    StyleSheet sheet = sheet_of({style("A"), style("B"), style("C")});
    Style replacement = style("B");
    replacement.name = "Bee";
    upsert_style(sheet, replacement);
    ASSERT_EQ(sheet.styles.size(), 3u);
    EXPECT_EQ(sheet.styles[1].name, "Bee");

    upsert_style(sheet, style("D"));
    ASSERT_EQ(sheet.styles.size(), 4u);
    EXPECT_EQ(sheet.styles[3].id, "D");
}

TEST(RemoveStyle, ReparentsChildrenAndClearsReferences)
{
    StyleSheet sheet = builtin_style_sheet();
    const std::optional<Style> removed = remove_style(sheet, "Heading1");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->id, "Heading1");
    EXPECT_EQ(sheet.styles.size(), 53u);
    // Children inherit the parent of the removed style: TOCHeading was based on Heading1, which
    // was based on Normal.
    EXPECT_EQ(style_by_exact_id(sheet, "TOCHeading")->basedOn, "Normal");
    EXPECT_EQ(sheet.styles[2].id, "NoSpacing");
    EXPECT_EQ(sheet.styles[3].id, "Heading2");

    // Normal has no parent to hand down, so its children end up with no basedOn at all. That
    // includes TOCHeading, which became its child through the first removal.
    const std::optional<Style> normal = remove_style(sheet, "Normal");
    ASSERT_TRUE(normal);
    for (const Style& s : sheet.styles) {
        SCOPED_TRACE(s.id);
        EXPECT_NE(s.basedOn, "Normal");
        EXPECT_NE(s.next, "Normal");
    }
    EXPECT_FALSE(style_by_exact_id(sheet, "Heading2")->basedOn);
    EXPECT_FALSE(style_by_exact_id(sheet, "TOCHeading")->basedOn);
}

TEST(RemoveStyle, NeverMakesAStyleItsOwnParent)
{
    // A and B are each other's parent, and C hangs below B. Handing B's parent down would give A
    // the parent A, so that link is cleared, while C can take A as usual. The linked reference to
    // B has no substitute and is cleared as well.
    Style a = style("A", "B");
    a.linked = "B";
    StyleSheet sheet = sheet_of({a, style("B", "A"), style("C", "B")});
    ASSERT_TRUE(remove_style(sheet, "B"));
    ASSERT_EQ(sheet.styles.size(), 2u);
    EXPECT_FALSE(sheet.styles[0].basedOn);  // would have become its own parent
    EXPECT_FALSE(sheet.styles[0].linked);
    EXPECT_EQ(sheet.styles[1].basedOn, "A");
}

TEST(RemoveStyle, UnknownIdChangesNothing)
{
    StyleSheet sheet = builtin_style_sheet();
    const StyleSheet before = sheet;
    EXPECT_FALSE(remove_style(sheet, "NoSuchStyle"));
    EXPECT_EQ(sheet, before);
}

}
}
