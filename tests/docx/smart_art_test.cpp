/*
 * Checks the data model, colour, style and layout parts written for a SmartArt diagram. Data model
 * text goes out through write_smart_art_data_model and back through reread, which has to return an
 * equal spec. The recognition cases alter a written text and state whether it may still be read as
 * a SmartArt spec. The remaining tests compare fills, node lines and definition parts with
 * expected pieces of text.
 */
#include "smart_art_fixtures.h"

#include "docx/drawing/diagram_drawing.h"
#include "docx/drawing/smart_art_drawing.h"
#include "docx/drawing/smart_art_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace smart_art_fixtures;

using doc::GraphicItem;
using doc::SmartArtColors;
using doc::SmartArtLayout;
using doc::SmartArtSpec;

// Text that does not parse and a data model that is not recognised both come back empty. A case
// that expects a refusal must therefore stay well-formed, or it would pass for the wrong reason.
std::optional<SmartArtSpec> reread(const std::string& xml)
{
    auto root = parse_xml(xml);
    if (!root)
        return std::nullopt;
    return read_smart_art_data_model(*root);
}

// Replaces the first match only. If the pattern is not found, replace() gets npos and throws, so a
// case whose pattern no longer occurs cannot pass unnoticed.
std::string replaced(std::string xml, std::string_view from, std::string_view to)
{
    xml.replace(xml.find(from), from.size(), to);
    return xml;
}

// The levels never go more than one deeper than the item before, so nothing is adjusted on the way
// and the specs compare equal. The item texts hold an ampersand and angle brackets, which also
// puts the escaping to the test.
TEST(SmartArtDataModel, EveryLayoutAndColourReadsBack)
{
    for (std::size_t layout = 0; layout < 8; ++layout) {
        for (std::size_t colors = 0; colors < 7; ++colors) {
            SCOPED_TRACE(std::to_string(layout) + "/" + std::to_string(colors));
            const SmartArtSpec spec = spec_of(static_cast<SmartArtLayout>(layout), {0, 1, 1, 0, 1, 2},
                                              static_cast<SmartArtColors>(colors));
            EXPECT_EQ(reread(write_smart_art_data_model(spec, "rId7")), spec);
        }
    }
    // Without items the connection list is still written, as an empty pair of tags, and the layout
    // and colours must still read back.
    const SmartArtSpec empty = spec_of(SmartArtLayout::Venn, {}, SmartArtColors::Colorful);
    const std::string xml = write_smart_art_data_model(empty, "rId1");
    EXPECT_NE(xml.find("<dgm:cxnLst></dgm:cxnLst>"), std::string::npos);
    EXPECT_EQ(reread(xml), empty);
}

// The levels 0, 2, 1 are written as 0, 1, 1, since an item can be at most one deeper than the one
// before it. Both later items thus become children of the first, with srcOrd 0 and 1.
TEST(SmartArtDataModel, LevelsJumpAtMostOneDeeper)
{
    const std::string xml = write_smart_art_data_model(spec_of(SmartArtLayout::Hierarchy, {0, 2, 1}), "rId1");
    EXPECT_NE(xml.find("destId=\"{5743A57A-0000-4000-8000-000000000005}\" srcOrd=\"0\""), std::string::npos);
    EXPECT_NE(xml.find("srcId=\"{5743A57A-0000-4000-8000-000000000001}\" destId=\"{5743A57A-0000-4000-8000-000000000009}\" "
                       "srcOrd=\"1\""),
              std::string::npos);
    const auto back = reread(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items[1].level, 1);
    EXPECT_EQ(back->items[2].level, 1);
    // Once adjusted, the levels are stable: writing the spec that was read gives the same text
    // again.
    EXPECT_EQ(write_smart_art_data_model(*back, "rId1"), xml);
    // Ids are handed out four to an item: the item points seen above end in 1, 5 and 9, and the
    // sibling transition of item 2 is 2 × 4 + 4 = 12, or C in hex.
    EXPECT_EQ(smart_art_model_ids(2).sibling_transition, "{5743A57A-0000-4000-8000-00000000000C}");
}

