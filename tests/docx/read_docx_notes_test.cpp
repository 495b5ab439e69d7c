/*
 * Checks what is read alongside the body text: sections with their headers and footers, footnotes
 * and endnotes, comments with replies, and tracked changes. A test builds a package with
 * make_docx, reads it, then follows an id found in the body or a section to its record in
 * doc.parts, doc.comments or doc.revisions. The assertions are thus as much about ids that lead to
 * the right record as about the records themselves. References that lead nowhere are mixed in to
 * show that they leave no object behind.
 */
#include "read_docx_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "docx/read/read_docx.h"
#include "read_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_docx_fixtures;

TEST(ReadDocx, SectionsWithFirstPageHeaders)
{
    std::string header = part_xml("w:hdr", "<w:p><w:r><w:t>first header</w:t></w:r></w:p>");
    std::string plain = part_xml("w:hdr", "<w:p><w:r><w:t>header</w:t></w:r></w:p>");
    std::string footer = part_xml("w:ftr", "<w:p><w:r><w:t>footer</w:t></w:r></w:p>");
    // The first section's properties sit in the paragraph that ends it, the last one's at the end
    // of the body, which is why they are looked up in two places below. rId1 to rId3 follow the
    // order of the list of parts.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>two</w:t></w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId1\"/><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rId3\"/><w:titlePg/>"
        "<w:pgMar w:top=\"1440\" w:bottom=\"720\" w:left=\"1800\" w:right=\"1800\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
        "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>",
        {{"header", "header1.xml", header}, {"header", "header2.xml", plain}, {"footer", "footer1.xml", footer}}));
    const auto& first = para(doc.body, 0);
    ASSERT_NE(first.section(), nullptr);
    EXPECT_TRUE(first.section()->landscape);
    // Page sizes are given in twentieths of a point: 16838 / 20 = 841.9. In the same way the left
    // margin of 1800 becomes 90.
    EXPECT_NEAR(first.section()->pageW, 841.9f, 0.01);
    const auto& last = doc.lastSection;
    EXPECT_TRUE(last.titlePage);
    EXPECT_EQ(last.marginLeft, 90.0f);
    EXPECT_EQ(last.columns.count, 2u);
    // This stops the test if a reference was not read, since the optional ids are dereferenced
    // from here on.
    ASSERT_TRUE(last.headers.first && last.headers.primary && last.footers.primary);
    auto story_text = [&](std::uint32_t id) { return para(doc.parts->get(id)->blocks, 0).text(); };
    EXPECT_EQ(doc.parts->get(*last.headers.first)->kind, doc::PartKind::Header);
    EXPECT_EQ(story_text(*last.headers.first), "first header");
    EXPECT_EQ(story_text(*last.headers.primary), "header");
    EXPECT_EQ(story_text(*last.footers.primary), "footer");
}

TEST(ReadDocx, FootnotesAndEndnotes)
{
    // The note of type separator holds the rule drawn above the notes. It is not a note to refer
    // to and ends up in doc.footnoteSeparators.
    std::string footnotes = part_xml("w:footnotes",
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>note text</w:t></w:r></w:p></w:footnote>");
    std::string endnotes = part_xml("w:endnotes", "<w:endnote w:id=\"2\"><w:p><w:r><w:t>end</w:t></w:r></w:p></w:endnote>");
    // The body refers to footnote 1 twice, the second time with a mark of its own, and to endnote
    // 2 once. The footnoteRef outside a note and the reference to the unknown id 9 give nothing,
    // so three objects remain.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:t>a</w:t><w:footnoteReference w:id=\"1\"/></w:r>"
        "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>*</w:t></w:r>"
        "<w:r><w:endnoteReference w:id=\"2\"/></w:r><w:r><w:footnoteRef/><w:footnoteReference w:id=\"9\"/></w:r></w:p>",
        {{"footnotes", "footnotes.xml", footnotes}, {"endnotes", "endnotes.xml", endnotes}}));
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 3u);
    const auto* ref = std::get_if<IO::NoteRef>(&p.objects()[0].value);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->kind, doc::NoteKind::Footnote);
    EXPECT_EQ(ref->custom, "");
    const auto* custom = std::get_if<IO::NoteRef>(&p.objects()[1].value);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->custom, "*");
    // The text after a reference with customMarkFollows is the mark itself. It moves into the
    // object and must leave the paragraph, or the mark would show twice.
    EXPECT_EQ(p.text().find('*'), std::string::npos);
    const auto* end = std::get_if<IO::NoteRef>(&p.objects()[2].value);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->kind, doc::NoteKind::Endnote);
    const doc::Part* note = doc.parts->get(ref->id);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->kind, doc::PartKind::Footnote);
    const auto& note_para = para(note->blocks, 0);
    EXPECT_EQ(doc::visible_text(note_para), "note text");
    ASSERT_EQ(note_para.objects().size(), 1u);
    // The footnoteRef inside the note becomes a NoteRef with the id of the note it stands in, so
    // both ends of the link lead to the same part. It is also why the text above is compared
    // through visible_text, which leaves the placeholder out.
    EXPECT_EQ(std::get<IO::NoteRef>(note_para.objects()[0].value).id, ref->id);
    EXPECT_EQ(para(doc.parts->get(end->id)->blocks, 0).text(), "end");
    ASSERT_TRUE(doc.footnoteSeparators.separator);
}

