#pragma once

// The localhost control channel: a TCP server on 127.0.0.1 that reads one JSON request per line,
// checks the key that only the key file tells, and hands every authorised request to the interface
// thread, which alone executes it. The server never touches the interface itself: it queues the
// request and calls the waker, so the interface runs a frame and drains the queue.

#include "base/chan.h"
#include "json/value.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct ControlRequest {
    std::string method;
    json::Value params;
    // One answer: {"ok": true, "result": …} or {"ok": false, "error": …}. Sending after the
    // connection has given up is dropped.
    base::chan::Sender<json::Value> reply;
};

struct ControlServerOptions {
    // How long an unauthenticated connection may take to present the key.
    std::chrono::milliseconds auth_window{30'000};
    std::chrono::milliseconds reply_timeout{60'000};
    std::chrono::milliseconds discard_window{2'000};
    // How many connections may wait for their key at once; past it the one waiting longest is
    // closed, so that idle connections cannot take every thread the process can still start.
    std::size_t max_waiting = 16;
};

struct ControlServer {
    std::uint16_t port = 0;
    base::chan::Receiver<ControlRequest> requests;
    std::optional<std::string> key_file;
};

inline constexpr std::size_t kMaxControlLine = 1'048'576;  // bytes, counting the line feed
inline constexpr std::size_t kMaxDiscard = 67'108'864;

// Binds 127.0.0.1:port (0 picks a free port, for tests), makes a new random key, writes it to the
// key file in the settings folder (mode 0600, made exclusively after removing any earlier file)
// and starts the listener. None when the port cannot be bound or no random key can be had; the
// reason is logged under "NorvelCalvera::control_server".
[[nodiscard]] std::optional<ControlServer> start_control_server(std::uint16_t port, std::function<void()> waker,
                                                                const std::optional<std::string>& settings_folder,
                                                                const ControlServerOptions& options = {});

// 64 lowercase hexadecimal digits of 32 bytes from the system's secure random source.
[[nodiscard]] std::optional<std::string> make_control_key();

// Equal length, then every byte compared without an early exit.
[[nodiscard]] bool keys_match(std::string_view given, std::string_view key);

// One connection's reading of a line, apart from the socket.
struct ConnectionState {
    bool authenticated = false;
    std::optional<std::string> remembered_key;
};

struct LineOutcome {
    enum class Action : std::uint8_t { Skip, Reply, ReplyAndClose, Forward };
    Action action = Action::Skip;
    json::Value reply;  // Reply, ReplyAndClose
    json::Value id;     // the request's id, for Forward
    std::string method; // Forward
    json::Value params; // Forward
    bool became_authenticated = false;
};

// The request reader's framing apart from the socket: the bytes of each read go in, lines come
// out. A line of more than `max_line` bytes with its line feed is TooLong, and what of it was held
// is dropped.
class ControlLineFramer {
public:
    enum class Status : std::uint8_t { Line, NeedMore, TooLong };

    explicit ControlLineFramer(std::size_t max_line = kMaxControlLine) : m_max(max_line) {}

    void append(std::string_view bytes) { m_buffer.append(bytes); }
    // The next line without its line feed into `line`.
    [[nodiscard]] Status next(std::string& line);
    // Passing over the rest of a line: true when a line feed is held; otherwise what is held is
    // dropped and its length added to `discarded`.
    [[nodiscard]] bool discard(std::size_t& discarded);

private:
    std::size_t m_max;
    std::string m_buffer;
    std::size_t m_scanned = 0;
};

// Everything a line decides before the interface is asked: framing checks, JSON, key, "auth".
// `line` is without its line feed.
[[nodiscard]] LineOutcome handle_control_line(ConnectionState& state, std::string_view line, std::string_view key);

// The interface's answer as written back: an object gets the request's `id`, anything else is
// written as it is.
[[nodiscard]] json::Value with_id(json::Value answer, const json::Value& id);

}
