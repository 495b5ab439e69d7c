#pragma once

// The one HTTP exchange every provider request ends in: a POST of a JSON body, answered by a status
// and a short reply body that is handed back unread. TLS with the system's roots for every endpoint
// but the local Ollama server; bounded in time and size; nothing retried and no fallback sent.

#include "ai-config/errors.h"
#include "json/value.h"

#include <tl/expected.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ai {

// The provider client's failures are the request errors the interface words.
using ProviderError = AiRequestError;

enum class AuthStyle : std::uint8_t { Bearer, AnthropicKey, GoogleKey, NoAuth };

struct ProviderEndpoint {
    std::string url;
    // Only the fixed local Ollama endpoints: plain HTTP allowed, and no key fetched or sent.
    bool loopback = false;
    AuthStyle auth = AuthStyle::Bearer;
};

struct ProviderReply {
    std::uint16_t status = 0;
    std::string body;
};

inline constexpr std::size_t kReplyBodyLimit = 65'536;
inline constexpr std::size_t kReplyHeaderLimit = 32'768;

struct ExchangeLimits {
    std::chrono::milliseconds total{20'000};
    std::chrono::milliseconds connect{5'000};
};

// 1 to 8192 bytes of visible ASCII: what an HTTP header can carry without reinterpretation.
[[nodiscard]] bool is_valid_api_key(std::string_view key);

[[nodiscard]] tl::expected<ProviderReply, ProviderError> post_json(const ProviderEndpoint& endpoint,
                                                                   const std::optional<std::string>& api_key,
                                                                   const json::Value& body,
                                                                   const std::atomic<bool>& cancel,
                                                                   const ExchangeLimits& limits = {});

// One GET with the given header lines ("Name: value"), the same client settings and a body limit
// of the caller's: a longer body, or one announced longer, is InputTooLarge.
[[nodiscard]] tl::expected<ProviderReply, ProviderError> get_bytes(const std::string& url, bool loopback,
                                                                   const std::vector<std::string>& header_lines,
                                                                   const ExchangeLimits& limits,
                                                                   std::size_t body_limit);

}
