#pragma once

// One transaction of the reference manager's word-processor integration protocol over local TCP:
// the command names, the frames on the wire, how a frame becomes a call and a reply becomes a
// frame, and the session loop that serves every call through a handler until the manager says the
// transaction is complete. The session never touches a document itself.

#include "json/value.h"

#include <tl/expected.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::zotero {

inline constexpr std::string_view kClientLog = "scribova_zotero::client";

// The largest payload read or written; the length is checked before anything is allocated.
inline constexpr std::uint32_t kMaxFramePayload = 33554432;
inline constexpr std::size_t kFrameHeaderSize = 8;
// The manager's document-integration port.
inline constexpr std::uint16_t kDefaultPort = 23116;

enum class CitationCommand : std::uint8_t {
    AddEditCitation,
    AddEditBibliography,
    AddNote,
    Refresh,
    RemoveCodes,
    SetDocPrefs,
};

// The wire names, in the order of the enumeration.
inline constexpr std::array<std::string_view, 6> kCitationCommandNames = {
    "addEditCitation", "addEditBibliography", "addNote", "refresh", "removeCodes", "setDocPrefs",
};

[[nodiscard]] constexpr std::string_view citation_command_name(CitationCommand command)
{
    return kCitationCommandNames[static_cast<std::size_t>(command)];
}
// The six names compared without regard to ASCII case; the length must match, nothing is trimmed.
[[nodiscard]] std::optional<CitationCommand> citation_command_from_name(std::string_view name);

// Only an IPv4 loopback address can be held: the manager runs on this computer, and the bridge
// must never reach out to another one.
class LoopbackAddress {
public:
    LoopbackAddress() = default;
    // None unless the first octet is 127.
    [[nodiscard]] static std::optional<LoopbackAddress> create(std::array<std::uint8_t, 4> octets, std::uint16_t port);
    [[nodiscard]] static LoopbackAddress localhost(std::uint16_t port);

    const std::array<std::uint8_t, 4>& octets() const { return m_octets; }
    std::uint16_t port() const { return m_port; }

    friend bool operator==(const LoopbackAddress&, const LoopbackAddress&) = default;

private:
    std::array<std::uint8_t, 4> m_octets = {127, 0, 0, 1};
    std::uint16_t m_port = kDefaultPort;
};

struct CitationSessionConfig {
    LoopbackAddress address;
    std::chrono::milliseconds connect_timeout{3000};
    std::chrono::milliseconds reply_timeout{3600 * 1000};
};

struct CitationFrame {
    std::uint32_t transaction_id = 0;
    std::string payload;

    friend bool operator==(const CitationFrame&, const CitationFrame&) = default;
};

struct CitationCall {
    std::string method;
    std::vector<json::Value> args;

    friend bool operator==(const CitationCall&, const CitationCall&) = default;
};

// The call's answer: a JSON value, or the error text that goes back as "ERR:" and the text.
struct CitationReplyError {
    std::string text;
    friend bool operator==(const CitationReplyError&, const CitationReplyError&) = default;
};
using CitationReply = std::variant<json::Value, CitationReplyError>;

[[nodiscard]] inline CitationReply reply_error(std::string text) { return CitationReplyError{std::move(text)}; }

enum class CitationSessionErrorKind : std::uint8_t {
    NotRunning,  // the connection could not be made
    Connection,  // a socket call failed after connecting, the reply time-out included
    Protocol,    // the peer sent what the framing does not allow, or a reply could not be framed
};

class CitationSessionError {
public:
    CitationSessionError(CitationSessionErrorKind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail))
    {
    }
    CitationSessionErrorKind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }
    // The text shown to the user: the kind's prefix, then the detail.
    [[nodiscard]] std::string message() const;

    friend bool operator==(const CitationSessionError&, const CitationSessionError&) = default;

private:
    CitationSessionErrorKind m_kind;
    std::string m_detail;
};

template <typename T>
using Result = tl::expected<T, CitationSessionError>;

struct CitationSessionOutcome {
    std::vector<std::string> errors;  // the error text of every failed call, in arrival order
    std::uint64_t calls = 0;          // frames with a non-zero transaction id
    bool completed = false;           // ended after answering "Document_complete"

    friend bool operator==(const CitationSessionOutcome&, const CitationSessionOutcome&) = default;
};

// Serves one call; it may block as long as it needs, the session waits for it.
using CitationCallHandler = std::function<CitationReply(const CitationCall&)>;

// A connected socket, closed when the owner goes.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket& operator=(Socket&& other) noexcept;
    ~Socket();

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Connects with the time-out as the limit; NotRunning with the system's text on failure.
[[nodiscard]] Result<Socket> citation_connect(const LoopbackAddress& address, std::chrono::milliseconds timeout);

// None when the peer closed cleanly before the first header byte.
[[nodiscard]] Result<std::optional<CitationFrame>> citation_frame_read(const Socket& socket);
// Header and payload in one buffer, sent without raising the broken-pipe signal.
[[nodiscard]] Result<void> citation_frame_write(const Socket& socket, std::uint32_t transaction_id,
                                                std::string_view payload);
// The eight header bytes followed by the payload, as they go on the wire.
[[nodiscard]] std::string citation_frame_bytes(std::uint32_t transaction_id, std::string_view payload);

// A call from a payload, or the error text that is replied.
[[nodiscard]] tl::expected<CitationCall, std::string> citation_call_parse(std::string_view payload);
// Compact JSON, or "ERR:" followed by the error text exactly as it stands.
[[nodiscard]] std::string citation_reply_to_json(const CitationReply& reply);
// {"command":NAME,"templateVersion":1}
[[nodiscard]] std::string citation_first_message(std::string_view wire_name);

// One whole transaction on the calling thread; returns when it is over.
[[nodiscard]] Result<CitationSessionOutcome> citation_session_run(const CitationSessionConfig& config,
                                                                  CitationCommand command,
                                                                  const CitationCallHandler& handler);

}
