// Citation fields as another word processor writes them (the instruction split over several
// runs, a blank before the prefix) are found, refreshed and written back with the same code.

#include "bridge_support.h"
#include "citation_manager.h"

#include "zotero/bridge.h"
#include "zotero/client.h"

#include "docx/package/flat_opc.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/edit/story_walks.h"

#include <gtest/gtest.h>

namespace calvera::zotero {
namespace {

using testing_support::CitationManagerStandIn;
using testing_support::ManagerPeer;

// The instruction is cut in the middle of its JSON, after the first comma, and has a blank at each
// end. Reading has to join the two runs before the code makes sense.
constexpr std::string_view kForeignParagraph =
    R"(<w:p><w:r><w:t xml:space="preserve">A claim </w:t></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
    R"(<w:r><w:instrText xml:space="preserve"> ADDIN ZOTERO_ITEM CSL_CITATION {"citationID":"q1",</w:instrText></w:r>)"
    R"(<w:r><w:instrText xml:space="preserve">"citationItems":[{"id":7}]} </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
    R"(<w:r><w:t>(Roe 2001)</w:t></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t>.</w:t></w:r></w:p>)";
// The code expected from the paragraph above: both runs joined, without the prefix and the outer
// blanks.
const std::string kCode = R"(ITEM CSL_CITATION {"citationID":"q1","citationItems":[{"id":7}]})";

// Writes a plain document as a single XML text, puts the foreign paragraph in right after the
// body's opening tag and reads the result with the real reader. The foreign paragraph thus comes
// before "Start.".
doc::Document foreign_document()
{
    auto written = docx::write_flat_opc(doc::document_from_plain_text("Start."));
    EXPECT_TRUE(written);
    std::string xml(written->begin(), written->end());
    const auto body = xml.find("<w:body>");
    EXPECT_NE(body, std::string::npos);
    xml.insert(body + std::string_view("<w:body>").size(), kForeignParagraph);
    auto read = docx::read_flat_opc(std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    EXPECT_TRUE(read) << (read ? "" : read.error().message());
    // A fatal assertion can't be used in a function that returns a value, so a failed read yields
    // an empty document and the caller's first check on the fields stops the test.
    return read ? *read : doc::Document();
}

TEST(ForeignCitationFields, AreRefreshedAndKeepTheirCode)
{
    engine::Session session = engine::session_new(foreign_document());
    ASSERT_EQ(test::field_texts(session.document), (std::vector<test::FieldText>{{kCode, "(Roe 2001)", 0}}));

    CitationManagerStandIn manager;
    std::string seen_code;
    manager.serve([&](ManagerPeer& peer) {
        auto doc = peer.call("Application_getActiveDocument", {json::Value(3)});
        const json::Value id = *doc->at(1);
        // The reply holds parallel lists: ids at 0 and codes at 1, so the same index in both means
        // the same field.
        auto fields = peer.call("Document_getFields", {id});
        seen_code = std::string(fields->at(1)->at(0)->str());
        (void)peer.call("Field_setText", {id, *fields->at(0)->at(0), json::Value("[1]"), json::Value(false)});
        (void)peer.call("Document_complete", {id});
    });
    BridgeState state;
    test::RecordingHost host;
    CitationSessionConfig config;
    config.address = LoopbackAddress::localhost(manager.port());
    auto outcome = citation_session_run(config, CitationCommand::Refresh, [&](const CitationCall& call) {
        return bridge_handle_call(state, session, host, call);
    });
    // The script fills seen_code, so it is read only after the join.
    manager.join();
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(outcome->errors, std::vector<std::string>{});
    EXPECT_EQ(seen_code, kCode);
    EXPECT_EQ(test::field_texts(session.document), (std::vector<test::FieldText>{{kCode, "[1]", 0}}));
    // The field's instruction is not part of the visible text; only its new result "[1]" stands
    // between the claim and the full stop.
    EXPECT_EQ(doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              "A claim [1].\nStart.");

    auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes);
    auto reread = docx::read_docx(*bytes);
    ASSERT_TRUE(reread);
    const auto spans = doc::story_fields(*reread, doc::StoryRef::body());
    ASSERT_EQ(spans.size(), 1u);
    // After a save and a fresh read the instruction is one string again, with no blank before the
    // prefix.
    EXPECT_EQ(spans[0].instr, "ADDIN ZOTERO_" + kCode);
    EXPECT_EQ(test::field_texts(*reread), test::field_texts(session.document));
}

}
}
