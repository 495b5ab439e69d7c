#pragma once

// A stand-in for the reference manager's side of the word-processor integration protocol: a
// server on a free loopback port that accepts the word processor's connection, reads its first
// message and then drives the transaction the test scripts, call by call, reading each reply.
// It can also misbehave on purpose (close early, send oversized or broken frames, answer late).

#include "json/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::testing_support {

struct ManagerReply {
    std::uint32_t transaction_id = 0;
    bool error = false;   // the payload began with "ERR:"
    std::string text;     // the error text, or the raw JSON payload
    json::Value value;    // the parsed payload when it was not an error

    const json::Value* at(std::size_t i) const { return value.at(i); }
};

class ManagerPeer {
public:
    explicit ManagerPeer(int fd) : m_fd(fd) {}
    ManagerPeer(const ManagerPeer&) = delete;
    ManagerPeer& operator=(const ManagerPeer&) = delete;
    ~ManagerPeer();

    // The payload of the word processor's first frame (transaction id 0).
    const std::string& first_message() const { return m_first; }
    std::uint32_t first_transaction_id() const { return m_first_id; }
    bool read_first();

    // Sends [method, args...] under the next transaction id and waits for the reply; none when the
    // connection closed instead.
    std::optional<ManagerReply> call(std::string_view method, std::vector<json::Value> args = {});
    // The same with a payload of the test's own.
    std::optional<ManagerReply> call_raw(std::string_view payload, std::uint32_t transaction_id);
    void send_bytes(std::string_view bytes);
    void send_frame(std::uint32_t transaction_id, std::string_view payload);
    std::optional<ManagerReply> read_reply();
    // True when the peer closed the connection (reading gives end of file).
    bool peer_closed();
    void close();

private:
    int m_fd = -1;
    std::string m_first;
    std::uint32_t m_first_id = 0;
    std::uint32_t m_next_id = 1;
};

class CitationManagerStandIn {
public:
    using Script = std::function<void(ManagerPeer&)>;

    // Listens on 127.0.0.1 on a port the system chooses.
    CitationManagerStandIn();
    CitationManagerStandIn(const CitationManagerStandIn&) = delete;
    CitationManagerStandIn& operator=(const CitationManagerStandIn&) = delete;
    ~CitationManagerStandIn();

    std::uint16_t port() const { return m_port; }
    bool listening() const { return m_listen_fd >= 0; }
    // Accepts the next connection on a thread of its own, reads the first message and runs the
    // script; the connection closes when the script returns.
    void serve(Script script);
    // Waits for the script to end.
    void join();

private:
    int m_listen_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

// A port on which nothing listens: bound once, then closed.
std::uint16_t unused_loopback_port();

}
