/*
 * Serves scripted HTTP replies on the loopback interface and keeps a record of what was asked. The
 * constructor binds the socket, reads the port back and starts one thread, which polls for
 * connections and handles them one at a time, so a slow reply holds up the next client. handle()
 * parses a request, stores it, looks its path up among the scripted replies and sends the match.
 * The replies, the recorded requests and the stop flag are shared by that thread and the test's
 * thread, under one mutex.
 */
#include "support/ai_provider.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace calvera::testing_support {

namespace {

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void send_all(int fd, const std::string& bytes)
{
    // send() may take only part of the bytes, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a client that has hung up into an error return instead of a SIGPIPE that
    // would end the test program.
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}

// The comparison is exact and handle() stores names in lower case, so "content-type" can match
// where "Content-Type" cannot.
std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

bool RecordedRequest::has_header(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
}

AiProviderStandIn::AiProviderStandIn() : AiProviderStandIn(std::uint16_t{0}) {}

AiProviderStandIn::AiProviderStandIn(std::uint16_t port)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const int reuse = 1;
    (void)::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // On failure m_port stays 0 and no thread starts: base_url() is then empty and the destructor
    // has nothing to join.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0)
        return;
    // With port 0 the system picks a free port at bind(), so the real number has to be read back
    // from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
}

AiProviderStandIn::~AiProviderStandIn()
{
    {
        // The flag is set before the join, or serve() would loop on. The descriptor is closed only
        // after the join, so the thread cannot poll a number that has since been given to another
        // file.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

std::string AiProviderStandIn::base_url() const
{
    return m_port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(m_port);
}

void AiProviderStandIn::answer(const std::string& path, ScriptedReply reply)
{
    // The server thread may be looking up a reply at this moment. A second reply for the same path
    // replaces the first.
    std::lock_guard lock(m_mutex);
    m_replies[path] = std::move(reply);
}

std::vector<RecordedRequest> AiProviderStandIn::requests() const
{
    // Returns a copy made under the lock, so the caller can walk it while further requests arrive.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void AiProviderStandIn::serve()
{
    while (true) {
        // The 50 ms limit lets an idle thread come round to check m_stopping; a timeout leaves
        // revents at 0 and goes back to the poll.
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) < 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        if (!(p.revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        handle(fd);
        ::close(fd);
    }
}

void AiProviderStandIn::handle(int fd)
{
    std::string data;
    char buffer[4096];
    std::size_t head_end = std::string::npos;
    // The head may arrive in several pieces, so the whole of the data is searched after each one.
    // A client that closes before the blank line is neither recorded nor answered.
    while (head_end == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<std::size_t>(n));
        head_end = data.find("\r\n\r\n");
    }
    RecordedRequest request;
    const std::string head = data.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    // For "GET /v1/models HTTP/1.1" the spaces are at 3 and 14, so the path is the 10 characters
    // from 4.
    const std::size_t sp1 = first.find(' ');
    const std::size_t sp2 = first.find(' ', sp1 + 1);
    request.method = first.substr(0, sp1);
    request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t content_length = 0;
    while (line_end != std::string::npos && line_end < head.size()) {
        // Steps over the "\r\n" that ended the line before. The head was cut before its blank
        // line, so the last header has no line end: line_end becomes npos and the loop stops after
        // it.
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        const std::string name = lower(line.substr(0, colon));
        if (name == "content-length")
            content_length = std::stoul(value);
        request.headers.emplace_back(name, value);
    }
    // The reads for the head may already have brought in part of the body; only the rest, up to
    // Content-Length, is still to be received.
    std::string body = data.substr(head_end + 4);
    while (body.size() < content_length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    request.body = body;
    ScriptedReply reply;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the reply goes out, so a test that has its answer finds the request in
        // requests().
        m_requests.push_back(request);
        const auto it = m_replies.find(request.path);
        if (it != m_replies.end())
            reply = it->second;
        else
            reply = ScriptedReply{404, "{\"error\":\"no such path\"}"};
    }
    // The wait is outside the lock, so answer() and requests() do not block on a late reply.
    if (reply.delay.count() > 0)
        std::this_thread::sleep_for(reply.delay);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    for (const std::string& h : reply.headers)
        out += h + "\r\n";
    if (!reply.close_delimited)
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // The length announced above is that of the whole body: with 100 bytes and cut_after 20, the
    // client is promised 100 and gets 20. The default, SIZE_MAX, sends everything.
    out += reply.body.substr(0, std::min(reply.cut_after, reply.body.size()));
    send_all(fd, out);
}

}
