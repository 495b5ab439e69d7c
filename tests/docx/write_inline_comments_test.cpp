/*
 * Checks how the comment anchors of a paragraph come out as range marks and reference runs in the
 * body XML. Each test builds a one-paragraph document from fixture items, fills the document's
 * comment map, and searches the written body for exact fragments. The ids in the inline objects
 * have to match the keys of the map, since an anchor without an entry there is not written.
 */
#include "write_inline_fixtures.h"

#include "docx/collect.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_inline.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_inline_fixtures;

TEST(WriteInline, RepliesWithoutMarkersShareTheirThreadsRange)
{
    // 4 opens the thread; 5 answers it and 6 answers 5, neither with markers; 7 answers 4 with
    // markers of its own, which stay where they are.
    doc::Document d = document_of({IO{IO::CommentStart{4}}, "a", IO{IO::CommentEnd{4}}, "b", IO{IO::CommentStart{7}},
                                   "c", IO{IO::CommentEnd{7}}});
    auto& comments = d.comments.make_mut();
    comments.insert_or_assign(4, doc::Comment{});
    comments.insert_or_assign(5, doc::Comment{.parent = 4});
    // The parent of 6 is itself a reply without markers, so the thread must be followed through 5
    // up to 4 before a range is found.
    comments.insert_or_assign(6, doc::Comment{.parent = 5});
    comments.insert_or_assign(7, doc::Comment{.parent = 4});
    const std::string xml = body_xml(d);
    const auto reference = [](int id) {
        return "<w:commentRangeEnd w:id=\"" + std::to_string(id) +
               "\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"" +
               std::to_string(id) + "\"/></w:r>";
    };
    EXPECT_TRUE(contains(xml, "<w:commentRangeStart w:id=\"4\"/><w:commentRangeStart w:id=\"5\"/>"
                              "<w:commentRangeStart w:id=\"6\"/>"))
        << xml;
    // The three range ends and references must stand side by side, in the order 4, 5, 6.
    EXPECT_TRUE(contains(xml, reference(4) + reference(5) + reference(6))) << xml;
    EXPECT_TRUE(contains(xml, "<w:commentRangeStart w:id=\"7\"/><w:r>")) << xml;
    // Equal positions from both ends rule out a second reference to 7, which sharing the range of
    // 4 would add.
    EXPECT_EQ(xml.find("<w:commentReference w:id=\"7\"/>"), xml.rfind("<w:commentReference w:id=\"7\"/>"));
}

TEST(WriteInline, CommentRangesNeedTheirComment)
{
    // Id 9 has an end mark but no entry in the map, so nothing carrying that id may be written.
    doc::Document d = document_of({IO{IO::CommentStart{4}}, "a", IO{IO::CommentEnd{4}}, IO{IO::CommentEnd{9}}});
    d.comments.make_mut().insert_or_assign(4, doc::Comment{});
    const std::string xml = body_xml(d);
    EXPECT_TRUE(contains(xml, "<w:commentRangeStart w:id=\"4\"/>"));
    EXPECT_TRUE(contains(xml, "<w:commentRangeEnd w:id=\"4\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/>"
                              "</w:rPr><w:commentReference w:id=\"4\"/></w:r>"));
    EXPECT_FALSE(contains(xml, "w:id=\"9\""));

    // The id gives no hint of the style's role, so the lookup has to recognise the name and hand
    // back the id, which is what w:rStyle refers to.
    doc::Style style;
    style.id = "Kommentarzeichen";
    style.name = "Annotation Reference";
    style.kind = doc::StyleKind::Character;
    d.styles.make_mut().styles.push_back(style);
    EXPECT_EQ(comment_reference_style(d), "Kommentarzeichen");
}

}  // namespace
}
