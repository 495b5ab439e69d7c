/*
 * Drives the Zotero bridge in-process: a test places the caret in a two-paragraph session, sends
 * calls through bridge_handle_call, and compares the reply text, the document and the undo stack.
 * Both fixtures keep one session, one BridgeState and one recording host for a test, so field ids
 * and transaction counts build up from call to call. Application_getActiveDocument opens a
 * transaction, and the edits that follow it share one undo step until it is called again. Offsets
 * are bytes in a paragraph's text, where a field marker or a note mark takes three.
 */
#include "bridge_support.h"

#include "zotero/bridge.h"

#include "doc/edit/edit.h"
#include "doc/styles/style_sheet.h"

#include <gtest/gtest.h>

namespace calvera::zotero {
namespace {

using test::body;
using test::field_texts;
using test::make_call;
using test::reply_text;

// Fixture for single calls and what they leave in the document. GoogleTest builds a new one per
// test, so ids and transaction numbers start at 1 each time.
class BridgeDispatch : public ::testing::Test {
protected:
    // Goes through the same entry point as a live session but skips sockets and JSON parsing, so
    // the arguments arrive exactly as the test builds them.
    CitationReply call(std::string method, std::vector<json::Value> args = {})
    {
        return bridge_handle_call(state, session, host, make_call(std::move(method), std::move(args)));
    }
    // Inserts a field at the caret and gives it a code and a text, as the manager does.
    std::uint64_t add_field(std::string code, std::string text, std::int64_t note_type = 0)
    {
        // The arguments are the document id, the field type and the note type: 0 puts the field in
        // the text, 1 in a new footnote. Success is a triple of id, code and note index.
        const auto inserted = call("Document_insertField", {json::Value(1), json::Value("Field"), json::Value(note_type)});
        const auto* triple = std::get_if<json::Value>(&inserted);
        // An error reply holds a different alternative of the variant, so get_if gives null and
        // the message prints the reply instead.
        EXPECT_TRUE(triple && triple->is_array()) << reply_text(inserted);
        // EXPECT_TRUE records the failure but carries on, so this guard keeps the next lines from
        // dereferencing null. The id 0 it returns is never a field's id in these tests.
        if (!triple || !triple->is_array())
            return 0;
        const std::uint64_t id = triple->at(0)->u64();
        // Both setters answer null on success; comparing the text makes an ERR reply show up here,
        // not later in the test.
        EXPECT_EQ(reply_text(call("Field_setCode", {json::Value(1), json::Value(id), json::Value(code)})), "null");
        EXPECT_EQ(reply_text(call("Field_setText", {json::Value(1), json::Value(id), json::Value(text), false})), "null");
        return id;
    }
    // Opens a transaction, which the undo checks depend on. The reply is dropped because another
    // test covers it.
    void begin() { (void)call("Application_getActiveDocument", {json::Value(3)}); }

