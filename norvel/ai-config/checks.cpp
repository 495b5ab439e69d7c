/*
 * Holds the rules that decide which profiles, URLs, catalogs, instructions and routes the AI
 * settings accept. Small character and host tests are combined into checks for whole records;
 * these report a single error and change nothing. Two functions do modify their argument: one
 * tidies a profile's fields, the other drops route entries that break the rules and counts them.
 * No state is kept between calls, and host names are judged by their text alone, without a name
 * lookup.
 */
#include "ai-config/checks.h"

#include "base/utf8.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace calvera::ai {

namespace {

// Covers the C0 range, DEL and the C1 range, so U+0085 counts as a control character too.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool has_profile(const std::vector<AiProfile>& profiles, std::string_view id)
{
    return std::any_of(profiles.begin(), profiles.end(), [&](const AiProfile& p) { return p.id == id; });
}

// Removes the entries `drop` names; how many went.
template <typename Map, typename Fn>
std::uint64_t erase_if_key(Map& map, Fn drop)
{
    // Survivors are moved into a new map, so nothing is erased while iterating. The predicate sees
    // each value before it is moved.
    Map kept;
    std::uint64_t removed = 0;
    for (auto& [key, value] : map) {
        if (drop(key, value))
            ++removed;
        else
            kept.insert_or_assign(key, std::move(value));
    }
    map = std::move(kept);
    return removed;
}

bool is_port(std::string_view text)
{
    if (text.empty())
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Stopping inside the loop keeps a long run of digits from overflowing: "65536" fails on
        // its last digit, when 6553 * 10 + 6 passes the limit.
        if (value > 65535)
            return false;
    }
    return value >= 1;
}

bool is_host_name(std::string_view host)
{
    if (host.empty())
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        // An empty label covers a leading, doubled or trailing dot: for "a." the second label
        // starts at the end of the text and is empty, so the name is refused.
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

}

bool is_config_id(std::string_view text, std::size_t max)
{
    if (text.empty() || text.size() > max)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_';
    });
}

bool is_credential_env_form(std::string_view text)
{
    if (text.empty() || text.size() > 128)
        return false;
    if (text.front() != '_' && !is_ascii_alpha(text.front()))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '_' || is_ascii_alpha(c) || is_ascii_digit(c); });
}

// Splits the URL by hand and returns only its host and whether it uses https. The scheme must be
// in lower case, and the path is held only to the character rules at the top.
std::optional<BaseUrl> check_base_url(std::string_view text)
{
    if (text.empty() || text.size() > 2048)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (!d.valid || is_control(d.scalar) || base::is_unicode_whitespace(d.scalar))
            return std::nullopt;
        i += d.length;
    }
    // Refusing these keeps out user names before an '@', queries, fragments, percent escapes and
    // backslashes, so the host read below is plainly the one written.
    if (text.find_first_of("#%?@\\") != std::string_view::npos)
        return std::nullopt;
    BaseUrl out;
    std::string_view rest;
    if (text.starts_with("https://")) {
        out.secure = true;
        rest = text.substr(8);
    } else if (text.starts_with("http://")) {
        rest = text.substr(7);
    } else {
        return std::nullopt;
    }
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.empty())
        return std::nullopt;
    // An IPv6 address holds colons itself, so it must be split at the bracket before the port
    // search below. For "[::1]:11434" the address is "::1" and the rest is ":11434". The host is
    // stored without brackets, the form is_local_host can parse.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string address(authority.substr(1, close - 1));
        in6_addr parsed{};
        if (inet_pton(AF_INET6, address.c_str(), &parsed) != 1)
            return std::nullopt;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && (after.front() != ':' || !is_port(after.substr(1))))
            return std::nullopt;
        out.host = address;
        return out;
    }
    const std::size_t colon = authority.find(':');
    std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.find(':') != std::string_view::npos || !is_port(port))
            return std::nullopt;
    }
    if (!is_host_name(host))
        return std::nullopt;
    out.host = std::string(host);
    return out;
}

// Accepts loopback and private addresses as well as the name "localhost". Any other name gives
// false, even if it would resolve to this machine.
bool is_local_host(std::string_view host)
{
    if (base::equals_ignore_ascii_case(host, "localhost"))
        return true;
    const std::string text(host);
    in_addr v4{};
    // inet_pton's dotted-decimal form is the strict one (four decimal parts, no octal or hex).
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        const std::uint32_t a = ntohl(v4.s_addr);
        return (a >> 24) == 10 || (a >> 24) == 127 || (a >> 20) == ((172u << 4) | 1u) || (a >> 16) == ((192u << 8) | 168u);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        static constexpr std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        if (std::memcmp(v6.s6_addr, kLoopback, 16) == 0)
            return true;
        // The mask ignores the lowest bit of the first byte, so both 0xFC and 0xFD match, the
        // unique local range fc00::/7.
        return (v6.s6_addr[0] & 0xFE) == 0xFC;
    }
    return false;
}

bool check_model_id(std::string_view text)
{
    if (text.empty() || text.size() > 256 || text.find("://") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return is_ascii_alpha(c) || is_ascii_digit(c) || std::strchr("-./:_~", c) != nullptr;
    });
}

// The limit counts code points, not bytes: 80 characters of three bytes each pass a limit of 80.
// Text made only of whitespace is refused, but surrounding whitespace counts towards the limit.
bool check_display_text(std::string_view text, std::size_t limit)
{
    if (base::trim_whitespace(text).empty())
        return false;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto d = base::utf8::decode(text, i);
        if (!d.valid || is_control(d.scalar))
            return false;
        i += d.length;
    }
    return count <= limit;
}

