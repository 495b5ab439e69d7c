/*
 * Runs one integration session with the reference manager over a loopback TCP connection. A
 * session connects, sends the command as a first frame, then loops: read a frame, parse its JSON
 * into a call, pass that to the handler and write the reply under the same transaction id, until
 * the completing call is answered or the peer closes. Frames are a big-endian id and length
 * followed by the payload. Transport and framing failures end the session as a
 * CitationSessionError, while a call that can't be parsed or that the handler refuses is answered
 * as error text and the loop goes on.
 */
#include "zotero/client.h"

#include "base/log.h"
#include "base/utf8.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace calvera::zotero {

namespace {

std::string system_text(int error)
{
    // strerror_r's GNU form may return a static text instead of filling the buffer.
    char buffer[256] = {};
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("error ") + std::to_string(error);
}

// The unexpected value converts to a Result of whatever value type the caller returns, so one
// helper serves them all.
tl::unexpected<CitationSessionError> session_error(CitationSessionErrorKind kind, std::string detail)
{
    return tl::make_unexpected(CitationSessionError(kind, std::move(detail)));
}

// Takes unsigned bytes because a signed char of 0x80 or more would be sign-extended and spoil the
// higher bits. Bytes 00 00 01 02 give 258.
std::uint32_t read_be32(const unsigned char* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

void append_be32(std::string& out, std::uint32_t value)
{
    out += static_cast<char>((value >> 24) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Fills the whole span, retrying interrupted reads. Returns the bytes read before a clean close.
Result<std::size_t> read_full(const Socket& socket, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::recv(socket.fd(), data + done, size - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        // A peer that closed is no error here: the short count lets the caller tell a close
        // between frames (0 bytes) from one inside a frame.
        if (got == 0)
            return done;
        if (errno == EINTR)
            continue;
        // On a blocking socket with SO_RCVTIMEO set, an expired wait is reported as EAGAIN. The
        // limit applies to each recv, so a frame arriving in pieces may take longer in total.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return session_error(CitationSessionErrorKind::Connection, "no answer from Zotero in time (" +
                                                                           system_text(errno) + ")");
        return session_error(CitationSessionErrorKind::Connection, system_text(errno));
    }
    return done;
}

}

std::optional<CitationCommand> citation_command_from_name(std::string_view name)
{
    // The index found becomes the enumerator, so the name table must keep the order of
    // CitationCommand's values.
    for (std::size_t i = 0; i < kCitationCommandNames.size(); ++i) {
        if (base::equals_ignore_ascii_case(name, kCitationCommandNames[i]))
            return static_cast<CitationCommand>(i);
    }
    return std::nullopt;
}

std::optional<LoopbackAddress> LoopbackAddress::create(std::array<std::uint8_t, 4> octets, std::uint16_t port)
{
    if (octets[0] != 127)
        return std::nullopt;
    LoopbackAddress address;
    address.m_octets = octets;
    address.m_port = port;
    return address;
}

LoopbackAddress LoopbackAddress::localhost(std::uint16_t port)
{
    LoopbackAddress address;
    address.m_port = port;
    return address;
}

std::string CitationSessionError::message() const
{
    switch (m_kind) {
    case CitationSessionErrorKind::NotRunning:
        return "Zotero isn't running (start Zotero and try again): " + m_detail;
    case CitationSessionErrorKind::Connection:
        return "connection to Zotero failed: " + m_detail;
    case CitationSessionErrorKind::Protocol:
        return "unexpected data from Zotero: " + m_detail;
    }
    return m_detail;
}

Socket& Socket::operator=(Socket&& other) noexcept
{
    // The descriptor held so far is closed before the other's is taken over, and the source is set
    // to -1 so that a single object closes it. Without the self-check, assigning a socket to
    // itself would close the descriptor and then lose it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

Socket::~Socket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<Socket> citation_connect(const LoopbackAddress& address, std::chrono::milliseconds timeout)
{
    // The type allows nothing else, and the check stays next to the call that would cross it.
    if (address.octets()[0] != 127)
        return session_error(CitationSessionErrorKind::NotRunning, "only a loopback address may be used");
    // Non-blocking from the start, so that the wait for the connection can be bounded by poll. The
    // Socket owns the descriptor, and every early return below closes it.
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid())
        return session_error(CitationSessionErrorKind::NotRunning, system_text(errno));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(address.port());
    // The octets already stand in network order, so they are copied as they are; only the port
    // needs htons.
    std::memcpy(&target.sin_addr.s_addr, address.octets().data(), 4);
    int rc = ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // EINPROGRESS and EINTR both leave the connection attempt running in the kernel, so they lead
    // to the wait below instead of a failure.
    if (rc != 0 && errno != EINPROGRESS && errno != EINTR)
        return session_error(CitationSessionErrorKind::NotRunning, system_text(errno));
    if (rc != 0) {
        pollfd waiting{socket.fd(), POLLOUT, 0};
        // Fixed once, outside the loop, so that a poll interrupted by a signal resumes with the
        // time left and not with the full time-out.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return session_error(CitationSessionErrorKind::NotRunning, system_text(ETIMEDOUT));
            rc = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX)));
            if (rc > 0)
                break;
            if (rc == 0)
                return session_error(CitationSessionErrorKind::NotRunning, system_text(ETIMEDOUT));
            if (errno != EINTR)
                return session_error(CitationSessionErrorKind::NotRunning, system_text(errno));
        }
        // A socket also becomes writable when the connection attempt failed; SO_ERROR tells the
        // two apart.
        int failure = 0;
        socklen_t length = sizeof failure;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
            failure = errno;
        if (failure != 0)
            return session_error(CitationSessionErrorKind::NotRunning, system_text(failure));
    }
    // Back to blocking: every read then waits up to the receive time-out the session sets.
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return session_error(CitationSessionErrorKind::Connection, system_text(errno));
    return socket;
}