    // Block 0 is "Alpha beta." with 11 bytes and block 1 is "Gamma delta." with 12; the offsets in
    // the tests count from these.
    engine::Session session = engine::session_new(doc::document_from_plain_text("Alpha beta.\nGamma delta."));
    BridgeState state;
    test::RecordingHost host;
};

TEST_F(BridgeDispatch, UnknownMethodsAndDocumentTransferAreRefused)
{
    // A full copy, so the comparison at the end catches a change anywhere in the document.
    const doc::Document before = session.document;
    EXPECT_EQ(reply_text(call("Field_frobnicate")), "ERR:Norvel Calvera doesn't support Field_frobnicate");
    // The protocol's name is Document_complete. Method names match by exact case, so the
    // lower-case spelling is as unknown as an invented one.
    EXPECT_EQ(reply_text(call("document_complete")), "ERR:Norvel Calvera doesn't support document_complete");
    EXPECT_EQ(reply_text(call("Document_exportDocument")),
              "ERR:Norvel Calvera doesn't support Zotero's document transfer; the citations are already stored the "
              "way Word keeps them");
    EXPECT_EQ(session.document, before);
    // A refused call must not leave an empty step for the user to undo.
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST_F(BridgeDispatch, ActiveDocumentClampsTheVersionAndCountsTransactions)
{
    // The reply is the version agreed on, then the transaction number. A request for 7 comes down
    // to 3, while 0 and -5 go up to 1.
    EXPECT_EQ(reply_text(call("Application_getActiveDocument", {json::Value(7)})), "[3,1]");
    EXPECT_EQ(reply_text(call("Application_getActiveDocument", {json::Value(0)})), "[1,2]");
    EXPECT_EQ(reply_text(call("Application_getActiveDocument", {json::Value(-5)})), "[1,3]");
    // With no argument the version is 3, and the transaction number still goes up.
    EXPECT_EQ(reply_text(call("Application_getActiveDocument")), "[3,4]");
}

TEST_F(BridgeDispatch, FieldIdArgumentsAreReadAsTheProtocolWritesThem)
{
    begin();
    session.selection = engine::selection_caret(body(0, 5));
    const std::uint64_t id = add_field("CSL_CITATION {}", "(A)");
    // The cases below assume id 1, so the test stops here if the field got another.
    ASSERT_EQ(id, 1u);
    struct Case {
        json::Value id;
        std::string reply;
    };
    // Text is trimmed and must then be a number as a whole, so " 1 " works and "7a" doesn't.
    // Fractions are cut, not rounded: 1.9 finds field 1 and 12.9 looks for 12. True counts as 1.
    // Null is not a number, while -1 is one but can't be an id.
    const Case cases[] = {
        {json::Value(" 1 "), R"x("(A)")x"},
        {json::Value(1.9), R"x("(A)")x"},
        {json::Value(true), R"x("(A)")x"},
        {json::Value("7a"), "ERR:Field_getText: argument 2 is not a number"},
        {json::Value("+"), "ERR:Field_getText: argument 2 is not a number"},
        {json::Value(""), "ERR:Field_getText: argument 2 is not a number"},
        {json::Value(), "ERR:Field_getText: argument 2 is not a number"},
        {json::Value(-1), "ERR:Field_getText: bad field id"},
        {json::Value(12.9), "ERR:no field with id 12"},
    };
    for (const auto& c : cases) {
        // Names the id under test when a case in the loop fails.
        SCOPED_TRACE(c.id.to_compact());
        EXPECT_EQ(reply_text(call("Field_getText", {json::Value(1), c.id})), c.reply);
    }
    // An argument left out has its own message, distinct from a null passed in its place.
    EXPECT_EQ(reply_text(call("Field_getText", {json::Value(1)})), "ERR:Field_getText: missing argument 2");
}

TEST_F(BridgeDispatch, InsertingPutsMarkersAndPlaceholderAtTheCaretAsOneUndoStep)
{
    begin();
    const doc::Document before = session.document;
    session.selection = engine::selection_caret(body(0, 5));
    const auto reply = call("Document_insertField", {json::Value(1), json::Value("Field"), json::Value(0)});
    // The code is empty until Field_setCode gives one; the field already has its id.
    EXPECT_EQ(reply_text(reply), R"([1,"",0])");
    const doc::Paragraph& paragraph = *doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
    // The 16 bytes are a 3-byte start marker, the 10 bytes of "{Citation}" and a 3-byte end
    // marker.
    EXPECT_EQ(paragraph.text().size(), std::string("Alpha beta.").size() + 16);
    // The caret ends behind the end marker, at 5 + 16 = 21, so text typed next stays out of the
    // citation.
    EXPECT_EQ(session.selection.focus, body(0, 5 + 16));
    EXPECT_EQ(field_texts(session.document), (std::vector<test::FieldText>{{"", "{Citation}", 0}}));
    (void)call("Field_setCode", {json::Value(1), json::Value(1), json::Value("  CSL_CITATION {\"a\":1}  ")});
    // The start marker sits where the caret was, and its object holds the field's instruction.
    const auto* start = doc::object_at(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0}), 5);
    ASSERT_TRUE(start);
    // The spaces around the code are trimmed and the "ADDIN ZOTERO_" prefix goes in front, while
    // the code itself stays as sent.
    EXPECT_EQ(std::get<doc::InlineObject::FieldStart>(start->value).instr, "ADDIN ZOTERO_CSL_CITATION {\"a\":1}");
    // Inserting and setting the code are two calls in one transaction, so they make one step.
    ASSERT_EQ(session.undo_stack.size(), 1u);
    EXPECT_EQ(session.undo_stack.back()->label, "Zotero");
    // The undo runs on a copy of the session and must bring back the whole document, markers
    // included.
    EXPECT_EQ(test::undone(session), before);
}

TEST_F(BridgeDispatch, ACitationIntoANewFootnoteJoinsTheSameUndoStep)
{
    begin();
    const doc::Document before = session.document;
    session.selection = engine::selection_caret(body(1, 5));
    // Note type 1 makes the footnote and puts the field inside it; the caret itself is in the
    // body.
    const auto id = add_field("CSL_CITATION {}", "Smith, 2020.", 1);
    ASSERT_EQ(state.field_ids, std::vector<std::uint64_t>{id});
    // The last value is the note's index, which is 1 for a field in the first footnote and 0 for
    // one in the text.
    EXPECT_EQ(field_texts(session.document), (std::vector<test::FieldText>{{"CSL_CITATION {}", "Smith, 2020.", 1}}));
    EXPECT_EQ(session.undo_stack.size(), 1u);
    // A single undo takes away the footnote, its mark and the citation together.
    EXPECT_EQ(test::undone(session), before);

    // Back into the text: the emptied footnote and its mark go, the citation stands where the mark was.
    EXPECT_EQ(reply_text(call("Field_convert", {json::Value(1), json::Value(id), json::Value(), json::Value(0)})), "null");
    EXPECT_EQ(field_texts(session.document), (std::vector<test::FieldText>{{"CSL_CITATION {}", "Smith, 2020.", 0}}));
    // The footnote was the document's only part, so the list must be empty once the note has gone.
    EXPECT_TRUE(session.document.parts->empty());
    // No new transaction was opened, so the conversion joins the step that the insertion took.
    EXPECT_EQ(session.undo_stack.size(), 1u);
}

TEST_F(BridgeDispatch, FieldsInNotesAreEnumeratedWhereTheirMarksStand)
{
    begin();
    session.selection = engine::selection_caret(body(0, 0));
    (void)add_field("A", "a");
    // Field A has made this paragraph longer, so the end is read from its present text, not
    // counted from the original 11 bytes.
    session.selection = engine::selection_caret(
        body(0, doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text().size()));
    (void)add_field("B", "b", 1);
    // The fields so far went into block 0, so block 1 still starts the second paragraph.
    session.selection = engine::selection_caret(body(1, 0));
    (void)add_field("C", "c");
    // B is stored in a footnote but must come between A and C, because its mark stands at the end
    // of the first paragraph.
    const auto texts = field_texts(session.document);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (test::FieldText{"A", "a", 0}));
    EXPECT_EQ(texts[1], (test::FieldText{"B", "b", 1}));
    EXPECT_EQ(texts[2], (test::FieldText{"C", "c", 0}));
    // The reply is three parallel arrays, for ids, codes and note indexes; position n in each
    // describes the same field.
    EXPECT_EQ(reply_text(call("Document_getFields")), R"([[1,2,3],["A","B","C"],[0,1,0]])");
    // Deleting the middle one keeps the others' ids.
    EXPECT_EQ(reply_text(call("Field_delete", {json::Value(1), json::Value(2)})), "null");
    // Id 2 is gone for good and 3 is not moved down, so ids the manager already holds still point
    // to the same fields.
    EXPECT_EQ(reply_text(call("Document_getFields")), R"([[1,3],["A","C"],[0,0]])");
    EXPECT_TRUE(session.document.parts->empty());  // the footnote held nothing else
}

