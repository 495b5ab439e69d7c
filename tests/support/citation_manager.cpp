/*
 * Plays the manager's end of a framed protocol over a loopback socket. A frame is a transaction id
 * and a payload length, each four bytes with the highest first, and then the payload. serve()
 * starts a thread that accepts one connection, reads the opening frame and hands the ManagerPeer
 * to the script; the peer lives on that thread and closes the socket when the script returns.
 * Requests and replies take turns: call() sends a frame and blocks until one comes back. join()
 * has to come before the test looks at what the script left behind.
 */
#include "citation_manager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace calvera::testing_support {

namespace {

// Writes the highest byte first whatever the machine's own order: 258 becomes 00 00 01 02.
void put_be32(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

// Takes unsigned bytes because a plain char may be signed, and a byte such as 0xFF would then
// widen to a negative number and spoil the upper bits.
std::uint32_t get_be32(const unsigned char* b)
{
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// Fills the whole buffer or fails: recv() may return less than asked, and a connection that ends
// midway gives false. A call interrupted by a signal is tried again.
bool read_exact(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::recv(fd, data + done, size - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

int listen_loopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free one, which getsockname() then reports. The caller's port
    // is written only on success.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}

ManagerPeer::~ManagerPeer() { close(); }

void ManagerPeer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Marks the descriptor as gone, so the destructor after an explicit close() does not close a
    // number that may since belong to another file.
    m_fd = -1;
}

bool ManagerPeer::read_first()
{
    auto reply = read_reply();
    if (!reply)
        return false;
    m_first_id = reply->transaction_id;
    m_first = reply->text;
    return true;
}

// Sends the bytes as they are, with no header, so a script can write half a frame or a length that
// does not match. Gives up silently once the connection fails.
void ManagerPeer::send_bytes(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        done += static_cast<std::size_t>(sent);
    }
}

void ManagerPeer::send_frame(std::uint32_t transaction_id, std::string_view payload)
{
    std::string frame;
    put_be32(frame, transaction_id);
    put_be32(frame, static_cast<std::uint32_t>(payload.size()));
    frame.append(payload);
    send_bytes(frame);
}

// Blocks until a whole frame has come; none if the connection ends inside the header or the
// payload.
std::optional<ManagerReply> ManagerPeer::read_reply()
{
    char header[8];
    if (!read_exact(m_fd, header, sizeof header))
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(header);
    ManagerReply reply;
    reply.transaction_id = get_be32(b);
    std::string payload(get_be32(b + 4), '\0');
    if (!payload.empty() && !read_exact(m_fd, payload.data(), payload.size()))
        return std::nullopt;
    // "ERR:no document" gives error = true and the text "no document". A payload that does not
    // parse as JSON is not marked as an error: its text is kept and value stays as constructed.
    if (payload.starts_with("ERR:")) {
        reply.error = true;
        reply.text = payload.substr(4);
    } else {
        reply.text = payload;
        if (auto parsed = json::parse(payload))
            reply.value = std::move(*parsed);
    }
    return reply;
}

std::optional<ManagerReply> ManagerPeer::call_raw(std::string_view payload, std::uint32_t transaction_id)
{
    send_frame(transaction_id, payload);
    return read_reply();
}

// Ids count up from 1, one for each call(); call_raw() does not advance them. The reply's id is
// not compared with the one sent, so a script that cares checks transaction_id itself.
std::optional<ManagerReply> ManagerPeer::call(std::string_view method, std::vector<json::Value> args)
{
    json::Value message = json::Value::array({json::Value(method)});
    for (auto& arg : args)
        message.push(std::move(arg));
    return call_raw(message.to_compact(), m_next_id++);
}

// Blocks until data or the end of the stream arrives. A byte that does arrive is consumed, so no
// frame can be read properly afterwards.
bool ManagerPeer::peer_closed()
{
    char byte;
    const ssize_t got = ::recv(m_fd, &byte, 1, 0);
    return got == 0;
}

CitationManagerStandIn::CitationManagerStandIn() { m_listen_fd = listen_loopback(m_port); }

// The thread uses m_listen_fd in accept4(), so it must end before the descriptor is closed.
CitationManagerStandIn::~CitationManagerStandIn()
{
    join();
    if (m_listen_fd >= 0)
        ::close(m_listen_fd);
}

// Joins the previous script first, because assigning to a std::thread that is still joinable ends
// the program. The listening socket stays open, so serve() can be called again for another
// connection.
void CitationManagerStandIn::serve(Script script)
{
    join();
    m_thread = std::thread([this, script = std::move(script)] {
        const int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ManagerPeer peer(fd);
        if (!peer.read_first())
            return;
        script(peer);
    });
}

void CitationManagerStandIn::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Gives 0 when no port could be had.
std::uint16_t unused_loopback_port()
{
    std::uint16_t port = 0;
    const int fd = listen_loopback(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

}
