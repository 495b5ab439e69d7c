/*
 * Sends one HTTP request to an AI provider through libcurl and returns the status and body, or an
 * error. post_json builds the headers for the endpoint's kind of authentication and the JSON text,
 * get_bytes takes ready header lines, and both end in perform. perform gives each request its own
 * curl handle and a Transfer that the two callbacks fill; a callback that returns 0 makes curl
 * stop, and the flags in Transfer then tell why. global_init has to run before the first handle is
 * made, and a request beyond loopback needs trusted roots.
 */
#include "ai-config/exchange.h"

#include "base/utf8.h"

#include <curl/curl.h>

#include <sys/stat.h>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <mutex>

namespace calvera::ai {

namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool file_has_bytes(const char* path)
{
    struct stat st {};
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool folder_has_entries(const char* path)
{
    if (!path)
        return false;
    DIR* dir = ::opendir(path);
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        // Skips "." and "..", which are listed even in an empty folder; hidden files do not count
        // either.
        if (entry->d_name[0] != '.') {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether the system offers trusted roots; looked at once per process, and an empty answer then
// stands for the life of the process.
bool have_trust_anchors()
{
    static const bool present = [] {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        // Either path can be null when curl was built without it, and both helpers take null as
        // absent.
        return file_has_bytes(info->cainfo) || folder_has_entries(info->capath);
    }();
    return present;
}

// What the callbacks and perform share for one request. The flags are needed because curl reports
// a stop by either callback as the same write error.
struct Transfer {
    std::size_t body_limit = kReplyBodyLimit;
    std::string body;
    std::size_t header_bytes = 0;
    bool headers_done = false;
    bool too_large = false;
    bool headers_too_large = false;
};

// A "content-length" of digits (an optional "+" in front) above the limit; other values are ignored.
bool announces_too_much(std::string_view line, std::size_t limit)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !base::equals_ignore_ascii_case(line.substr(0, colon), "content-length"))
        return false;
    std::string_view value = base::trim_whitespace(line.substr(colon + 1));
    if (value.starts_with('+'))
        value.remove_prefix(1);
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    while (value.size() > 1 && value.front() == '0')
        value.remove_prefix(1);
    // Up to 18 digits fit std::stoull without overflow; a longer number counts as too much without
    // being parsed. With a limit of 1000, "+0001500" loses its sign and zeros, reads as 1500 and
    // is refused, while "1000" passes.
    return value.size() > 18 || std::stoull(std::string(value)) > limit;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->header_bytes += n;
    if (t->header_bytes > kReplyHeaderLimit) {
        t->headers_too_large = true;
        return 0;
    }
    const std::string_view line(data, n);
    if (line == "\r\n" || line == "\n") {
        t->headers_done = true;
        return n;
    }
    // A new status line (after an interim reply) starts a new set of headers.
    if (line.starts_with("HTTP/"))
        t->headers_done = false;
    // Stops before the body is received. on_body still counts bytes, since a reply may announce no
    // length at all.
    if (announces_too_much(line, t->body_limit)) {
        t->too_large = true;
        return 0;
    }
    return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->body_limit) {
        t->too_large = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

// One request on a client of its own: no proxy, no redirects, every status returned as a reply.
tl::expected<ProviderReply, ProviderError> perform(const std::string& url, bool loopback, curl_slist* headers,
                                                   const std::string* post_body, const ExchangeLimits& limits,
                                                   std::size_t body_limit)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return tl::unexpected(ProviderError::Unavailable);
    Transfer t;
    CURL* c = curl.get();
    t.body_limit = body_limit;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only the scheme that fits the endpoint is allowed; a URL with another one fails before any
    // header arrives and ends as Unreachable.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl follows no redirect unless told to, so a 302 comes back as a reply and a key in these
    // headers goes to no second address.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    if (post_body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl keeps only this pointer and makes no copy, so the text must live until
        // curl_easy_perform returns.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

    const CURLcode result = curl_easy_perform(c);
    // Checked before result, because a stop by a callback also makes result a write error.
    if (t.too_large)
        return tl::unexpected(ProviderError::InputTooLarge);
    if (result != CURLE_OK) {
        if (result == CURLE_OPERATION_TIMEDOUT)
            return tl::unexpected(ProviderError::TimedOut);
        // Without a finished header set there was no reply: a failed lookup, connection or TLS
        // handshake ends here, while a connection lost during the body is InvalidResponse.
        // headers_too_large is needed too, because headers_done can still be true from an interim
        // reply when the next status line crosses the limit.
        if (!t.headers_done || t.headers_too_large)
            return tl::unexpected(ProviderError::Unreachable);
        return tl::unexpected(ProviderError::InvalidResponse);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return ProviderReply{static_cast<std::uint16_t>(status), std::move(t.body)};
}

}

bool is_valid_api_key(std::string_view key)
{
    // The range leaves out spaces, line breaks and other control characters, which would break the
    // header line the key is put into. Bytes above 0x7E fail whether char is signed or not.
    return !key.empty() && key.size() <= 8192 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

tl::expected<ProviderReply, ProviderError> post_json(const ProviderEndpoint& endpoint,
                                                     const std::optional<std::string>& api_key,
                                                     const json::Value& body, const std::atomic<bool>& cancel,
                                                     const ExchangeLimits& limits)
{
    global_init();
    if (!endpoint.loopback && !have_trust_anchors())
        return tl::unexpected(ProviderError::Unreachable);
    if (api_key && !is_valid_api_key(*api_key))
        return tl::unexpected(ProviderError::InvalidCredential);

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    const auto add = [&](const std::string& line) {
        // On failure curl_slist_append returns null and the old list stays with headers. On
        // success it returns the head, which is the same pointer once the list has an entry, so
        // headers must let go first: a plain reset would free the list just extended.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown) {
            (void)headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    bool ok = add("Accept: application/json") && add("Accept-Encoding: identity") &&
              add("Content-Type: application/json");
    // curl would otherwise ask for a 100-continue before larger bodies, a round trip the providers
    // do not need.
    ok = ok && add("Expect:");
    if (api_key) {
        switch (endpoint.auth) {
        case AuthStyle::Bearer:
            ok = ok && add("Authorization: Bearer " + *api_key);
            break;
        case AuthStyle::AnthropicKey:
            ok = ok && add("x-api-key: " + *api_key) && add("anthropic-version: 2023-06-01");
            break;
        case AuthStyle::GoogleKey:
            ok = ok && add("x-goog-api-key: " + *api_key);
            break;
        case AuthStyle::NoAuth:
            break;
        }
    }
    if (!ok)
        return tl::unexpected(ProviderError::Unavailable);
    const std::string text = body.to_compact();
    // The only look at cancel: once perform has started, the request runs to its end or its time
    // limit.
    if (cancel.load())
        return tl::unexpected(ProviderError::Cancelled);

    return perform(endpoint.url, endpoint.loopback, headers.get(), &text, limits, kReplyBodyLimit);
}

}

namespace calvera::ai {

// Unlike post_json this checks no key and takes no cancel flag: the header lines go out as given,
// and the caller chooses the size limit of the body.
tl::expected<ProviderReply, ProviderError> get_bytes(const std::string& url, bool loopback,
                                                     const std::vector<std::string>& header_lines,
                                                     const ExchangeLimits& limits, std::size_t body_limit)
{
    global_init();
    if (!loopback && !have_trust_anchors())
        return tl::unexpected(ProviderError::Unreachable);
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const std::string& line : header_lines) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown)
            return tl::unexpected(ProviderError::Unavailable);
        (void)headers.release();
        headers.reset(grown);
    }
    return perform(url, loopback, headers.get(), nullptr, limits, body_limit);
}

}