TEST_F(BridgeDispatch, CursorInFieldTreatsTheEndOfTheTextAsOutside)
{
    begin();
    session.selection = engine::selection_caret(body(0, 0));
    (void)add_field("A", "abc");
    session.selection = engine::selection_caret(body(0, 3 + 3));  // just after "abc", before the end marker
    EXPECT_EQ(reply_text(call("Document_cursorInField")), "null");
    // Offset 5 is the 3-byte marker plus "ab", one byte before the end of the text, and that still
    // counts as inside.
    session.selection = engine::selection_caret(body(0, 3 + 2));
    EXPECT_EQ(reply_text(call("Document_cursorInField")), R"([1,"A",0])");
}

TEST_F(BridgeDispatch, BibliographyStyleTakesTwipsAndLines)
{
    begin();
    // After the document id come first-line indent, left indent, line spacing, space after and the
    // tab stops, measured in twips except that 240 of line spacing means one line.
    EXPECT_EQ(reply_text(call("Document_setBibliographyStyle",
                              {json::Value(1), json::Value(-720), json::Value(99999), json::Value(480), json::Value(240),
                               json::Value::array({json::Value(720), json::Value("x"), json::Value(1440)})})),
              "null");
    // The call makes the style if the document has none by this id.
    const doc::Style* style = doc::style_by_exact_id(*session.document.styles, "Bibliography");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->basedOn, "Normal");
    // 20 twips make a point, so -720 becomes -36 points, a hanging indent.
    EXPECT_EQ(style->para.indentFirst, -36.0f);
    // 99999 twips would be nearly 5000 points; the value is held at 1584 points, which is 22
    // inches.
    EXPECT_EQ(style->para.indentLeft, 1584.0f);
    // 480 / 240 gives a multiple of 2.0 lines, not a fixed height in points.
    EXPECT_EQ(style->para.lineSpacing, (doc::LineSpacing{doc::LineRule::Multiple, 2.0f}));
    EXPECT_EQ(style->para.spaceAfter, 12.0f);
    ASSERT_TRUE(style->para.tabs);
    // The entry "x" is skipped without failing the call, which leaves 720 and 1440.
    ASSERT_EQ(style->para.tabs->size(), 2u);
    // 1440 / 20 = 72 points; the stop at index 1 comes from the third entry.
    EXPECT_EQ((*style->para.tabs)[1].pos, 72.0f);
    (void)call("Document_setBibliographyStyle",
               {json::Value(1), json::Value(0), json::Value(0), json::Value(60), json::Value(0)});
    // 60 / 240 would be 0.25 lines, so the multiple is raised to 0.5.
    EXPECT_EQ(doc::style_by_exact_id(*session.document.styles, "Bibliography")->para.lineSpacing->value, 0.5f);
    // A call without a tab list clears the stops set before; it doesn't keep them.
    EXPECT_FALSE(doc::style_by_exact_id(*session.document.styles, "Bibliography")->para.tabs);
    // A bad argument is refused, the transaction's undo step taken all the same.
    EXPECT_EQ(reply_text(call("Application_getActiveDocument")), "[3,2]");
    // Arguments are counted from 1 with the document id first, so the line spacing is argument 4.
    EXPECT_EQ(reply_text(call("Document_setBibliographyStyle",
                              {json::Value(1), json::Value(0), json::Value(0), json::Value("x"), json::Value(0)})),
              "ERR:Document_setBibliographyStyle: argument 4 is not a number");
    // One step from the first transaction and one from the second, although the second only had a
    // refused call.
    EXPECT_EQ(session.undo_stack.size(), 2u);
}

