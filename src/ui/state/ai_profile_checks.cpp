/*
 * Reads profile ids and decides whether a provider profile may be used. validate_ai_profile first
 * checks the name, model and credential name, then has endpoint_of reduce the base URL to a host
 * and a secure flag, and lets allowCloud choose which of the two decides. endpoint_of is strict:
 * whatever it can't split cleanly gives no endpoint, and so no valid profile. Nothing here keeps
 * state or contacts the host.
 */
#include "ui/state/ai_profile_checks.h"

#include "ai-config/checks.h"
#include "base/utf8.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

namespace {

constexpr std::string_view kIdPrefix = "profile-";
constexpr std::size_t kMaxNameScalars = 80;
constexpr std::size_t kMaxModelBytes = 128;
constexpr std::size_t kMaxCredentialBytes = 128;
constexpr std::size_t kMaxBaseUrlBytes = 2048;
constexpr std::uint32_t kMaxPort = 65535;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

bool model_ok(std::string_view model)
{
    if (model.empty() || model.size() > kMaxModelBytes)
        return false;
    return std::all_of(model.begin(), model.end(), [](char c) {
        return is_letter(c) || is_digit(c) || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
    });
}

// A variable name as shells accept it, upper case only, so it never looks like a pasted key.
bool credential_ok(std::string_view name)
{
    // No key is needed then; answering here also keeps front() below from being called on an empty
    // view.
    if (name.empty())
        return true;
    if (name.size() > kMaxCredentialBytes || (name.front() != '_' && !is_upper(name.front())))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c == '_' || is_upper(c) || is_digit(c); });
}

bool port_ok(std::string_view port)
{
    // One leading plus is accepted, so "+443" passes while "+" and "++443" fail.
    if (!port.empty() && port.front() == '+')
        port.remove_prefix(1);
    if (port.empty())
        return false;
    std::uint32_t value = 0;
    for (char c : port) {
        if (!is_digit(c))
            return false;
        // The limit is tested after each digit, so the value is at most 65535 before this step and
        // 655359 after it, and a long run of digits can't overflow.
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > kMaxPort)
            return false;
    }
    return true;
}

// The characters an endpoint may not hold: a fragment, an escape, a query or user information
// could smuggle another host or path past the checks below.
bool url_characters_ok(std::string_view url)
{
    // Decoding whole scalars catches what a byte test would miss: U+0085 is a control character,
    // but is stored as two bytes. Malformed UTF-8 is refused before its scalar is looked at.
    for (std::size_t i = 0; i < url.size();) {
        const auto d = base::utf8::decode(url, i);
        if (!d.valid || is_control(d.scalar) || base::is_unicode_whitespace(d.scalar))
            return false;
        i += d.length;
    }
    return url.find_first_of("#%?@\\") == std::string_view::npos;
}

struct Endpoint {
    std::string host;  // an IPv6 address without its brackets
    bool secure = false;
};

std::optional<Endpoint> endpoint_of(std::string_view url)
{
    if (url.empty() || url.size() > kMaxBaseUrlBytes || !url_characters_ok(url))
        return std::nullopt;
    Endpoint out;
    // The scheme is compared exactly, so one written in capitals is refused.
    if (url.starts_with("https://")) {
        out.secure = true;
        url.remove_prefix(8);
    } else if (url.starts_with("http://")) {
        url.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    // The path is cut off here and plays no part in the result: "host:8443/v1" leaves "host:8443".
    // Without a slash, find gives npos and the whole rest is taken.
    const std::string_view authority = url.substr(0, url.find('/'));
    if (authority.empty())
        return std::nullopt;
    // Brackets come first because an IPv6 address holds colons itself, which the search for a port
    // below would take for its separator.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // With the closing bracket at 5, characters 1 to 4 are the address, hence the length of
        // close - 1.
        out.host = std::string(authority.substr(1, close - 1));
        in6_addr parsed{};
        if (inet_pton(AF_INET6, out.host.c_str(), &parsed) != 1)
            return std::nullopt;
        const std::string_view after = authority.substr(close + 1);
        // After the bracket there may be nothing or a colon with a valid port, and no other text.
        if (!after.empty() && (after.front() != ':' || !port_ok(after.substr(1))))
            return std::nullopt;
        return out;
    }
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        // A second colon is refused, which also rules out an IPv6 address written without
        // brackets.
        if (port.find(':') != std::string_view::npos || !port_ok(port))
            return std::nullopt;
    }
    if (host.empty() || host.front() == '.' || host.back() == '.')
        return std::nullopt;
    if (!std::all_of(host.begin(), host.end(), [](char c) { return is_letter(c) || is_digit(c) || c == '-' || c == '.'; }))
        return std::nullopt;
    if (host_labels_invalid(host))
        return std::nullopt;
    out.host = std::string(host);
    return out;
}

}

std::optional<std::uint64_t> parse_profile_id(std::string_view id)
{
    if (!id.starts_with(kIdPrefix) || id.size() == kIdPrefix.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : id.substr(kIdPrefix.size())) {
        if (!is_digit(c))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. With
        // 1844674407370955161 read so far, a next digit of 5 gives exactly UINT64_MAX and passes;
        // a 6 lowers the bound to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value == 0)
        return std::nullopt;
    return value;
}

bool host_labels_invalid(std::string_view host)
{
    // For "ab.cd" the labels start at 0 and 3. A trailing dot leaves an empty last label and an
    // empty host is one empty label, so both are invalid.
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return true;
        if (dot == std::string_view::npos)
            return false;
        start = dot + 1;
    }
}

bool validate_ai_profile(const Profile& profile)
{
    if (!ai::check_display_text(profile.name, kMaxNameScalars) || !model_ok(profile.model) || !credential_ok(profile.credentialEnv))
        return false;
    const auto endpoint = endpoint_of(profile.baseUrl);
    if (!endpoint)
        return false;
    // Without the user's leave, text goes nowhere beyond this machine and its local network; with
    // it, only over an encrypted connection.
    if (!profile.allowCloud)
        return ai::is_local_host(endpoint->host);
    // This holds for a local host too: a plain HTTP endpoint passes only while allowCloud is off.
    return endpoint->secure;
}

}
