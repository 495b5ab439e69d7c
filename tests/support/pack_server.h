/*
 * Answers HTTP GETs on loopback from a table of paths. One thread, started by the constructor,
 * polls for connections, reads a request head, copies the response set for its path and sends it
 * before taking the next connection. set() may be called while the server runs, since the table is
 * under a mutex; the stop flag and the request count are atomics. The destructor sets the flag and
 * joins the thread, which looks at the flag both between connections and during a stall.
 */
#pragma once

// A stand-in for the pack download server: plain HTTP on a loopback port, one connection at a
// time, each path answered as the test arranged (a status, a body, a redirect, a body cut short,
// or a server that stalls).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace calvera::testing_support {

struct PackResponse {
    int status = 200;
    std::string body;
    std::string location;          // for a redirect
    // 0 means the body's own size. With a body of 10 bytes and declared = 100, the client is
    // promised 100 bytes and the connection closes after 10.
    std::size_t declared = 0;      // Content-Length when not the body's own (a body cut short)
    int stall_ms = 0;              // wait this long before the first byte of the body
};

class PackServer {
public:
    PackServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The system picks the port; getsockname() below reads it back for url().
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, when the socket is listening and m_port is known.
        m_thread = std::thread([this] { serve(); });
    }
    ~PackServer()
    {
        m_stop = true;
        // Joined before the close, so the thread never polls a closed descriptor. An idle thread
        // notices the flag within about 50 ms, the poll's limit.
        m_thread.join();
        ::close(m_listen);
    }
    PackServer(const PackServer&) = delete;
    PackServer& operator=(const PackServer&) = delete;

    // Replaces an earlier response for the path; a request already being answered keeps the copy
    // it took.
    void set(const std::string& path, PackResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_routes[path] = std::move(response);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int requests() const { return m_requests.load(); }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // A timeout and an error both lead back to the check of m_stop.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            answer(fd);
            ::close(fd);
        }
    }

    void answer(int fd)
    {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // Counts a request once its head is complete and before anything is sent, whether or not
        // the path is known, so a client that has any answer is already counted.
        ++m_requests;
        const auto first_space = request.find(' ');
        const auto second_space = request.find(' ', first_space + 1);
        // The text between the first two spaces of the request line. It must equal the key given
        // to set() exactly, a query string included.
        const std::string path = request.substr(first_space + 1, second_space - first_space - 1);
        PackResponse r;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_routes.find(path);
            // Copied out under the lock, so that set() need not wait while the response is sent or
            // stalled.
            r = it == m_routes.end() ? PackResponse{404, "not found", {}, 0, 0} : it->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
        if (!r.location.empty())
            head += "Location: " + r.location + "\r\n";
        head += "Content-Length: " + std::to_string(r.declared ? r.declared : r.body.size()) + "\r\n\r\n";
        send_all(fd, head);
        // The head has already gone out, so the client sees the status and then waits for the
        // body. Sleeping in steps of 10 ms keeps a long stall from holding up the destructor.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.stall_ms);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        send_all(fd, r.body);
    }

    static void send_all(int fd, const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL makes a client that has gone away an error here rather than a SIGPIPE
            // that kills the test.
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::mutex m_mutex;
    std::map<std::string, PackResponse> m_routes;
    std::thread m_thread;
};

}