TEST_F(BridgeDispatch, BibliographyTextTakesTheStyleAndDropsDirectFormatting)
{
    begin();
    // Offset 12 is the end of "Gamma delta.", so the bibliography starts in a paragraph that
    // already has text.
    session.selection = engine::selection_caret(body(1, 12));
    const std::uint64_t id = add_field("BIBL {}", "");
    // The final \par ends the last entry and must not leave an empty paragraph behind it, as the
    // text compared below shows.
    const std::string rtf = R"({\rtf1 {\b Adams}, A. One.\par Baker, B. {\i Two}.\par})";
    EXPECT_EQ(reply_text(call("Field_setText", {json::Value(1), json::Value(id), json::Value(rtf), json::Value(true)})),
              "null");
    // The test never sends Document_setBibliographyStyle, so setting the text must see to the
    // style by itself.
    ASSERT_TRUE(doc::style_by_exact_id(*session.document.styles, "Bibliography"));
    const auto texts = field_texts(session.document);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Adams, A. One.\nBaker, B. Two.");
    // The field starts after "Gamma delta."; its paragraphs, that one included, take the style.
    const auto* first = doc::paragraph_at(session.document, doc::StoryRef::body(), {1});
    const auto* second = doc::paragraph_at(session.document, doc::StoryRef::body(), {2});
    ASSERT_TRUE(first && second);
    // Comparing the whole property set, not just the style, fails on any direct paragraph
    // formatting left over from the RTF.
    EXPECT_EQ(first->props(), (doc::ParaProps{.style = "Bibliography"}));
    EXPECT_EQ(second->props().style, "Bibliography");
    // 12 bytes of old text, the 3-byte marker and 2 more lead into "Adams". Bold and italic from
    // the RTF stay; only paragraph formatting is dropped.
    EXPECT_TRUE(doc::char_props_at(*first, 12 + 3 + 2).bold.value_or(false));
    // Eight bytes into the entry is past the five of "Adams", so bold has ended there.
    EXPECT_FALSE(doc::char_props_at(*first, 12 + 3 + 8).bold.value_or(false));
    // This paragraph has no marker at its start; offset 12 falls in "Two" of "Baker, B. Two.".
    EXPECT_TRUE(doc::char_props_at(*second, 12).italic.value_or(false));
}

