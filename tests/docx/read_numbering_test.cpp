/*
 * Checks how list definitions, list instances and references to lists come out of the whole docx
 * reader. Every test but the last passes a piece of numbering markup to a helper that puts it in a
 * numbering part beside an empty paragraph, and then looks at the model that was read. Definitions
 * and instances are built from strings and tied together by id, as in a real part. The last test
 * supplies a styles part instead, because there the list is found through style inheritance.
 */
#include "read_fixture.h"

#include "doc/lists/numbering.h"
#include "doc/styles/style_sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using test::make_word_package;
using test::word_part;

// Goes through read_docx, so the part has to be found and parsed as in a real document. A failed
// read fails the test but still returns an empty Numbering, so callers must check sizes before
// they index.
doc::Numbering read_numbering(const std::string& inner)
{
    auto doc = read_docx(make_word_package(
        "<w:p/>", {{"numbering", "numbering.xml", word_part("w:numbering", inner)}}));
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    // The local variable doc does not hide the namespace doc here, because a name before :: is
    // looked up among namespaces and types only.
    return doc ? *doc->numbering : doc::Numbering{};
}

std::string abstract_num(int id, const std::string& levels)
{
    return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + levels + "</w:abstractNum>";
}

// The overrides come after w:abstractNumId, inside the instance; by default there are none.
std::string num(int id, int abstract_id, const std::string& overrides = "")
{
    return "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" + std::to_string(abstract_id) +
           "\"/>" + overrides + "</w:num>";
}

// One level read from a definition holding only `lvl` as its level 0.
doc::Level level_of(const std::string& children)
{
    auto numbering = read_numbering(abstract_num(1, "<w:lvl w:ilvl=\"0\">" + children + "</w:lvl>"));
    // Guards the index below: ADD_FAILURE records the failure and the caller compares with a
    // default level instead of reading past the end.
    if (numbering.abstracts.empty() || numbering.abstracts[0].levels.empty()) {
        ADD_FAILURE() << "no level read";
        return {};
    }
    return numbering.abstracts[0].levels[0];
}

