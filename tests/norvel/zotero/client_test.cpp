#include "zotero/client.h"

#include "citation_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calvera::zotero {
namespace {

using testing_support::CitationManagerStandIn;
using testing_support::ManagerPeer;

// Five seconds is far more than a script here needs, so a timeout means a real hang. The timeout
// tests set their own value.
CitationSessionConfig config_for(std::uint16_t port)
{
    CitationSessionConfig config;
    config.address = LoopbackAddress::localhost(port);
    config.reply_timeout = std::chrono::milliseconds(5000);
    return config;
}

// Answers every call with [method, number of arguments], and completes on "Document_complete".
CitationReply echo(const CitationCall& call)
{
    // The quotes and the line break show whether error text gets through without being escaped.
    if (call.method == "Fail_please")
        return reply_error("it failed \"as asked\"\nline two");
    // Returning the argument count lets a test see how the call was parsed from the reply alone.
    return json::Value::array({json::Value(call.method), json::Value(call.args.size())});
}

TEST(CitationCommands, NamesMatchIgnoringCaseButNotLength)
{
    EXPECT_EQ(citation_command_from_name("addEditCitation"), CitationCommand::AddEditCitation);
    EXPECT_EQ(citation_command_from_name("AddEditCitation"), CitationCommand::AddEditCitation);
    EXPECT_EQ(citation_command_from_name("SETDOCPREFS"), CitationCommand::SetDocPrefs);
    // The whole name must match: a trailing space or a shortened name gives nothing, not the
    // nearest command.
    EXPECT_EQ(citation_command_from_name("addEditCitation "), std::nullopt);
    EXPECT_EQ(citation_command_from_name("addEdit"), std::nullopt);
    EXPECT_EQ(citation_first_message("setDocPrefs"), R"({"command":"setDocPrefs","templateVersion":1})");
}

TEST(CitationCallParse, ReadsBothArgumentFormsAndNamesWhatIsWrong)
{
    struct Case {
        std::string_view payload;
        std::string error;  // empty: parses
        std::string args;   // the arguments as a compact array
    };
    // An array that is the only argument is taken as the argument list, so ["m",[1,2]] equals
    // ["m",1,2]. Just one layer comes off: [[1]] leaves the single argument [1]. With a second
    // argument beside it, as in [1],2, the array stays an argument.
    const Case cases[] = {
        {R"(["m",1,2])", "", "[1,2]"},
        {R"(["m",[1,2]])", "", "[1,2]"},
        {R"(["m",[1]])", "", "[1]"},
        {R"(["m",[[1]]])", "", "[[1]]"},
        {R"(["m",[1],2])", "", "[[1],2]"},
        {R"(["m"])", "", "[]"},
        {"[]", "a call must start with the method name", ""},
        {"[1,2]", "a call must start with the method name", ""},
        {R"({"a":1})", "a call must be a JSON array", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        auto call = citation_call_parse(c.payload);
        if (!c.error.empty()) {
            ASSERT_FALSE(call);
            EXPECT_EQ(call.error(), c.error);
            continue;
        }
        ASSERT_TRUE(call) << call.error();
        EXPECT_EQ(call->method, "m");
        // Puts the arguments back into one array so that nesting and order can be compared as
        // text.
        json::Value args = json::Value::array();
        for (const auto& a : call->args)
            args.push(a);
        EXPECT_EQ(args.to_compact(), c.args);
    }
    // Kept out of the table because the words after "not JSON: " come from the parser and are not
    // compared.
    auto empty = citation_call_parse("");
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("not JSON: ")) << empty.error();
}

TEST(CitationReplyText, ErrorsGoOutUnquotedAndValuesCompact)
{
    // An error goes out as plain text behind "ERR:", with quotes and line breaks as they are; only
    // values are written as JSON.
    EXPECT_EQ(citation_reply_to_json(reply_error("bad \"x\"\nnext")), "ERR:bad \"x\"\nnext");
    EXPECT_EQ(citation_reply_to_json(json::Value::array({json::Value(1), json::Value("a")})), R"([1,"a"])");
    EXPECT_EQ(citation_reply_to_json(json::Value()), "null");
}

TEST(LoopbackAddress, HoldsOnlyLoopbackAddresses)
{
    EXPECT_TRUE(LoopbackAddress::create({127, 0, 0, 1}, 1));
    EXPECT_TRUE(LoopbackAddress::create({127, 1, 2, 3}, 1));
    EXPECT_FALSE(LoopbackAddress::create({10, 0, 0, 1}, 1));
    EXPECT_FALSE(LoopbackAddress::create({0, 0, 0, 0}, 1));
    // A default address is ready to use, with the port filled in.
    EXPECT_EQ(LoopbackAddress().port(), 23116);
}

TEST(CitationSession, FirstFrameRepliesAndCountingFollowTheWire)
{
    CitationManagerStandIn manager;
    ASSERT_TRUE(manager.listening());
    std::vector<testing_support::ManagerReply> replies;
    std::string first;
    // Starts at a value the wire should not give, so the 0 checked below must have come from the
    // frame.
    std::uint32_t first_id = 99;
    manager.serve([&](ManagerPeer& peer) {
        first = peer.first_message();
        first_id = peer.first_transaction_id();
        peer.send_frame(0, R"(["Ignored_call"])");  // id 0 gets no reply and is not counted
        // The ids are out of the ordinary on purpose: a reply must carry the id of its own call,
        // not a running number.
        for (auto [payload, id] : std::initializer_list<std::pair<std::string_view, std::uint32_t>>{
                 {"[]", 7}, {R"({"a":1})", 8}, {"", 9}, {R"(["Fail_please",1])", 41}, {R"(["document_complete"])", 42},
                 {R"(["Document_complete"])", 43}}) {
            // A missing reply is left out, and the size check below then stops the test before it
            // indexes the list.
            if (auto reply = peer.call_raw(payload, id))
                replies.push_back(*reply);
        }
    });
    auto outcome = citation_session_run(config_for(manager.port()), CitationCommand::SetDocPrefs, echo);
    manager.join();
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(first, R"({"command":"setDocPrefs","templateVersion":1})");
    EXPECT_EQ(first_id, 0u);
    // The call with id 0 would make seven if it had been answered.
    ASSERT_EQ(replies.size(), 6u);
    EXPECT_EQ(replies[0].transaction_id, 7u);
    // Calls that can't be parsed are answered with an error under their own id, and the session
    // goes on to the next.
    EXPECT_TRUE(replies[0].error);
    EXPECT_EQ(replies[0].text, "a call must start with the method name");
    EXPECT_EQ(replies[1].text, "a call must be a JSON array");
    EXPECT_TRUE(replies[2].text.starts_with("not JSON: "));
    EXPECT_EQ(replies[3].transaction_id, 41u);
    EXPECT_EQ(replies[3].text, "it failed \"as asked\"\nline two");
    EXPECT_EQ(replies[4].text, R"(["document_complete",0])");  // other letter case does not end it
    EXPECT_EQ(replies[5].transaction_id, 43u);
    // The three malformed payloads count as calls too; only the frame with id 0 doesn't.
    EXPECT_EQ(outcome->calls, 6u);
    EXPECT_TRUE(outcome->completed);
    // Three parse errors and the one from the handler, in the order they came, so the handler's is
    // at index 3.
    ASSERT_EQ(outcome->errors.size(), 4u);
    EXPECT_EQ(outcome->errors[3], "it failed \"as asked\"\nline two");
}

TEST(CitationSession, AcceptsAFrameOfExactlyTheLimit)
{
    CitationManagerStandIn manager;
    std::optional<testing_support::ManagerReply> reply;
    manager.serve([&](ManagerPeer& peer) {
        // A JSON string filling the whole allowed payload.
        std::string payload = "[\"Big\",\"";
        // The opening is 8 characters and the closing 2, so the filler is the limit less 10 and
        // the payload ends exactly on it.
        payload.append(kMaxFramePayload - payload.size() - 2, 'x');
        payload += "\"]";
        reply = peer.call_raw(payload, 5);
    });
    std::size_t seen = 0;
    auto outcome = citation_session_run(config_for(manager.port()), CitationCommand::Refresh,
                                        [&](const CitationCall& call) -> CitationReply {
                                            // Keeps only the length, which shows that the string
                                            // arrived whole.
                                            seen = call.args.empty() ? 0 : call.args[0].str().size();
                                            return json::Value();
                                        });
    manager.join();
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(seen, kMaxFramePayload - 10);
    ASSERT_TRUE(reply);
    // The reply shows the frame was handled, not just read without an error.
    EXPECT_EQ(reply->text, "null");
    EXPECT_FALSE(outcome->completed);  // closed between frames
}

TEST(CitationSession, BrokenOrSilentManagersEndTheSessionWithTheirText)
{
    struct Case {
        std::string name;
        std::function<void(ManagerPeer&)> script;
        std::string message;  // empty: the session ends normally, not completed
    };
    // The byte strings are raw frames, given with a length because they contain zero bytes. In the
    // first, 2 0 0 1 is 2 * 16777216 + 1 = 33554433, one over the limit, so it fails before a
    // payload arrives. In the third, the header promises 16 bytes and 3 follow.
    const Case cases[] = {
        {"oversized frame",
         [](ManagerPeer& peer) { peer.send_bytes(std::string("\0\0\0\1\2\0\0\1", 8)); },
         "unexpected data from Zotero: frame of 33554433 bytes is over the 33554432-byte limit"},
        {"closed inside a header",
         [](ManagerPeer& peer) { peer.send_bytes(std::string("\0\0\0\1", 4)); },
         "unexpected data from Zotero: connection closed inside a frame header"},
        {"closed inside a payload",
         [](ManagerPeer& peer) { peer.send_bytes(std::string("\0\0\0\1\0\0\0\x10[\"a", 11)); },
         "connection to Zotero failed: failed to fill whole buffer"},
        {"closed between frames", [](ManagerPeer&) {}, ""},
        {"too slow",
         [](ManagerPeer& peer) {
             // Well past the 200 ms the client waits, so the call comes after the client has given
             // up.
             std::this_thread::sleep_for(std::chrono::milliseconds(700));
             (void)peer.call("Document_complete");
         },
         "connection to Zotero failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CitationManagerStandIn manager;
        manager.serve(c.script);
        CitationSessionConfig config = config_for(manager.port());
        config.reply_timeout = std::chrono::milliseconds(200);
        // Stays false when no incomplete or late frame reaches the handler.
        bool handled = false;
        auto outcome = citation_session_run(config, CitationCommand::Refresh, [&](const CitationCall&) {
            handled = true;
            return CitationReply(json::Value());
        });
        // Also waits for the slow script to finish before the next case starts its own manager.
        manager.join();
        EXPECT_FALSE(handled);
        if (c.message.empty()) {
            ASSERT_TRUE(outcome);
            // Closing between frames is an ordinary end, so the outcome is a value with nothing
            // completed.
            EXPECT_FALSE(outcome->completed);
            EXPECT_EQ(outcome->calls, 0u);
        } else {
            ASSERT_FALSE(outcome);
            EXPECT_TRUE(outcome.error().message().starts_with(c.message)) << outcome.error().message();
        }
    }
}

TEST(CitationSession, NothingListeningIsNotRunning)
{
    auto outcome = citation_session_run(config_for(testing_support::unused_loopback_port()), CitationCommand::Refresh,
                                        echo);
    ASSERT_FALSE(outcome);
    // A refused connection has its own kind, which lets the caller tell the user to start Zotero.
    EXPECT_EQ(outcome.error().kind(), CitationSessionErrorKind::NotRunning);
    EXPECT_TRUE(outcome.error().message().starts_with("Zotero isn't running (start Zotero and try again): "));
}

TEST(CitationSession, AZeroReplyTimeoutFailsBeforeSending)
{
    CitationManagerStandIn manager;
    manager.serve([](ManagerPeer&) {});
    CitationSessionConfig config = config_for(manager.port());
    // Zero is an error here; it means neither "wait forever" nor "don't wait".
    config.reply_timeout = std::chrono::milliseconds(0);
    auto outcome = citation_session_run(config, CitationCommand::Refresh, echo);
    ASSERT_FALSE(outcome);
    // The manager is listening, so the kind must be Connection and not NotRunning.
    EXPECT_EQ(outcome.error().kind(), CitationSessionErrorKind::Connection);
    manager.join();
}

}
}
