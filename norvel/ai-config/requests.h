#pragma once

// Which endpoints a profile may reach, the connection test's request for each protocol, and how a
// provider's reply is judged. The provider client's common reply rules (the key-echo check, the
// provider error codes and the status table) live here as well, so task requests judge by the same.

#include "ai-config/config.h"
#include "ai-config/exchange.h"
#include "ai-config/key_vault.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ai {

inline constexpr std::string_view kConnectionTestPrompt =
    "This is a connection test. Reply with only NORVEL_CONNECTION_OK.";

[[nodiscard]] ProviderError provider_error_from(KeyStoreError error);

[[nodiscard]] tl::expected<ProviderEndpoint, ProviderError> provider_endpoint(const AiProfile& profile);
[[nodiscard]] json::Value connection_test_body(const AiProfile& profile);

struct ConnectionTestOk {
    std::string profile_id;
    std::string model;
    std::uint64_t revision = 0;
    friend bool operator==(const ConnectionTestOk&, const ConnectionTestOk&) = default;
};

struct ConnectionTestRequest {
    AiProfile profile;
    std::optional<std::string> pasted_key;
};

[[nodiscard]] bool is_usable_test_text(const std::vector<std::string>& parts);
// The text parts of a 200 reply by protocol; none when the reply has not the protocol's shape.
[[nodiscard]] std::vector<std::string> reply_text_parts(Protocol protocol, const json::Value& reply);
// The common rules: key echo, provider error codes, the status table. None when the reply is a 200
// without an error for the caller to read further.
[[nodiscard]] std::optional<ProviderError> common_reply_error(std::uint16_t status, std::string_view body,
                                                              const std::optional<std::string>& sent_key,
                                                              const json::Value* parsed);
[[nodiscard]] tl::expected<ConnectionTestOk, ProviderError> classify_test_reply(
    const AiProfile& profile, std::uint16_t status, std::string_view body, const std::optional<std::string>& sent_key);

// One whole test on the calling thread.
[[nodiscard]] tl::expected<ConnectionTestOk, ProviderError> run_connection_test(ConnectionTestRequest request,
                                                                                const std::atomic<bool>& cancel);
// The test after its endpoint is resolved and its key chosen: the exchange and the judgement.
[[nodiscard]] tl::expected<ConnectionTestOk, ProviderError> exchange_connection_test(
    const AiProfile& profile, const ProviderEndpoint& endpoint, const std::optional<std::string>& key,
    const std::atomic<bool>& cancel, const ExchangeLimits& limits = {});

}