TEST(ReadDocx, CommentsWithReplies)
{
    // What is known of a comment is spread over four parts, joined step by step. The w14:paraId of
    // its paragraph finds the commentEx with the done flag and the parent, and also the commentId
    // with the durable id; the durable id in turn finds the UTC date. For comment 11 that goes
    // from AAAA0002 to 0BCDEF01 to 2024-01-03.
    std::string comments = part_xml("w:comments",
        "<w:comment w:id=\"10\" w:author=\"Ann\" w:initials=\"A\" w:date=\"2024-01-02T03:04:05Z\">"
        "<w:p w14:paraId=\"AAAA0001\"><w:r><w:t>question</w:t></w:r></w:p></w:comment>"
        "<w:comment w:id=\"11\" w:author=\"Bob\"><w:p w14:paraId=\"AAAA0002\"><w:r><w:t>answer</w:t></w:r></w:p></w:comment>");
    std::string extended = part_xml("w15:commentsEx",
        "<w15:commentEx w15:paraId=\"AAAA0001\" w15:done=\"1\"/>"
        "<w15:commentEx w15:paraId=\"AAAA0002\" w15:paraIdParent=\"AAAA0001\" w15:done=\"0\"/>");
    // Comment 10 has a range around the text, while 11 has just a reference, given twice. The
    // three newer parts have relationship types outside the usual namespace and are listed by
    // their full type.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:commentRangeStart w:id=\"10\"/><w:r><w:t>text</w:t></w:r><w:commentRangeEnd w:id=\"10\"/>"
        "<w:r><w:commentReference w:id=\"10\"/></w:r><w:r><w:commentReference w:id=\"11\"/></w:r>"
        "<w:r><w:commentReference w:id=\"11\"/></w:r><w:commentRangeStart w:id=\"99\"/></w:p>",
        {{"comments", "comments.xml", comments},
         {"", "commentsExtended.xml", extended, "http://schemas.microsoft.com/office/2011/relationships/commentsExtended"},
         {"", "commentsIds.xml", part_xml("w16cid:commentsIds", "<w16cid:commentId w16cid:paraId=\"AAAA0002\" w16cid:durableId=\"0bcdef01\"/>"),
          "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds"},
         {"", "commentsExtensible.xml", part_xml("w16cex:commentsExtensible",
              "<w16cex:commentExtensible w16cex:durableId=\"0BCDEF01\" w16cex:dateUtc=\"2024-01-03T00:00:00Z\"/>"),
          "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible"}}));
    ASSERT_EQ(doc.comments->size(), 2u);
    // Numeric w:id values are kept as the comment ids.
    const doc::Comment* q = doc.comments->get(10);
    const doc::Comment* a = doc.comments->get(11);
    ASSERT_TRUE(q && a);
    EXPECT_EQ(q->author, "Ann");
    EXPECT_EQ(q->initials, "A");
    EXPECT_EQ(q->date, "2024-01-02T03:04:05Z");
    EXPECT_TRUE(q->resolved);
    EXPECT_FALSE(q->parent);
    // The parent is given in the XML as a paragraph id, AAAA0001, and is held as the id of the
    // comment owning that paragraph.
    EXPECT_EQ(a->parent, 10u);
    EXPECT_FALSE(a->resolved);
    // One part writes this id in lower case and the other in upper case. They still match, and the
    // upper case form is the one kept.
    EXPECT_EQ(a->durableId, "0BCDEF01");
    EXPECT_EQ(a->dateUtc, "2024-01-03T00:00:00Z");
    EXPECT_EQ(para(doc.parts->get(a->part)->blocks, 0).text(), "answer");
    const auto& objects = para(doc.body, 0).objects();
    ASSERT_EQ(objects.size(), 3u);  // start, end of 10; one end for 11; nothing for the unknown id
    EXPECT_EQ(std::get<IO::CommentStart>(objects[0].value).id, 10u);
    EXPECT_EQ(std::get<IO::CommentEnd>(objects[1].value).id, 10u);
    // A comment without a range is anchored by a lone CommentEnd where its reference stands; the
    // repeated reference adds no second one.
    EXPECT_EQ(std::get<IO::CommentEnd>(objects[2].value).id, 11u);
}

