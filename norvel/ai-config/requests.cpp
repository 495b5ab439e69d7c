/*
 * Runs a connection test against an AI provider and turns the outcome into a small success record
 * or one error. A profile is first matched against a fixed table of endpoints, then a key is
 * chosen, a short prompt is posted in the shape the profile's protocol expects, and the reply is
 * judged. Judging goes from general to specific: size, key echo and error codes come first, and
 * the protocol's own text fields are read only when those rules find no error. Nothing is kept
 * between calls; the one thing shared with other threads is the caller's cancel flag.
 */
#include "ai-config/requests.h"

#include "ai-config/checks.h"
#include "ai-config/providers.h"
#include "base/env.h"
#include "base/utf8.h"

#include <algorithm>

namespace calvera::ai {

namespace {

// The base carries no trailing slash, because provider_endpoint strips slashes from the profile's
// base before comparing. The path brings its own leading slash, so the two join by plain
// concatenation.
struct EndpointRow {
    std::string_view provider;
    Protocol protocol;
    std::string_view base;
    std::string_view path;
    AuthStyle auth;
};

// Provider, protocol and base must all match one row. A provider therefore has a row for each base
// or protocol it may use, and no two rows share all three values. The gemini path is empty because
// its URL contains the model name and is built in provider_endpoint.
constexpr EndpointRow kRows[] = {
    {"openAiCompatible", Protocol::openAiCompatible, "https://api.openai.com/v1", "/chat/completions", AuthStyle::Bearer},
    {"anthropic", Protocol::anthropic, "https://api.anthropic.com/v1", "/messages", AuthStyle::AnthropicKey},
    {"gemini", Protocol::gemini, "https://generativelanguage.googleapis.com/v1beta", "", AuthStyle::GoogleKey},
    {"deepSeek", Protocol::openAiCompatible, "https://api.deepseek.com", "/chat/completions", AuthStyle::Bearer},
    {"deepSeek", Protocol::openAiCompatible, "https://api.deepseek.com/v1", "/chat/completions", AuthStyle::Bearer},
    {"glm", Protocol::openAiCompatible, "https://api.z.ai/api/paas/v4", "/chat/completions", AuthStyle::Bearer},
    {"miniMax", Protocol::openAiCompatible, "https://api.minimax.io/v1", "/chat/completions", AuthStyle::Bearer},
    {"miniMax", Protocol::anthropic, "https://api.minimax.io/anthropic", "/v1/messages", AuthStyle::AnthropicKey},
    {"openRouter", Protocol::openAiCompatible, "https://openrouter.ai/api/v1", "/chat/completions", AuthStyle::Bearer},
};

// Walks down the tree one step at a time and gives nullptr as soon as a step is missing. In an
// array only the step "0" is understood, and an empty array counts as missing, so {"choices", "0",
// "message", "content"} reads the first choice.
const json::Value* pointer(const json::Value& root, std::initializer_list<std::string_view> steps)
{
    const json::Value* at = &root;
    for (std::string_view step : steps) {
        if (const json::Array* array = at->as_array()) {
            if (step != "0" || array->empty())
                return nullptr;
            at = &(*array)[0];
        } else {
            at = at->get(step);
        }
        if (!at)
            return nullptr;
    }
    return at;
}

// Callers handle 200 themselves, so it does not arrive here. The listed codes win over the range
// in the default case: 504 is TimedOut while 503 is Unreachable, and something like 302 ends as
// InvalidResponse.
ProviderError status_error(std::uint16_t status)
{
    switch (status) {
    case 400:
    case 404:
    case 422:
        return ProviderError::ModelUnavailable;
    case 401:
    case 403:
        return ProviderError::AccessRejected;
    case 402:
        return ProviderError::InsufficientBalance;
    case 408:
    case 504:
        return ProviderError::TimedOut;
    case 429:
        return ProviderError::RateLimited;
    default:
        return status >= 500 && status <= 599 ? ProviderError::Unreachable : ProviderError::InvalidResponse;
    }
}

}

// The switch has no default, so a compiler can warn when a new KeyStoreError is not mapped. The
// return after it covers a value outside the enumerators.
ProviderError provider_error_from(KeyStoreError error)
{
    switch (error) {
    case KeyStoreError::InvalidProfile:
        return ProviderError::IncompleteProfile;
    case KeyStoreError::InvalidKey:
    case KeyStoreError::ForeignKey:
        return ProviderError::InvalidCredential;
    case KeyStoreError::MissingKey:
        return ProviderError::NoApiKey;
    case KeyStoreError::VaultUnavailable:
        return ProviderError::VaultUnreadable;
    case KeyStoreError::PlatformUnsupported:
        return ProviderError::Unavailable;
    }
    return ProviderError::Unavailable;
}

// The order of the checks decides which error the user sees: an incomplete profile first, then an
// unsupported endpoint, then missing cloud permission, and last a model name the provider does not
// take.
tl::expected<ProviderEndpoint, ProviderError> provider_endpoint(const AiProfile& profile)
{
    if (!validate_profile(profile))
        return tl::unexpected(ProviderError::IncompleteProfile);
    std::string_view base = profile.baseUrl;
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    const auto unsupported = tl::unexpected(ProviderError::UnsupportedEndpoint);
    // The bounds are the lengths of the shortest and longest names in the table, "glm" with 3 and
    // "openAiCompatible" with 16. A longer provider name added to the table needs a wider bound
    // here.
    if (profile.provider.size() < 3 || profile.provider.size() > 16)
        return unsupported;

    if (profile.provider == "ollama") {
        const bool protocol_ok = profile.protocol == Protocol::openAiCompatible || profile.protocol == Protocol::ollama;
        const bool base_ok = base == "http://127.0.0.1:11434/v1" || base == "http://[::1]:11434/v1";
        if (!protocol_ok || !base_ok || profile.destination != Destination::local)
            return unsupported;
        return ProviderEndpoint{std::string(base) + "/chat/completions", true, AuthStyle::NoAuth};
    }
    const EndpointRow* row = nullptr;
    // The loop needs no break, since at most one row can match.
    for (const EndpointRow& r : kRows)
        if (r.provider == profile.provider && r.protocol == profile.protocol && r.base == base)
            row = &r;
    if (!row || profile.destination != Destination::cloud)
        return unsupported;
    std::string url = std::string(base);
    if (profile.provider == "gemini") {
        // The model becomes part of the path here, so a slash or colon in it would change which
        // resource or action the URL names. With the model "m1" the URL ends in
        // "/models/m1:generateContent".
        if (profile.model.find_first_of("/:") != std::string::npos)
            return unsupported;
        url += "/models/" + profile.model + ":generateContent";
    } else {
        url += row->path;
    }
    // Permission is asked only once the endpoint is known to be supported, so CloudNotAllowed
    // means that the provider, protocol and base were accepted.
    if (!profile.allowCloud)
        return tl::unexpected(ProviderError::CloudNotAllowed);
    if (profile.provider == "miniMax") {
        const std::string& m = profile.model;
        // "MiniMax-M" is nine characters long, so m[9] is the first character after it and must be
        // a digit. "MiniMax-M2" passes; "MiniMax-M" fails on its size before m[9] is read.
        if (m.size() < 10 || !m.starts_with("MiniMax-M") || m[9] < '0' || m[9] > '9')
            return tl::unexpected(ProviderError::ModelUnavailable);
    }
    return ProviderEndpoint{std::move(url), false, row->auth};
}

// The shape follows the protocol, with one provider's differences applied afterwards. Streaming is
// turned off where the body has that switch, because classify_test_reply parses the reply as one
// JSON document.
json::Value connection_test_body(const AiProfile& profile)
{
    json::Value body = json::Value::object();
    const auto user_message = [] {
        return json::Value::object({{"role", "user"}, {"content", kConnectionTestPrompt}});
    };
    switch (profile.protocol) {
    case Protocol::openAiCompatible:
    case Protocol::ollama:
        body.set("model", profile.model);
        body.set("max_tokens", 256);
        body.set("messages", json::Value::array({user_message()}));
        body.set("stream", false);
        break;
    case Protocol::anthropic:
        body.set("model", profile.model);
        body.set("max_tokens", 512);
        body.set("messages", json::Value::array({user_message()}));
        body.set("stream", false);
        break;
    // This protocol has no model field in the body: provider_endpoint has already put the model
    // into the URL.
    case Protocol::gemini:
        body.set("contents", json::Value::array({json::Value::object(
                                 {{"role", "user"},
                                  {"parts", json::Value::array({json::Value::object({{"text", kConnectionTestPrompt}})})}})}));
        body.set("generationConfig", json::Value::object({{"maxOutputTokens", 256}}));
        break;
    }
    // These changes must come after the switch, because they rework fields it has set. With the
    // chat protocol max_tokens is removed and max_completion_tokens takes its role; with the
    // anthropic protocol the field keeps its name and gets 1024. The low effort setting also has a
    // different name and nesting in each protocol.
    if (profile.provider == "miniMax") {
        const bool flash = profile.model.starts_with("MiniMax-M3.1-Flash");
        if (profile.protocol == Protocol::openAiCompatible) {
            (void)body.as_object()->erase("max_tokens");
            body.set("max_completion_tokens", 1024);
            if (flash)
                body.set("reasoning_effort", "low");
        } else if (profile.protocol == Protocol::anthropic) {
            body.set("max_tokens", 1024);
            if (flash)
                body.set("output_config", json::Value::object({{"effort", "low"}}));
        }
    }
    return body;
}

// One usable part is enough, and an empty list gives false. The reply is not compared with the
// words the prompt asks for: any readable text passes, except a part that merely repeats the
// prompt.
bool is_usable_test_text(const std::vector<std::string>& parts)
{
    return std::any_of(parts.begin(), parts.end(), [](const std::string& part) {
        if (base::trim_whitespace(part).empty() || part == kConnectionTestPrompt || part.size() > 16384)
            return false;
        // Moves by whole code points, not bytes. Invalid UTF-8 returns before d.length is used to
        // advance.
        for (std::size_t i = 0; i < part.size();) {
            const auto d = base::utf8::decode(part, i);
            const char32_t c = d.scalar;
            // Covers the control characters below space and those from 0x7F to 0x9F. Tab, line
            // feed and carriage return are let through by the next condition, since ordinary
            // replies contain them.
            const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
            if (!d.valid || (control && c != '\t' && c != '\n' && c != '\r'))
                return false;
            i += d.length;
        }
        return true;
    });
}

// The texts are copied into strings, so the result does not depend on the reply tree staying
// alive. An unexpected shape gives an empty list, which is_usable_test_text then turns down.
std::vector<std::string> reply_text_parts(Protocol protocol, const json::Value& reply)
{
    std::vector<std::string> parts;
    switch (protocol) {
    case Protocol::anthropic: {
        const json::Value* content = reply.get("content");
        if (!content || !content->is_array())
            break;
        for (const json::Value& block : *content->as_array()) {
            const json::Value* type = block.get("type");
            const json::Value* text = block.get("text");
            // Blocks of another type are skipped rather than treated as an error, so a reply may
            // mix them with text blocks.
            if (type && type->as_string() == std::optional<std::string_view>("text") && text && text->is_string())
                parts.emplace_back(*text->as_string());
        }
        break;
    }
    case Protocol::gemini: {
        const json::Value* list = pointer(reply, {"candidates", "0", "content", "parts"});
        if (!list || !list->is_array())
            break;
        for (const json::Value& part : *list->as_array())
            if (const json::Value* text = part.get("text"); text && text->is_string())
                parts.emplace_back(*text->as_string());
        break;
    }
    case Protocol::openAiCompatible:
    case Protocol::ollama:
        if (const json::Value* text = pointer(reply, {"choices", "0", "message", "content"}); text && text->is_string())
            parts.emplace_back(*text->as_string());
        break;
    }
    return parts;
}

// The first rule that matches decides, so the order matters: size, key echo, unparsed body, the
// provider's own codes, and the HTTP status last.
std::optional<ProviderError> common_reply_error(std::uint16_t status, std::string_view body,
                                                const std::optional<std::string>& sent_key,
                                                const json::Value* parsed)
{
    // A body of exactly kReplyBodyLimit bytes is still accepted.
    if (body.size() > kReplyBodyLimit)
        return ProviderError::ResponseTooLarge;
    // A reply that echoes the key is never taken, so the key can never reach the screen.
    if (sent_key && !sent_key->empty() && sent_key->size() <= body.size() && body.find(*sent_key) != body.npos)
        return ProviderError::InvalidResponse;
    // Without a tree there are no codes to look up, so the status alone decides. A 200 that is not
    // JSON is an invalid reply, while a 502 with an HTML page still becomes Unreachable. This
    // return also guarantees that a null tree never gives "no error".
    if (!parsed)
        return status == 200 ? ProviderError::InvalidResponse : status_error(status);
    // A named code is more exact than the status, so it is read first: a 429 carrying
    // "insufficient_quota" becomes InsufficientBalance, not RateLimited. An unknown code falls
    // through to the later rules.
    if (const json::Value* code = pointer(*parsed, {"error", "code"}); code && code->is_string()) {
        const std::string_view c = *code->as_string();
        if (c == "model_not_found" || c == "unsupported_model" || c == "model_not_available")
            return ProviderError::ModelUnavailable;
        if (c == "insufficient_quota" || c == "insufficient_balance" || c == "credit_balance_exhausted" ||
            c == "billing_hard_limit_reached" || c == "subscription_limit_exceeded")
            return ProviderError::InsufficientBalance;
    }
    // This code is read whatever the HTTP status is, so a 200 with status_code 1008 is reported as
    // InsufficientBalance. Zero means no error here and leaves the decision to the status.
    if (const json::Value* code = pointer(*parsed, {"base_resp", "status_code"});
        code && (code->is_u64() || code->is_i64())) {
        const auto value = code->as_i64();
        if (!value || *value != 0) {
            // A number that as_i64 cannot give is treated as -1, which matches no case and ends as
            // InvalidResponse.
            switch (value.value_or(-1)) {
            case 1002:
                return ProviderError::RateLimited;
            case 1004:
                return ProviderError::AccessRejected;
            case 1008:
                return ProviderError::InsufficientBalance;
            case 2013:
                return ProviderError::ModelUnavailable;
            default:
                return ProviderError::InvalidResponse;
            }
        }
    }
    if (status == 200)
        return parsed->get("error") ? std::optional(ProviderError::InvalidResponse) : std::nullopt;
    return status_error(status);
}

// On success the profile's id, model and revision are returned, so the caller can tell which state
// of the profile was tested.
tl::expected<ConnectionTestOk, ProviderError> classify_test_reply(const AiProfile& profile, std::uint16_t status,
                                                                  std::string_view body,
                                                                  const std::optional<std::string>& sent_key)
{
    auto parsed = json::parse(body);
    const json::Value* tree = parsed ? &*parsed : nullptr;
    if (auto error = common_reply_error(status, body, sent_key, tree))
        return tl::unexpected(*error);
    // The tree cannot be null at this point, because common_reply_error returns an error for every
    // reply that did not parse.
    if (!is_usable_test_text(reply_text_parts(profile.protocol, *tree)))
        return tl::unexpected(ProviderError::InvalidResponse);
    return ConnectionTestOk{profile.id, profile.model, profile.revision};
}

tl::expected<ConnectionTestOk, ProviderError> exchange_connection_test(const AiProfile& profile,
                                                                       const ProviderEndpoint& endpoint,
                                                                       const std::optional<std::string>& key,
                                                                       const std::atomic<bool>& cancel,
                                                                       const ExchangeLimits& limits)
{
    // The test sends whatever the flag says later: its own checks come before and after.
    const std::atomic<bool> not_cancelled{false};
    auto reply = post_json(endpoint, key, connection_test_body(profile), not_cancelled, limits);
    if (!reply) {
        // The exchange's size error is renamed, so a caller of the test sees the same
        // ResponseTooLarge that common_reply_error gives.
        if (reply.error() == ProviderError::InputTooLarge)
            return tl::unexpected(ProviderError::ResponseTooLarge);
        return tl::unexpected(reply.error());
    }
    // A cancel during the exchange takes effect only now, and the reply is then dropped unread. A
    // failed exchange has already returned its own error above.
    if (cancel.load())
        return tl::unexpected(ProviderError::TestCancelled);
    return classify_test_reply(profile, reply->status, reply->body, key);
}

tl::expected<ConnectionTestOk, ProviderError> run_connection_test(ConnectionTestRequest request,
                                                                  const std::atomic<bool>& cancel)
{
    // The endpoint is settled before any key is touched, so an unsupported or forbidden profile
    // never causes a key lookup.
    auto endpoint = provider_endpoint(request.profile);
    if (!endpoint)
        return tl::unexpected(endpoint.error());
    if (cancel.load())
        return tl::unexpected(ProviderError::TestCancelled);
    std::optional<std::string> key;
    // For a loopback endpoint the key stays unset, even when the request carries a pasted one.
    if (!endpoint->loopback) {
        // A pasted key takes precedence over the stored one, so a key can be tried without being
        // stored here. If it is malformed the test fails; it does not fall back to the stored key.
        if (request.pasted_key) {
            if (!is_valid_api_key(*request.pasted_key))
                return tl::unexpected(ProviderError::InvalidCredential);
            key = std::move(request.pasted_key);
        } else {
            auto found = api_key_for_profile(request.profile);
            if (!found)
                return tl::unexpected(provider_error_from(found.error()));
            key = std::move(*found);
        }
    }
    return exchange_connection_test(request.profile, *endpoint, key, cancel);
}

}
