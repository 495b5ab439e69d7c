/*
 * Checks how citation data is kept in a document. The first tests write preference text with
 * doc_data_write, inspect the custom properties it leaves and read the text back with
 * doc_data_read. One test covers the step between a field's bare code and its full instruction.
 * The last builds a body and its notes from small pieces and compares the order and note numbers
 * that collect_citation_fields reports; the notes must exist first, because the body refers to
 * them by id.
 */
#include "zotero/fields.h"

#include "base/utf8.h"
#include "doc/construct.h"

#include <gtest/gtest.h>

namespace calvera::zotero {
namespace {

TEST(CitationDocumentData, ChunksOf255CharactersReadBackWhole)
{
    doc::Document document = doc::new_document();
    // Two-byte characters, so that a chunk of 255 characters is 510 bytes.
    std::string data;
    // 600 characters make 1200 bytes. Cut by characters they give 255 + 255 + 90, hence three
    // properties; cut by bytes they would give five.
    for (int i = 0; i < 600; ++i)
        data += "é";
    doc_data_write(document, data);
    ASSERT_EQ(document.customProps->size(), 3u);
    EXPECT_EQ((*document.customProps)[0].name, "ZOTERO_PREF_1");
    EXPECT_EQ(base::utf8::scalar_count((*document.customProps)[0].value), 255u);
    EXPECT_EQ((*document.customProps)[0].value.size(), 510u);
    EXPECT_EQ(base::utf8::scalar_count((*document.customProps)[2].value), 90u);
    EXPECT_EQ((*document.customProps)[2].kind, "lpwstr");
    EXPECT_EQ(doc_data_read(document), data);
    // Writing empty text leaves no property behind, not one with an empty value.
    doc_data_write(document, "");
    EXPECT_TRUE(document.customProps->empty());
}

// The name is matched without regard to case, so the lower-case first piece is found. Number 2 is
// absent, which ends the chain before "three" is reached.
TEST(CitationDocumentData, ReadsTheChainUntilAGapInAnyCase)
{
    doc::Document document = doc::new_document();
    doc::set_custom_prop(document, "zotero_pref_1", "one");
    doc::set_custom_prop(document, "ZOTERO_PREF_3", "three");
    EXPECT_EQ(doc_data_read(document), "one");
}

TEST(CitationDocumentData, FieldTypeIsStoredAsFieldAndShownAsReferenceMark)
{
    doc::Document document = doc::new_document();
    // The mixed input shows that the mapping is one-way per direction: a write turns each
    // ReferenceMark into Field, a read turns each Field into ReferenceMark. Text that held Field
    // to begin with therefore does not come back unchanged.
    doc_data_write(document, R"(<p name="fieldType" value="ReferenceMark"/><p name="fieldType" value="Field"/>)");
    EXPECT_EQ((*document.customProps)[0].value,
              R"(<p name="fieldType" value="Field"/><p name="fieldType" value="Field"/>)");
    EXPECT_EQ(doc_data_read(document),
              R"(<p name="fieldType" value="ReferenceMark"/><p name="fieldType" value="ReferenceMark"/>)");
}

TEST(CitationDocumentData, AWriteReplacesOnlyItsOwnProperties)
{
    struct Case {
        std::string_view name;
        bool ours;
    };
    // The part after the prefix must be a number that fits 64 unsigned bits. A plus sign and
    // leading zeros pass; no digits, a trailing letter, a minus sign and 18446744073709551616, one
    // more than the largest value, do not.
    const Case cases[] = {
        {"ZOTERO_PREF_1", true},  {"zotero_pref_7", true},      {"ZOTERO_PREF_+2", true},
        {"ZOTERO_PREF_007", true}, {"ZOTERO_PREF_", false},     {"ZOTERO_PREF_2a", false},
        {"ZOTERO_PREF_-1", false}, {"ZOTERO_PREF_18446744073709551616", false}, {"Other", false},
    };
    doc::Document document = doc::new_document();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_citation_pref_name(c.name), c.ours);
        document.customProps.make_mut().push_back(doc::CustomProp{std::string(c.name), "lpwstr", "v"});
    }
    doc_data_write(document, "new");
    std::vector<std::string> names;
    for (const auto& prop : *document.customProps)
        names.push_back(prop.name);
    // The four names that count as ours are gone, the other five keep their order, and the new
    // piece is appended after them as number 1.
    EXPECT_EQ(names, (std::vector<std::string>{"ZOTERO_PREF_", "ZOTERO_PREF_2a", "ZOTERO_PREF_-1",
                                               "ZOTERO_PREF_18446744073709551616", "Other", "ZOTERO_PREF_1"}));
}

