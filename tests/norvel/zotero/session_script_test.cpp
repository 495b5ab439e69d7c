// A whole working session against the stand-in manager over the loopback socket: the manager's
// side scripted as the reference manager drives each command, the word processor's side the real
// client and dispatch.

#include "bridge_support.h"
#include "citation_manager.h"

#include "zotero/bridge.h"
#include "zotero/client.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/edit/story_walks.h"

#include <gtest/gtest.h>

#include <map>

namespace calvera::zotero {
namespace {

using testing_support::CitationManagerStandIn;
using testing_support::ManagerPeer;
using test::FieldText;

// The stand-in's library: two sources, and the style that formats them.
struct Library {
    std::string style = "author-date";

    // Looks for the source ids in the field code itself, so a changed code changes the citation.
    // With both ids and the numeric style it gives "[1, 2]"; a code without "smith" is formatted
    // as Jones.
    std::string cite(const std::string& code) const
    {
        const bool smith = code.find("smith") != std::string::npos;
        const bool jones = code.find("jones") != std::string::npos;
        if (style == "numeric")
            return smith && jones ? "[1, 2]" : (smith ? "[1]" : "[2]");
        return smith && jones ? "(Smith 2020; Jones 2019)" : (smith ? "(Smith 2020)" : "(Jones 2019)");
    }
    // Builds RTF with one paragraph per source, each closed by \par. The numbers are part of the
    // text and appear only in the numeric style.
    std::string bibliography(bool with_jones) const
    {
        std::string rtf = "{\\rtf1 ";
        rtf += style == "numeric" ? "1. " : "";
        rtf += "Smith, A. {\\i Things}. 2020.\\par ";
        if (with_jones)
            rtf += style == "numeric" ? "2. Jones, B. {\\i Stuff}. 2019.\\par " : "Jones, B. {\\i Stuff}. 2019.\\par ";
        return rtf + "}";
    }
};

// Codes are written as the manager sends them, without the "ADDIN ZOTERO_" prefix that the
// document stores in front of them.
const std::string kSmith = R"(CSL_CITATION {"citationItems":[{"id":"smith"}]})";
const std::string kBoth = R"(CSL_CITATION {"citationItems":[{"id":"smith"},{"id":"jones"}]})";
const std::string kBibl = R"(BIBL {"uncited":[]} CSL_BIBLIOGRAPHY)";

// Opens the transaction and returns the document id, which the later calls need as their first
// argument. A missing reply or id gives a null value.
json::Value open_document(ManagerPeer& peer)
{
    auto reply = peer.call("Application_getActiveDocument", {json::Value(3)});
    return reply && reply->at(1) ? *reply->at(1) : json::Value();
}

// Session, bridge state and library live as long as the test, so each transaction carries on from
// the text and fields the one before it left.
class ScriptedSession : public ::testing::Test {
protected:
    // Runs one transaction of `command` with the stand-in following `script`, and checks that it
    // completed without a failed call.
    void transaction(CitationCommand command, std::function<void(ManagerPeer&, const json::Value& doc)> script)
    {
        // Kept for the undo check, which compares against the text as it was before this
        // transaction.
        before = session.document;
        // The manager's side: open the document, follow the script, then complete. The completing
        // call is sent even when an assertion leaves the script early, as that only returns from
        // the script's own function.
        manager.serve([&](ManagerPeer& peer) {
            const json::Value doc = open_document(peer);
            script(peer, doc);
            (void)peer.call("Document_complete", {doc});
        });
        CitationSessionConfig config;
        config.address = LoopbackAddress::localhost(manager.port());
        // Runs on the calling thread until the session is over; each call from the manager is
        // handed to the dispatch, whose result goes back as the reply.
        auto outcome = citation_session_run(config, command, [&](const CitationCall& call) {
            return bridge_handle_call(state, session, host, call);
        });
        // Joins before the assertions, since a failed one returns from here while the script still
        // refers to local variables.
        manager.join();
        ASSERT_TRUE(outcome) << outcome.error().message();
        EXPECT_TRUE(outcome->completed);
        EXPECT_EQ(outcome->errors, std::vector<std::string>{});
    }
    void expect_one_undo_step_back()
    {
        // One undo must take back all edits of the transaction together. The session itself is not
        // rewound, so the next step still finds the new fields.
        EXPECT_EQ(test::undone(session), before);
    }

