/*
 * Sends each method call as one line of JSON over a TCP connection and waits for one line in
 * reply. A call passes through request(), which connects when needed, writes through m_writer and
 * reads through a Reader that owns a second descriptor of the same socket. connect() also decides
 * whether the control key may go along, so it must succeed before a request is built. A transport
 * failure drops the connection and the exchange is tried once more, while a missing key or an
 * unparsable reply ends it at once.
 */
#include "mcp/bridge.h"

#include "base/files.h"
#include "base/log.h"
#include "base/settings_paths.h"
#include "base/utf8.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace calvera::mcp {

namespace {

constexpr std::string_view kTarget = "scribova_mcp::backend";
constexpr int kConnectTimeoutMs = 800;
// Limits one recv, not the whole reply: the wait starts afresh whenever some bytes arrive.
constexpr int kReceiveTimeoutSeconds = 90;
constexpr std::size_t kReaderBuffer = 8 * 1024;
// The program writes 64 hexadecimal digits; a key file far larger than that is not one.
constexpr std::uint64_t kKeyFileLimit = 64 * 1024;

std::string errno_text(int error)
{
    return std::strerror(error);
}

std::optional<std::uint16_t> parse_port(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    // Five digits give at most 99999, so the sum below cannot overflow 32 bits and the range test
    // can wait until the end. "+8080" gives 8080, "70000" gives nothing.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The host of "HOST:PORT" with one pair of enclosing brackets removed.
std::string_view host_part(std::string_view address)
{
    // The last colon is the separator because an IPv6 host has colons of its own: "[::1]:80" gives
    // "[::1]", then "::1".
    const std::size_t colon = address.rfind(':');
    std::string_view host = colon == std::string_view::npos ? address : address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host;
}

bool is_loopback_v4(const in_addr& address)
{
    return (ntohl(address.s_addr) >> 24) == 127;
}

bool is_loopback_v6(const in6_addr& address)
{
    if (IN6_IS_ADDR_LOOPBACK(&address))
        return true;
    if (!IN6_IS_ADDR_V4MAPPED(&address))
        return false;
    // A mapped address holds its IPv4 octets in bytes 12 to 15, so byte 12 is the 127 of
    // ::ffff:127.0.0.1.
    return address.s6_addr[12] == 127;
}

// None when the text is not an IP address.
std::optional<bool> ip_is_loopback(std::string_view text)
{
    // inet_pton needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    in_addr v4{};
    if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1)
        return is_loopback_v4(v4);
    in6_addr v6{};
    if (::inet_pton(AF_INET6, copy.c_str(), &v6) == 1)
        return is_loopback_v6(v6);
    return std::nullopt;
}

// Asks the kernel who is really at the other end, whatever the address text said. A failed query
// or another address family counts as not loopback, so the key is withheld in doubt.
bool peer_is_loopback(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    if (peer.ss_family == AF_INET)
        return is_loopback_v4(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    if (peer.ss_family == AF_INET6)
        return is_loopback_v6(reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr);
    return false;
}

// A connect that gives up after the time-out; the socket comes back blocking.
[[nodiscard]] tl::expected<int, std::string> connect_one(const addrinfo& candidate)
{
    // Non-blocking, so that connect returns at once and the poll below can limit the wait.
    const int fd = ::socket(candidate.ai_family, candidate.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            candidate.ai_protocol);
    if (fd < 0)
        return tl::make_unexpected(errno_text(errno));
    // The error number comes in as an argument, read before close() can overwrite errno.
    auto fail = [fd](int error) {
        ::close(fd);
        return tl::make_unexpected(errno_text(error));
    };
    if (::connect(fd, candidate.ai_addr, candidate.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        pollfd waiting{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&waiting, 1, kConnectTimeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            return fail(errno);
        if (ready == 0)
            return fail(ETIMEDOUT);
        // A socket also becomes writable when its connect has failed; only SO_ERROR tells the two
        // apart.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return fail(errno);
        if (error != 0)
            return fail(error);
    }
    // send_all and Reader::line treat EAGAIN as a failure, and the receive time-out works only on
    // a blocking socket, so the flag must go before the descriptor is handed out.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    return fd;
}

[[nodiscard]] tl::expected<void, std::string> send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by
        // default end the process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return tl::make_unexpected(errno_text(errno));
        }
        if (sent == 0)
            return tl::make_unexpected(std::string("failed to write whole buffer"));
        // The kernel may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

// Why an exchange failed, and whether a second attempt may mend it.
struct Failure {
    std::string text;
    // True when a new connection would not help; request() then returns the text as it stands and
    // keeps the connection open.
    bool final = false;
};

}

// Splits the incoming stream into lines. It owns its descriptor and closes it on destruction,
// hence no copies, and it must live as long as the connection because it may hold bytes received
// beyond the last line.
struct BridgeBackend::Reader {
    explicit Reader(int descriptor) : fd(descriptor), buffer(kReaderBuffer) {}
    ~Reader() { ::close(fd); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // One line with its line feed, or what is left before the end of input; empty at the end.
    [[nodiscard]] tl::expected<std::string, std::string> line()
    {
        std::string out;
        while (true) {
            // Received bytes are used up before more are asked for, so whatever followed the
            // previous line feed starts the next line.
            if (begin == end) {
                const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
                if (got < 0) {
                    if (errno == EINTR)
                        continue;
                    // The receive time-out ends here too, as EAGAIN; the part of the line read so
                    // far is dropped.
                    return tl::make_unexpected(errno_text(errno));
                }
                if (got == 0)
                    return out;
                begin = 0;
                end = static_cast<std::size_t>(got);
            }
            const auto* start = buffer.data() + begin;
            const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end - begin));
            // With "ab\ncd" in the buffer the line feed is at 2, so 3 bytes are taken and "cd"
            // stays. Without a line feed everything is taken and the loop receives more.
            const std::size_t take = lf ? static_cast<std::size_t>(lf - start) + 1 : end - begin;
            // Tested before appending, so the line does not grow past the limit even when no line
            // feed comes.
            if (out.size() + take > kMaxReplyLine)
                return tl::make_unexpected(std::string("reply line too long"));
            out.append(start, take);
            begin += take;
            if (lf)
                return out;
        }
    }

    int fd;
    std::vector<char> buffer;
    // The unread bytes are buffer[begin, end); equal values mean that none are left.
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<std::uint16_t> address_port(std::string_view address)
{
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return parse_port(address.substr(colon + 1));
}

bool names_loopback_host(std::string_view address)
{
    if (auto whole = ip_is_loopback(address))
        return *whole;
    const std::string_view host = host_part(address);
    if (auto ip = ip_is_loopback(host))
        return *ip;
    return base::to_ascii_lower(host) == "localhost";
}

Result<std::string> control_key_for_address(std::string_view address, const KeyFileLocation& location)
{
    const auto port = address_port(address);
    if (!port || !location.settings_folder)
        return tl::make_unexpected(
            Error::call("no control key: set SCRIBOVA_CONTROL_KEY (no settings folder or port to find the key file)"));
    const std::string path = base::control_key_path(*location.settings_folder, *port, location.instance_id);
    // An unreadable file, text that is not UTF-8 and a file of nothing but whitespace all end in
    // the same error, which names the path and the port to start the app with.
    auto bytes = base::read_file_limited(path, kKeyFileLimit, "control key file");
    if (bytes) {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        const std::string_view key = base::trim_whitespace(text);
        if (base::utf8::is_valid(text) && !key.empty())
            return std::string(key);
    }
    return tl::make_unexpected(Error::call("no control key: set SCRIBOVA_CONTROL_KEY, or start the app with --control " +
                                           std::to_string(*port) + " (it writes " + path + ")"));
}

Result<std::string> control_key_for_address(std::string_view address)
{
    return control_key_for_address(address, KeyFileLocation{base::settings_dir(), base::flatpak_instance_id()});
}

std::string not_loopback_text(std::string_view address)
{
    return std::string(address) +
           " is not a loopback address, so the control key is not sent (it only goes to 127.0.0.0/8, ::1 and "
           "localhost) and the app refuses requests; reach the app through 127.0.0.1, for example with an SSH tunnel";
}

BridgeBackend::BridgeBackend(std::string address, KeySource key_source)
    : m_address(std::move(address)), m_key_source(std::move(key_source))
{
}

BridgeBackend::~BridgeBackend()
{
    disconnect();
}

std::string BridgeBackend::describe() const
{
    return "connected to the Norvel Calvera app at " + m_address;
}

// May be called in any state, also twice. It leaves m_key and m_send_key alone: connect() resets
// them, and call() still reads m_send_key after disconnecting.
void BridgeBackend::disconnect()
{
    m_reader.reset();
    if (m_writer >= 0)
        ::close(m_writer);
    m_writer = -1;
    m_connected = false;
}

tl::expected<void, std::string> BridgeBackend::connect()
{
    disconnect();
    // The next request that needs a key asks the key source again, which is how a changed key gets
    // picked up.
    m_key.reset();

    const std::size_t colon = m_address.rfind(':');
    const auto port = address_port(m_address);
    if (!port)
        return tl::make_unexpected("invalid port in " + m_address);
    const std::string host(host_part(m_address));
    const std::string service = std::to_string(*port);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    addrinfo* found = nullptr;
    // An empty host, as in ":8080", is passed as null, which getaddrinfo resolves to the loopback
    // addresses. names_loopback_host does not accept it, so no key is sent there.
    const int resolved = ::getaddrinfo(colon == 0 ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (resolved != 0) {
        if (resolved == EAI_NONAME || resolved == EAI_NODATA)
            return tl::make_unexpected("cannot resolve " + m_address);
        return tl::make_unexpected(std::string(::gai_strerror(resolved)));
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    if (!found)
        return tl::make_unexpected("cannot resolve " + m_address);

    // The list has at least one entry, so this placeholder is overwritten; if every address fails,
    // the error of the last one is reported.
    tl::expected<int, std::string> socket = tl::make_unexpected(std::string());
    for (const addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
        socket = connect_one(*candidate);
        if (socket)
            break;
    }
    if (!socket)
        return tl::make_unexpected(socket.error());
    const int fd = *socket;

    // Requests are short lines that wait for an answer, so they should not be held back to be
    // merged with later data.
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval receive{kReceiveTimeoutSeconds, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);

    // Both tests are needed: a host name that merely resolves to loopback fails the first, and a
    // localhost that leads elsewhere fails the second. The peer is known only once the socket is
    // connected.
    m_send_key = names_loopback_host(m_address) && peer_is_loopback(fd);

    // Writer and reader each close a descriptor of their own. Both refer to one socket, so the
    // options set above hold for both, and the connection ends when both are closed.
    const int reading = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (reading < 0) {
        const int error = errno;
        ::close(fd);
        return tl::make_unexpected(errno_text(error));
    }
    // Set only after the last step that can fail, so m_connected implies a usable writer and
    // reader.
    m_writer = fd;
    m_reader = std::make_unique<Reader>(reading);
    m_connected = true;
    return {};
}

Result<json::Value> BridgeBackend::request(std::uint64_t id, std::string_view method, const json::Value& params)
{
    std::string last;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto outcome = [&]() -> tl::expected<json::Value, Failure> {
            // A connection kept from an earlier call may have been closed by the app meanwhile.
            // That shows as a failed send or an empty line, and the second attempt opens a new
            // one.
            if (!m_connected) {
                if (auto opened = connect(); !opened)
                    return tl::make_unexpected(Failure{std::move(opened).error()});
            }
            json::Value request = json::Value::object({{"id", id}, {"method", method}, {"params", params}});
            // Has to follow connect(), which sets m_send_key and clears the cached key.
            if (m_send_key) {
                if (!m_key) {
                    auto key = m_key_source(m_address);
                    if (!key)
                        return tl::make_unexpected(Failure{key.error().message(), true});
                    m_key = std::move(*key);
                }
                request.set("key", *m_key);
            }
            if (auto sent = send_all(m_writer, request.to_compact() + "\n"); !sent)
                return tl::make_unexpected(Failure{std::move(sent).error()});
            auto line = m_reader->line();
            if (!line)
                return tl::make_unexpected(Failure{std::move(line).error()});
            // A blank line would still contain its line feed, so empty means the end of input.
            if (line->empty())
                return tl::make_unexpected(Failure{"control channel closed"});
            if (!base::utf8::is_valid(*line))
                return tl::make_unexpected(Failure{"reply is not valid UTF-8"});
            auto reply = json::parse(*line);
            if (!reply)
                return tl::make_unexpected(Failure{"bad reply from app: " + reply.error().message(), true});
            return std::move(*reply);
        }();
        if (outcome)
            return std::move(*outcome);
        if (outcome.error().final)
            return tl::make_unexpected(Error::call(std::move(outcome.error().text)));
        // Bytes of a half-finished exchange must not be taken for the next reply, so the second
        // attempt starts on a new socket.
        disconnect();
        last = std::move(outcome.error().text);
    }
    return tl::make_unexpected(Error::call("Norvel Calvera app at " + m_address + " is not reachable: " + last));
}

Result<json::Value> BridgeBackend::call(std::string_view method, json::Value params)
{
    // Taken once per call: repeated attempts carry the same id.
    const std::uint64_t id = m_next_id++;
    auto reply = request(id, method, params);
    if (!reply)
        return reply;
    auto error_text = [](const json::Value& value) -> std::optional<std::string_view> {
        const json::Value* error = value.get("error");
        return error ? error->as_string() : std::nullopt;
    };
    // Without a key a repeat would send the same request to the same refusal.
    if (error_text(*reply) == "unauthorized" && m_send_key) {
        // The program may have restarted with a new key: reconnect and read the key file again.
        disconnect();
        reply = request(id, method, params);
        if (!reply)
            return reply;
    }
    // Only a boolean true counts as success; a success without "result" gives a default
    // json::Value.
    if (const json::Value* ok = reply->get("ok"); ok && ok->as_bool() == true) {
        const json::Value* result = reply->get("result");
        return result ? *result : json::Value();
    }
    const auto error = error_text(*reply);
    if (error == "unauthorized") {
        // Makes the next call reconnect and fetch the key anew instead of repeating the refused
        // one.
        disconnect();
        if (m_send_key)
            return tl::make_unexpected(Error::call("unauthorized: the Norvel Calvera app at " + m_address +
                                                   " refused the control key (from SCRIBOVA_CONTROL_KEY or the "
                                                   "app's key file)"));
        return tl::make_unexpected(Error::call("unauthorized: " + not_loopback_text(m_address)));
    }
    if (error)
        return tl::make_unexpected(Error::call(std::string(*error)));
    return tl::make_unexpected(Error::call("unknown error"));
}

tl::expected<std::unique_ptr<BridgeBackend>, std::string> connect_backend(std::string_view address,
                                                                          KeySource key_source)
{
    auto backend = std::make_unique<BridgeBackend>(std::string(address), std::move(key_source));
    if (auto opened = backend->connect(); !opened)
        return tl::make_unexpected(std::move(opened).error());
    // The connection is still returned: the caller gets a working backend, and the log tells why
    // requests will be refused.
    if (!backend->sends_key())
        base::log::warn(kTarget, not_loopback_text(address));
    return backend;
}

}
