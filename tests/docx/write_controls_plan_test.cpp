/*
 * Checks how content controls are assigned to blocks or to places inside a paragraph, and that the
 * written markup follows that assignment. The tests turn marker objects and table controls into a
 * plan, then compare the plan by tag, by block and by text offset. The last test writes a whole
 * document, looks for the markup at the planned places and reads the document back to compare its
 * visible text.
 */
#include "write_controls_fixtures.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_controls.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_controls_fixtures;

// A plan in a form that compares by value: the plan itself points at the controls, so their tags
// are copied out.
struct Planned {
    std::vector<std::vector<std::string>> opens;  // tags
    // One count for each block, telling how many controls end after it.
    std::vector<std::uint32_t> closes;
    // Block index and byte offset of the markers that stay inside a paragraph. Those of controls
    // placed around blocks are not listed.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> markers;
};

Planned plan_of(const doc::BlockList& blocks)
{
    // The plan is read while the blocks are still alive, and the result keeps just strings and
    // numbers.
    const ControlPlan plan = plan_content_controls(blocks);
    Planned out;
    for (const auto& opens : plan.opens) {
        out.opens.emplace_back();
        for (const doc::ContentControl* c : opens)
            out.opens.back().push_back(c->tag);
    }
    out.closes = plan.closes;
    out.markers = plan.markers;
    return out;
}

