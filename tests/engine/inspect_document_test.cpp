/*
 * Checks `file.inspect`, which reports hidden text and personal properties and removes the kinds
 * named in `remove`, along with the two scans `scan_hidden_text` and `find_uninspectable_hidden`,
 * called directly. Documents are put together by hand: the helpers hide byte ranges or paragraph
 * marks, and objects such as note references and bookmarks are inserted one at a time. An inline
 * object takes three bytes of its paragraph, which explains many of the offsets. Without `remove`
 * the command must leave the document equal to what it was.
 */
#include "engine/cmd/file/inspect_document.h"

#include "caret_fixtures.h"
#include "doc/inline_object.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"
#include "doc/table.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Hides bytes `a` up to but not including `b`. `bold` gives the range a different formatting from
// its neighbour, so that two adjoining hidden ranges don't share the same properties.
void hide(doc::Document& document, std::uint32_t block, std::uint64_t a, std::uint64_t b, bool bold = false)
{
    auto& paragraph = *doc::make_block_mut(document.body[block]).paragraph();
    MUST(doc::apply_char_props(paragraph, a, b, [&](doc::CharProps& p) {
        p.hidden = true;
        if (bold)
            p.bold = true;
    }));
}

// The paragraph mark has properties of its own, so hiding all the text leaves the mark visible. A
// paragraph is hidden as a whole only when both are.
void hide_mark(doc::Document& document, std::uint32_t block)
{
    auto edit = doc::make_block_mut(document.body[block]).paragraph()->edit();
    edit.mark().hidden = true;
}

// Tables are skipped, so positions in the result match block numbers only in a body made of
// paragraphs alone.
std::vector<std::string> body_texts(const doc::Document& document)
{
    std::vector<std::string> out;
    for (const auto& block : document.body)
        if (const auto* paragraph = block->paragraph())
            out.push_back(paragraph->text());
    return out;
}

TEST(InspectDocument, ReportsWithoutChangingAnything)
{
    doc::Document document = document_of({{"Visible secret text"}, {"end"}});
    // "secret" lies at bytes 8 to 14 and is hidden in two halves. The report must join them into
    // one entry.
    hide(document, 0, 8, 11);
    hide(document, 0, 11, 14, true);  // formatted differently, still one stretch
    document.core.make_mut().title = "Only a title";
    auto session = session_at(document, body_pos(0, 0));
    const json::Value result = run(session, "file.inspect");
    const json::Value& found = *result.get("found");
    EXPECT_EQ(found.get("hiddenCount")->u64(), 1u);
    EXPECT_EQ(*found.get("hidden")->at(0), json::Value::object({{"story", "body"}, {"text", "secret"}}));
    EXPECT_FALSE(found.get("properties")->boolean()) << "a title names nobody";
    EXPECT_FALSE(found.get("truncated")->boolean());
    EXPECT_EQ(found.get("comments")->u64(), 0u);
    EXPECT_EQ(*result.get("removed"), json::Value::array());
    EXPECT_EQ(*result.get("residual"), json::Value::array());
    EXPECT_EQ(*result.get("removedNotes"), json::Value::array());
    // Compares the whole document, so any change made while inspecting would show, not just one to
    // the text.
    EXPECT_EQ(session.document, document);
}

TEST(InspectDocument, HiddenParagraphsGoWithTheirMarkOnlyWhereThatIsSound)
{
    // A hidden paragraph in the middle goes whole; the same as the last block loses only its text.
    doc::Document document = document_of({{"keep"}, {"gone"}, {"last"}});
    hide(document, 1, 0, 4);
    hide_mark(document, 1);
    hide(document, 2, 0, 4);
    hide_mark(document, 2);
    // The caret stands at the end of the last block, in text that is about to go, and that block
    // moves from index 2 to 1 when "gone" disappears.
    auto session = session_at(document, body_pos(2, 4));
    const json::Value result = run(session, "file.inspect", json::Value::object({{"remove", json::Value::array({"hidden"})}}));
    // The last block stays as an empty paragraph. Its mark is still hidden, but that isn't
    // reported as residual.
    EXPECT_EQ(body_texts(session.document), (std::vector<std::string>{"keep", ""}));
    EXPECT_EQ(*result.get("residual"), json::Value::array());

    // A hidden paragraph of a bookmark alone, as the last block, is nothing to report.
    doc::Document marked = document_of({{"text"}, {""}});
    auto para = paragraph({""});
    // Both go in at offset 0, so the end is inserted first and the start then lands before it.
    MUST(doc::insert_object_in_paragraph(para, 0, doc::InlineObject{doc::InlineObject::BookmarkEnd{}}, {}));
    MUST(doc::insert_object_in_paragraph(para, 0, doc::InlineObject{doc::InlineObject::BookmarkStart{}}, {}));
    marked.body[1] = doc::share_block(doc::Block(std::move(para)));
    // Two bookmark objects of three bytes each make up the six bytes hidden here.
    hide(marked, 1, 0, 6);
    hide_mark(marked, 1);
    EXPECT_TRUE(scan_hidden_text(marked).empty());
}