TEST(ReadDocx, CommentIdsThatDoNotParseAreAllocated)
{
    std::string comments = part_xml("w:comments",
        "<w:comment w:id=\"x\"><w:p/></w:comment><w:comment w:id=\"0\"><w:p/></w:comment>"
        "<w:comment w:id=\"x\"><w:p/></w:comment><w:comment w:id=\"-3\"><w:p/></w:comment>");
    // Nothing in the body refers to these comments, and they are read all the same.
    auto doc = test::read_package_ok(make_docx("<w:p/>", {{"comments", "comments.xml", comments}}));
    std::vector<std::uint32_t> ids;
    for (const auto& [id, comment] : *doc.comments)
        ids.push_back(id);
    // "x" takes 0, so "0" moves on to 1; the second "x" is dropped and "-3" takes 2.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(ReadDocx, TrackedInsertionsDeletionsAndMoves)
{
    // The first paragraph nests a deletion in an insertion and follows it with a second insertion
    // by the same author and date. The next two are the halves of a move, joined by the name on
    // their range starts and not by id. The last has an inserted paragraph mark and format changes
    // on the paragraph and on its run.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"d1\"><w:r><w:t>new</w:t></w:r>"
        "<w:del w:id=\"2\" w:author=\"Bob\"><w:r><w:delText>both</w:delText></w:r></w:del></w:ins>"
        "<w:ins w:id=\"3\" w:author=\"Ann\" w:date=\"d1\"><w:r><w:t>again</w:t></w:r></w:ins></w:p>"
        "<w:p><w:moveFromRangeStart w:id=\"5\" w:name=\"move1\"/><w:moveFrom w:id=\"6\" w:author=\"C\"><w:r><w:t>moved</w:t></w:r></w:moveFrom>"
        "<w:moveFromRangeEnd w:id=\"5\"/></w:p>"
        "<w:p><w:moveToRangeStart w:id=\"7\" w:name=\"move1\"/><w:moveTo w:id=\"8\" w:author=\"C\"><w:r><w:t>moved</w:t></w:r></w:moveTo>"
        "<w:moveToRangeEnd w:id=\"7\"/></w:p>"
        "<w:p><w:pPr><w:rPr><w:ins w:id=\"9\" w:author=\"Ann\" w:date=\"d1\"/></w:rPr>"
        "<w:pPrChange w:id=\"10\" w:author=\"Z\"/></w:pPr><w:r><w:rPr><w:b/><w:rPrChange w:id=\"11\" w:author=\"Z\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>f</w:t></w:r></w:p>"));
    const auto& revs = *doc.revisions;
    const auto& p0 = para(doc.body, 0);
    ASSERT_EQ(p0.runs().size(), 3u);
    auto ins = p0.runs()[0].props->ins;
    ASSERT_TRUE(ins);
    EXPECT_EQ(revs[*ins].kind, doc::RevisionKind::Insert);
    EXPECT_EQ(revs[*ins].author, "Ann");
    // The text inside both elements carries both revisions at once: Ann's insertion and Bob's
    // deletion.
    EXPECT_EQ(p0.runs()[1].props->ins, ins);
    ASSERT_TRUE(p0.runs()[1].props->del);
    EXPECT_EQ(revs[*p0.runs()[1].props->del].author, "Bob");
    // The same author and date share one revision record.
    EXPECT_EQ(p0.runs()[2].props->ins, ins);
    const auto& from = *para(doc.body, 1).runs()[0].props;
    const auto& to = *para(doc.body, 2).runs()[0].props;
    // A move has no mark of its own on the run: the source reads as a deletion and the target as
    // an insertion. The shared move_name is what ties the two together.
    ASSERT_TRUE(from.del && to.ins);
    EXPECT_EQ(revs[*from.del].move_name, "move1");
    EXPECT_EQ(revs[*to.ins].move_name, "move1");
    const auto& p3 = para(doc.body, 3);
    // The mark was inserted by the same author on the same date as the text in the first
    // paragraph, so it shares that record even across paragraphs.
    EXPECT_EQ(p3.mark().ins, ins);
    ASSERT_TRUE(p3.props().fmtChange);
    // The change lists no earlier properties, which means that the paragraph had the defaults
    // before.
    EXPECT_EQ(p3.props().fmtChange->old, doc::ParaProps{});
    ASSERT_TRUE(p3.runs()[0].props->fmtChange);
    // The old properties hold the italic from inside the change, while the bold beside it is the
    // run's present format.
    EXPECT_EQ(p3.runs()[0].props->fmtChange->old.italic, true);
    EXPECT_EQ(revs[p3.runs()[0].props->fmtChange->rev].kind, doc::RevisionKind::Format);
}

TEST(ReadDocx, MoveNamesNeedBothHalves)
{
    // Only the source half of the move exists here. The text still counts as deleted, but the name
    // is dropped, as there is no other half for it to lead to.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:moveFromRangeStart w:id=\"5\" w:name=\"lonely\"/><w:moveFrom w:id=\"6\" w:author=\"C\"><w:r><w:t>x</w:t></w:r></w:moveFrom>"
        "<w:moveFromRangeEnd w:id=\"5\"/></w:p>"));
    auto del = para(doc.body, 0).runs()[0].props->del;
    ASSERT_TRUE(del);
    EXPECT_FALSE((*doc.revisions)[*del].move_name);
}

}  // namespace
}
