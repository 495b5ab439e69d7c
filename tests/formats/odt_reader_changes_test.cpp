// The ODT reader on packages zipped in the test: tracked changes.

#include "odt_reader_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_reader_fixtures;

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using testing::content_xml;
using testing::styles_xml;
using testing::text_package;
using testing::zip_entries;

// ---- tracked changes ----

std::string region(const std::string& id, const std::string& kind, const std::string& creator,
                   const std::string& content = "")
{
    // The kind becomes the element name in both the opening and the closing tag, so it has to be
    // insertion or deletion. Arguments go in unescaped and must already be valid XML; content
    // carries the removed paragraphs of a deletion.
    return "<text:changed-region text:id=\"" + id + "\"><text:" + kind + "><office:change-info><dc:creator>" +
           creator + "</dc:creator><dc:date>2024-01-02T03:04:05</dc:date></office:change-info>" + content +
           "</text:" + kind + "></text:changed-region>";
}

// Three outcomes are kept apart: an explicit false, true when the element stands without the
// attribute, and no value when the element is absent.
TEST(odt_changes, tracking_flag)
{
    EXPECT_EQ(read_body("<text:tracked-changes text:track-changes=\"false\"/>").track_changes, false);
    EXPECT_EQ(read_body("<text:tracked-changes/>").track_changes, true);
    EXPECT_EQ(read_body("<text:p/>").track_changes, std::nullopt);
}

// Follows one insertion that opens in the middle of a paragraph and closes in the middle of the
// next.
TEST(odt_changes, insertions_mark_runs_and_paragraph_marks)
{
    // The start mark appears twice with one id, to show that a repeated start does not open a
    // second range.
    const auto result = read_body("<text:tracked-changes>" + region("i1", "insertion", "Ann") +
                                  "</text:tracked-changes><text:p>x<text:change-start text:change-id=\"i1\"/>"
                                  "<text:change-start text:change-id=\"i1\"/>new</text:p><text:p>more"
                                  "<text:change-end text:change-id=\"i1\"/> old</text:p>");
    ASSERT_EQ(result.blocks.size(), 2u);
    const FlowPara& first = *result.blocks[0].para();
    EXPECT_FALSE(span_at(first, 0).style.ins);
    ASSERT_TRUE(span_at(first, 1).style.ins);
    // The date is kept as written, and the revision also carries the number 0.
    EXPECT_EQ(*span_at(first, 1).style.ins, (flow::FlowRevision{"Ann", "2024-01-02T03:04:05", 0u}));
    // The range is still open where the first paragraph ends, so its paragraph mark counts as
    // inserted; in the second it closes before the end.
    ASSERT_TRUE(first.mark_ins);
    const FlowPara& second = *result.blocks[1].para();
    EXPECT_TRUE(span_at(second, 0).style.ins);
    EXPECT_FALSE(span_at(second, 1).style.ins);  // one change-end closes the one mark
    EXPECT_FALSE(second.mark_ins);
}

// Deleted text is stored in the region, away from the body, and has to be put back where the
// change mark stands.
TEST(odt_changes, deletions_come_back_at_their_change_point)
{
    const std::string one = region("d1", "deletion", "Bob", "<text:p>old</text:p>");
    // The mark for d1 appears twice, but the text returns at the first place alone: ne, old and w
    // make three inlines, with nothing after w.
    auto result = read_body("<text:tracked-changes>" + one + "</text:tracked-changes>"
                            "<text:p>ne<text:change text:change-id=\"d1\"/>w<text:change text:change-id=\"d1\"/></text:p>");
    ASSERT_EQ(result.blocks.size(), 1u);
    const FlowPara& para = *result.blocks[0].para();
    ASSERT_EQ(para.inlines.size(), 3u);
    EXPECT_EQ(span_at(para, 1).text, "old");
    ASSERT_TRUE(span_at(para, 1).style.del);
    EXPECT_EQ(span_at(para, 1).style.del->author, "Bob");
    EXPECT_EQ(span_at(para, 2).text, "w");

    // A deletion across paragraphs that also holds a table, a picture and a bookmark, to show
    // which of these return.
    const std::string two = region("d2", "deletion", "Bob",
                                   "<text:p>one</text:p><table:table><table:table-row><table:table-cell><text:p>t</text:p>"
                                   "</table:table-cell></table:table-row></table:table><text:p>two"
                                   "<draw:frame><draw:image xlink:href=\"p.png\"/></draw:frame>"
                                   "<text:bookmark text:name=\"bm\"/></text:p>");
    result = read_body("<text:tracked-changes>" + two + "</text:tracked-changes>"
                       "<text:p>a<text:change text:change-id=\"d2\"/>b</text:p>");
    // The host paragraph splits at the deleted break: a joins one, and two joins b. The table
    // between them does not come back.
    ASSERT_EQ(texts(result.blocks), (std::vector<std::string>{"aone", "twob"}));
    // The break after one was part of the deletion, so that mark is deleted; the second paragraph
    // ends with the host's own mark, which was not.
    EXPECT_TRUE(result.blocks[0].para()->mark_del);
    EXPECT_FALSE(result.blocks[1].para()->mark_del);
    const FlowPara& second = *result.blocks[1].para();
    // The bookmark directly follows the text two, so the picture between them left no inline.
    EXPECT_TRUE(std::holds_alternative<FlowInline::Bookmark>(second.inlines.at(1).value));
}

TEST(odt_changes, change_info_is_bounded_and_regions_in_cells_are_skipped)
{
    // Longer than the limit on author names, which cuts 300 characters to 256.
    const std::string long_name(300, 'n');
    auto result = read_body("<text:tracked-changes>" + region("i", "insertion", long_name) +
                            "</text:tracked-changes><text:p><text:change-start text:change-id=\"i\"/>x</text:p>");
    ASSERT_TRUE(span_at(*result.blocks[0].para(), 0).style.ins);
    EXPECT_EQ(span_at(*result.blocks[0].para(), 0).style.ins->author.size(), 256u);

    // The same insertion as above, but declared inside a table cell, where regions are not
    // collected. The start mark then finds no region, so x stays unmarked and no tracking flag is
    // reported.
    result = read_body("<table:table><table:table-row><table:table-cell><text:tracked-changes>" +
                       region("i", "insertion", "Ann") +
                       "</text:tracked-changes><text:p><text:change-start text:change-id=\"i\"/>x</text:p>"
                       "</table:table-cell></table:table-row></table:table>");
    const auto& cell = result.blocks[0].table()->rows[0].cells[0];
    EXPECT_FALSE(span_at(*cell.blocks[0].para(), 0).style.ins);
    EXPECT_EQ(result.track_changes, std::nullopt);
}

}
}