TEST(ReadNumbering, DuplicateIdsAreKeptAndTheFirstIsUsed)
{
    // The two definitions and the two instances differ in format, text and start, so the label
    // shows which of each was used.
    auto numbering = read_numbering(
        abstract_num(1, "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/></w:lvl>") +
        abstract_num(1, "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1)\"/></w:lvl>") +
        num(5, 1, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/></w:lvlOverride>") +
        num(5, 1, "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"7\"/></w:lvlOverride>"));
    ASSERT_EQ(numbering.abstracts.size(), 2u);
    EXPECT_EQ(numbering.abstracts[0].levels[0].format, doc::NumFormat::UpperRoman);
    EXPECT_EQ(numbering.abstracts[1].levels[0].format, doc::NumFormat::LowerLetter);
    ASSERT_EQ(numbering.nums.size(), 2u);

    doc::ListCounters counters;
    auto label = doc::list_label(counters, numbering, 5, 0);
    ASSERT_TRUE(label);
    // Start 3 of the first instance, in the upper-case Roman format and "%1." text of the first
    // definition, gives "III."; the second pair would give "g)".
    EXPECT_EQ(label->text, "III.");
}

TEST(ReadNumbering, DefinitionsAndInstancesWithoutUsableIdsAreSkipped)
{
    // Each dropped element lacks one thing: a definition has no id or an unreadable one, and an
    // instance has no id, no definition or an unreadable reference. Only definition 2 and instance
    // 8 are complete.
    auto numbering = read_numbering("<w:abstractNum/><w:abstractNum w:abstractNumId=\"x\"/>" + abstract_num(2, "") +
                                    "<w:num w:numId=\"4\"/><w:num><w:abstractNumId w:val=\"2\"/></w:num>" +
                                    "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"q\"/></w:num>" + num(8, 2));
    ASSERT_EQ(numbering.abstracts.size(), 1u);
    EXPECT_EQ(numbering.abstracts[0].id, 2u);
    ASSERT_EQ(numbering.nums.size(), 1u);
    EXPECT_EQ(numbering.nums[0].id, 8u);
    EXPECT_EQ(numbering.nums[0].abstractId, 2u);
}

TEST(ReadNumbering, CapsCountSkippedElementsToo)
{
    // The unusable elements come first, so the valid definition and instance after them are each
    // the 10,001st of their kind and fall beyond the cap.
    std::string inner;
    for (int i = 0; i < 10'000; ++i)
        inner += "<w:abstractNum/><w:num/>";
    auto numbering = read_numbering(inner + abstract_num(1, "") + num(1, 1));
    EXPECT_TRUE(numbering.abstracts.empty());
    EXPECT_TRUE(numbering.nums.empty());
}

TEST(ReadNumbering, LevelNumbersOfDefinitions)
{
    // A missing level number and a negative one both mean level 0, so "negative" takes the place
    // of "no number". Level 9 is past the last level, 8, and is dropped rather than moved to it.
    auto numbering = read_numbering(abstract_num(
        1, "<w:lvl><w:lvlText w:val=\"no number\"/></w:lvl><w:lvl w:ilvl=\"9\"><w:lvlText w:val=\"nine\"/></w:lvl>"
           "<w:lvl w:ilvl=\"-2\"><w:lvlText w:val=\"negative\"/></w:lvl>"
           "<w:lvl w:ilvl=\"2\"><w:lvlText w:val=\"two\"/></w:lvl>"));
    ASSERT_EQ(numbering.abstracts.size(), 1u);
    const auto& levels = numbering.abstracts[0].levels;
    // All nine levels exist although the markup names fewer, which makes the indexing below valid.
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[0].text, "negative");  // a later level 0 replaces an earlier one
    EXPECT_EQ(levels[2].text, "two");
    for (const auto& level : levels)
        EXPECT_NE(level.text, "nine");
}

TEST(ReadNumbering, DefinitionWithoutLevelsHasNineDefaultLevels)
{
    // A definition without levels is kept and filled with defaults, so later code can index any
    // level from 0 to 8.
    auto numbering = read_numbering(abstract_num(1, ""));
    ASSERT_EQ(numbering.abstracts.size(), 1u);
    const auto& levels = numbering.abstracts[0].levels;
    ASSERT_EQ(levels.size(), 9u);
    for (const auto& level : levels) {
        EXPECT_EQ(level.start, 1u);
        EXPECT_EQ(level.format, doc::NumFormat::Decimal);
        EXPECT_EQ(level.text, "");
        EXPECT_EQ(level.indent, 0.0f);
        EXPECT_EQ(level.suffix, doc::LevelSuffix::Tab);
        EXPECT_TRUE(level.restart);
    }
}

TEST(ReadNumbering, DefinitionIds)
{
    struct Case {
        std::string name;
        std::string children;
        std::optional<std::string> nsid;
        std::optional<std::string> type;
    };
    // An nsid has to be exactly eight hexadecimal digits: six are too few, and the g in the last
    // case spoils an otherwise fitting value.
    const Case cases[] = {
        {"ids are kept in upper case", "<w:nsid w:val=\"1a2b3c4d\"/><w:multiLevelType w:val=\"hybridMultilevel\"/>",
         "1A2B3C4D", "hybridMultilevel"},
        {"six digits are no id", "<w:nsid w:val=\"1a2b3c\"/><w:multiLevelType w:val=\"singleLevel\"/>",
         std::nullopt, "singleLevel"},
        {"not hexadecimal", "<w:nsid w:val=\"1a2b3c4g\"/><w:multiLevelType w:val=\"multilevel\"/>", std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto numbering = read_numbering(abstract_num(1, c.children));
        ASSERT_EQ(numbering.abstracts.size(), 1u);
        const auto& a = numbering.abstracts[0];
        EXPECT_EQ(a.nsid ? std::optional<std::string>(a.nsid.str()) : std::nullopt, c.nsid);
        EXPECT_EQ(a.multi_level_type ? std::optional<std::string>(a.multi_level_type.str()) : std::nullopt, c.type);
    }
}

TEST(ReadNumbering, LevelIndents)
{
    struct Case {
        std::string ind;
        float indent;
        float hanging;
    };
    // Values are twentieths of a point, so 720 is 36. A first-line indent is stored as a negative
    // hanging one: 360 gives -18 and -100 gives 5. In the last case w:left and w:hanging are
    // unreadable, and w:start and w:firstLine take over.
    const Case cases[] = {
        {"<w:ind w:left=\"720\" w:hanging=\"360\"/>", 36, 18},
        {"<w:ind w:start=\"720\" w:firstLine=\"360\"/>", 36, -18},
        {"<w:ind w:left=\"x\" w:start=\"200\" w:hanging=\"x\" w:firstLine=\"-100\"/>", 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ind);
        auto level = level_of("<w:pPr>" + c.ind + "</w:pPr>");
        EXPECT_EQ(level.indent, c.indent);
        EXPECT_EQ(level.hanging, c.hanging);
    }
}

TEST(ReadNumbering, LevelOverrides)
{
    struct Case {
        std::string name;
        std::string overrides;
        std::vector<std::pair<std::uint8_t, std::uint32_t>> starts;
        std::vector<std::uint8_t> levels;  // of the level overrides, in order
    };
    // Unlike the level number of a definition, one beyond the last level is clamped here, so 12
    // becomes 8. The largest start is 4294967295, the top of 32 bits.
    const Case cases[] = {
        {"missing level number is level 0", "<w:lvlOverride><w:startOverride w:val=\"2\"/></w:lvlOverride>", {{0, 2}}, {}},
        {"level 12 is level 8", "<w:lvlOverride w:ilvl=\"12\"><w:startOverride w:val=\"2\"/></w:lvlOverride>", {{8, 2}}, {}},
        {"start override wins over the level's start",
         "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"5\"/><w:lvl w:ilvl=\"1\"><w:start w:val=\"3\"/></w:lvl>"
         "</w:lvlOverride>",
         {{1, 5}},
         {1}},
        {"level start stands in for a missing start override",
         "<w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\"><w:start w:val=\"3\"/></w:lvl></w:lvlOverride>", {{1, 3}}, {1}},
        {"start beyond 32 bits is clamped",
         "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"99999999999\"/></w:lvlOverride>", {{0, 4294967295u}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto numbering = read_numbering(abstract_num(1, "") + num(3, 1, c.overrides));
        ASSERT_EQ(numbering.nums.size(), 1u);
        EXPECT_EQ(numbering.nums[0].startOverrides, c.starts);
        std::vector<std::uint8_t> levels;
        for (const auto& [level, replacement] : numbering.nums[0].levelOverrides)
            levels.push_back(level);
        EXPECT_EQ(levels, c.levels);
        // Both cases with a replacement level give it a start of 3, and it keeps that value even
        // where a start override of 5 wins for the instance.
        if (!c.levels.empty()) {
            EXPECT_EQ(numbering.nums[0].levelOverrides[0].second.start, 3u);
        }
    }
}

TEST(ReadNumbering, TenthLevelOverrideIsIgnored)
{
    std::string overrides;
    // i % 9 makes the tenth override name level 0 again, with start 10, so that its level number
    // is valid and only its position can rule it out.
    for (int i = 0; i < 10; ++i)
        overrides += "<w:lvlOverride w:ilvl=\"" + std::to_string(i % 9) + "\"><w:startOverride w:val=\"" +
                     std::to_string(i + 1) + "\"/></w:lvlOverride>";
    auto numbering = read_numbering(abstract_num(1, "") + num(3, 1, overrides));
    ASSERT_EQ(numbering.nums.size(), 1u);
    ASSERT_EQ(numbering.nums[0].startOverrides.size(), 9u);
    // The last one kept comes from i = 8, which is level 8 with start 9.
    EXPECT_EQ(numbering.nums[0].startOverrides.back(), (std::pair<std::uint8_t, std::uint32_t>{8, 9}));
}

TEST(ReadNumbering, LevelRestart)
{
    struct Case {
        std::string name;
        std::string children;
        bool restart;
        std::optional<std::uint8_t> after;
    };
    // Zero turns restarting off and 2 is kept as it is. A number beyond the nine levels or an
    // unreadable one acts as if the element were missing.
    const Case cases[] = {
        {"no element restarts after any higher level", "", true, std::nullopt},
        {"zero never restarts", "<w:lvlRestart w:val=\"0\"/>", false, std::nullopt},
        {"two", "<w:lvlRestart w:val=\"2\"/>", true, 2},
        {"twelve names no level", "<w:lvlRestart w:val=\"12\"/>", true, std::nullopt},
        {"unreadable", "<w:lvlRestart w:val=\"x\"/>", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = level_of(c.children);
        EXPECT_EQ(level.restart, c.restart);
        EXPECT_EQ(level.restartAfter, c.after);
    }
}

TEST(ReadNumbering, LevelTextAndNumberTab)
{
    EXPECT_EQ(level_of("<w:lvlText w:val=\"" + std::string(70, 'x') + "\"/>").text, std::string(64, 'x'));
    // Counted in characters, not bytes.
    std::string arabic;
    // Each character takes two bytes in UTF-8, so the limit of 64 characters falls at byte 128.
    for (int i = 0; i < 70; ++i)
        arabic += "\xD9\xA1";
    EXPECT_EQ(level_of("<w:lvlText w:val=\"" + arabic + "\"/>").text, arabic.substr(0, 128));

    struct Case {
        std::string name;
        std::string tabs;
        std::optional<float> tab;
    };
    // Positions are twentieths of a point: 720 is 36, and 40000 would be 2000 but is held at 1584.
    // The first number tab ends the search even when its position is unreadable.
    const Case cases[] = {
        {"number tab", "<w:tab w:val=\"left\" w:pos=\"100\"/><w:tab w:val=\"num\" w:pos=\"720\"/>", 36.0f},
        {"only other stops", "<w:tab w:val=\"left\" w:pos=\"100\"/>", std::nullopt},
        {"far tab is clamped", "<w:tab w:val=\"num\" w:pos=\"40000\"/>", 1584.0f},
        {"a later number tab is not looked at",
         "<w:tab w:val=\"num\" w:pos=\"x\"/><w:tab w:val=\"num\" w:pos=\"720\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(level_of("<w:pPr><w:tabs>" + c.tabs + "</w:tabs></w:pPr>").tab, c.tab);
    }
}

TEST(ReadNumbering, LevelOnlyReferencesTakeTheListOfANearAncestor)
{
    // A0 names list 7; A1 .. A40 each rest on the one before; L31 and L32 give only a level.
    std::string styles;
    // Adds one paragraph style to the markup; an empty based_on leaves out w:basedOn, which makes
    // the style a root.
    auto style = [&](const std::string& id, const std::string& based_on, const std::string& num_pr) {
        styles += "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\">" +
                  (based_on.empty() ? "" : "<w:basedOn w:val=\"" + based_on + "\"/>") + "<w:pPr><w:numPr>" + num_pr +
                  "</w:numPr></w:pPr></w:style>";
    };
    style("A0", "", "<w:numId w:val=\"7\"/>");
    // These styles have an empty w:numPr, so they name neither list nor level and a search has to
    // pass through them to A0.
    for (int i = 1; i <= 40; ++i)
        style("A" + std::to_string(i), "A" + std::to_string(i - 1), "");
    style("L31", "A31", "<w:ilvl w:val=\"1\"/>");  // the chain from A31 holds 32 styles
    style("L32", "A32", "<w:ilvl w:val=\"1\"/>");  // 33 would be needed
    // C1 and C2 rest on each other and neither names a list, so the search has to end without
    // finding one.
    style("C1", "C2", "<w:ilvl w:val=\"1\"/>");
    style("C2", "C1", "");
    // The paragraph gives a level but no list, so the list has to come from its style.
    auto paragraph = [](const std::string& id, int level) {
        return "<w:p><w:pPr><w:pStyle w:val=\"" + id + "\"/><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
               "\"/></w:numPr></w:pPr></w:p>";
    };
    auto doc = read_docx(make_word_package(
        paragraph("L31", 2) + paragraph("L31", 3) + paragraph("L32", 2) + paragraph("C1", 2),
        {{"styles", "styles.xml", word_part("w:styles", styles)}}));
    // The message is evaluated only when the assertion fails, which is when there is an error to
    // read.
    ASSERT_TRUE(doc) << doc.error().message();
    auto numbering_of_style = [&](std::string_view id) {
        const doc::Style* s = doc::style_by_exact_id(*doc->styles, id);
        return s ? s->para.numbering : std::nullopt;
    };
    EXPECT_EQ(numbering_of_style("L31"), (doc::NumRef{7, 1}));
    EXPECT_FALSE(numbering_of_style("L32"));
    EXPECT_FALSE(numbering_of_style("C1"));

    auto numbering_at = [&](std::size_t i) { return test::paragraph_at(doc->body, i).props().numbering; };
    // The level of the paragraph replaces level 1 of the style, while list 7 still comes from A0.
    EXPECT_EQ(numbering_at(0), (doc::NumRef{7, 2}));
    EXPECT_EQ(numbering_at(1), (doc::NumRef{7, 3}));
    // Where the style found no list, the level alone makes no reference.
    EXPECT_FALSE(numbering_at(2));
    EXPECT_FALSE(numbering_at(3));
}

}
}
