/*
 * Checks how footnote and endnote references are written in the body, how the notes part is
 * numbered to match, and what survives reading the package back. The tests share a document whose
 * footnotes are stored under 10 and 11, while the written ids start again from 1. Body and notes
 * part are searched separately, because a reference only works when both carry the same written
 * id. The last test goes through the full write and read and compares objects and visible text.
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

// Wraps plain text as a one-paragraph block list, the form in which a note keeps its content.
doc::BlockList story(std::string_view text)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::paragraph_from_text(text, {})));
    return blocks;
}

// The keys 10 and 11 are the ids a NoteRef carries. They lie well away from the written ids, so a
// test can tell a renumbered note from one whose key was merely copied.
doc::Document with_notes(const std::vector<Item>& items)
{
    doc::Document d = document_of(items);
    auto& parts = d.parts.make_mut();
    parts.insert_or_assign(10, doc::Part{doc::PartKind::Footnote, story("first note"), {}});
    parts.insert_or_assign(11, doc::Part{doc::PartKind::Footnote, story("second note"), {}});
    return d;
}

TEST(WriteInline, FootnotesAreNumberedInOrderOfFirstReference)
{
    // The order of reference is 11, 10, 11. Note 11 comes first and gets 1, note 10 gets 2, and
    // the repeated 11 must reuse 1 instead of taking 3.
    const doc::Document d = with_notes({"a", IO{IO::NoteRef{doc::NoteKind::Footnote, 11, ""}}, "b",
                                        IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}},
                                        IO{IO::NoteRef{doc::NoteKind::Footnote, 11, ""}}});
    const std::string body = body_xml(d);
    EXPECT_TRUE(contains(body, "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference "
                               "w:id=\"1\"/></w:r>"))
        << body;
    EXPECT_TRUE(contains(body, "<w:footnoteReference w:id=\"2\"/></w:r><w:r><w:rPr><w:vertAlign "
                               "w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/>"));
    const std::string notes = part_text(d, "word/footnotes.xml");
    // The names follow the notes' texts, not their places: "second note" has the written id 1 and
    // must stand before "first note" with id 2.
    const auto second = notes.find("<w:footnote w:id=\"1\">");
    const auto first = notes.find("<w:footnote w:id=\"2\">");
    ASSERT_NE(second, std::string::npos) << notes;
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
    EXPECT_TRUE(contains(notes.substr(second), "<w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\">second note"));
    // The separator takes a negative id, which leaves 1 free for the first ordinary note.
    EXPECT_TRUE(contains(notes, "<w:footnote w:type=\"separator\" w:id=\"-1\">"));
}

TEST(WriteInline, ContinuationNoticeMovesNoteIdsOn)
{
    doc::Document d = with_notes({IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}});
    // The notice is itself written as a note with id 1, so note 10 moves on to 2, and the
    // reference in the body must move with it.
    d.footnoteSeparators.continuationNotice = story("continued");
    EXPECT_TRUE(contains(body_xml(d), "<w:footnoteReference w:id=\"2\"/>"));
    const std::string notes = part_text(d, "word/footnotes.xml");
    EXPECT_TRUE(contains(notes, "<w:footnote w:type=\"continuationNotice\" w:id=\"1\">"));
    EXPECT_TRUE(contains(notes, "<w:footnote w:id=\"2\"><w:p>"));
}

// A custom mark is written as text in the same run as the reference, with a flag announcing it. A
// run with its own character style does not get the superscript that an unstyled reference
// receives. In the endnote case the element name follows the kind held by the reference, although
// part 10 is stored as a footnote.
TEST(WriteInline, NoteReferenceMarks)
{
    struct Case {
        const char* what;
        IO::NoteRef ref;
        doc::CharProps props;
        std::string_view expected;
    };
    doc::CharProps styled;
    styled.style = "FootnoteReference";
    // A vector rather than an array: GCC's optimiser reads the array's strings as uninitialised.
    const std::vector<Case> cases = {
        {"custom mark", {doc::NoteKind::Footnote, 10, "*"}, {},
         "<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t xml:space=\"preserve\">*</w:t></w:r>"},
        {"own character style", {doc::NoteKind::Footnote, 10, ""}, styled,
         "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>"},
        {"endnote", {doc::NoteKind::Endnote, 10, ""}, {}, "<w:endnoteReference w:id=\"1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d = with_notes({});
        // with_notes takes no character properties, so its paragraph is swapped for one that
        // carries those of the case.
        d.body[0] = doc::share_block(paragraph_of({"a", IO{c.ref}}, c.props));
        const std::string xml = body_xml(d);
        EXPECT_TRUE(contains(xml, c.expected)) << xml;
    }
}

TEST(WriteInline, NoteReferenceInsideItsOwnNoteWritesTheMarkThere)
{
    // The reference in the body is what gives the note its written id 1; the ones inside the note
    // point back at the note itself.
    doc::Document d = with_notes({IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}});
    doc::BlockList note;
    note.push_back(doc::share_block(paragraph_of({"see ", IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}, " and ",
                                                  IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}})));
    d.parts.make_mut().insert_or_assign(10, doc::Part{doc::PartKind::Footnote, std::move(note), {}});
    const std::string notes = part_text(d, "word/footnotes.xml");
    // The first inner reference becomes the note's own mark, after "see " and not at the front of
    // the note. The second one leaves nothing behind, so the paragraph ends right after " and ".
    EXPECT_TRUE(contains(notes, "<w:footnote w:id=\"1\"><w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r>"
                                "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t "
                                "xml:space=\"preserve\"> and </w:t></w:r></w:p>"))
        << notes;
}

TEST(WriteInline, FieldsBookmarksAndNotesReadBack)
{
    // Kept in a variable so that the field read back can be compared as a whole, with its
    // instruction, empty result and flags.
    const IO entry{IO::Field{"XE \"here\"", "", false, false, false, {}}};
    doc::Document d = with_notes({"See ", IO{IO::BookmarkStart{"mark"}}, "here", IO{IO::BookmarkEnd{"mark"}}, entry,
                                  IO{IO::Field{"PAGE", "12", false, false, false, {}}},
                                  IO{IO::NoteRef{doc::NoteKind::Footnote, 10, ""}}});
    const doc::Document back = read_docx(write_docx(d).value()).value();
    const doc::Paragraph& para = *back.body[0]->paragraph();
    std::vector<doc::InlineObjectKind> kinds;
    for (const IO& object : para.objects())
        kinds.push_back(object.kind());
    // Both fields must return as single Field objects, not as separate start and end marks. This
    // order also fixes the positions used below, 2 for the index entry and 4 for the note.
    EXPECT_EQ(kinds, (std::vector<doc::InlineObjectKind>{
                         doc::InlineObjectKind::BookmarkStart, doc::InlineObjectKind::BookmarkEnd,
                         doc::InlineObjectKind::Field, doc::InlineObjectKind::Field, doc::InlineObjectKind::NoteRef}));
    EXPECT_EQ(para.objects()[2], entry);
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef{}, doc::PlainTextMode::Visible),
              doc::story_plain_text(d, doc::StoryRef{}, doc::PlainTextMode::Visible));
    // The note may have another id after reading, so its text is looked up through the id the
    // reference now holds.
    const auto* ref = std::get_if<IO::NoteRef>(&para.objects()[4].value);
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(back.parts->contains(ref->id));
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef::part(ref->id), doc::PlainTextMode::Visible), "first note");
}

}  // namespace
}
