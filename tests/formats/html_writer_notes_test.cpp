/*
 * Checks that each note reference in the text and its note body after the text link to each other.
 * The bodies follow all blocks, footnotes first and then endnotes. The numbers in the ids count
 * each of the two kinds separately in order of reference, and do not come from the visible mark.
 */
#include "formats/html/html_flow_writer.h"

#include "html_writer_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::formats::html {
namespace {

using namespace html_writer_fixtures;

TEST(html_writer, notes_follow_the_body_linked_both_ways)
{
    FlowPara in_note = para("Said <so>.");
    // The direction lands on the paragraph that also holds the back link; the second paragraph
    // follows as an ordinary one.
    in_note.rtl = true;
    FlowPara second = para("More");
    FlowInline::Note footnote{{in_note, second}, "1", "", false};
    // The body starts with a list, so the back link gets a paragraph of its own before it, as it
    // does for the endnote without blocks. The second "*" is what adds sdfixed to the reference.
    FlowInline::Note custom{{item("listed", ListKind::Bullet, 0)}, "*", "*", false};
    FlowInline::Note endnote{{}, "i", "", true};
    FlowPara body = para("Text");
    body.inlines.push_back(FlowInline{footnote});
    body.inlines.push_back(span(" and"));
    body.inlines.push_back(FlowInline{endnote});
    body.inlines.push_back(FlowInline{custom});
    flow::FlowDoc doc;
    doc.blocks.push_back(body);
    doc.blocks.push_back(one_row({cell({para("cell")})}));
    // The table must be the last block here. Reusing the footnote value gives a second body with
    // its own id, 3, though the mark is still 1.
    doc.blocks.back().table()->rows[0].cells[0].blocks[0].para()->inlines.push_back(FlowInline{footnote});
    EXPECT_EQ(write_html_document(doc, "en"),
              kHead + kStyleSheet +
                  "<p>Text<a class=\"sdfootnoteanc\" id=\"sdfootnote1anc\" href=\"#sdfootnote1sym\"><sup>1</sup></a>"
                  " and<a class=\"sdendnoteanc\" id=\"sdendnote1anc\" href=\"#sdendnote1sym\"><sup>i</sup></a>"
                  "<a class=\"sdfootnoteanc\" id=\"sdfootnote2anc\" href=\"#sdfootnote2sym\" sdfixed><sup>*</sup></a></p>\n"
                  "<table style=\"border-collapse:collapse\">\n<tr>" +
                  std::string(kTd) +
                  "cell<a class=\"sdfootnoteanc\" id=\"sdfootnote3anc\" href=\"#sdfootnote3sym\"><sup>1</sup></a>"
                  "</td></tr>\n</table>\n"
                  "<div id=\"sdfootnote1\"><p class=\"sdfootnote\" dir=\"rtl\"><a class=\"sdfootnotesym\" "
                  "id=\"sdfootnote1sym\" href=\"#sdfootnote1anc\">1</a> Said &lt;so&gt;.</p>\n<p>More</p>\n</div>\n"
                  "<div id=\"sdfootnote2\"><p class=\"sdfootnote\"><a class=\"sdfootnotesym\" id=\"sdfootnote2sym\" "
                  "href=\"#sdfootnote2anc\">*</a> </p>\n<ul><li>listed</li></ul>\n</div>\n"
                  "<div id=\"sdfootnote3\"><p class=\"sdfootnote\" dir=\"rtl\"><a class=\"sdfootnotesym\" id=\"sdfootnote3sym\" "
                  "href=\"#sdfootnote3anc\">1</a> Said &lt;so&gt;.</p>\n<p>More</p>\n</div>\n"
                  "<div id=\"sdendnote1\"><p class=\"sdendnote\"><a class=\"sdendnotesym\" id=\"sdendnote1sym\" "
                  "href=\"#sdendnote1anc\">i</a> </p>\n</div>\n"
                  "</body>\n</html>\n");
}

}
}