Result<std::optional<CitationFrame>> citation_frame_read(const Socket& socket)
{
    // The first four bytes are the transaction id, the next four the payload length. An empty
    // optional means the peer closed between two frames, which the session takes as a normal end.
    char header[kFrameHeaderSize];
    const auto got = read_full(socket, header, sizeof header);
    if (!got)
        return tl::make_unexpected(got.error());
    if (*got == 0)
        return std::optional<CitationFrame>();
    if (*got < sizeof header)
        return session_error(CitationSessionErrorKind::Protocol, "connection closed inside a frame header");
    const auto* bytes = reinterpret_cast<const unsigned char*>(header);
    CitationFrame frame;
    frame.transaction_id = read_be32(bytes);
    const std::uint32_t length = read_be32(bytes + 4);
    // Checked before the resize, so a huge announced length is refused without allocating memory
    // for it.
    if (length > kMaxFramePayload)
        return session_error(CitationSessionErrorKind::Protocol, "frame of " + std::to_string(length) +
                                                                     " bytes is over the " +
                                                                     std::to_string(kMaxFramePayload) + "-byte limit");
    frame.payload.resize(length);
    // A length of 0 returns at once without a recv and gives a frame with an empty payload.
    const auto filled = read_full(socket, frame.payload.data(), length);
    if (!filled)
        return tl::make_unexpected(filled.error());
    if (*filled < length)
        return session_error(CitationSessionErrorKind::Connection, "failed to fill whole buffer");
    return std::optional<CitationFrame>(std::move(frame));
}

