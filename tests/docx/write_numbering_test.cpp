/*
 * Checks the XML produced for list definitions and instances, and that a list label survives a
 * save. Most tests build a doc::Numbering or doc::Level in memory, hand it to write_numbering_part
 * or write_numbering_level, and search the returned text for fragments; one compares a whole level
 * element. The last test instead goes through write_docx and read_docx and asks list_label what
 * the first paragraph of the list would show. The tests share only the small helpers at the top,
 * so they can run in any order.
 */
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_numbering.h"

#include "doc/construct.h"
#include "doc/lists/list_label.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <string_view>

namespace calvera::docx {
namespace {

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

// Counts matches by restarting the search one character after the previous hit, so overlapping
// matches would count separately.
std::size_t occurrences(const std::string& haystack, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// The level index is fixed at 2, so expected strings carry w:ilvl="2", and %3 in a level text
// refers to the level being written.
std::string level_xml(const doc::Level& level)
{
    std::string out;
    write_numbering_level(out, 2, level);
    return out;
}

TEST(WriteNumbering, NothingToWriteGivesNoPart)
{
    // An empty model yields an empty optional instead of a part with an empty root element, so the
    // caller can tell that there is nothing to store.
    EXPECT_FALSE(write_numbering_part(doc::Numbering{}).has_value());
}

TEST(WriteNumbering, InstancesWithoutDefinitionsStillGiveThePart)
{
    doc::Numbering numbering;
    // Instance 4 points at definition 7, which the model does not hold. The reference is written
    // as it stands, without being checked or dropped.
    numbering.nums.push_back(doc::Num{4, 7, {}, {}});
    const std::string xml = write_numbering_part(numbering).value();
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:numbering "));
    EXPECT_TRUE(contains(xml, "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"7\"/></w:num></w:numbering>"));
    // The space after the element name matters: without it the needle would also match
    // w:abstractNumId, which is present here.
    EXPECT_FALSE(contains(xml, "<w:abstractNum "));
}

TEST(WriteNumbering, MultiLevelTypeIsStoredOrComputed)
{
    struct Case {
        std::size_t levels;
        const char* stored;
        std::string_view expected;
    };
    // With no stored type the level count decides: 0 or 1 level gives singleLevel, 2 gives
    // multilevel. A stored type wins over the count, as in the last case, where a single level is
    // still written as hybridMultilevel.
    const Case cases[] = {
        {1, nullptr, "<w:multiLevelType w:val=\"singleLevel\"/>"},
        {0, nullptr, "<w:multiLevelType w:val=\"singleLevel\"/>"},
        {2, nullptr, "<w:multiLevelType w:val=\"multilevel\"/>"},
        {1, "hybridMultilevel", "<w:multiLevelType w:val=\"hybridMultilevel\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        doc::Numbering numbering;
        doc::AbstractNum abstract;
        abstract.levels.resize(c.levels);
        if (c.stored)
            abstract.multi_level_type = c.stored;
        numbering.abstracts.push_back(abstract);
        EXPECT_TRUE(contains(write_numbering_part(numbering).value(), c.expected));
    }
}

TEST(WriteNumbering, DefinitionsPrecedeInstancesAndRepeatedNsidsAreLeftOut)
{
    doc::Numbering numbering;
    // The instance is added before its definition, so the order checked at the end must come from
    // the writer and not from the order of insertion.
    numbering.nums.push_back(doc::Num{1, 0, {}, {}});
    for (std::uint32_t id : {0u, 1u}) {
        doc::AbstractNum abstract;
        abstract.id = id;
        abstract.nsid = "1A2B3C4D";
        abstract.tmpl = "04090001";
        abstract.name = "List";
        // More levels than the format allows. The two definitions together hold 24, of which 2 * 9
        // = 18 are written, and the last index in use is 8.
        abstract.levels.resize(12);
        numbering.abstracts.push_back(abstract);
    }
    const std::string xml = write_numbering_part(numbering).value();
    // Both definitions carry the same nsid, but only the first one writes it. The second
    // definition itself stays, as the level count below shows.
    EXPECT_EQ(occurrences(xml, "<w:nsid w:val=\"1A2B3C4D\"/>"), 1u);
    EXPECT_TRUE(contains(xml, "<w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"1A2B3C4D\"/><w:multiLevelType "
                              "w:val=\"multilevel\"/><w:tmpl w:val=\"04090001\"/><w:name w:val=\"List\"/><w:lvl "
                              "w:ilvl=\"0\">"));
    // Nine levels per definition, however many the model holds.
    EXPECT_EQ(occurrences(xml, "<w:lvl w:ilvl="), 18u);
    EXPECT_FALSE(contains(xml, "w:ilvl=\"9\""));
    // Compares the end of the last definition with the start of the first instance. The space in
    // the second needle keeps it from matching w:numbering or w:numFmt.
    EXPECT_LT(xml.rfind("</w:abstractNum>"), xml.find("<w:num "));
}

TEST(WriteNumbering, OverridesAreGroupedByLevel)
{
    doc::Numbering numbering;
    doc::Num num{3, 0, {}, {}};
    // Level 2 occurs twice and the first entry wins, so 5 is written and 6 is dropped. Level 12 is
    // clamped to 8, the highest valid index, and keeps its value 9.
    num.startOverrides = {{2, 5}, {12, 9}, {2, 6}};
    doc::Level level;
    level.start = 4;
    // This override is for level 2 as well, so it has to share one w:lvlOverride with the start
    // value 5. The start of 4 belongs to the nested level and does not replace that 5.
    num.levelOverrides = {{2, level}};
    numbering.nums.push_back(num);
    const std::string xml = write_numbering_part(numbering).value();
    EXPECT_TRUE(contains(xml, "<w:lvlOverride w:ilvl=\"2\"><w:startOverride w:val=\"5\"/><w:lvl w:ilvl=\"2\"><w:start "
                              "w:val=\"4\"/>"));
    EXPECT_TRUE(contains(xml, "<w:lvlOverride w:ilvl=\"8\"><w:startOverride w:val=\"9\"/></w:lvlOverride>"));
    EXPECT_FALSE(contains(xml, "w:val=\"6\""));
    // Four entries in the model end up as two elements, one for level 2 and one for level 8.
    EXPECT_EQ(occurrences(xml, "<w:lvlOverride "), 2u);
}

TEST(WriteNumbering, LevelRestart)
{
    struct Case {
        bool restart;
        std::optional<std::uint8_t> after;
        std::string_view expected;  // empty: no w:lvlRestart
    };
    // Turning restart off writes 0 whatever level is stored. With restart on, only 1 to 9 are
    // written; an unset value, 0 and 10 leave the element out, which means the default restart
    // behaviour.
    const Case cases[] = {
        {false, std::nullopt, "<w:lvlRestart w:val=\"0\"/>"},
        {false, 3, "<w:lvlRestart w:val=\"0\"/>"},
        {true, std::nullopt, ""},
        {true, 0, ""},
        {true, 10, ""},
        {true, 1, "<w:lvlRestart w:val=\"1\"/>"},
        {true, 9, "<w:lvlRestart w:val=\"9\"/>"},
    };
    for (const Case& c : cases) {
        // The cast makes the optional print as a number, since a std::uint8_t would be streamed as
        // a character. -1 marks an unset value.
        SCOPED_TRACE(testing::Message() << c.restart << " " << (c.after ? int(*c.after) : -1));
        doc::Level level;
        level.restart = c.restart;
        level.restartAfter = c.after;
        const std::string xml = level_xml(level);
        // Every string contains the empty string, so an empty expectation needs its own check that
        // the element is absent.
        if (c.expected.empty())
            EXPECT_FALSE(contains(xml, "w:lvlRestart"));
        else
            EXPECT_TRUE(contains(xml, c.expected));
    }
}

TEST(WriteNumbering, IndentsAndTabs)
{
    struct Case {
        float indent;
        float hanging;
        std::optional<float> tab;
        std::string_view expected;
    };
    // Points become twips at 20 to the point, so 36 gives 720. A negative hanging indent turns
    // into a positive firstLine. Indents are clamped to 14400 points either way, which is 288000
    // twips, and NaN becomes 0. Tab positions have a lower limit: 2000 points would be 40000 twips
    // but stops at 31680. A tab at 0.025 points is half a twip and rounds up to 1.
    const Case cases[] = {
        {36, 18, std::nullopt, "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"},
        {36, -18, std::nullopt, "<w:pPr><w:ind w:left=\"720\" w:firstLine=\"360\"/></w:pPr>"},
        {0, 0, std::nullopt, "<w:ind w:left=\"0\" w:hanging=\"0\"/>"},
        {20000, 20000, std::nullopt, "<w:ind w:left=\"288000\" w:hanging=\"288000\"/>"},
        {-20000, -20000, std::nullopt, "<w:ind w:left=\"-288000\" w:firstLine=\"288000\"/>"},
        {std::nanf(""), std::nanf(""), std::nullopt, "<w:ind w:left=\"0\" w:hanging=\"0\"/>"},
        {36, 18, 2000.0f, "<w:tabs><w:tab w:val=\"num\" w:pos=\"31680\"/></w:tabs>"},
        {36, 18, 0.025f, "<w:tab w:val=\"num\" w:pos=\"1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        doc::Level level;
        level.indent = c.indent;
        level.hanging = c.hanging;
        level.tab = c.tab;
        EXPECT_TRUE(contains(level_xml(level), c.expected));
    }
    // A NaN tab is left out altogether, unlike a NaN indent, which is written as 0.
    doc::Level nan_tab;
    nan_tab.tab = std::nanf("");
    EXPECT_FALSE(contains(level_xml(nan_tab), "w:tabs"));
}

TEST(WriteNumbering, LevelElementsInSchemaOrder)
{
    doc::Level level;
    level.start = 3;
    level.format = doc::NumFormat::LowerRoman;
    level.restart = false;
    level.style = "Heading2";
    level.legal = true;
    level.suffix = doc::LevelSuffix::Space;
    level.text = "%1.%3";
    level.align = doc::ParaAlign::Justify;
    level.chr.bold = true;
    // Compares the complete element, because the schema fixes the order of the children. Indent
    // and hanging are not set above, so 720 and 360 come from the defaults of doc::Level, 36 and
    // 18 points.
    EXPECT_EQ(level_xml(level),
              "<w:lvl w:ilvl=\"2\"><w:start w:val=\"3\"/><w:numFmt w:val=\"lowerRoman\"/><w:lvlRestart w:val=\"0\"/>"
              "<w:pStyle w:val=\"Heading2\"/><w:isLgl/><w:suff w:val=\"space\"/><w:lvlText w:val=\"%1.%3\"/>"
              "<w:lvlJc w:val=\"both\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:b/></w:rPr>"
              "</w:lvl>");

    struct Case {
        doc::LevelSuffix suffix;
        std::string_view expected;
    };
    // Tab is what the format assumes when w:suff is missing, so it is not written; Nothing has to
    // be spelled out.
    for (const Case& c : {Case{doc::LevelSuffix::Tab, ""}, Case{doc::LevelSuffix::Nothing, "<w:suff w:val=\"nothing\"/>"}}) {
        doc::Level other;
        other.suffix = c.suffix;
        other.text = "";
        const std::string xml = level_xml(other);
        EXPECT_TRUE(contains(xml, "<w:lvlText w:val=\"\"/>"));
        if (c.expected.empty())
            EXPECT_FALSE(contains(xml, "w:suff"));
        else
            EXPECT_TRUE(contains(xml, c.expected));
    }
}

TEST(WriteNumbering, ListParagraphsKeepTheirLabelsAcrossASave)
{
    doc::Document d = doc::new_document();
    d.body.clear();
    // A reference into the document, so the definition and instance added through it below are the
    // ones that get saved.
    doc::Numbering& numbering = d.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 5;
    doc::Level first;
    first.format = doc::NumFormat::UpperRoman;
    first.text = "%1)";
    abstract.levels = {first, doc::Level{}};
    numbering.abstracts.push_back(abstract);
    // Instance 2 uses definition 5 and starts level 0 at 4. The ids differ from each other and
    // from their positions in the lists, so a mix-up of id and index would show.
    numbering.nums.push_back(doc::Num{2, 5, {{0, 4}}, {}});
    for (const char* text : {"one", "two"}) {
        doc::Paragraph para = doc::paragraph_from_text(text, {});
        para.edit().props().numbering = doc::NumRef{2, 0};
        d.body.push_back(doc::share_block(std::move(para)));
    }
    const doc::Document back = read_docx(write_docx(d).value()).value();
    // The counters are fresh, so this is the first number of the list: the start override gives 4,
    // upper roman makes it IV, and the level text adds the bracket.
    doc::ListCounters counters;
    const auto label = doc::list_label(counters, *back.numbering, 2, 0);
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->text, "IV)");
}

}  // namespace
}