TEST(CitationFieldCode, OnlyThePrefixAtTheVeryStartCounts)
{
    // Blanks around the code are dropped, and the prefix may be in any case, but a blank in front
    // of the prefix makes the field a foreign one.
    EXPECT_EQ(citation_field_code("ADDIN ZOTERO_ITEM CSL_CITATION {} "), "ITEM CSL_CITATION {}");
    EXPECT_EQ(citation_field_code("addin zotero_  BIBL {}"), "BIBL {}");
    EXPECT_EQ(citation_field_code(" ADDIN ZOTERO_ITEM"), std::nullopt);
    EXPECT_EQ(citation_field_code("ADDIN EN.CITE"), std::nullopt);
    EXPECT_EQ(citation_field_instruction("  BIBL {}\n"), "ADDIN ZOTERO_BIBL {}");
}

// A body paragraph holding the given pieces: text, whole citation fields, note references.
struct Piece {
    enum Kind { Text, Field, Note, OtherField } kind;
    std::string text;
    std::uint32_t note = 0;
    doc::NoteKind note_kind = doc::NoteKind::Footnote;
    std::string custom;
};

Piece text(std::string t) { return Piece{Piece::Text, std::move(t), 0, doc::NoteKind::Footnote, ""}; }
Piece field(std::string code) { return Piece{Piece::Field, std::move(code), 0, doc::NoteKind::Footnote, ""}; }
Piece other_field(std::string instr) { return Piece{Piece::OtherField, std::move(instr), 0, doc::NoteKind::Footnote, ""}; }
Piece note(std::uint32_t id, doc::NoteKind kind = doc::NoteKind::Footnote, std::string custom = "")
{
    return Piece{Piece::Note, "", id, kind, std::move(custom)};
}

// Appends the pieces in order. A field becomes a start object, the result text "x" and an end
// object; the end of the text is read again before each step because objects take up room in it
// too.
doc::Paragraph paragraph_of(const std::vector<Piece>& pieces)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    for (const Piece& piece : pieces) {
        const auto at = paragraph.text().size();
        if (piece.kind == Piece::Text) {
            (void)doc::insert_text_in_paragraph(paragraph, at, piece.text, {});
        } else if (piece.kind == Piece::Field || piece.kind == Piece::OtherField) {
            // OtherField passes its instruction through untouched, which lets a test place a near
            // miss such as a prefix after a blank.
            const std::string instr = piece.kind == Piece::Field ? "ADDIN ZOTERO_" + piece.text : piece.text;
            (void)doc::insert_object_in_paragraph(paragraph, at, doc::InlineObject::FieldStart{instr}, {});
            (void)doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), "x", {});
            (void)doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), doc::InlineObject::FieldEnd{}, {});
        } else {
            (void)doc::insert_object_in_paragraph(
                paragraph, at, doc::InlineObject::NoteRef{piece.note_kind, piece.note, piece.custom}, {});
        }
    }
    return paragraph;
}

// The returned id is what a note piece in the body must carry to point at this note.
std::uint32_t add_note(doc::Document& document, doc::PartKind kind, const std::vector<Piece>& pieces)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(paragraph_of(pieces))));
    return doc::add_part(document, kind, std::move(blocks)).value();
}

std::vector<std::pair<std::string, std::uint32_t>> enumerated(const doc::Document& document)
{
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const auto& field : collect_citation_fields(document))
        out.emplace_back(field.code, field.note_index);
    return out;
}

TEST(CitationFieldEnumeration, NoteFieldsStandWhereTheirMarksAreWithTheNoteNumber)
{
    doc::Document document = doc::new_document();
    const std::uint32_t custom = add_note(document, doc::PartKind::Footnote, {field("B")});
    const std::uint32_t second = add_note(document, doc::PartKind::Footnote, {field("C")});
    const std::uint32_t third = add_note(document, doc::PartKind::Footnote, {});
    const std::uint32_t end = add_note(document, doc::PartKind::Endnote, {field("E"), field("F")});
    // Empties the body first, so that the paragraph below is its only block.
    document.body.clear();
    document.body.push_back(doc::share_block(doc::Block(paragraph_of({
        field("A"),
        note(custom, doc::NoteKind::Footnote, "*"),
        text(" and "),
        note(second),
        note(third),
        field("D"),
        note(end, doc::NoteKind::Endnote),
        other_field("PAGE"),
        other_field(" ADDIN ZOTERO_G"),
    }))));
    // A custom mark does not count, so both footnotes with fields are note 1; the endnote has its own count.
    EXPECT_EQ(enumerated(document), (std::vector<std::pair<std::string, std::uint32_t>>{
                                        {"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}, {"E", 1}, {"F", 1}}));
}

}
}