TEST(SmartArtDataModel, OnlyThisProgramsPartsAreRecognised)
{
    const std::string ours = write_smart_art_data_model(spec_of(SmartArtLayout::Process, {0, 0, 1}), "rId3");
    std::string indented;
    // A line break goes in only where one tag directly follows another, so the item texts stay as
    // they were.
    for (std::size_t i = 0; i < ours.size(); ++i) {
        indented += ours[i];
        if (ours[i] == '>' && i + 1 < ours.size() && ours[i + 1] == '<')
            indented += "\n ";
    }
    std::string many;
    {
        // 101 items, just past the hundred that the last case names.
        SmartArtSpec big = spec_of(SmartArtLayout::BasicList, std::vector<std::uint8_t>(101, 0));
        many = write_smart_art_data_model(big, "rId1");
    }
    struct Case {
        const char* what;
        std::string xml;
        bool recognised;
    };
    // Layout whitespace, the drawing's relationship id, the item texts and the namespace prefix
    // may vary. A changed or added attribute, an extra element, or an unknown layout or colour id
    // makes the reader refuse the part.
    const Case cases[] = {
        {"re-indented", indented, true},
        {"another drawing id", replaced(ours, "relId=\"rId3\"", "relId=\"rId99\""), true},
        {"an edited text", replaced(ours, "Item 0", "Changed"), true},
        {"other prefixes", [&] {
             std::string xml = ours;
             // The new prefix is three characters long, so stepping by 3 goes on right behind it.
             for (std::size_t at = 0; (at = xml.find("dgm:", at)) != std::string::npos; at += 3)
                 xml.replace(at, 4, "dm:");
             // The declaration has no colon after the prefix, so the loop does not reach it;
             // without this step the new prefix would be undeclared.
             xml.replace(xml.find("xmlns:dgm="), 10, "xmlns:dm=");
             return xml;
         }(),
         true},
        {"a changed attribute", replaced(ours, "destOrd=\"0\"", "destOrd=\"1\""), false},
        {"an added attribute", replaced(ours, "<dgm:bg/>", "<dgm:bg x=\"1\"/>"), false},
        {"an added element", replaced(ours, "<dgm:bg/>", "<dgm:bg/><dgm:extra/>"), false},
        {"an unknown layout", replaced(ours, "layout/process1", "layout/process9"), false},
        {"another colour definition", replaced(ours, "accent1_2", "accent1_3"), false},
        {"a child before its parent", [&] {
             std::string xml = ours;
             // Swaps the second and third connections, so that the child at level 1 comes before
             // its parent. The third piece runs to the end of the list, which is right only while
             // the spec has exactly three items.
             const std::size_t a = xml.find("<dgm:cxn ");
             const std::size_t b = xml.find("<dgm:cxn ", a + 1);
             const std::size_t c = xml.find("<dgm:cxn ", b + 1);
             const std::string second = xml.substr(b, c - b);
             const std::string third = xml.substr(c, xml.find("</dgm:cxnLst>") - c);
             xml.replace(b, second.size() + third.size(), third + second);
             return xml;
         }(),
         false},
        {"more than a hundred points", many, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reread(c.xml).has_value(), c.recognised);
    }
}

TEST(SmartArtParts, ColourIdsFillsAndNodeLines)
{
    EXPECT_EQ(smart_art_color_ids(0).typeId, "urn:microsoft.com/office/officeart/2005/8/colors/accent1_2");
    EXPECT_EQ(smart_art_color_ids(6).catId, "colorful");
    struct FillCase {
        DiagramFill fill;
        std::optional<std::uint32_t> alpha;
        std::string_view expected;
    };
    // Accent numbers are held within 1 to 6: 0 is written as accent1 and 9 as accent6. Tint and
    // alpha are in 1000ths of a percent, and they appear only when they are given.
    const FillCase fills[] = {
        {{DiagramFill::None{}}, std::nullopt, "<a:noFill/>"},
        {{DiagramFill::Light{}}, std::nullopt, "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"},
        {{DiagramFill::Accent{0, {}}}, std::nullopt, "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"},
        {{DiagramFill::Accent{9, 40000}}, 60000,
         "<a:solidFill><a:schemeClr val=\"accent6\"><a:tint val=\"40000\"/><a:alpha val=\"60000\"/></a:schemeClr>"
         "</a:solidFill>"},
    };
    for (const FillCase& c : fills) {
        std::string out;
        write_smart_art_fill(out, c.fill, c.alpha);
        EXPECT_EQ(out, c.expected);
    }
    const SmartArtSpec spec = spec_of(SmartArtLayout::BasicList, {0, 1, 2, 0});
    // The node's lines are its own text and the items below it, up to the next item at level 0, so
    // items 0, 1 and 2 give three lines and item 3 is left out.
    const auto lines = smart_art_node_lines(spec.items, 0, true);
    ASSERT_EQ(lines.size(), 3u);
    // The three bytes are a bullet in UTF-8, put in front of the text of a deeper item.
    EXPECT_EQ(lines[2], (NodeLine{"\xE2\x80\xA2 Item 2 & <more>", true}));
    EXPECT_EQ(smart_art_node_lines(spec.items, 0, false).size(), 1u);
}

TEST(SmartArtParts, DefinitionsCarryTheirLayoutsAndColours)
{
    // The colourful scheme steps through the accents by the cycle method, so its text has to reach
    // accent6.
    const std::string colorful = write_colors_def(SmartArtColors::Colorful);
    EXPECT_NE(colorful.find("meth=\"cycle\""), std::string::npos);
    EXPECT_NE(colorful.find("<a:schemeClr val=\"accent6\"/>"), std::string::npos);
    const std::string accent3 = write_colors_def(SmartArtColors::Accent3);
    EXPECT_NE(accent3.find("uniqueId=\"urn:microsoft.com/office/officeart/2005/8/colors/accent3_2\""), std::string::npos);
    EXPECT_NE(accent3.find("<dgm:title val=\"Accent 3\"/>"), std::string::npos);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto layout = static_cast<SmartArtLayout>(i);
        const std::string xml = write_layout_def(layout);
        SCOPED_TRACE(xml);
        ASSERT_TRUE(parse_xml(xml));
        // Only Process and Cycle draw arrows, and Radial and Hierarchy have no node named items. A
        // new layout has to be placed in both conditions.
        const bool arrows = layout == SmartArtLayout::Process || layout == SmartArtLayout::Cycle;
        EXPECT_EQ(xml.find("name=\"arrows\"") != std::string::npos, arrows);
        const bool items = layout != SmartArtLayout::Radial && layout != SmartArtLayout::Hierarchy;
        EXPECT_EQ(xml.find("name=\"items\"") != std::string::npos, items);
    }
    EXPECT_NE(write_layout_def(SmartArtLayout::Venn).find("styleLbl=\"venn\""), std::string::npos);
    // Two calls must give the same text, so the style part cannot depend on state left by an
    // earlier call.
    EXPECT_EQ(write_style_def(), write_style_def());
    ASSERT_TRUE(parse_xml(write_style_def()));
    ASSERT_TRUE(parse_xml(write_colors_def(SmartArtColors::Accent1)));
}

}  // namespace
}