    // Offset 15 in the first paragraph lies before its full stop; the second paragraph is 15 bytes
    // long, so offset 15 there is its end.
    engine::Session session = engine::session_new(doc::document_from_plain_text("Our claim holds.\nMore text here."));
    BridgeState state;
    test::RecordingHost host;
    CitationManagerStandIn manager;
    Library library;
    doc::Document before;
};

TEST_F(ScriptedSession, AddEditBibliographyRefreshRemoveAndPreferences)
{
    ASSERT_TRUE(manager.listening());
    // Add a citation at the end of "Our claim holds".
    session.selection = engine::selection_caret(test::body(0, 15));
    transaction(CitationCommand::AddEditCitation, [&](ManagerPeer& peer, const json::Value& doc) {
        // Outside a field the reply is null; inside one it is a list, as the next transaction
        // shows.
        EXPECT_EQ(peer.call("Document_cursorInField", {doc})->text, "null");
        EXPECT_EQ(peer.call("Document_canInsertField", {doc})->text, "true");
        // A last argument of 0 puts the field into the text at the caret. The first item of the
        // reply is its id, needed to set code and text.
        auto field = peer.call("Document_insertField", {doc, json::Value("Field"), json::Value(0)});
        const json::Value id = *field->at(0);
        (void)peer.call("Field_setCode", {doc, id, json::Value(kSmith)});
        (void)peer.call("Field_setText", {doc, id, json::Value(library.cite(kSmith)), json::Value(false)});
    });
    EXPECT_EQ(test::field_texts(session.document), (std::vector<FieldText>{{kSmith, "(Smith 2020)", 0}}));
    EXPECT_EQ(doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              "Our claim holds(Smith 2020).\nMore text here.");
    expect_one_undo_step_back();

    // Edit it: the caret stands inside the citation.
    session.selection = engine::selection_caret(test::body(0, 15 + 3 + 2));
    transaction(CitationCommand::AddEditCitation, [&](ManagerPeer& peer, const json::Value& doc) {
        auto inside = peer.call("Document_cursorInField", {doc});
        // The caret is at 15 + 3 + 2: the citation starts at 15, its start object takes 3 bytes,
        // and two more lead past "(S". The reply then carries the field's id and its code without
        // the prefix.
        ASSERT_TRUE(inside && inside->value.is_array()) << inside->text;
        const json::Value id = *inside->at(0);
        EXPECT_EQ(inside->at(1)->str(), kSmith);
        (void)peer.call("Field_setCode", {doc, id, json::Value(kBoth)});
        (void)peer.call("Field_setText", {doc, id, json::Value(library.cite(kBoth)), json::Value(false)});
    });
    EXPECT_EQ(test::field_texts(session.document), (std::vector<FieldText>{{kBoth, "(Smith 2020; Jones 2019)", 0}}));
    expect_one_undo_step_back();

    // A bibliography at the end of the document.
    session.selection = engine::selection_caret(test::body(1, 15));
    transaction(CitationCommand::AddEditBibliography, [&](ManagerPeer& peer, const json::Value& doc) {
        // The new field goes to the caret, at the end of the last paragraph, so the first entry
        // continues that paragraph's line.
        auto field = peer.call("Document_insertField", {doc, json::Value("Field"), json::Value(0)});
        const json::Value id = *field->at(0);
        (void)peer.call("Field_setCode", {doc, id, json::Value(kBibl)});
        (void)peer.call("Document_setBibliographyStyle",
                        {doc, json::Value(-720), json::Value(720), json::Value(240), json::Value(240),
                         json::Value::array()});
        (void)peer.call("Field_setText", {doc, id, json::Value(library.bibliography(true)), json::Value(true)});
    });
    // Each \par in the RTF ends an entry, so the two entries are joined by one line break and the
    // last leaves no empty line. The citation in the first paragraph is untouched.
    std::vector<FieldText> expected = {{kBoth, "(Smith 2020; Jones 2019)", 0},
                                       {kBibl, "Smith, A. Things. 2020.\nJones, B. Stuff. 2019.", 0}};
    EXPECT_EQ(test::field_texts(session.document), expected);
    expect_one_undo_step_back();

    // The manager's style changes to numeric; a refresh rewrites every field.
    library.style = "numeric";
    transaction(CitationCommand::Refresh, [&](ManagerPeer& peer, const json::Value& doc) {
        auto fields = peer.call("Document_getFields", {doc});
        ASSERT_TRUE(fields && fields->value.is_array()) << fields->text;
        // Both lists point into the reply, which has to stay alive while the loop runs.
        const json::Array& ids = *fields->at(0)->as_array();
        const json::Array& codes = *fields->at(1)->as_array();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string code(codes[i].str());
            // The bibliography is RTF and needs the rich flag set to true; citations are sent as
            // plain text with false.
            const bool bibl = code.starts_with("BIBL");
            (void)peer.call("Field_setText", {doc, ids[i], json::Value(bibl ? library.bibliography(true) : library.cite(code)),
                                              json::Value(bibl)});
        }
    });
    // Only the results change: the codes are the same as before the refresh.
    expected = {{kBoth, "[1, 2]", 0}, {kBibl, "1. Smith, A. Things. 2020.\n2. Jones, B. Stuff. 2019.", 0}};
    EXPECT_EQ(test::field_texts(session.document), expected);
    expect_one_undo_step_back();