TEST(InspectDocument, RemovesInTheOrderAskedAndDropsNotesOnlyHiddenTextReferred)
{
    doc::Document document = document_of({{"Text and notes"}, {"end"}});
    // Note 5 will be referred to only from hidden text, note 6 from visible text as well. The
    // blanks around the text of note 5 show that the report trims it.
    for (std::uint32_t id : {5u, 6u}) {
        doc::Part note;
        note.kind = doc::PartKind::Footnote;
        note.blocks = blocks_of({{id == 5 ? " The hidden note. " : "Kept note"}});
        document.parts.make_mut().insert_or_assign(id, std::move(note));
    }
    auto para = paragraph({"Text and notes"});
    // The reference at the end, offset 14, goes in first so that offset 4 still means "after Text"
    // for the other two. Those end up as 6 followed by 5, at bytes 4 to 10.
    MUST(doc::insert_object_in_paragraph(para, 14, doc::InlineObject{doc::InlineObject::NoteRef{doc::NoteKind::Footnote, 6, {}}}, {}));
    MUST(doc::insert_object_in_paragraph(para, 4, doc::InlineObject{doc::InlineObject::NoteRef{doc::NoteKind::Footnote, 5, {}}}, {}));
    MUST(doc::insert_object_in_paragraph(para, 4, doc::InlineObject{doc::InlineObject::NoteRef{doc::NoteKind::Footnote, 6, {}}}, {}));
    document.body[0] = doc::share_block(doc::Block(std::move(para)));
    hide(document, 0, 4, 10);  // both references after "Text", one of them to a note seen elsewhere too
    document.core.make_mut().title = "Report";
    document.core.make_mut().creator = "A. Writer";
    auto session = session_at(document, body_pos(0, 0));
    const json::Value result = run(session, "file.inspect",
                                   json::Value::object({{"remove", json::Value::array({"properties", "hidden", "bogus", 7})}}));
    // The strings come back in the order asked, including the unknown "bogus", while the number 7
    // is dropped.
    EXPECT_EQ(*result.get("removed"), json::Value::array({"properties", "hidden", "bogus"}));
    // `found` describes the document before the removal: the creator makes this true, though it
    // has been cleared by the time the answer is read.
    EXPECT_TRUE(result.get("found")->get("properties")->boolean());
    EXPECT_EQ(*result.get("removedNotes"),
              json::Value::array({json::Value::object({{"kind", "footnote"}, {"part", 5}, {"text", "The hidden note."}})}));
    // Note 5 lost its only reference and goes with it. Note 6 is still referred to at the end of
    // the paragraph, so its part has to stay.
    EXPECT_FALSE(session.document.parts->contains(5));
    EXPECT_TRUE(session.document.parts->contains(6));
    EXPECT_EQ(session.document.core->title, "Report");
    EXPECT_TRUE(session.document.core->creator.empty());
    // One undo step takes all of it back.
    run(session, "edit.undo");
    EXPECT_TRUE(session.document.parts->contains(5));
    EXPECT_EQ(session.document.core->creator, "A. Writer");
}

TEST(InspectDocument, ListsAtMostAThousandStretches)
{
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "ab";
    doc::Document document = document_of({{text}, {"end"}});
    // Hides the "a" of each pair. The visible "b" between them keeps the stretches from being
    // joined, which makes 1500 of them.
    for (std::uint64_t i = 0; i < 1500; ++i)
        hide(document, 0, 2 * i, 2 * i + 1);
    auto session = session_at(document, body_pos(0, 0));
    const json::Value found = *run(session, "file.inspect").get("found");
    // The count is the full number even though the list stops at 1000; `truncated` tells the two
    // apart.
    EXPECT_EQ(found.get("hiddenCount")->u64(), 1500u);
    EXPECT_EQ(found.get("hidden")->as_array()->size(), 1000u);
    EXPECT_TRUE(found.get("truncated")->boolean());
}

TEST(InspectDocument, NamesWhatItCannotReach)
{
    doc::Document document = document_of({{"x"}, {"y"}});
    EXPECT_TRUE(find_uninspectable_hidden(document).empty());

    // Markup kept as raw XML, with a run that `w:vanish` hides. That text isn't in the paragraph,
    // so it can only be named, not removed.
    doc::InlineObject::Opaque opaque;
    opaque.format = "docx";
    opaque.xml = "<w:r><w:rPr><w:vanish/></w:rPr><w:t>old</w:t></w:r>";
    auto para = paragraph({"x"});
    MUST(doc::insert_object_in_paragraph(para, 1, doc::InlineObject{opaque}, {}));
    document.body[0] = doc::share_block(doc::Block(std::move(para)));

    doc::Style style;
    style.id = "Secretive";
    style.kind = doc::StyleKind::Table;
    doc::TableStyleParts parts;
    // Hides the text of header cells through the style alone; the cell itself has no hidden
    // property to find.
    parts.headerChr.hidden = true;
    style.table = base::Box<doc::TableStyleParts>(std::move(parts));
    document.styles.make_mut().styles.push_back(style);
    doc::Block table = table_of({"cell"});
    table.table()->props.style = "Secretive";
    // The table becomes block 0 and moves the paragraph with the opaque object to block 1, the
    // index `hide` uses below.
    document.body.insert(document.body.begin(), doc::share_block(std::move(table)));

    const auto findings = find_uninspectable_hidden(document);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].get("object")->str(), "opaque") << "a story's objects come before its tables";
    EXPECT_EQ(findings[0].get("format")->str(), "docx");
    EXPECT_EQ(findings[1], json::Value::object({{"story", "body"},
                                                {"object", "table"},
                                                {"style", "Secretive"},
                                                {"reason", "text hidden by a table style isn't inspected or removed"}}));
    // Four bytes cover the "x" and the three-byte object. Only the table is left to report.
    hide(document, 1, 0, 4);  // the object now lies in hidden text, which the scan itself removes
    EXPECT_EQ(find_uninspectable_hidden(document).size(), 1u);
}

}
}
