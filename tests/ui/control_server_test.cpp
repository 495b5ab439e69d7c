/*
 * Runs the real control server on a local port and talks to it in lines over raw sockets, with
 * FakeInterface standing in for the interface thread. A request passes from the client to the
 * server, which checks the key, then through the requests channel to FakeInterface, whose answer
 * returns through the request's own reply channel. Clients read the key from the file the server
 * wrote, so start() has to come before key_of() and before connecting. The later tests follow the
 * key file through create_app and save_on_exit and check the key functions by themselves.
 */
#include "ui/shell/control_server.h"

#include "control_client.h"
#include "engine/view_state.h"
#include "json/value.h"
#include "test_process.h"
#include "ui/frame/desktop_app.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace {

using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::RawClient;

// The interface side of the tests: answers every request on its own thread, as the interface
// thread would, or leaves it unanswered.
class FakeInterface {
public:
    // Echo returns the method and params it was given, which shows what the server passed on.
    // Silent and Drop both leave the request unanswered, but Silent keeps the reply channel open
    // while Drop lets it close. NotAnObject and Report give replies of a particular shape.
    enum class Mode { Echo, Silent, Drop, NotAnObject, Report };

    FakeInterface(base::chan::Receiver<ControlRequest> requests, Mode mode)
        : m_thread([this, requests = std::move(requests), mode]() mutable {
              // recv blocks until a request arrives, and the loop ends when the channel has no
              // more to give.
              while (auto request = requests.recv()) {
                  ++m_served;
                  switch (mode) {
                  case Mode::Echo:
                      (void)request->reply.send(json::Value::object(
                          {{"ok", true}, {"result", json::Value::object({{"method", request->method}, {"params", request->params}})}}));
                      break;
                  case Mode::NotAnObject:
                      (void)request->reply.send(json::Value("plain"));
                      break;
                  case Mode::Report:
                      (void)request->reply.send(json::Value::object(
                          {{"ok", true},
                           {"result", json::Value::object({{"view", engine::view_state_to_json(engine::ViewState{})},
                                                           {"dialog", nullptr},
                                                           {"dirty", false}})}}));
                      break;
                  // The request is destroyed at the end of this round, and its reply sender with
                  // it.
                  case Mode::Drop:
                      break;
                  case Mode::Silent:
                      // Keeping the request keeps its reply sender alive, so the server has to
                      // wait out its reply timeout.
                      m_kept.push_back(std::move(*request));
                      break;
                  }
                  if (m_stop)
                      break;
              }
          })
    {
    }
    ~FakeInterface() { m_thread.detach(); }

    [[nodiscard]] int served() const { return m_served; }

private:
    std::atomic<int> m_served{0};
    std::atomic<bool> m_stop{false};
    std::vector<ControlRequest> m_kept;
    // Declared last because members are initialised in order: the thread starts at once and uses
    // the ones above.
    std::thread m_thread;
};

class ControlServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together give each test a folder of its own, even when several
        // run at once.
        m_dir = fs::temp_directory_path() / ("calvera-control-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
    }
    // The app's start-up worker makes the user folders on a detached thread, so it can still be
    // adding one while the folder is removed: try again until it is gone.
    void TearDown() override
    {
        // A hundred tries 20 ms apart, so about two seconds before the test is failed.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::error_code error;
            // The overload with an error code does not throw when a folder is filled again during
            // the removal.
            fs::remove_all(m_dir, error);
            // Success alone is not enough: the worker may have made the folder anew just after it
            // was removed.
            if (!error && !fs::exists(m_dir))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "could not remove " << m_dir;
    }

    // A running server with a short authentication window and reply wait.
    ControlServer start(std::optional<std::string> folder, FakeInterface::Mode mode = FakeInterface::Mode::Echo)
    {
        ControlServerOptions options;
        options.auth_window = milliseconds(600);
        options.reply_timeout = milliseconds(500);
        // Port 0 lets the system pick a free port, which the tests then read from server.port.
        auto server = start_control_server(0, [this] { ++m_wakes; }, folder, options);
        EXPECT_TRUE(server);
        // The server's request channel moves to the fake interface. A second call in the same test
        // replaces the earlier interface.
        m_interface = std::make_unique<FakeInterface>(std::move(server->requests), mode);
        return std::move(*server);
    }

    // Needs a server started with a folder; without one key_file is empty.
    std::string key_of(const ControlServer& server) { return testing::read_whole(*server.key_file); }

    fs::path m_dir;
    // Atomic, so that the server's threads can count while the test reads.
    std::atomic<int> m_wakes{0};
    std::unique_ptr<FakeInterface> m_interface;
};

