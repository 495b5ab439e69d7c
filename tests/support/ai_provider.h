#pragma once

// A stand-in AI provider on a free 127.0.0.1 port: it records every request it is sent (request
// line, headers, body) and answers each path with the reply the test scripted for it: recorded
// bodies, error statuses with their headers, replies cut short, and answers that come late.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace calvera::testing_support {

struct ScriptedReply {
    ScriptedReply() = default;
    ScriptedReply(int status_code, std::string reply_body, std::vector<std::string> reply_headers = {})
        : status(status_code), body(std::move(reply_body)), headers(std::move(reply_headers))
    {
    }

    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // "Name: value", besides Content-Length
    std::chrono::milliseconds delay{0};
    // Announce the whole body's length but send only this many bytes, then close.
    std::size_t cut_after = SIZE_MAX;
    // Send no Content-Length and close the connection to end the body.
    bool close_delimited = false;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
    std::string body;

    // The value of the first header of that (lower-case) name, or empty.
    std::string header(const std::string& name) const;
    bool has_header(const std::string& name) const;
};

class AiProviderStandIn {
public:
    AiProviderStandIn();
    // On this port of 127.0.0.1 (a local provider's own), or on none when it is taken: then
    // base_url() is empty.
    explicit AiProviderStandIn(std::uint16_t port);
    ~AiProviderStandIn();
    AiProviderStandIn(const AiProviderStandIn&) = delete;
    AiProviderStandIn& operator=(const AiProviderStandIn&) = delete;

    // "http://127.0.0.1:{port}".
    std::string base_url() const;
    void answer(const std::string& path, ScriptedReply reply);
    std::vector<RecordedRequest> requests() const;

private:
    void serve();
    void handle(int fd);

    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, ScriptedReply> m_replies;
    std::vector<RecordedRequest> m_requests;
    bool m_stopping = false;
};

}
