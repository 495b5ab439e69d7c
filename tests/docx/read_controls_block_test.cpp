/*
 * Reads content controls that wrap whole paragraphs or tables and checks where their start and end
 * are recorded. In a paragraph both are inline objects, each standing on one kObj in the text. A
 * table has no such text, so it carries a list of the controls it opens and a count of those it
 * closes. A control may start in one kind of block and end in the other, so the two records have
 * to be read together.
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

// A control without w:sdtContent disappears together with its tag, and leaves neither an empty
// paragraph nor stray markers behind.
TEST(ReadBlockControl, WithoutContentNothingIsKept)
{
    auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr></w:sdt><w:p><w:r><w:t>after</w:t></w:r></w:p>");
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(paragraph_at(doc.body, 0).text(), "after");
    EXPECT_TRUE(paragraph_at(doc.body, 0).objects().empty());
}

TEST(ReadBlockControl, MarksTheParagraphItSpans)
{
    auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"greeting\"/></w:sdtPr><w:sdtEndPr><w:rPr><w:b/></w:rPr>"
                         "</w:sdtEndPr><w:sdtContent><w:p><w:r><w:rPr><w:i/></w:rPr><w:t>Hello</w:t></w:r></w:p>"
                         "</w:sdtContent></w:sdt>");
    const auto& p = paragraph_at(doc.body, 0);
    EXPECT_EQ(p.text(), std::string(kObj) + "Hello" + std::string(kObj));
    ASSERT_EQ(p.objects().size(), 2u);
    const auto* control = start_control(p, 0);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->tag, "greeting");
    EXPECT_TRUE(control->block);
    // The end properties are kept as XML text, exactly as they stood in the input.
    EXPECT_EQ(control->endPrXml, "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>");
    EXPECT_TRUE(is_end(p, 1));
    // Both markers take the formatting of the text they border.
    EXPECT_EQ(doc::char_props_at(p, 0).italic, true);
    // Offsets count bytes and kObj takes three: 3 + 5 + 3 makes 11, so the end marker starts at 8.
    EXPECT_EQ(doc::char_props_at(p, p.text().size() - kObj.size()).italic, true);
}

TEST(ReadBlockControl, PlaceholderTextComesFromTheFirstParagraph)
{
    struct Case {
        std::string name;
        std::string runs;
        std::string expected;
    };
    // The text is trimmed at both ends, a tab counts as one space, and 1500 characters are cut to
    // 1024. The second paragraph is in every row to show that its text is not added.
    const Case cases[] = {
        {"trimmed", "<w:r><w:t xml:space=\"preserve\">  Type here  </w:t></w:r>", "Type here"},
        {"tab becomes a space", "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", "a b"},
        {"long text is cut", "<w:r><w:t>" + std::string(1500, 'x') + "</w:t></w:r>", std::string(1024, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent><w:p>" + c.runs +
                             "</w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:sdtContent></w:sdt>");
        const auto* control = start_control(paragraph_at(doc.body, 0), 0);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->placeholderText, c.expected);
        // The control spans two paragraphs, so its end marker is the only thing to find at index 0
        // of the second one.
        EXPECT_TRUE(is_end(paragraph_at(doc.body, 1), 0));
    }
}

TEST(ReadBlockControl, TablesCarryTheControlsTheyStartAndEnd)
{
    const std::string table = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    {
        SCOPED_TRACE("table then paragraph");
        // The control opens at the table and closes in the paragraph after it, so the table has
        // one open control and a close count of 0.
        auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + table +
                             "<w:p><w:r><w:t>after</w:t></w:r></w:p></w:sdtContent></w:sdt>");
        ASSERT_EQ(doc.body.size(), 2u);
        const doc::Table* t = doc.body[0]->table();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->controls.open.size(), 1u);
        EXPECT_EQ(t->controls.open[0].tag, "t");
        EXPECT_EQ(t->controls.close, 0u);
        const auto& p = paragraph_at(doc.body, 1);
        EXPECT_EQ(p.text(), "after" + std::string(kObj));
        EXPECT_TRUE(is_end(p, 0));
    }
    {
        SCOPED_TRACE("two controls around one table");
        auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"outer\"/></w:sdtPr><w:sdtContent><w:sdt><w:sdtPr>"
                             "<w:tag w:val=\"inner\"/></w:sdtPr><w:sdtContent>" + table +
                             "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>");
        // The body cannot end in a table, so the closing repair adds an empty paragraph that
        // neither control reaches.
        ASSERT_EQ(doc.body.size(), 2u);
        const doc::Table* t = doc.body[0]->table();
        ASSERT_TRUE(t);
        EXPECT_EQ(paragraph_at(doc.body, 1).objects().size(), 0u);
        // The open list runs from the outermost control inwards. Both controls also end with this
        // table, which makes the close count 2.
        ASSERT_EQ(t->controls.open.size(), 2u);
        EXPECT_EQ(t->controls.open[0].tag, "outer");
        EXPECT_EQ(t->controls.open[1].tag, "inner");
        EXPECT_EQ(t->controls.close, 2u);
    }
}

TEST(ReadBlockControl, TableOfContentsGalleryIsUnwrapped)
{
    struct Case {
        std::string element;
        bool kept;
    };
    // The gallery name alone does not decide. Under w:docPartObj the control is dropped and its
    // content stays; under w:docPartList the same gallery leaves an ordinary control with its two
    // markers.
    const Case cases[] = {{"w:docPartObj", false}, {"w:docPartList", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto doc = read_body("<w:sdt><w:sdtPr><" + c.element + "><w:docPartGallery w:val=\"Table of Contents\"/></" +
                             c.element + "></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Contents</w:t></w:r></w:p>"
                             "</w:sdtContent></w:sdt>");
        const auto& p = paragraph_at(doc.body, 0);
        EXPECT_EQ(p.objects().size(), c.kept ? 2u : 0u);
        EXPECT_EQ(p.text().find("Contents") != std::string::npos, true);
    }
}

TEST(ReadBlockControl, NestedControlsOpenOuterFirstAndCloseInnerFirst)
{
    auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"outer\"/></w:sdtPr><w:sdtContent><w:sdt><w:sdtPr>"
                         "<w:tag w:val=\"inner\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>x</w:t></w:r></w:p>"
                         "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>");
    const auto& p = paragraph_at(doc.body, 0);
    // Each control has its own pair of markers even where they touch: objects 0 and 1 open, 2 and
    // 3 close.
    EXPECT_EQ(p.text(), std::string(kObj) + std::string(kObj) + "x" + std::string(kObj) + std::string(kObj));
    ASSERT_EQ(p.objects().size(), 4u);
    ASSERT_TRUE(start_control(p, 0) && start_control(p, 1));
    EXPECT_EQ(start_control(p, 0)->tag, "outer");
    EXPECT_EQ(start_control(p, 1)->tag, "inner");
    EXPECT_TRUE(is_end(p, 2) && is_end(p, 3));
}

}  // namespace
}