    // Remove the citation; the bibliography follows.
    transaction(CitationCommand::AddEditCitation, [&](ManagerPeer& peer, const json::Value& doc) {
        auto fields = peer.call("Document_getFields", {doc});
        // Fields are listed in document order, so 0 is the citation and 1 the bibliography.
        const json::Array ids = *fields->at(0)->as_array();
        // Deleting the first field doesn't renumber the rest; the second id is used right after
        // and still means the bibliography.
        EXPECT_EQ(peer.call("Field_delete", {doc, ids[0]})->text, "null");
        (void)peer.call("Field_setText", {doc, ids[1], json::Value(library.bibliography(false)), json::Value(true)});
    });
    expected = {{kBibl, "1. Smith, A. Things. 2020.", 0}};
    EXPECT_EQ(test::field_texts(session.document), expected);
    // The citation's text goes with its field, so the first sentence is back to what it was at the
    // start.
    EXPECT_EQ(doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              "Our claim holds.\nMore text here.1. Smith, A. Things. 2020.");
    expect_one_undo_step_back();

    // Document preferences: the data comes back as the manager gave it.
    std::string prefs = R"(<data data-version="3"><session id="abc"/><style id="http://www.zotero.org/styles/ieee"/>)"
                        R"(<prefs><pref name="fieldType" value="ReferenceMark"/></prefs>)";
    // The blanks lengthen the text beyond the 255 characters one property holds, but not beyond
    // 510, hence the two properties checked below. The field type stands before them and so falls
    // into the first property.
    prefs += std::string(300, ' ') + "</data>";
    transaction(CitationCommand::SetDocPrefs, [&](ManagerPeer& peer, const json::Value& doc) {
        // A document without stored data answers with an empty string, not null.
        EXPECT_EQ(peer.call("Document_getDocumentData", {doc})->text, R"("")");
        (void)peer.call("Document_setDocumentData", {doc, json::Value(prefs)});
        // A read within the same transaction already sees the write, with the field type given
        // back as ReferenceMark.
        EXPECT_EQ(peer.call("Document_getDocumentData", {doc})->value, json::Value(prefs));
    });
    EXPECT_EQ(doc_data_read(session.document), prefs);
    // Looks past doc_data_read at the raw property, where the field type is held in its stored
    // form.
    EXPECT_NE(session.document.customProps->front().value.find(kStoredFieldType), std::string::npos);
    EXPECT_EQ(session.document.customProps->size(), 2u);
    // Undo covers the custom properties too, not just the text.
    expect_one_undo_step_back();

    // Saved as DOCX and read back, the field codes and the stored data are byte for byte the same.
    auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes);
    auto reread = docx::read_docx(*bytes);
    ASSERT_TRUE(reread);
    // Takes the instructions with their prefix, so the comparison covers the full text of each
    // field as it is stored.
    auto instructions = [](const doc::Document& document) {
        std::vector<std::string> out;
        for (const auto& span : doc::story_fields(document, doc::StoryRef::body()))
            out.push_back(span.instr);
        return out;
    };
    EXPECT_EQ(instructions(*reread), instructions(session.document));
    // The bibliography is the only field left, as the citation was deleted earlier.
    EXPECT_EQ(instructions(*reread), std::vector<std::string>{"ADDIN ZOTERO_" + kBibl});
    EXPECT_EQ(doc_data_read(*reread), prefs);
    EXPECT_EQ(test::field_texts(*reread), test::field_texts(session.document));
}