// An empty id is accepted, while one that is present must be well formed. Fields are checked as
// they stand, so a base URL with a space around it fails unless normalize_profile ran first.
ConfigResult<void> validate_profile(const AiProfile& p)
{
    const auto bad = tl::unexpected(AiConfigError::InvalidProfile);
    if (!p.id.empty() && !is_config_id(p.id, 96))
        return bad;
    const auto url = check_base_url(p.baseUrl);
    if (!url)
        return bad;
    if (!check_display_text(p.name, 80) || !is_config_id(p.provider, 64) || !check_model_id(p.model))
        return bad;
    if (!p.credentialEnv.empty() && !is_credential_env_form(p.credentialEnv))
        return bad;
    // A local profile may use plain http but must name a local host; any other destination must
    // use https, whatever its host.
    if (p.destination == Destination::local ? !is_local_host(url->host) : !url->secure)
        return bad;
    return {};
}

void normalize_profile(AiProfile& p)
{
    for (std::string* field : {&p.name, &p.model, &p.provider, &p.baseUrl, &p.credentialEnv})
        *field = std::string(base::trim_whitespace(*field));
    while (!p.baseUrl.empty() && p.baseUrl.back() == '/')
        p.baseUrl.pop_back();
    if (p.destination == Destination::local)
        p.allowCloud = false;
}

// No text at all is valid. The size limit is in bytes, and tab, line feed and carriage return are
// the only control characters let through.
ConfigResult<void> validate_instruction_text(std::optional<std::string_view> text)
{
    if (!text)
        return {};
    if (text->size() > 32768)
        return tl::unexpected(AiConfigError::InvalidInstructions);
    for (std::size_t i = 0; i < text->size();) {
        const auto d = base::utf8::decode(*text, i);
        const bool allowed_break = d.scalar == '\t' || d.scalar == '\n' || d.scalar == '\r';
        if (!d.valid || (is_control(d.scalar) && !allowed_break))
            return tl::unexpected(AiConfigError::InvalidInstructions);
        i += d.length;
    }
    return {};
}

ConfigResult<void> validate_catalog(const Catalog& c)
{
    const auto bad = tl::unexpected(AiConfigError::InvalidCatalog);
    if (!is_config_id(c.providerId, 64) || !is_config_id(c.source, 64) || c.models.size() > kMaxCatalogModels)
        return bad;
    if (!c.sourceUrl.empty()) {
        const auto url = check_base_url(c.sourceUrl);
        if (!url || (!url->secure && !is_local_host(url->host)))
            return bad;
    }
    // The views point into the catalog's own strings, which stay unchanged while the set lives.
    std::set<std::string_view> seen;
    for (const CatalogModel& m : c.models) {
        if (!check_model_id(m.id) || !check_display_text(m.name, 256) || !seen.insert(m.id).second)
            return bad;
        if (m.inputModalities.size() > kMaxModalities || m.outputModalities.size() > kMaxModalities)
            return bad;
        for (const auto* list : {&m.inputModalities, &m.outputModalities})
            for (const std::string& modality : *list)
                if (!is_config_id(modality, 64))
                    return bad;
    }
    return {};
}

// Repairs routes in place instead of refusing them, and returns how many entries went, so zero
// means nothing was changed. A task whose choices all go stays, with an empty list.
std::uint64_t prune_app_routes(AppRoutes& routes, const std::vector<AiProfile>& profiles)
{
    std::uint64_t removed = 0;
    removed += erase_if_key(routes.taskInstructions, [](const std::string& task, const std::string& text) {
        return !is_config_id(task, 64) || !validate_instruction_text(text);
    });
    // Runs after the invalid entries are gone, so they do not use up the limit. The surplus is
    // taken from the end of the map.
    while (routes.taskInstructions.size() > kMaxTaskInstructions) {
        routes.taskInstructions.erase(std::prev(std::as_const(routes.taskInstructions).end()));
        ++removed;
    }
    if (routes.defaultProfile && !has_profile(profiles, *routes.defaultProfile)) {
        routes.defaultProfile = base::OptStr();
        ++removed;
    }
    removed += erase_if_key(routes.tasks, [](const std::string& task, const TaskRoute&) { return !is_config_id(task, 64); });
    while (routes.tasks.size() > kMaxTasks) {
        routes.tasks.erase(std::prev(std::as_const(routes.tasks).end()));
        ++removed;
    }
    for (auto& [task, route] : routes.tasks) {
        // Choices are duplicates only if both profile and model match; no model is a value of its
        // own. With A, A with m1, A again and an unknown B, the first two stay and two are counted
        // as removed.
        std::set<std::pair<std::string, std::optional<std::string>>> kept;
        std::vector<RouteChoice> stay;
        for (RouteChoice& choice : route.choices) {
            const bool model_ok = !choice.model || check_model_id(*choice.model);
            std::optional<std::string> model;
            if (choice.model)
                model = choice.model.str();
            // The insertion comes last in the condition, so a choice that fails an earlier test is
            // never recorded as seen.
            if (has_profile(profiles, choice.profileId) && model_ok && kept.emplace(choice.profileId, model).second)
                stay.push_back(std::move(choice));
            else
                ++removed;
        }
        // The earliest choices survive, in their original order, and the surplus is counted before
        // the list is cut.
        if (stay.size() > kMaxRouteChoices) {
            removed += stay.size() - kMaxRouteChoices;
            stay.resize(kMaxRouteChoices);
        }
        route.choices = std::move(stay);
    }
    return removed;
}

}
