// The session as the desktop program runs it: the worker thread carries calls, the document's
// thread serves them in its frame pump without ever waiting, and alerts wait for the user.

#include "bridge_support.h"
#include "citation_manager.h"

#include "zotero/runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace calvera::zotero {
namespace {

using testing_support::CitationManagerStandIn;
using testing_support::ManagerPeer;

// Holds the document's side of a session. The runner itself is made in each test, because its port
// and wake callback differ.
class Runner : public ::testing::Test {
protected:
    CitationSessionConfig config_for(std::uint16_t port)
    {
        CitationSessionConfig config;
        config.address = LoopbackAddress::localhost(port);
        config.reply_timeout = std::chrono::milliseconds(5000);
        return config;
    }
    // Pumps as frames would until the session ends or the alert shows; false on a time-out.
    bool pump_until(CitationRunner& runner, const std::function<bool()>& done)
    {
        // Ten seconds is longer than the five-second reply limit, so a silent manager ends the
        // session before this wait gives up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // Times the pump alone, leaving out the sleep below.
            const auto started = std::chrono::steady_clock::now();
            (void)runner.pump(session, host);
            // The pump never blocks the frame on the manager.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    engine::Session session = engine::session_new(doc::document_from_plain_text("Text."));
    test::RecordingHost host;
};

TEST_F(Runner, CommandsStatusAndTheirRefusals)
{
    // A port with no listener makes the connection fail, while the checks before the first start
    // need no manager at all.
    CitationRunner runner(config_for(testing_support::unused_loopback_port()));
    auto status = runner.script(session, "ui.zotero.status", json::Value::object());
    ASSERT_TRUE(std::holds_alternative<json::Value>(status));
    EXPECT_EQ(std::get<json::Value>(status).to_compact(), R"({"busy":null,"last":null,"waitingForAnswer":null})");
    // The "ui.zotero." prefix is case-sensitive, so this name is passed over as not a citation
    // command. The part after it is not: ADDNOTE starts addNote further down.
    EXPECT_TRUE(std::holds_alternative<NotCitationCommand>(runner.script(session, "ui.Zotero.refresh", {})));
    auto unknown = runner.script(session, "ui.zotero.refreshAll", {});
    ASSERT_TRUE(std::holds_alternative<CommandFailure>(unknown));
    EXPECT_EQ(std::get<CommandFailure>(unknown).text,
              "unknown Zotero command `refreshAll`; use one of addEditCitation, addEditBibliography, addNote, refresh, "
              "removeCodes, setDocPrefs");
    // An integer is well formed and gets as far as the missing question, whereas 1.0 is turned
    // down for its form before that is looked at.
    auto no_alert = runner.script(session, "ui.zotero.answer", json::Value::object({{"button", json::Value(1)}}));
    EXPECT_EQ(std::get<CommandFailure>(no_alert).text, "Zotero isn't asking anything");
    auto bad_answer = runner.script(session, "ui.zotero.answer", json::Value::object({{"button", json::Value(1.0)}}));
    EXPECT_TRUE(std::get<CommandFailure>(bad_answer).text.starts_with("give `button`"));

    // Nothing listens: the session fails, and the failure is what the status reports last.
    auto started = runner.script(session, "ui.zotero.ADDNOTE", {});
    ASSERT_TRUE(std::holds_alternative<json::Value>(started));
    EXPECT_EQ(std::get<json::Value>(started).to_compact(), R"({"started":"addNote"})");
    // Only one session runs at a time; the refusal names the command that holds it.
    auto second = runner.script(session, "ui.zotero.refresh", {});
    EXPECT_EQ(std::get<CommandFailure>(second).text,
              "Zotero is still working on addNote; finish in Zotero's window first");
    ASSERT_TRUE(pump_until(runner, [&] { return !runner.running(); }));
    ASSERT_TRUE(runner.last_result());
    EXPECT_EQ(runner.last_result()->get("command")->str(), "addNote");
    EXPECT_TRUE(runner.last_result()->get("error")->str().starts_with("Zotero isn't running"));
    EXPECT_EQ(runner.notice(), runner.last_result()->get("error")->str());
}

TEST_F(Runner, CallsAreServedInTheFramePumpAndAlertsWaitForTheUser)
{
    CitationManagerStandIn manager;
    // Set by the manager's script and read after the join below.
    std::optional<testing_support::ManagerReply> alert_reply;
    manager.serve([&](ManagerPeer& peer) {
        auto doc = peer.call("Application_getActiveDocument", {json::Value(3)});
        const json::Value id = *doc->at(1);
        alert_reply = peer.call("Document_displayAlert", {id, json::Value("Replace it?"), json::Value(1), json::Value(3)});
        auto field = peer.call("Document_insertField", {id, json::Value("Field"), json::Value(0)});
        (void)peer.call("Field_setCode", {id, *field->at(0), json::Value("CSL_CITATION {}")});
        (void)peer.call("Document_teleport", {id});
        (void)peer.call("Document_complete", {id});
    });
    // Atomic because the runner may call the wake function from its worker thread.
    std::atomic<int> wakes{0};
    CitationRunner runner(config_for(manager.port()), [&] { ++wakes; });
    // Offset 5 is the end of "Text.".
    session.selection = engine::selection_caret(test::body(0, 5));
    ASSERT_TRUE(std::holds_alternative<json::Value>(runner.script(session, "ui.zotero.addEditCitation", {})));
    // The manager's script now waits inside its alert call, so the session can't move on until
    // answer() is called.
    ASSERT_TRUE(pump_until(runner, [&] { return runner.pending_alert().has_value(); }));
    EXPECT_EQ(runner.pending_alert()->text, "Replace it?");
    EXPECT_EQ(alert_buttons(runner.pending_alert()->buttons).size(), 3u);
    auto status = std::get<json::Value>(runner.script(session, "ui.zotero.status", {}));
    EXPECT_EQ(status.get("waitingForAnswer")->str(), "Replace it?");
    EXPECT_EQ(status.get("busy")->str(), "addEditCitation");
    // Three buttons allow 0 to 2. A refused answer leaves the question open, so a second try is
    // possible.
    auto too_high = runner.answer(3);
    EXPECT_EQ(std::get<CommandFailure>(too_high).text, "button must be 0–2 for this question: Replace it?");
    EXPECT_TRUE(runner.pending_alert());
    EXPECT_EQ(std::get<json::Value>(runner.answer(2)).to_compact(), R"({"answered":2})");
    // The remaining calls are served by further pumps, which is why pumping has to go on after the
    // answer.
    ASSERT_TRUE(pump_until(runner, [&] { return !runner.running(); }));
    manager.join();

    ASSERT_TRUE(alert_reply);
    EXPECT_EQ(alert_reply->text, "2");
    EXPECT_TRUE(host.alerts.empty());  // the pump answers alerts itself, through the user
    // The script sets a code but no text, so the field still shows the placeholder it was inserted
    // with.
    EXPECT_EQ(test::field_texts(session.document), (std::vector<test::FieldText>{{"CSL_CITATION {}", "{Citation}", 0}}));
    // The caret ends up behind the field: 3 bytes for its start object, 10 for "{Citation}" and 3
    // for its end object make 16.
    EXPECT_EQ(session.selection.focus, test::body(0, 5 + 16));
    EXPECT_EQ(runner.notice(), "Zotero: done");
    // The script makes six calls, the unsupported one included. That one is listed as an error but
    // doesn't stop the session from completing.
    EXPECT_EQ(runner.last_result()->to_compact(),
              R"({"calls":6,"command":"addEditCitation","completed":true,"errors":["Norvel Calvera doesn't support Document_teleport"]})");
    EXPECT_GT(wakes.load(), 0);
    // A fresh transaction sees the same field under the same id.
    EXPECT_EQ(runner.bridge_state().field_ids.size(), 1u);
}

TEST(DesktopBridgeHost, LogsAlertsAnswersZeroAndAsksForFocus)
{
    int focused = 0;
    DesktopBridgeHost host([&] { ++focused; });
    // The answer comes back at once as 0, with nobody asked, and showing an alert doesn't ask for
    // focus: the count below is 1 from activate() alone.
    EXPECT_EQ(host.show_alert("Shown elsewhere", 0, 1), 0);
    host.activate();
    EXPECT_EQ(focused, 1);
}

}
}
