#pragma once

// AI translation of a passage: the route the settings give for the task, compared with the route
// the user allowed to receive text; the provider request body in the three request styles; and the
// reading of the reply into the translated text, never a cut-off one.

#include "ai-config/requests.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ai {

struct ResolvedAiRoute {
    AiProfile profile;  // its model replaced by the choice's, when the choice names one
    std::string app;
    std::string task;
    RouteChoice choice;
    friend bool operator==(const ResolvedAiRoute&, const ResolvedAiRoute&) = default;
};

struct TranslationRequest {
    ResolvedAiRoute route;
    std::string source;
    std::string target;
    std::string text;
    std::optional<ResolvedAiRoute> allowed;
};

inline constexpr std::size_t kTranslationTextLimit = 32'768;

[[nodiscard]] tl::expected<ResolvedAiRoute, AiRequestError> resolve_ai_route(const AiConfig& config,
                                                                             std::string_view app,
                                                                             std::string_view task,
                                                                             const RouteChoice& choice);
// The same route for the user's permission to send text: everything but the display name counts.
[[nodiscard]] bool ai_record_eq(const ResolvedAiRoute& a, const ResolvedAiRoute& b);
[[nodiscard]] tl::expected<TranslationRequest, AiRequestError> build_translation_request(
    ResolvedAiRoute route, std::optional<ResolvedAiRoute> allowed, std::string_view source, std::string_view target,
    std::string text);
[[nodiscard]] json::Value translation_request_body(const TranslationRequest& request);
[[nodiscard]] tl::expected<std::string, AiRequestError> read_translation_reply(Protocol protocol, std::uint16_t status,
                                                                               std::string_view body,
                                                                               const std::optional<std::string>& key);

}