// A control goes around whole blocks when its markers allow it and stays inside the paragraph
// otherwise. Opens and closes have an entry for each block, even where no control begins or ends
// there.
TEST(WriteControls, PlanPlacesBlockAndInlineControls)
{
    using Opens = std::vector<std::vector<std::string>>;
    using Markers = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
    struct Case {
        const char* what;
        doc::BlockList blocks;
        Opens opens;
        std::vector<std::uint32_t> closes;
        Markers markers;
    };
    std::vector<Case> cases;
    cases.push_back({"whole paragraph of a block control",
                     {paragraph_of({start(control("a", true)), "text", end()})},
                     {{"a"}},
                     {1},
                     {}});
    // A marker takes three bytes of the text, so "text" runs from 3 to 7 and the end marker sits
    // at 7. Without the flag, a control within a single paragraph stays inline even if it covers
    // all of it.
    cases.push_back({"the same control without the block flag",
                     {paragraph_of({start(control("a")), "text", end()})},
                     {{}},
                     {0},
                     {{0, 0}, {0, 7}}});
    // The flag alone is not enough: the "x" ahead of the start would fall inside the control if it
    // were put around the paragraph. That letter also moves both markers on by one, to 1 and 8.
    cases.push_back({"text before the start keeps it inline",
                     {paragraph_of({"x", start(control("a", true)), "text", end()})},
                     {{}},
                     {0},
                     {{0, 1}, {0, 8}}});
    // A control that spans paragraphs cannot be inline, so it becomes a block control without
    // having the flag.
    cases.push_back({"start and end four paragraphs apart",
                     {paragraph_of({start(control("a")), "one"}), paragraph_of({"two"}), paragraph_of({"three"}),
                      paragraph_of({"four", end()})},
                     {{"a"}, {}, {}, {}},
                     {0, 0, 0, 1},
                     {}});
    // A marker without its partner appears nowhere in the plan, neither as a block control nor as
    // an inline marker. This holds for a lone end here and for a lone start in the next case.
    cases.push_back({"an end without a start",
                     {paragraph_of({"x", end()})},
                     {{}},
                     {0},
                     {}});
    cases.push_back({"a start never closed",
                     {paragraph_of({start(control("a")), "x"})},
                     {{}},
                     {0},
                     {}});
    // The outer start fills bytes 0 to 3 and "a" is at 3, so the inner start is at 4. It ends at
    // 7, "b" follows, and the inner end is at 8. The outer markers are missing from the list
    // because that control went around the paragraph.
    cases.push_back({"nested inline control inside a block control",
                     {paragraph_of({start(control("outer", true)), "a", start(control("inner", true)), "b", end(), end()})},
                     {{"outer"}},
                     {1},
                     {{0, 4}, {0, 8}}});
    // The fourth paragraph already belongs to the first control, so the second one opens at index
    // 4, the next block, although its marker is in index 3. Otherwise the two would overlap.
    cases.push_back({"a control starting where another ends begins one block on",
                     {paragraph_of({start(control("a")), "one"}), paragraph_of({"two"}),
                      paragraph_of({"three"}), paragraph_of({"four", end(), start(control("b"))}),
                      paragraph_of({"five"}), paragraph_of({"six", end()})},
                     {{"a"}, {}, {}, {}, {"b"}, {}},
                     {0, 0, 0, 1, 0, 1},
                     {}});
    // Here the second control is left with a single paragraph: it opens and closes at index 2,
    // after the first one has closed at index 1.
    cases.push_back({"a control starting in the paragraph where another ends",
                     {paragraph_of({start(control("a")), "one"}), paragraph_of({"two", end(), start(control("b"))}),
                      paragraph_of({"x", end()})},
                     {{"a"}, {}, {"b"}},
                     {0, 1, 1},
                     {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Planned plan = plan_of(c.blocks);
        EXPECT_EQ(plan.opens, c.opens);
        EXPECT_EQ(plan.closes, c.closes);
        EXPECT_EQ(plan.markers, c.markers);
    }
}

// Controls around a table are kept on the table itself, not as markers in a text, and they open in
// the order listed, outermost first.
TEST(WriteControls, TableControlsAreBlockLevel)
{
    doc::Table table;
    doc::Row row;
    doc::Cell cell;
    cell.blocks.push_back(paragraph_of({"cell"}));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    table.controls.open = {control("outer"), control("inner")};
    // Far more than the two that are open. The plan must stop at 2, since each close becomes an
    // end tag that needs its start.
    table.controls.close = 50000;
    doc::BlockList blocks{doc::share_block(std::move(table))};
    const Planned plan = plan_of(blocks);
    EXPECT_EQ(plan.opens, (std::vector<std::vector<std::string>>{{"outer", "inner"}}));
    EXPECT_EQ(plan.closes, (std::vector<std::uint32_t>{2}));
}

TEST(WriteControls, MarkersAreWrittenWhereThePlanSaysAndReadBack)
{
    doc::Document d = doc::new_document();
    // The third paragraph ends a control that never started, to show that the writer leaves the
    // marker out and still writes the text.
    d.body = {paragraph_of({"before ", start(control("inline")), "inside", end(), " after"}),
              paragraph_of({start(control("block", true)), "whole", end()}), paragraph_of({"x", end()})};
    std::string xml;
    const DocxParts parts = write_story(d).value();
    for (const auto& part : parts)
        if (part.name == "word/document.xml")
            xml.assign(part.bytes.begin(), part.bytes.end());
    // The inline control splits the paragraph's text into runs before, inside and after it,
    // whereas the block control checked next encloses the whole paragraph element.
    EXPECT_TRUE(contains(xml, "before </w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"inline\"/></w:sdtPr><w:sdtContent><w:r>"
                              "<w:t xml:space=\"preserve\">inside</w:t></w:r></w:sdtContent></w:sdt><w:r>"))
        << xml;
    EXPECT_TRUE(contains(xml, "<w:sdt><w:sdtPr><w:tag w:val=\"block\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t "
                              "xml:space=\"preserve\">whole</w:t></w:r></w:p></w:sdtContent></w:sdt>"));
    EXPECT_TRUE(contains(xml, "<w:p><w:r><w:t xml:space=\"preserve\">x</w:t></w:r></w:p>"));

    // The stray end marker is lost in writing, so the comparison uses the visible text, in which
    // markers do not count.
    const doc::Document back = read_docx(write_docx(d).value()).value();
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef{}, doc::PlainTextMode::Visible),
              doc::story_plain_text(d, doc::StoryRef{}, doc::PlainTextMode::Visible));
}

}  // namespace
}
