/*
 * Tests the client end of a control channel that carries one JSON request and one JSON reply per
 * line over TCP. Most tests connect a BridgeBackend to ScriptedPeer, a local server whose replies
 * the test chooses, then compare the text a call returned with the requests and connections the
 * peer recorded. Key sources that count their reads or change their answer show when the bridge
 * asks for the key again. The address and key file helpers are tested on their own, and the last
 * test replaces the scripted peer with the real control server, joined to the bridge by the key
 * file.
 */
#include "mcp/bridge.h"

#include "base/settings_paths.h"
#include "json/value.h"
#include "process.h"
#include "ui/shell/control_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace calvera::mcp {
namespace {

// Without `params` an empty object is sent, which is why recorded requests show `"params":{}`.
// Failures come back as "error: " and the message, so one comparison covers both outcomes.
std::string call_text(McpBackend& backend, std::string_view method, const json::Value& params = json::Value::object())
{
    auto result = backend.call(method, params);
    return result ? result->to_compact() : "error: " + result.error().message();
}

// Truncating matters because tests rewrite the same key file with shorter text. The stream closes
// on return, so the content is in the file before the next call reads it.
void write_text(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A stand-in for the desktop program's end of the channel: it serves each connection on a thread
// of its own, records every request line and answers each with what `answer` gives for the
// request's number (from 0 across connections). An empty answer closes the connection unanswered;
// an answer without a final line feed is sent and then the connection is closed.
class ScriptedPeer {
public:
    using Answer = std::function<std::string(int index, const json::Value& request)>;

    explicit ScriptedPeer(Answer answer) : m_answer(std::move(answer))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed structure leaves the port at 0, which makes the system pick a free one;
        // `getsockname` then reads back which it was. Tests can therefore run side by side without
        // agreeing on ports.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Listening begins before the constructor returns, so a client may connect at once: the
        // system queues the connection until the accept thread takes it.
        EXPECT_EQ(::listen(m_listener, 8), 0);
        EXPECT_EQ(::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        m_port = ntohs(address.sin_port);
        // Started last, since the thread uses the listener and the other members straight away.
        m_acceptor = std::thread([this] { accept_loop(); });
    }
    // The order of the steps matters. Shutting down the listener makes `accept4` fail and ends the
    // accept loop, and after that join no new connection or thread can be added. Shutting down the
    // connections wakes threads blocked in `recv`. The descriptors are closed after all threads
    // are joined, so none of them can touch a number that has been given out again.
    ~ScriptedPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        ::close(m_listener);
        {
            // Held for the shutdowns alone and released before the joins: a serving thread may
            // still need this mutex to record a request, and joining it with the lock held would
            // never end.
            std::lock_guard lock(m_mutex);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& thread : m_servers)
            thread.join();
        for (int fd : m_open)
            ::close(fd);
    }

    // Another host can be put before the same port, so a test can reach this peer through an
    // address that is not a loopback name.
    [[nodiscard]] std::string address(std::string_view host = "127.0.0.1") const
    {
        return std::string(host) + ":" + std::to_string(m_port);
    }
    // Returns a copy made under the lock, because serving threads may append while the test reads.
    [[nodiscard]] std::vector<json::Value> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    [[nodiscard]] int connections() const { return m_connections; }

private:
    void accept_loop()
    {
        while (true) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is also the way the destructor stops this loop.
            if (fd < 0)
                return;
            ++m_connections;
            // The descriptor and its thread are added under one lock, so the two lists stay in
            // step.
            std::lock_guard lock(m_mutex);
            m_open.push_back(fd);
            m_servers.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Relies on the client waiting for each reply before it sends again: after answering one line
    // the loop returns to `recv` and does not look for a second line already in the buffer. A
    // request split over several reads is collected until its line feed arrives.
    void serve(int fd)
    {
        std::string buffer;
        char chunk[4096];
        while (true) {
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(got));
            const std::size_t lf = buffer.find('\n');
            if (lf == std::string::npos)
                continue;
            auto request = json::parse(std::string_view(buffer).substr(0, lf));
            buffer.erase(0, lf + 1);
            int index = 0;
            {
                // The number is taken and the request stored under the same lock, so `index` is
                // the request's position in `m_requests` even with several connections. The lock
                // is released before `m_answer` runs.
                std::lock_guard lock(m_mutex);
                index = static_cast<int>(m_requests.size());
                m_requests.push_back(request ? *request : json::Value());
            }
            const std::string reply = m_answer(index, request ? *request : json::Value());
            // MSG_NOSIGNAL turns a write to a connection the client has closed into an ignored
            // error; otherwise SIGPIPE could end the whole test program.
            if (!reply.empty())
                (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            if (reply.empty() || reply.back() != '\n')
                break;
        }
        ::shutdown(fd, SHUT_RDWR);
    }

    // Runs on the serving threads, so whatever it captures by reference must outlive the peer.
    // Tests declare such data before the peer.
    Answer m_answer;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    // Atomic because `connections()` reads it without taking the mutex.
    std::atomic<int> m_connections{0};
    // Guards the requests, the open descriptors and the list of serving threads while the accept
    // thread runs.
    std::mutex m_mutex;
    std::vector<json::Value> m_requests;
    // Descriptors stay listed and open until the destructor closes them; `serve` just shuts its
    // connection down, so none is closed twice.
    std::vector<int> m_open;
    std::vector<std::thread> m_servers;
    std::thread m_acceptor;
};

// Ignores the address it is asked about and gives the same key each time, so reading it again
// cannot change the outcome.
KeySource fixed_key(std::string key)
{
    return [key = std::move(key)](std::string_view) -> Result<std::string> { return key; };
}

TEST(BridgeAddress, LoopbackHostsAndPorts)
{
    struct Case {
        std::string_view address;
        bool loopback;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"127.0.0.1:7981", true, 7981},
        {"127.8.9.10:1", true, 1},
        {"localhost:7981", true, 7981},
        {"LocalHost:+80", true, 80},
        {"[::1]:7981", true, 7981},
        {"[::ffff:127.0.0.2]:5", true, 5},
        {"::1", true, 1},  // the whole text is the address; its last group reads as a port
        {"10.0.0.5:7981", false, 7981},
        {"[::ffff:10.0.0.1]:7981", false, 7981},
        {"[2001:db8::1]:7981", false, 7981},
        {"ip6-localhost:7981", false, 7981},
        {"example.org:7981", false, 7981},
        {"0.0.0.0:7981", false, 7981},
        {"127.0.0.1", true, std::nullopt},
        {"127.0.0.1:65536", true, std::nullopt},
        {"127.0.0.1:-1", true, std::nullopt},
        {"127.0.0.1:", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(names_loopback_host(c.address), c.loopback);
        EXPECT_EQ(address_port(c.address), c.port);
    }
}

TEST(BridgeKey, ComesFromTheKeyFileOfThePort)
{
    testing::TempFolder folder;
    const std::string local = base::control_key_path(folder.path(), 7981, std::nullopt);
    const std::string sandboxed = base::control_key_path(folder.path(), 7981, std::string("app-42"));
    EXPECT_EQ(sandboxed, folder.path() + "/control-key.app-42");

    const KeyFileLocation plain{folder.path(), std::nullopt};
    // The same text is expected for a file that is absent, blank or not valid UTF-8, and it names
    // the full path so the user can see where the key was looked for.
    const std::string missing = "no control key: set SCRIBOVA_CONTROL_KEY, or start the app with --control 7981 (it writes " +
                                local + ")";
    EXPECT_EQ(control_key_for_address("127.0.0.1:7981", plain).error().message(), missing);

    write_text(local, "  \n");
    EXPECT_EQ(control_key_for_address("127.0.0.1:7981", plain).error().message(), missing);
    write_text(local, "\xff\xfe key");
    EXPECT_EQ(control_key_for_address("127.0.0.1:7981", plain).error().message(), missing);
    // White space around the key is dropped, so a file ending in a line feed still gives "abc123".
    // The host may be spelled `localhost`, since the file is found by the port.
    write_text(local, " abc123\n");
    EXPECT_EQ(control_key_for_address("localhost:7981", plain), "abc123");

    // Inside a sandbox the port does not name the file.
    write_text(sandboxed, "sandbox-key");
    EXPECT_EQ(control_key_for_address("127.0.0.1:1", KeyFileLocation{folder.path(), std::string("app-42")}),
              "sandbox-key");

    // Used when no path can be formed at all, because either the address lacks a port or no
    // settings folder is known.
    const std::string nowhere = "no control key: set SCRIBOVA_CONTROL_KEY (no settings folder or port to find the key file)";
    EXPECT_EQ(control_key_for_address("127.0.0.1", plain).error().message(), nowhere);
    EXPECT_EQ(control_key_for_address("127.0.0.1:7981", KeyFileLocation{}).error().message(), nowhere);
}

TEST(BridgeBackend, ReadsEveryReplyShape)
{
    // Row n answers call n below, so the two lists must stay in the same order. A missing result
    // reads as null, and an `ok` that is not a boolean, or a reply that is not an object, gives
    // "unknown error". The reply without a line feed has to stay last, because the peer closes the
    // connection after it.
    const std::vector<std::string> replies = {
        R"({"id":1,"ok":true,"result":{"a":[1,2]}})" "\n",
        R"({"id":2,"ok":true})" "\n",
        R"({"id":3,"ok":false,"error":""})" "\n",
        R"({"id":4,"ok":false,"error":"no such method"})" "\n",
        R"({"id":5,"ok":"yes"})" "\n",
        R"([1,2])" "\n",
        R"({"ok":true} trailing)" "\n",
        R"({"id":8,"ok":true,"result":"after"})",  // no line feed: the end of input ends the line
    };
    ScriptedPeer peer([&](int index, const json::Value&) {
        return index < static_cast<int>(replies.size()) ? replies[static_cast<std::size_t>(index)] : std::string();
    });
    auto bridge = connect_backend(peer.address(), fixed_key("k"));
    ASSERT_TRUE(bridge.has_value()) << bridge.error();
    McpBackend& backend = **bridge;
    EXPECT_TRUE(backend.is_app());
    EXPECT_EQ(backend.describe(), "connected to the Norvel Calvera app at " + peer.address());
    EXPECT_TRUE((*bridge)->sends_key());

    EXPECT_EQ(call_text(backend, "ui.inspect"), R"({"a":[1,2]})");
    EXPECT_EQ(call_text(backend, "file.save"), "null");
    EXPECT_EQ(call_text(backend, "x"), "error: ");
    EXPECT_EQ(call_text(backend, "x"), "error: no such method");
    EXPECT_EQ(call_text(backend, "x"), "error: unknown error");
    EXPECT_EQ(call_text(backend, "x"), "error: unknown error");
    EXPECT_TRUE(call_text(backend, "x").starts_with("error: bad reply from app: ")) << "no retry after a bad reply";
    EXPECT_EQ(call_text(backend, "x"), R"("after")");
    // Eight calls gave eight requests, so none of the error replies made the bridge send a request
    // again.
    EXPECT_EQ(peer.requests().size(), replies.size());

    // The request carries id, key, method and params, in that order, and numbers calls from 1.
    const auto requests = peer.requests();
    EXPECT_EQ(requests[0].to_compact(), R"({"id":1,"key":"k","method":"ui.inspect","params":{}})");
    // Index 7 is the eighth call, hence id 8.
    EXPECT_EQ(*requests[7].get("id"), json::Value(8));
}

TEST(BridgeBackend, ReconnectsOnceWhenTheChannelCloses)
{
    // The first connection closes unanswered (the program went away); the same request goes out
    // again on a new connection with the key read again.
    int keys_read = 0;
    // Each read gives a different key, so the key found in a request tells which read it came
    // from.
    KeySource counting = [&](std::string_view) -> Result<std::string> {
        ++keys_read;
        return std::string("key-") + std::to_string(keys_read);
    };
    ScriptedPeer peer([](int index, const json::Value&) {
        return index == 0 ? std::string() : std::string(R"({"ok":true,"result":1})" "\n");
    });
    auto bridge = connect_backend(peer.address(), counting);
    ASSERT_TRUE(bridge.has_value());
    // The caller sees just the answer; the connection lost in between does not show.
    EXPECT_EQ(call_text(**bridge, "document.text"), "1");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(*requests[0].get("key"), json::Value("key-1"));
    EXPECT_EQ(*requests[1].get("key"), json::Value("key-2"));
    // The second request is a repeat of the same call, so it keeps its id while its key is new.
    EXPECT_EQ(*requests[0].get("id"), *requests[1].get("id"));
    EXPECT_EQ(peer.connections(), 2);
}

TEST(BridgeBackend, GivesUpAfterTheSecondAttempt)
{
    ScriptedPeer peer([](int, const json::Value&) { return std::string(); });
    auto bridge = connect_backend(peer.address(), fixed_key("k"));
    ASSERT_TRUE(bridge.has_value());
    EXPECT_EQ(call_text(**bridge, "x"),
              "error: Norvel Calvera app at " + peer.address() + " is not reachable: control channel closed");
    // One attempt and one retry: a peer that keeps closing cannot hold a call in a loop.
    EXPECT_EQ(peer.requests().size(), 2u);
}

TEST(BridgeBackend, UnauthorizedRereadsTheKeyOnce)
{
    // A program restarted with a new key: the old key is refused, the one read again accepted.
    std::vector<std::string> keys = {"old", "new"};
    std::size_t reads = 0;
    // Reads past the end repeat the last key: the first gives "old", the second and later ones
    // "new". `keys` and `reads` are captured by reference, so resetting them below changes what
    // this source gives.
    KeySource from_file = [&](std::string_view) -> Result<std::string> { return keys[std::min(reads++, keys.size() - 1)]; };
    ScriptedPeer peer([](int, const json::Value& request) {
        return *request.get("key") == json::Value("new") ? std::string(R"({"ok":true,"result":"in"})" "\n")
                                                         : std::string(R"({"ok":false,"error":"unauthorized"})" "\n");
    });
    auto bridge = connect_backend(peer.address(), from_file);
    ASSERT_TRUE(bridge.has_value());
    EXPECT_EQ(call_text(**bridge, "x"), R"("in")");
    // The refusal ended in a line feed, so the peer left the first connection open; the second one
    // is the bridge's own doing.
    EXPECT_EQ(peer.connections(), 2);

    // A key that stays wrong is refused after one more exchange.
    keys = {"wrong"};
    reads = 0;
    auto stale = connect_backend(peer.address(), from_file);
    ASSERT_TRUE(stale.has_value());
    EXPECT_EQ(call_text(**stale, "x"), "error: unauthorized: the Norvel Calvera app at " + peer.address() +
                                            " refused the control key (from SCRIBOVA_CONTROL_KEY or the app's key file)");
    EXPECT_EQ(reads, 2u);
    // Two requests from the first bridge and two from the stale one.
    EXPECT_EQ(peer.requests().size(), 2u + 2u);
}

TEST(BridgeBackend, KeyFailuresAndNonLoopbackPeers)
{
    ScriptedPeer peer([](int, const json::Value& request) {
        return request.get("key") ? std::string(R"({"ok":true})" "\n")
                                  : std::string(R"({"ok":false,"error":"unauthorized"})" "\n");
    });
    KeySource no_key = [](std::string_view) -> Result<std::string> { return tl::make_unexpected(Error::call("no key here")); };
    // Connecting works without a key; the failure to read one shows when a call is made.
    auto keyless = connect_backend(peer.address(), no_key);
    ASSERT_TRUE(keyless.has_value());
    EXPECT_EQ(call_text(**keyless, "x"), "error: no key here");
    EXPECT_TRUE(peer.requests().empty()) << "nothing is sent without the key";

    // 0.0.0.0 reaches this machine but does not name a loopback host: no key goes out.
    auto remote = connect_backend(peer.address("0.0.0.0"), fixed_key("secret"));
    ASSERT_TRUE(remote.has_value());
    EXPECT_FALSE((*remote)->sends_key());
    EXPECT_EQ(call_text(**remote, "x"), "error: unauthorized: " + not_loopback_text(peer.address("0.0.0.0")));
    // The keyless bridge sent nothing, so the requests recorded here all come from the remote one.
    // A null lookup means the member is absent, not that it holds an empty key.
    for (const auto& request : peer.requests())
        EXPECT_EQ(request.get("key"), nullptr);
}

TEST(BridgeBackend, ConnectionFailures)
{
    // A port nobody listens on (taken from a socket closed at once).
    std::string address;
    {
        ScriptedPeer gone([](int, const json::Value&) { return std::string(); });
        address = gone.address();
    }
    auto refused = connect_backend(address, fixed_key("k"));
    ASSERT_FALSE(refused.has_value());
    // The connection is made inside `connect_backend`, so a dead port is reported here and not by
    // the first call.
    EXPECT_EQ(refused.error(), "Connection refused");
    // The `.invalid` domain is reserved and is not expected to resolve, so this fails at the name
    // lookup.
    EXPECT_FALSE(connect_backend("name.invalid:7981", fixed_key("k")).has_value());

    // The program went away (or came back on another port) after the bridge connected.
    std::unique_ptr<BridgeBackend> orphan;
    {
        ScriptedPeer once([](int, const json::Value&) { return std::string(R"({"ok":true})" "\n"); });
        address = once.address();
        auto bridge = connect_backend(address, fixed_key("k"));
        ASSERT_TRUE(bridge.has_value());
        EXPECT_EQ(call_text(**bridge, "x"), "null");
        // Moved out of the block so that the bridge outlives the peer, whose destructor closes
        // both the connection and the listener.
        orphan = std::move(*bridge);
    }
    // The old connection is gone, so the bridge tries a new one, and the reason that attempt
    // failed ends the message.
    EXPECT_EQ(call_text(*orphan, "x"), "error: Norvel Calvera app at " + address + " is not reachable: Connection refused");
}

// The real control server with an interface thread of the test's own: the key file it writes is
// the one the bridge reads.
TEST(BridgeBackend, DrivesTheControlServer)
{
    testing::TempFolder settings;
    // Port 0 leaves the choice to the system; the port in use is read from `server->port` below.
    auto server = ui::start_control_server(0, [] {}, settings.path());
    ASSERT_TRUE(server.has_value());
    // Echoes method and params, so the replies show what came through the channel. The loop ends
    // when `recv` has no more requests to give.
    std::thread interface([requests = std::move(server->requests)]() mutable {
        while (auto request = requests.recv())
            (void)request->reply.send(json::Value::object(
                {{"ok", true}, {"result", json::Value::object({{"method", request->method}, {"params", request->params}})}}));
    });
    // Can be detached because the thread uses nothing of the test's locals: the receiver was moved
    // into its capture.
    interface.detach();

    const KeyFileLocation location{settings.path(), std::nullopt};
    KeySource from_folder = [location](std::string_view a) { return control_key_for_address(a, location); };
    const std::string address = "localhost:" + std::to_string(server->port);
    ASSERT_TRUE(server->key_file.has_value());
    // The key is saved before the file is overwritten, so that it can be put back for the second
    // half.
    std::string key;
    std::getline(std::ifstream(*server->key_file), key);

    // A key file that does not match the program's key: refused, read again once, refused again.
    write_text(*server->key_file, std::string(64, '0'));
    auto bridge = connect_backend(address, from_folder);
    ASSERT_TRUE(bridge.has_value()) << bridge.error();
    EXPECT_EQ(call_text(**bridge, "document.text"),
              "error: unauthorized: the Norvel Calvera app at " + address +
                  " refused the control key (from SCRIBOVA_CONTROL_KEY or the app's key file)");

    // The right key in the file: the next call reconnects, reads it and is served.
    write_text(*server->key_file, key);
    // The Arabic text must come back unchanged, which checks that UTF-8 survives both directions.
    EXPECT_EQ(call_text(**bridge, "ui.text", json::Value::object({{"text", "مرحبا"}})),
              R"({"method":"ui.text","params":{"text":"مرحبا"}})");
    EXPECT_EQ(call_text(**bridge, "document.text"), R"({"method":"document.text","params":{}})");
}

}
}
