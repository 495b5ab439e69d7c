#pragma once

// The one guarded download path of every pack kind: a pinned file fetched over HTTPS, checked
// against its pinned size and SHA-256 digest while it arrives, and given its name only once it
// is whole and flushed. A refusal leaves nothing behind.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::packs {

enum class PackOutcome : std::uint8_t {
    NotAvailable = 0,
    Network = 1,    // request failed, status other than 200, or the transfer broke off
    Storage = 2,    // folder, file, write, flush or rename failed
    Integrity = 3,  // longer or shorter than the pin, or another digest
    Cancelled = 4,
    Busy = 5,
    AddressNotAllowed = 6,
    Done = 255,
};

// The interface's text for an outcome; empty for Done.
[[nodiscard]] std::string_view pack_outcome_text(PackOutcome outcome);

// The settings of the downloads' shared client.
struct HttpClient {
    long connect_timeout_ms = 15000;
    // A transfer slower than one byte a second for this long is abandoned as timed out.
    long stall_timeout_ms = 30000;
    // The whole request, body included; 0 for no limit beyond the stall.
    long total_timeout_ms = 0;
    // Plain HTTP to 127.0.0.1 only, for a stand-in server in tests; every other address must be
    // HTTPS, and the peer's certificate is always checked.
    bool allow_loopback_http = false;
};

struct PinnedFile {
    std::string url;
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::uint64_t size = 0;
};

// Shared with the interface: bytes received so far, and the cancel request.
struct DownloadControl {
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> cancel{false};
};

[[nodiscard]] bool is_allowed_download_address(const HttpClient& client, std::string_view url);

// Fetches one pinned file into `destination` (replacing it only when the whole file checked out).
// No redirect is followed: a pin names its host, and a redirect elsewhere is a failed request.
[[nodiscard]] PackOutcome download_pinned(const HttpClient& client, const PinnedFile& file,
                                          const std::string& destination, DownloadControl& control);

// The failure codes of one request: 1 any failure, 2 a time-out.
enum class RequestFailure : std::uint8_t { Failed = 1, TimedOut = 2 };
// The body of a 200 answer, at most `cap` bytes (more is a failure); for small catalogue files.
struct FetchResult {
    std::optional<std::string> body;
    std::optional<RequestFailure> failure;
};
[[nodiscard]] FetchResult fetch_small(const HttpClient& client, const std::string& url, std::size_t cap);

// Streams the body of a 200 answer to `piece` as it arrives; `piece` returning false stops the
// transfer (reported as Failed). None when the whole body arrived.
[[nodiscard]] std::optional<RequestFailure> stream_url(const HttpClient& client, const std::string& url,
                                                       const std::function<bool(std::span<const std::uint8_t>)>& piece);

// The file a part of a translation model is kept under; none for an unknown role.
[[nodiscard]] std::optional<std::string_view> model_file_name(std::string_view role);
// Done over expected as the progress bar takes it; 0 when nothing is expected.
[[nodiscard]] float download_fraction(std::uint64_t done, std::uint64_t expected);

}
