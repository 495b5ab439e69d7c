#include "packs/pack_download.h"

#include "base/sha256.h"

#include <curl/curl.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace calvera::packs {

namespace {

void init_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
    void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
using Curl = std::unique_ptr<CURL, CurlFree>;

// One request's settings: no redirects, the client's protocols and time-outs, peers verified.
Curl make_request(const HttpClient& client, const std::string& url)
{
    init_curl_once();
    Curl curl(curl_easy_init());
    if (!curl)
        return curl;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, client.allow_loopback_http ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, client.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, client.stall_timeout_ms / 1000));
    if (client.total_timeout_ms > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, client.total_timeout_ms);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1");
    return curl;
}

struct Sink {
    int fd = -1;
    std::uint64_t pinned = 0;
    std::uint64_t received = 0;
    base::Sha256* digest = nullptr;
    DownloadControl* control = nullptr;
    bool too_long = false;
    bool write_failed = false;
    bool cancelled = false;
    bool answered_200 = false;
    CURL* curl = nullptr;
};

std::size_t on_body(char* data, std::size_t one, std::size_t n, void* user)
{
    auto& s = *static_cast<Sink*>(user);
    const std::size_t bytes = one * n;
    long status = 0;
    curl_easy_getinfo(s.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return CURL_WRITEFUNC_ERROR;  // another answer's body is dropped unread
    s.answered_200 = true;
    if (s.control->cancel.load(std::memory_order_relaxed)) {
        s.cancelled = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Longer than the pin: stop at once rather than fill the disk with what a server offers.
    if (bytes > s.pinned - s.received) {
        s.too_long = true;
        return CURL_WRITEFUNC_ERROR;
    }
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t w = ::write(s.fd, data + done, bytes - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            s.write_failed = true;
            return CURL_WRITEFUNC_ERROR;
        }
        done += static_cast<std::size_t>(w);
    }
    s.digest->update(data, bytes);
    s.received += bytes;
    s.control->done.fetch_add(bytes, std::memory_order_relaxed);
    return bytes;
}

class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    bool open()
    {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        return m_fd >= 0;
    }
    int fd() const { return m_fd; }
    bool flush_and_close()
    {
        while (::fsync(m_fd) != 0)
            if (errno != EINTR)
                return false;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    bool commit(const std::string& destination)
    {
        m_committed = ::rename(m_path.c_str(), destination.c_str()) == 0;
        return m_committed;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
};

std::atomic<std::uint64_t> g_temp_counter{0};

}

std::string_view pack_outcome_text(PackOutcome outcome)
{
    switch (outcome) {
    case PackOutcome::NotAvailable: return "This language pack is not available.";
    case PackOutcome::Network: return "The language pack could not be downloaded. Check your connection and try again.";
    case PackOutcome::Storage: return "The language pack could not be saved. Check free space and folder permissions.";
    case PackOutcome::Integrity: return "The downloaded language pack failed verification. Nothing was installed.";
    case PackOutcome::Cancelled: return "The download was cancelled.";
    case PackOutcome::Busy: return "This language pack is already being installed.";
    case PackOutcome::AddressNotAllowed: return "The language pack download address is not allowed.";
    case PackOutcome::Done: return "";
    }
    return "";
}

bool is_allowed_download_address(const HttpClient& client, std::string_view url)
{
    if (url.starts_with("https://"))
        return true;
    return client.allow_loopback_http && url.starts_with("http://127.0.0.1:");
}

PackOutcome download_pinned(const HttpClient& client, const PinnedFile& file, const std::string& destination,
                            DownloadControl& control)
{
    if (!is_allowed_download_address(client, file.url))
        return PackOutcome::AddressNotAllowed;
    if (control.cancel.load())
        return PackOutcome::Cancelled;
    const std::filesystem::path dest(destination);
    const std::string temp_path =
        (dest.parent_path() / ("." + dest.filename().string() + ".part-" + std::to_string(::getpid()) + "-" +
                               std::to_string(g_temp_counter.fetch_add(1))))
            .string();
    TempFile temp(temp_path);
    if (!temp.open())
        return PackOutcome::Storage;
    Curl curl = make_request(client, file.url);
    if (!curl)
        return PackOutcome::Storage;
    base::Sha256 digest;
    Sink sink{temp.fd(), file.size, 0, &digest, &control, false, false, false, false, curl.get()};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (sink.cancelled)
        return PackOutcome::Cancelled;
    if (sink.too_long)
        return PackOutcome::Integrity;
    if (sink.write_failed)
        return PackOutcome::Storage;
    if (code != CURLE_OK || status != 200)
        return PackOutcome::Network;
    if (sink.received != file.size || digest.finish_hex() != file.sha256)
        return PackOutcome::Integrity;
    if (!temp.flush_and_close() || !temp.commit(destination))
        return PackOutcome::Storage;
    return PackOutcome::Done;
}

FetchResult fetch_small(const HttpClient& client, const std::string& url, std::size_t cap)
{
    if (!is_allowed_download_address(client, url))
        return {std::nullopt, RequestFailure::Failed};
    Curl curl = make_request(client, url);
    if (!curl)
        return {std::nullopt, RequestFailure::Failed};
    struct Body {
        std::string text;
        std::size_t cap;
        bool over = false;
    } body{{}, cap};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t one, std::size_t n, void* user) {
        auto& b = *static_cast<Body*>(user);
        if (one * n > b.cap - b.text.size()) {
            b.over = true;
            return std::size_t{CURL_WRITEFUNC_ERROR};
        }
        b.text.append(data, one * n);
        return one * n;
    });
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OPERATION_TIMEDOUT)
        return {std::nullopt, RequestFailure::TimedOut};
    if (code != CURLE_OK || status != 200 || body.over)
        return {std::nullopt, RequestFailure::Failed};
    return {std::move(body.text), std::nullopt};
}

std::optional<RequestFailure> stream_url(const HttpClient& client, const std::string& url,
                                        const std::function<bool(std::span<const std::uint8_t>)>& piece)
{
    if (!is_allowed_download_address(client, url))
        return RequestFailure::Failed;
    Curl curl = make_request(client, url);
    if (!curl)
        return RequestFailure::Failed;
    struct Target {
        CURL* curl;
        const std::function<bool(std::span<const std::uint8_t>)>* piece;
    } target{curl.get(), &piece};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t one, std::size_t n, void* user) {
        auto& t = *static_cast<Target*>(user);
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200)
            return std::size_t{CURL_WRITEFUNC_ERROR};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        return (*t.piece)(std::span(bytes, one * n)) ? one * n : std::size_t{CURL_WRITEFUNC_ERROR};
    });
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &target);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OPERATION_TIMEDOUT)
        return RequestFailure::TimedOut;
    if (code != CURLE_OK || status != 200)
        return RequestFailure::Failed;
    return std::nullopt;
}

std::optional<std::string_view> model_file_name(std::string_view role)
{
    if (role == "lex")
        return "lex.bin";
    if (role == "srcvocab")
        return "source.spm";
    if (role == "trgvocab")
        return "target.spm";
    if (role == "model")
        return "model.bin";
    if (role == "vocab")
        return "vocab.spm";
    return std::nullopt;
}

float download_fraction(std::uint64_t done, std::uint64_t expected)
{
    return expected == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(expected));
}

}