TEST_F(BridgeDispatch, DocumentDataIsChunkedAndUnchangedDataTakesNoStep)
{
    begin();
    // 600 bytes and the 46-byte preference come to 646, too long for one property and enough for
    // three.
    std::string data(600, 'd');
    data += R"(<pref name="fieldType" value="ReferenceMark"/>)";
    EXPECT_EQ(reply_text(call("Document_setDocumentData", {json::Value(1), json::Value(data)})), "null");
    EXPECT_EQ(session.document.customProps->size(), 3u);
    // The preference is at the end of the data, so it falls in the last piece, where the stored
    // field type must be found.
    EXPECT_NE((*session.document.customProps)[2].value.find(kStoredFieldType), std::string::npos);
    // Reading joins the pieces and must return exactly what the manager sent, with its own field
    // type. The reply is a JSON string, hence the escaped form on the right.
    EXPECT_EQ(reply_text(call("Document_getDocumentData")), json::Value(data).to_compact());
    EXPECT_EQ(session.undo_stack.size(), 1u);
    // A second transaction, so a step taken for the same data would show as a second entry.
    begin();
    EXPECT_EQ(reply_text(call("Document_setDocumentData", {json::Value(1), json::Value(data)})), "null");
    EXPECT_EQ(session.undo_stack.size(), 1u);
}