TEST_F(ControlServerTest, RepliesOfTheServerItself)
{
    ControlServer server = start((m_dir / "calvera").string());
    const std::string key = key_of(server);
    // The file holds the key and nothing else, not even a line feed: 64 lower-case hex digits,
    // which is 32 bytes.
    ASSERT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

    struct Case {
        std::vector<std::string> lines;  // sent in order, each ended by a line feed
        std::vector<std::string> replies;
        // Whether the server ends the connection after the last reply.
        bool closes;
    };
    // There is no id in this line, so its reply carries "id":null.
    const std::string auth = R"({"method": "auth", "params": {"key": ")" + key + R"("}})";
    // Blank lines get no reply, a carriage return before the line feed is accepted, and missing
    // params become {}. A key beside the method admits that one request and is not passed on. A
    // wrong key closes even a connection that had authenticated. Keys one character short or long
    // are refused like any other. The line that is not UTF-8 is answered without an id, unlike the
    // refusals, which give the request's id or null.
    const std::vector<Case> cases = {
        {{"   ", "\t", auth + "\r", R"({"id": 7, "method": "engine.commands"})"},
         {R"({"id":null,"ok":true,"result":{}})", R"({"id":7,"ok":true,"result":{"method":"engine.commands","params":{}}})"},
         false},
        {{R"({"id": "a", "method": "ui.inspect", "params": [1], "key": ")" + key + R"("})"},
         {R"({"id":"a","ok":true,"result":{"method":"ui.inspect","params":[1]}})"}, false},
        {{R"({"id": 1, "method": "auth", "key": ")" + key + R"("})", R"({"id": 2, "method": "x", "key": "wrong"})"},
         {R"({"id":1,"ok":true,"result":{}})", R"({"error":"unauthorized","id":2,"ok":false})"}, true},
        // Without auth nothing is remembered: the second request needs its own key.
        {{R"({"id": 1, "method": "m", "key": ")" + key + R"("})", R"({"id": 2, "method": "m"})"},
         {R"({"id":1,"ok":true,"result":{"method":"m","params":{}}})", R"({"error":"unauthorized","id":2,"ok":false})"}, true},
        {{"[1, 2]"}, {R"({"error":"unauthorized","id":null,"ok":false})"}, true},
        {{"\"auth\""}, {R"({"error":"unauthorized","id":null,"ok":false})"}, true},
        {{R"({"id": 3, "method": "auth", "params": {"key": ")" + key.substr(1) + R"("}})"},
         {R"({"error":"unauthorized","id":3,"ok":false})"}, true},
        {{R"({"id": 4, "method": "auth", "params": {"key": ")" + key + "0" + R"("}})"},
         {R"({"error":"unauthorized","id":4,"ok":false})"}, true},
        {{"{\"id\": 1, \"method\": \"\xC3\x28\"}"}, {R"({"error":"not UTF-8","ok":false})"}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A new connection for each case, since a refusal closes the one it came on.
        RawClient client(server.port);
        ASSERT_TRUE(client.connected());
        std::string all;
        // The lines go out in one piece, so the server has to split them itself and answer them in
        // order.
        for (const std::string& line : cases[i].lines)
            all += line + "\n";
        ASSERT_TRUE(client.send(all));
        for (const std::string& expected : cases[i].replies)
            EXPECT_EQ(client.line(), expected) << "case " << i;
        if (cases[i].closes)
            EXPECT_TRUE(client.closed()) << "case " << i;
        else
            EXPECT_FALSE(client.closed(milliseconds(100))) << "case " << i;
    }

    RawClient bad_json(server.port);
    auto reply = bad_json.call("{\"id\": 1,");
    ASSERT_TRUE(reply);
    // The middle of the message is the parser's own wording, so only its start and end are
    // compared.
    EXPECT_TRUE(reply->starts_with(R"({"error":"bad JSON: )")) << *reply;
    EXPECT_TRUE(reply->ends_with(R"(; closing the connection","ok":false})")) << *reply;
    EXPECT_TRUE(bad_json.closed());
    // Three of the requests above reach the interface: engine.commands, ui.inspect and the first
    // "m". The server answers auth and refusals itself, without needing to wake it.
    EXPECT_GE(m_wakes.load(), 3);
}

// Scripts read the state report's view as text: its members go out in the record's order, not
// sorted as the value tree keeps them, while the reply's own members stay sorted.
TEST_F(ControlServerTest, TheStateReportsViewGoesOutInItsFieldsOrder)
{
    ControlServer server = start((m_dir / "calvera").string(), FakeInterface::Mode::Report);
    RawClient client(server.port);
    ASSERT_TRUE(client.connected());
    auto reply = client.call(R"({"id": 5, "method": "ui.inspect", "key": ")" + key_of(server) + R"("})");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with(R"({"id":5,"ok":true,"result":{"dialog":null,"dirty":false,"view":{"zoom":)")) << *reply;
    // Sorted keys would put "accessibilityPane" ahead of "zoom", so finding "zoom" first tells the
    // two orders apart.
    const std::size_t zoom = reply->find(R"("zoom")"), fit = reply->find(R"("fit")"),
                      accessibility = reply->find(R"("accessibilityPane")"), full = reply->find(R"("fullScreen")");
    EXPECT_LT(zoom, accessibility);
    EXPECT_LT(accessibility, fit);
    EXPECT_NE(full, std::string::npos);
    // "fullScreen" is the last member of the view; the three braces close the view, the result and
    // the reply.
    EXPECT_TRUE(reply->ends_with(R"("designMode":false,"fullScreen":false}}})")) << *reply;
}

TEST_F(ControlServerTest, LineLengthLimit)
{
    ControlServer server = start((m_dir / "calvera").string());
    const std::string key = key_of(server);
    // A request padded with spaces to exactly the limit, line feed included.
    const std::string body = R"({"id": 1, "method": "m", "key": ")" + key + R"("})";
    const std::string fits = body + std::string(kMaxControlLine - 1 - body.size(), ' ');

    RawClient ok(server.port);
    ASSERT_TRUE(ok.send(fits + "\n"));
    EXPECT_EQ(ok.line(), R"({"id":1,"ok":true,"result":{"method":"m","params":{}}})");

    // One more space makes the line a single byte too long. The reply has no id, although the line
    // contains one.
    RawClient too_long(server.port);
    ASSERT_TRUE(too_long.send(fits + " \n"));
    EXPECT_EQ(too_long.line(), R"({"error":"line too long","ok":false})");
    EXPECT_TRUE(too_long.closed());
}

TEST_F(ControlServerTest, DeadlinesAndUnansweredRequests)
{
    {
        ControlServer server = start((m_dir / "a").string(), FakeInterface::Mode::Silent);
        const std::string key = key_of(server);
        RawClient idle(server.port);
        // Blank lines do not extend the authentication window.
        ASSERT_TRUE(idle.send("\n"));
        std::this_thread::sleep_for(milliseconds(300));
        ASSERT_TRUE(idle.send("  \n"));
        // About 300 ms of the 600 ms window are gone by now, so the close is due soon; the wide
        // limit allows for a slow machine.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(idle.closed(milliseconds(3000)));
        EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(2000));

        RawClient slow(server.port);
        ASSERT_TRUE(slow.send(R"({"method": "auth", "params": {"key": ")" + key + "\"}}\n"));
        // Reads the reply to auth, so that the next line read belongs to the next request.
        ASSERT_TRUE(slow.line());
        // An unanswered request costs the client only that request: the error carries its id and
        // the connection stays open.
        EXPECT_EQ(slow.call(R"({"id": 9, "method": "ui.inspect"})"), R"({"error":"timeout","id":9,"ok":false})");
        // Authenticated: no deadline any more, and the connection still serves.
        std::this_thread::sleep_for(milliseconds(700));
        // The pause of 700 ms is longer than the 600 ms window, so a deadline still running would
        // have closed the connection.
        EXPECT_EQ(slow.call(R"({"id": 10, "method": "ui.inspect"})"), R"({"error":"timeout","id":10,"ok":false})");
    }
    {
        // The reply channel closes without an answer here, and the client gets the same error as
        // for a timeout.
        ControlServer server = start((m_dir / "b").string(), FakeInterface::Mode::Drop);
        RawClient dropped(server.port);
        EXPECT_EQ(dropped.call(R"({"id": 1, "method": "m", "key": ")" + key_of(server) + "\"}"),
                  R"({"error":"timeout","id":1,"ok":false})");
    }
    {
        ControlServer server = start((m_dir / "c").string(), FakeInterface::Mode::NotAnObject);
        RawClient plain(server.port);
        // A reply that is not an object has no place for an id and goes out as it is.
        EXPECT_EQ(plain.call(R"({"id": 1, "method": "m", "key": ")" + key_of(server) + "\"}"), R"("plain")");
    }
}

