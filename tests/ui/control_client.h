#pragma once

// A raw TCP client for the control channel's tests: bytes out, lines in, end of input seen.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace calvera::ui::testing {

// Whether nothing holds the loopback port now.
inline bool loopback_port_free(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A loopback port that was free a moment ago, for a program that binds it itself. It is drawn from
// outside the range the kernel gives the local ends of outgoing connections: a port of that range
// may become some connection's own end between this check and the program's bind, and tests
// running side by side open loopback connections all the time.
inline std::uint16_t free_port()
{
    int low = 32768, high = 60999;
    if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d %d", &low, &high) != 2)
            low = 32768, high = 60999;
        std::fclose(f);
    }
    // Below the range, clear of the well-known and commonly configured ports; or above it.
    constexpr int kLowest = 20000;
    const int below = std::max(0, low - kLowest);
    const int above = std::max(0, 65535 - high);
    if (below + above > 0) {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pick(0, below + above - 1);
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int n = pick(random);
            const auto port = static_cast<std::uint16_t>(n < below ? kLowest + n : high + 1 + (n - below));
            if (loopback_port_free(port))
                return port;
        }
    }
    // The whole range is the kernel's: take one it gives.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    (void)::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class RawClient {
public:
    explicit RawClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] bool connected() const { return m_fd >= 0; }

    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // The next line without its line feed; none on end of input or after `limit`.
    std::optional<std::string> line(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (true) {
            const std::size_t lf = m_buffer.find('\n');
            if (lf != std::string::npos) {
                std::string out = m_buffer.substr(0, lf);
                m_buffer.erase(0, lf + 1);
                return out;
            }
            if (!fill(end))
                return std::nullopt;
        }
    }

    // True when the server closed the connection (end of input or reset) within `limit`, with
    // nothing left unread.
    bool closed(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_buffer.empty()) {
            if (!fill(end))
                return m_eof;
        }
        return false;
    }

    std::optional<std::string> call(std::string_view request)
    {
        if (!send(std::string(request) + "\n"))
            return std::nullopt;
        return line();
    }

private:
    bool fill(std::chrono::steady_clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_buffer;
    bool m_eof = false;
};

}