TEST_F(BridgeDispatch, PlaceholdersBecomeFieldsWithTheirText)
{
    begin();
    session.selection = engine::selection_caret(body(0, 0));
    // "Alpha" carries placeholder 3's link with further parameters; "beta" placeholder 12's.
    (void)doc::edit_char_props_in_range(session.document, body(0, 0), body(0, 5), [](doc::CharProps& props) {
        // The placeholder's number is the query up to the "&", so this link is number 3.
        props.link = "https://www.zotero.org/?3&x=1";
    });
    (void)doc::edit_char_props_in_range(session.document, body(0, 6), body(0, 10), [](doc::CharProps& props) {
        props.link = "https://www.zotero.org/?12";
    });
    // Placeholder 1 doesn't exist, and the link ending in 12 must not be taken for it. The error
    // names the missing one, yet placeholder 3 is converted all the same.
    EXPECT_EQ(reply_text(call("Document_convertPlaceholdersToFields",
                              {json::Value(1), json::Value::array({json::Value(3), json::Value(1)}), json::Value(0)})),
              "ERR:placeholder 1 was not found");
    const auto texts = field_texts(session.document);
    // Only number 3 became a field. Number 12 was not asked for and stays a link.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Alpha");
    const CitationField field = collect_citation_fields(session.document).front();
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), field.start.path);
    // The link must go from the text it was on, or the citation would still look like a
    // placeholder.
    EXPECT_FALSE(doc::char_props_at(*paragraph, after_marker(field.start).off + 1).link);
}

}
}

namespace calvera::zotero {
namespace {

using test::body;
using test::reply_text;

// Fixture for rules that span several calls: undo steps, the user's selection, and ids after edits
// the bridge didn't make.
class BridgeTransaction : public ::testing::Test {
protected:
    CitationReply call(std::string method, std::vector<json::Value> args = {})
    {
        return bridge_handle_call(state, session, host, test::make_call(std::move(method), std::move(args)));
    }
    // Inserts a field with its placeholder text and returns its id, or 0 when the bridge refuses.
    std::uint64_t insert(std::int64_t note_type = 0)
    {
        const auto reply = call("Document_insertField", {json::Value(1), json::Value("Field"), json::Value(note_type)});
        const auto* triple = std::get_if<json::Value>(&reply);
        return triple && triple->is_array() ? triple->at(0)->u64() : 0;
    }