// Id 1 with payload "ok" becomes 00 00 00 01, 00 00 00 02, then the two letters. The length is
// narrowed to 32 bits, so the caller has to bound the payload first, as citation_frame_write does.
std::string citation_frame_bytes(std::uint32_t transaction_id, std::string_view payload)
{
    std::string out;
    out.reserve(kFrameHeaderSize + payload.size());
    append_be32(out, transaction_id);
    append_be32(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

Result<void> citation_frame_write(const Socket& socket, std::uint32_t transaction_id, std::string_view payload)
{
    // Refused before the first byte goes out, so no partial frame reaches the peer.
    if (payload.size() > kMaxFramePayload)
        return session_error(CitationSessionErrorKind::Protocol, "reply too large");
    const std::string buffer = citation_frame_bytes(transaction_id, payload);
    std::size_t done = 0;
    // send may accept only part of the buffer, so the loop carries on from the first unsent byte.
    while (done < buffer.size()) {
        // MSG_NOSIGNAL: a peer that went away is an error of the call, not a signal to the process.
        const ssize_t sent = ::send(socket.fd(), buffer.data() + done, buffer.size() - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent == 0)
            return session_error(CitationSessionErrorKind::Connection, "failed to write whole buffer");
        if (errno == EINTR)
            continue;
        return session_error(CitationSessionErrorKind::Connection, system_text(errno));
    }
    return {};
}

// The error is plain text and not a session error because the session sends it back as the reply
// to the bad call.
tl::expected<CitationCall, std::string> citation_call_parse(std::string_view payload)
{
    auto parsed = json::parse(payload);
    if (!parsed)
        return tl::make_unexpected("not JSON: " + parsed.error().message());
    const json::Array* items = parsed->as_array();
    if (!items)
        return tl::make_unexpected(std::string("a call must be a JSON array"));
    if (items->empty() || !items->front().is_string())
        return tl::make_unexpected(std::string("a call must start with the method name"));
    CitationCall call;
    call.method = std::string(items->front().str());
    // The manager sends its arguments either spread out or wrapped in one array.
    if (items->size() == 2 && (*items)[1].is_array()) {
        // ["m",[1,2]] and ["m",1,2] both give the arguments 1 and 2. A lone argument that is
        // itself an array has to come wrapped: ["m",[[1,2]]] gives one array.
        call.args = *(*items)[1].as_array();
    } else {
        call.args.assign(items->begin() + 1, items->end());
    }
    return call;
}

// A value goes out as compact JSON; an error is the bare text after "ERR:", without JSON quoting.
std::string citation_reply_to_json(const CitationReply& reply)
{
    if (const auto* value = std::get_if<json::Value>(&reply))
        return value->to_compact();
    return "ERR:" + std::get<CitationReplyError>(reply).text;
}

std::string citation_first_message(std::string_view wire_name)
{
    // Written by hand: the key order is part of the message.
    return "{\"command\":" + json::Value(wire_name).to_compact() + ",\"templateVersion\":1}";
}

Result<CitationSessionOutcome> citation_session_run(const CitationSessionConfig& config, CitationCommand command,
                                                    const CitationCallHandler& handler)
{
    auto connected = citation_connect(config.address, config.connect_timeout);
    if (!connected)
        return tl::make_unexpected(connected.error());
    // Owned by this scope, so each return below closes the connection.
    const Socket socket = std::move(*connected);
    // Frames are small and each side waits for the other, so they are sent without Nagle's delay.
    // The result is ignored because a failure costs only speed.
    const int one = 1;
    (void)::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(config.reply_timeout).count();
    // A zero timeval would mean waiting without limit to SO_RCVTIMEO, so it is refused here.
    if (micros <= 0)
        return session_error(CitationSessionErrorKind::Connection, "the reply time-out must be longer than zero");
    timeval limit{};
    // 2500 ms is 2500000 microseconds, split into 2 s and 500000 µs; tv_usec has to stay below one
    // million.
    limit.tv_sec = static_cast<time_t>(micros / 1000000);
    limit.tv_usec = static_cast<suseconds_t>(micros % 1000000);
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
        return session_error(CitationSessionErrorKind::Connection, system_text(errno));

    // The command travels under id 0; the loop below treats incoming frames with that id as not
    // being calls.
    if (auto written = citation_frame_write(socket, 0, citation_first_message(citation_command_name(command)));
        !written)
        return tl::make_unexpected(written.error());

    CitationSessionOutcome outcome;
    for (;;) {
        auto read = citation_frame_read(socket);
        if (!read)
            return tl::make_unexpected(read.error());
        // The peer closed without a completing call: still a result, with the calls and errors
        // gathered so far, but completed isn't set.
        if (!*read)
            return outcome;
        CitationFrame& frame = **read;
        // Skipped without a reply and left out of the call count.
        if (frame.transaction_id == 0)
            continue;
        ++outcome.calls;
        CitationReply reply;
        bool complete = false;
        auto call = citation_call_parse(frame.payload);
        if (!call) {
            reply = reply_error(std::move(call.error()));
        } else {
            if (base::log::enabled(base::log::Level::Debug, kClientLog))
                base::log::debug(kClientLog, "Zotero → " + call->method);
            reply = handler(*call);
            // Depends on the method name alone, so the session ends after this call even when the
            // handler answered it with an error.
            complete = call->method == "Document_complete";
        }
        if (const auto* failed = std::get_if<CitationReplyError>(&reply)) {
            base::log::warn(kClientLog, "Zotero call failed: " + failed->text);
            outcome.errors.push_back(failed->text);
        }
        // The reply repeats the call's transaction id. This comes before the completion check so
        // that the last call is answered before the socket closes.
        if (auto written = citation_frame_write(socket, frame.transaction_id, citation_reply_to_json(reply)); !written)
            return tl::make_unexpected(written.error());
        if (complete) {
            outcome.completed = true;
            return outcome;
        }
    }
}

}
