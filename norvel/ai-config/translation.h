#pragma once

// AI translation of a passage: the route the settings give for the task, compared with the route
// the user allowed to receive text; the provider request body in the three request styles; and the
// reading of the reply into the translated text, never a cut-off one.

#include "ai-config/requests.h"

#include <atomic>
#include <chrono>
#include <functional>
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

// The route as the settings saved now give it: NoRoute when they cannot be read.
[[nodiscard]] tl::expected<ResolvedAiRoute, AiRequestError> resolve_saved_route(std::string_view app,
                                                                                std::string_view task,
                                                                                const RouteChoice& choice);

// A request checked against the saved settings and the user's permission, ready to send.
struct PreparedTranslation {
    ResolvedAiRoute route;
    ProviderEndpoint endpoint;
    std::optional<std::string> key;  // none for the local loopback endpoint
    json::Value body;
};
// Everything before the network, with its cancellation points: NotAllowed unless the request's
// route and the route the settings give now both equal the one the user allowed.
[[nodiscard]] tl::expected<PreparedTranslation, AiRequestError> prepare_translation_request(
    TranslationRequest request, const std::atomic<bool>& cancel);
// The exchange and the reading of the reply; a cancellation during the exchange discards the reply.
[[nodiscard]] tl::expected<std::string, AiRequestError> send_prepared_translation(PreparedTranslation prepared,
                                                                                  const std::atomic<bool>& cancel,
                                                                                  const ExchangeLimits& limits = {});
// The whole request, blocking, on the caller's worker thread.
[[nodiscard]] tl::expected<std::string, AiRequestError> run_translation_request(TranslationRequest request,
                                                                                const std::atomic<bool>& cancel);

// One passage's AI translation, owned by the translation worker while it translates sentence by
// sentence.
struct AiTranslationJob {
    ResolvedAiRoute profile;
    std::optional<ResolvedAiRoute> consent;  // what the user allowed to receive text this session
    std::string source;
    std::string target;
    std::optional<std::string> last_error;  // English; the pane translates it when drawn
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// A passage may take this long in all; the sentence after it is not sent.
inline constexpr std::chrono::seconds kPassageTimeLimit{120};
inline constexpr std::string_view kPassageTooLong = "Translation took too long. Select a shorter passage.";

enum class SentenceFailure : std::uint8_t { Cancelled, Failed };

using TranslationSender =
    std::function<tl::expected<std::string, AiRequestError>(TranslationRequest, const std::atomic<bool>&)>;

// One sentence of the passage: the time budget, the request's checks, the user's consent, and at
// most one AI translation in flight in the process (AlreadyRunning at once otherwise). Every
// failure leaves its text in `last_error`; it counts as Cancelled when the cancel flag is set by
// then (never for the time budget). `send` is the request itself, run_translation_request unless a
// caller stands something else in.
[[nodiscard]] tl::expected<std::string, SentenceFailure> translate_sentence_ai(
    AiTranslationJob& job, std::string_view sentence, const std::atomic<bool>& cancel,
    const TranslationSender& send = run_translation_request);

}