    engine::Session session = engine::session_new(doc::document_from_plain_text("Alpha beta.\nGamma delta."));
    BridgeState state;
    test::RecordingHost host;
};

TEST_F(BridgeTransaction, ReadingCallsTakeNoUndoStepAndSelectingRestoresTheUsersSelection)
{
    const engine::Selection user{body(1, 0), body(1, 5)};
    session.selection = engine::selection_caret(body(0, 0));
    (void)call("Application_getActiveDocument");
    (void)insert();
    (void)call("Document_complete");
    // The field above was only preparation. With its step cleared, the check for an empty stack
    // covers the reading calls alone.
    session.undo_stack.clear();

    // Must be set before the transaction opens, since that is the selection Document_complete
    // brings back.
    session.selection = user;
    (void)call("Application_getActiveDocument");
    const auto first = reply_text(call("Document_getFields"));
    // The same question twice gives the same ids, so listing the fields doesn't renumber them.
    EXPECT_EQ(reply_text(call("Document_getFields")), first);
    EXPECT_EQ(reply_text(call("Field_getText", {json::Value(1), json::Value(1)})), R"("{Citation}")");
    EXPECT_EQ(reply_text(call("Field_select", {json::Value(1), json::Value(1)})), "null");
    // Selecting a field takes in both markers: 3 + 10 + 3 = 16 bytes.
    EXPECT_EQ(session.selection, (engine::Selection{body(0, 0), body(0, 16)}));
    (void)call("Document_complete");
    EXPECT_EQ(session.selection, user);
    EXPECT_TRUE(session.undo_stack.empty());
    EXPECT_EQ(host.activations, 0);
    (void)call("Document_activate");
    EXPECT_EQ(host.activations, 1);
}

TEST_F(BridgeTransaction, ACitationAddedBehindTheBridgesBackRenumbersEveryField)
{
    session.selection = engine::selection_caret(body(0, 0));
    (void)call("Application_getActiveDocument");
    (void)insert();
    EXPECT_EQ(reply_text(call("Document_getFields")), R"([[1],[""],[0]])");
    // The user pastes a second citation: the count changes, so every field gets a fresh id.
    const doc::Fragment copied = doc::copy_range(session.document, body(0, 0), body(0, 16));
    // Edits the document directly, so the bridge learns of the copy only at the next call that
    // lists the fields.
    ASSERT_TRUE(doc::insert_blocks_at(session.document, body(1, 0), copied));
    // The fresh ids go on from 2. Id 1 is not given out again, so an old reference can't land on
    // another citation.
    EXPECT_EQ(reply_text(call("Document_getFields")), R"([[2,3],["",""],[0,0]])");
    // One inserted between them keeps both and takes a larger id.
    session.selection = engine::selection_caret(body(0, 16 + 5));
    // 16 bytes of field and the 5 of "Alpha" put the caret between the two citations.
    EXPECT_EQ(insert(), 4u);
    // Fields are listed in document order, so the largest id stands in the middle.
    EXPECT_EQ(reply_text(call("Document_getFields")), R"([[2,4,3],["","",""],[0,0,0]])");
}

TEST_F(BridgeTransaction, PlacementSelectionAndNoteRules)
{
    (void)call("Application_getActiveDocument");
    // A header takes no citation, and the refusal changes nothing.
    const std::uint32_t header = doc::add_part(session.document, doc::PartKind::Header, {}).value();
    // Puts the caret in the header itself; block 0 of that part is its first paragraph.
    session.selection = engine::selection_caret(doc::Pos{doc::StoryRef::part(header), {0}, 0});
    EXPECT_EQ(reply_text(call("Document_canInsertField")), "false");
    EXPECT_EQ(reply_text(call("Document_insertField", {json::Value(1), json::Value("Field"), json::Value(0)})),
              "ERR:a citation can't go here (only in the text, a footnote or an endnote)");
    // A transaction is open, but the refusal comes before an undo step is taken.
    EXPECT_TRUE(session.undo_stack.empty());

    // Selected text is replaced by the citation.
    session.selection = engine::Selection{body(0, 0), body(0, 6)};
    EXPECT_EQ(insert(), 1u);
    // The six bytes "Alpha " are gone, the space included, so "beta." follows the placeholder
    // directly.
    EXPECT_EQ(doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              "{Citation}beta.\nGamma delta.");

    // A citation in a footnote that holds other words too: converted to the text, the note stays
    // and the citation goes right after its mark; converting to a footnote again is nothing to do.
    session.selection = engine::selection_caret(body(1, 5));
    const std::uint64_t noted = insert(1);
    // insert returns 0 on refusal, and the conversions below need a real id.
    ASSERT_NE(noted, 0u);
    (void)doc::insert_text_at(session.document, session.selection.focus, " see also", {});
    // Taken after the direct edit, so the comparison below measures the conversion alone.
    const std::size_t steps = session.undo_stack.size();
    EXPECT_EQ(reply_text(call("Field_convert", {json::Value(1), json::Value(noted), json::Value(), json::Value(1)})),
              "null");
    EXPECT_EQ(session.undo_stack.size(), steps);
    // Document_convert takes an array of ids where Field_convert takes one; note type 0 means into
    // the text.
    EXPECT_EQ(reply_text(call("Document_convert", {json::Value(1), json::Value::array({json::Value(noted)}),
                                                   json::Value(), json::Value(0)})),
              "null");
    EXPECT_EQ(session.document.parts->size(), 2u);  // the header and the footnote
    const auto fields = collect_citation_fields(session.document);
    ASSERT_EQ(fields.size(), 2u);
    // The note's mark takes 3 bytes from offset 5, so the citation starts at 8.
    EXPECT_EQ(fields[1].start, body(1, 5 + 3));  // after the note's mark
    EXPECT_EQ(reply_text(call("Document_convert", {json::Value(1), json::Value::array({json::Value("x")})})),
              "ERR:bad field id");
    // A bare id is refused even though it is a number; the list form is required.
    EXPECT_EQ(reply_text(call("Document_convert", {json::Value(1), json::Value(3)})), "ERR:field ids must be an array");
}

}
}