// Idle connections that never present the key hold a thread each; past the limit the one waiting
// longest is closed, so a client with the key is still served however many crowd the port.
TEST_F(ControlServerTest, IdleConnectionsWithoutTheKeyCannotCrowdOutOneWithIt)
{
    ControlServerOptions options;
    // Much longer than the ten seconds waited below, so a connection closed in that time was
    // closed by the limit and not by its deadline.
    options.auth_window = milliseconds(60'000);
    options.max_waiting = 4;
    // Called directly because start() sets its own options.
    auto server = start_control_server(0, [this] { ++m_wakes; }, (m_dir / "a").string(), options);
    ASSERT_TRUE(server);
    m_interface = std::make_unique<FakeInterface>(std::move(server->requests), FakeInterface::Mode::Echo);
    const std::string key = key_of(*server);

    RawClient trusted(server->port);
    ASSERT_TRUE(trusted.send(R"({"method": "auth", "params": {"key": ")" + key + "\"}}\n"));
    // Waits until auth is confirmed, so this connection has stopped counting as waiting before the
    // crowd arrives.
    ASSERT_TRUE(trusted.line());
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 100; ++i)
        idle.push_back(std::make_unique<RawClient>(server->port));
    // The first idle ones are closed long before their authentication window ends; the newest are
    // still open, and the connection that had authenticated is not counted among them.
    EXPECT_TRUE(idle.front()->closed(milliseconds(10'000)));
    EXPECT_FALSE(idle.back()->closed(milliseconds(200)));
    EXPECT_NE(trusted.call(R"({"id": 1, "method": "ui.inspect"})").value_or("").find(R"("id":1)"), std::string::npos);

    // A newcomer arriving with the limit already reached must still get in and be served with the
    // key in its request.
    RawClient late(server->port);
    const std::string answer = late.call(R"({"id": 2, "method": "ui.inspect", "key": ")" + key + "\"}").value_or("");
    EXPECT_NE(answer.find(R"("id":2)"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("error"), std::string::npos) << answer;
}

TEST_F(ControlServerTest, WithoutASettingsFolderEveryRequestIsRefused)
{
    ControlServer server = start(std::nullopt);
    // With no folder there is no key file, so a client has no key to present.
    EXPECT_FALSE(server.key_file);
    RawClient client(server.port);
    EXPECT_EQ(client.call(R"({"id": 1, "method": "auth", "params": {"key": ""}})"),
              R"({"error":"unauthorized","id":1,"ok":false})");
}

TEST_F(ControlServerTest, KeyFileIsOwnerOnlyUnderAnyUmaskAndRemovedAtExit)
{
    // A mask of 0 takes no permissions away and 077 takes all of them from group and others; the
    // file must come out as 0600 under both.
    for (mode_t mask : {mode_t(0), mode_t(077)}) {
        // The mask is written in decimal, so 077 gives the folder "mask63".
        const fs::path folder = m_dir / ("mask" + std::to_string(mask)) / "calvera";
        fs::create_directories(folder);
        // The port is part of the key file's name, so it has to be known before the old file can
        // be put in place.
        const std::uint16_t port = free_port();
        // A stale file of an earlier run, even one anybody may read, is replaced.
        const auto stale = folder / ("control-key.local-" + std::to_string(port));
        {
            std::ofstream(stale) << "old";
            fs::permissions(stale, fs::perms::all);
        }
        // The mask applies to the whole process, so it is changed only around create_app and put
        // back before any check can leave the test.
        const mode_t old = ::umask(mask);
        LaunchOptions options;
        options.control_port = port;
        auto app = create_app(std::move(options), AppContext{folder.string(), [] {}});
        ::umask(old);
        // The same path as the old file, which shows that it was replaced and not left beside a
        // new one.
        ASSERT_EQ(app->key_file, stale.string());
        struct stat st{};
        ASSERT_EQ(::stat(app->key_file->c_str(), &st), 0);
        // st_mode also holds the file type; the mask keeps the permission bits.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "umask " << mask;
        EXPECT_EQ(testing::read_whole(*app->key_file).size(), 64u);
        // Copied first, so that the check does not depend on what save_on_exit does to
        // app->key_file.
        const std::string path = *app->key_file;
        save_on_exit(*app);
        EXPECT_FALSE(fs::exists(path));
        // Leaving removes the key but writes the settings to the same folder.
        EXPECT_TRUE(fs::exists(folder / "ui.json"));
    }
}

TEST(ControlLine, KeysCompareWholly)
{
    const std::string key(64, 'a');
    EXPECT_TRUE(keys_match(key, key));
    // A key that matches as far as it goes is still refused when it is one character short or
    // long, and so is one that differs only in its last character.
    EXPECT_FALSE(keys_match(std::string(63, 'a'), key));
    EXPECT_FALSE(keys_match(std::string(65, 'a'), key));
    EXPECT_FALSE(keys_match(std::string(63, 'a') + "b", key));
    EXPECT_FALSE(keys_match("", ""));
    auto a = make_control_key();
    auto b = make_control_key();
    // Making a key can fail, so both results are checked before they are read.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

}
}