TEST_F(ScriptedSession, CitationsInFootnotesKeepTheirCodesThroughDocx)
{
    session.selection = engine::selection_caret(test::body(0, 15));
    transaction(CitationCommand::AddNote, [&](ManagerPeer& peer, const json::Value& doc) {
        // Here the last argument is 1, which puts the field into a new footnote at the caret; the
        // third item of the reply is that note's number.
        auto field = peer.call("Document_insertField", {doc, json::Value("Field"), json::Value(1)});
        ASSERT_TRUE(field && field->value.is_array()) << field->text;
        EXPECT_EQ(field->at(2)->u64(), 1u);
        (void)peer.call("Field_setCode", {doc, *field->at(0), json::Value(kSmith)});
        (void)peer.call("Field_setText", {doc, *field->at(0), json::Value("Smith, Things, 2020."), json::Value(false)});
    });
    // The final 1 is the note number; fields in the body have 0 there.
    EXPECT_EQ(test::field_texts(session.document), (std::vector<FieldText>{{kSmith, "Smith, Things, 2020.", 1}}));
    expect_one_undo_step_back();
    auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes);
    auto reread = docx::read_docx(*bytes);
    ASSERT_TRUE(reread);
    // The comparison includes the note number, so the footnote and the field inside it must both
    // survive the save.
    EXPECT_EQ(test::field_texts(*reread), test::field_texts(session.document));
}

TEST_F(ScriptedSession, AHostileManagerLeavesTheDocumentAsItWas)
{
    struct Case {
        std::string name;
        std::function<void(ManagerPeer&, const json::Value&)> misbehave;
        std::string session_error;               // the failure's shown text, or empty
        std::vector<std::string> call_errors;    // the failed calls' texts when the session ends normally
    };
    // No script here sends the completing call. The oversized frame is given an explicit length of
    // 8 because it contains zero bytes; its last four bytes, 2 0 0 1, read as 2 × 16777216 + 1 =
    // 33554433, one over the limit.
    const Case cases[] = {
        {"closes the connection", [](ManagerPeer& peer, const json::Value&) { peer.close(); }, "", {}},
        {"frame over the bound",
         [](ManagerPeer& peer, const json::Value&) { peer.send_bytes(std::string("\0\0\0\5\2\0\0\1", 8)); },
         "unexpected data from Zotero: frame of 33554433 bytes is over the 33554432-byte limit", {}},
        {"malformed JSON",
         [](ManagerPeer& peer, const json::Value&) {
             // The text breaks off after a comma, so the insertion it names is never carried out.
             // The manager gets an error reply, and the session goes on.
             auto reply = peer.call_raw(R"(["Document_insertField", 1, )", 9);
             EXPECT_TRUE(reply && reply->error);
         },
         "", {"not JSON: "}},
        {"unknown command",
         [](ManagerPeer& peer, const json::Value& doc) { (void)peer.call("Document_teleport", {doc}); },
         "", {"Norvel Calvera doesn't support Document_teleport"}},
        {"slow answer",
         [](ManagerPeer& peer, const json::Value& doc) {
             // 700 ms is well over the 250 ms reply limit set below, so the session has failed by
             // the time the insertion is sent.
             std::this_thread::sleep_for(std::chrono::milliseconds(700));
             (void)peer.call("Document_insertField", {doc, json::Value("Field"), json::Value(0)});
         },
         "connection to Zotero failed: ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document original = session.document;
        const std::size_t steps = session.undo_stack.size();
        // Two ordinary calls come first, so that the trouble starts with a transaction already
        // open.
        manager.serve([&](ManagerPeer& peer) {
            const json::Value doc = open_document(peer);
            (void)peer.call("Document_getFields", {doc});
            c.misbehave(peer, doc);
        });
        CitationSessionConfig config;
        config.address = LoopbackAddress::localhost(manager.port());
        config.reply_timeout = std::chrono::milliseconds(250);
        auto outcome = citation_session_run(config, CitationCommand::AddEditCitation, [&](const CitationCall& call) {
            return bridge_handle_call(state, session, host, call);
        });
        manager.join();
        // A session can end in failure, or end normally without being completed; a closed
        // connection counts as the second, with no error listed.
        if (!c.session_error.empty()) {
            ASSERT_FALSE(outcome);
            EXPECT_TRUE(outcome.error().message().starts_with(c.session_error)) << outcome.error().message();
        } else {
            ASSERT_TRUE(outcome) << outcome.error().message();
            EXPECT_FALSE(outcome->completed);
            // Stops on a different count, as the loop below indexes both lists together.
            ASSERT_EQ(outcome->errors.size(), c.call_errors.size());
            for (std::size_t i = 0; i < c.call_errors.size(); ++i)
                EXPECT_TRUE(outcome->errors[i].starts_with(c.call_errors[i])) << outcome->errors[i];
        }
        // The text must be equal to the copy taken before the case, and no undo step may be left
        // for a transaction that changed nothing.
        EXPECT_EQ(session.document, original);
        EXPECT_EQ(session.undo_stack.size(), steps);
    }
}

}
}
