/*
 * Covers content controls inside a paragraph and the choice between the branches of
 * mc:AlternateContent. The choice is first tested alone on hand-built nodes, then through whole
 * bodies in which it occurs at block, paragraph and run level. The control tests put a w:sdt among
 * runs and check the markers, the placeholder text and the formatting the markers take on.
 */
#include "read_controls_fixtures.h"

#include "docx/read/read_controls.h"

#include "doc/table.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_controls_fixtures;

using IO = doc::InlineObject;
using test::paragraph_at;
using test::parse_element;
using test::read_body;

TEST(ChooseAlternate, PicksTheFirstUnderstoodChoice)
{
    // "-" leaves the Requires attribute out, which is a different case from an attribute that is
    // present but empty.
    auto choice = [](std::string requires_, std::string id) {
        std::vector<XmlAttr> attrs = {{"id", id}};
        if (requires_ != "-")
            attrs.push_back({"Requires", requires_});
        return XmlChild(XmlNode{"mc:Choice", attrs, {}});
    };
    XmlChild fallback(XmlNode{"mc:Fallback", {{"id", "fallback"}}, {}});
    struct Case {
        std::string name;
        std::vector<XmlChild> children;
        std::optional<std::string> chosen;
    };
    // Every prefix in Requires has to be known, with any number of blanks between them: " wps  w14
    // " passes and "wps ?" does not. Choices are tried in order before the fallback. With no
    // fallback to turn to, even a choice that is not understood is taken, so content is not lost.
    const Case cases[] = {
        {"understood", {choice("wps", "1"), fallback}, "1"},
        {"several understood prefixes", {choice(" wps  w14 ", "1"), fallback}, "1"},
        {"unknown namespace falls back", {choice("?", "1"), fallback}, "fallback"},
        {"one unknown piece spoils a choice", {choice("wps ?", "1"), fallback}, "fallback"},
        {"second choice", {choice("?", "1"), choice("w14", "2"), fallback}, "2"},
        {"absent requirement is accepted", {choice("-", "1"), fallback}, "1"},
        {"only a choice, not understood", {choice("w10", "1")}, "1"},
        {"fallback alone", {fallback}, "fallback"},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlNode alt{"mc:AlternateContent", {}, c.children};
        const XmlNode* chosen = choose_alternate(alt);
        // A null result is right only for the row without branches; the loop moves on before the
        // pointer is used.
        if (!c.chosen) {
            EXPECT_EQ(chosen, nullptr);
            continue;
        }
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->attr("id"), *c.chosen);
    }
}

TEST(ReadAlternateContent, ReadsTheChosenBranchAtEveryLevel)
{
    struct Case {
        std::string name;
        std::string requires_;
        std::string expected;
    };
    const Case cases[] = {{"understood", "wps", "choice"}, {"unknown namespace", "x9", "fallback"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the same pair of branches around whatever XML fits the level, with the Requires
        // value of the current row.
        auto alt = [&](std::string_view choice, std::string_view fallback) {
            return "<mc:AlternateContent><mc:Choice Requires=\"" + c.requires_ + "\">" + std::string(choice) +
                   "</mc:Choice><mc:Fallback>" + std::string(fallback) + "</mc:Fallback></mc:AlternateContent>";
        };
        // The first paragraph is itself the chosen branch. The second holds one alternate among
        // its runs and one inside a run, so its text is the expected word twice.
        auto doc = read_body(alt("<w:p><w:r><w:t>choice</w:t></w:r></w:p>", "<w:p><w:r><w:t>fallback</w:t></w:r></w:p>") +
                             "<w:p>" + alt("<w:r><w:t>choice</w:t></w:r>", "<w:r><w:t>fallback</w:t></w:r>") +
                             "<w:r>" + alt("<w:t>choice</w:t>", "<w:t>fallback</w:t>") + "</w:r></w:p>");
        EXPECT_EQ(paragraph_at(doc.body, 0).text(), c.expected);
        EXPECT_EQ(paragraph_at(doc.body, 1).text(), c.expected + c.expected);
    }
}

TEST(ReadInlineControl, MarkersAroundTheContent)
{
    struct Case {
        std::string name;
        std::string sdt;
        std::string text;
        std::size_t objects;
    };
    // A missing w:sdtContent drops the control, while an empty one still leaves both markers, side
    // by side between "a" and "b".
    const Case cases[] = {
        {"no content: nothing", "<w:sdt><w:sdtPr/></w:sdt>", "ab", 0},
        {"empty content: the two markers", "<w:sdt><w:sdtContent/></w:sdt>",
         "a" + std::string(kObj) + std::string(kObj) + "b", 2},
        {"content between the markers", "<w:sdt><w:sdtContent><w:r><w:t>mid</w:t></w:r></w:sdtContent></w:sdt>",
         "a" + std::string(kObj) + "mid" + std::string(kObj) + "b", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:p><w:r><w:t>a</w:t></w:r>" + c.sdt + "<w:r><w:t>b</w:t></w:r></w:p>");
        const auto& p = paragraph_at(doc.body, 0);
        EXPECT_EQ(p.text(), c.text);
        // Fatal, so the marker checks below do not run on a list of another length.
        ASSERT_EQ(p.objects().size(), c.objects);
        if (c.objects == 2) {
            ASSERT_TRUE(start_control(p, 0));
            // A control found among runs is marked as inline; the same element around paragraphs
            // has this flag set.
            EXPECT_FALSE(start_control(p, 0)->block);
            EXPECT_TRUE(is_end(p, 1));
        }
    }
}

TEST(ReadInlineControl, PlaceholderTextLeavesObjectsOut)
{
    struct Case {
        std::string name;
        std::string content;
        std::string expected;
    };
    // The picture row expects just the words: no replacement character for the drawing may end up
    // in the placeholder. Empty content gives an empty placeholder, not a missing control.
    const Case cases[] = {
        {"empty", "", ""},
        {"text and a picture", "<w:r><w:t>Click here</w:t></w:r><w:r><w:drawing><wp:inline/></w:drawing></w:r>",
         "Click here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:p><w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent>" + c.content +
                             "</w:sdtContent></w:sdt></w:p>");
        const auto* control = start_control(paragraph_at(doc.body, 0), 0);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->placeholderText, c.expected);
    }
}

TEST(ReadInlineControl, MarkersTakeTheContentsFormatting)
{
    // The two runs are formatted differently, so the test can tell which of them each marker
    // copies.
    auto doc = read_body("<w:p><w:sdt><w:sdtContent><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r><w:r><w:rPr><w:i/>"
                         "</w:rPr><w:t>y</w:t></w:r></w:sdtContent></w:sdt></w:p>");
    const auto& p = paragraph_at(doc.body, 0);
    ASSERT_EQ(p.text(), std::string(kObj) + "xy" + std::string(kObj));
    EXPECT_EQ(doc::char_props_at(p, 0).bold, true);
    // Unset, not false: the start marker takes only what the first run states.
    EXPECT_EQ(doc::char_props_at(p, 0).italic, std::nullopt);
    // The start marker's three bytes and "xy" put the end marker at offset 5, where it follows the
    // last run.
    EXPECT_EQ(doc::char_props_at(p, 5).italic, true);
}

}  // namespace
}
