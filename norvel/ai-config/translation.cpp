/*
 * Resolves which provider and model may translate a text, builds the request body for its
 * protocol, sends it and reads the translation out of the reply. prepare_translation_request does
 * everything before the network, send_prepared_translation does the exchange and the reading, and
 * run_translation_request chains the two. translate_sentence_ai sits above them as the entry for
 * one sentence: it keeps the passage's time budget and last error in the job and shares one
 * in-flight counter across the process. The user's permission is compared with the route through
 * ai_record_eq at each of these stages before the exchange, and a mismatch ends the request with
 * NotAllowed.
 */
#include "ai-config/translation.h"

#include "ai-config/storage.h"
#include "base/utf8.h"

#include <algorithm>

namespace calvera::ai {

namespace {

// 1 while an AI translation request is being sent anywhere in the process.
std::atomic<unsigned> g_translations_in_flight{0};

// Only ASCII letters and hyphens, 1 to 32 of them: "pt-BR" passes, "en_US" and an empty code do
// not. The codes are pasted into the instruction sentence, so spaces and punctuation must stay
// out.
bool is_language_code(std::string_view code)
{
    return !code.empty() && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// True for malformed UTF-8 as well as for control characters. Tab, line feed and carriage return
// are let through because ordinary text holds them; U+0085, for instance, falls in the second
// range and is refused.
bool has_refused_control(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        if (!d.valid || ((c <= 0x1F && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F)))
            return true;
        i += d.length;
    }
    return false;
}

// Follows the steps from `root` and gives nullptr as soon as one is missing. The result points
// into `root`, so it must not outlive it.
const json::Value* member_path(const json::Value& root, std::initializer_list<std::string_view> steps)
{
    const json::Value* at = &root;
    for (std::string_view step : steps) {
        // An array answers only to the step "0", and only when it has an element; other indexes
        // end the walk.
        if (const json::Array* array = at->as_array())
            at = step == "0" && !array->empty() ? &(*array)[0] : nullptr;
        else
            at = at->get(step);
        if (!at)
            return nullptr;
    }
    return at;
}

bool string_at(const json::Value& root, std::initializer_list<std::string_view> steps, std::string_view expected)
{
    const json::Value* v = member_path(root, steps);
    return v && v->as_string() == std::optional<std::string_view>(expected);
}

}

tl::expected<ResolvedAiRoute, AiRequestError> resolve_ai_route(const AiConfig& config, std::string_view app,
                                                               std::string_view task, const RouteChoice& choice)
{
    const auto no_route = tl::unexpected(AiRequestError::NoRoute);
    // A single invalid row refuses every route, not just the route that row belongs to.
    if (config.invalid_rows != 0)
        return no_route;
    const auto usable = resolve_task_route(config, app, task);
    // The choice must match a usable route in both profile and model; the right profile with a
    // different model is not enough.
    const bool listed = std::any_of(usable.begin(), usable.end(), [&](const auto& pair) {
        return pair.first == choice.profileId && pair.second == choice.model;
    });
    if (!listed)
        return no_route;
    const AiProfile* found = find_profile(config, choice.profileId);
    if (!found)
        return no_route;
    // Work on a copy: the chosen model is written into it below, and `config` has to stay as it
    // was read.
    AiProfile profile = *found;
    if (choice.model)
        profile.model = choice.model.str();
    // The endpoint is computed only to see that there is one, so that a profile without a usable
    // endpoint fails here with its own error. prepare_translation_request computes it again for
    // sending.
    if (auto endpoint = provider_endpoint(profile); !endpoint)
        return tl::unexpected(endpoint.error());
    return ResolvedAiRoute{std::move(profile), std::string(app), std::string(task), choice};
}

// Compares copies with the display names blanked, so renaming a profile keeps the user's
// permission while another model, app or task loses it.
bool ai_record_eq(const ResolvedAiRoute& a, const ResolvedAiRoute& b)
{
    AiProfile pa = a.profile;
    AiProfile pb = b.profile;
    pa.name.clear();
    pb.name.clear();
    return pa == pb && a.app == b.app && a.task == b.task && a.choice == b.choice;
}

tl::expected<TranslationRequest, AiRequestError> build_translation_request(ResolvedAiRoute route,
                                                                           std::optional<ResolvedAiRoute> allowed,
                                                                           std::string_view source,
                                                                           std::string_view target, std::string text)
{
    // The limit counts bytes, not characters: 32768 bytes pass, 32769 do not. It comes first so
    // that the scans below run on bounded text.
    if (text.size() > kTranslationTextLimit)
        return tl::unexpected(AiRequestError::InputTooLarge);
    // Trimming only serves the test for blank text; the text itself is sent with its outer
    // whitespace.
    if (!is_language_code(source) || !is_language_code(target) || base::trim_whitespace(text).empty() ||
        has_refused_control(text))
        return tl::unexpected(AiRequestError::InvalidInput);
    // The permission is only carried along here, not judged: a request without one still builds,
    // and is refused later.
    return TranslationRequest{std::move(route), std::string(source), std::string(target), std::move(text),
                              std::move(allowed)};
}

// Expects a request whose language codes have passed build_translation_request, since they go into
// the instruction unescaped. The text to translate always travels as a separate user message.
json::Value translation_request_body(const TranslationRequest& request)
{
    const AiProfile& p = request.route.profile;
    const std::string instruction = "Translate the user's text from " + request.source + " to " + request.target +
                                    ". Return only the translation, without commentary.";
    // A prefix test, so model names that continue after "Flash" count too. The result matters only
    // together with the provider tests below.
    const bool flash = p.model.size() >= 18 && p.model.starts_with("MiniMax-M3.1-Flash");
    json::Value body = json::Value::object();
    switch (p.protocol) {
    case Protocol::anthropic:
        body.set("model", p.model);
        body.set("system", instruction);
        body.set("max_tokens", 4096);
        body.set("messages", json::Value::array({json::Value::object({{"role", "user"}, {"content", request.text}})}));
        body.set("stream", false);
        if (p.provider == "miniMax" && flash)
            body.set("output_config", json::Value::object({{"effort", "low"}}));
        break;
    // This style carries neither the model nor a stream flag in the body, and the output limit
    // sits inside generationConfig.
    case Protocol::gemini:
        body.set("systemInstruction",
                 json::Value::object({{"parts", json::Value::array({json::Value::object({{"text", instruction}})})}}));
        body.set("contents", json::Value::array({json::Value::object(
                                 {{"role", "user"},
                                  {"parts", json::Value::array({json::Value::object({{"text", request.text}})})}})}));
        body.set("generationConfig", json::Value::object({{"maxOutputTokens", 4096}}));
        break;
    case Protocol::openAiCompatible:
    case Protocol::ollama:
        body.set("model", p.model);
        body.set("max_tokens", 4096);
        body.set("messages", json::Value::array({json::Value::object({{"role", "system"}, {"content", instruction}}),
                                                 json::Value::object({{"role", "user"}, {"content", request.text}})}));
        body.set("stream", false);
        // The shared code above has already set max_tokens, so it is taken out again before the
        // same limit goes in under the other name; otherwise the body would carry both.
        if (p.provider == "miniMax" && p.protocol == Protocol::openAiCompatible) {
            (void)body.as_object()->erase("max_tokens");
            body.set("max_completion_tokens", 4096);
            if (flash)
                body.set("reasoning_effort", "low");
        }
        break;
    }
    return body;
}

tl::expected<std::string, AiRequestError> read_translation_reply(Protocol protocol, std::uint16_t status,
                                                                 std::string_view body,
                                                                 const std::optional<std::string>& key)
{
    if (body.size() > kReplyBodyLimit)
        return tl::unexpected(AiRequestError::InputTooLarge);
    auto parsed = json::parse(body);
    // A body that did not parse is passed on as nullptr. The dereference below depends on
    // common_reply_error returning an error in that case.
    if (auto error = common_reply_error(status, body, key, parsed ? &*parsed : nullptr))
        return tl::unexpected(*error);
    const json::Value& reply = *parsed;
    // A reply that stopped at the output limit holds only part of the translation, so it is
    // refused even though it has text. All three spellings are tried whatever the protocol, as a
    // path that is absent simply does not match.
    if (string_at(reply, {"choices", "0", "finish_reason"}, "length") || string_at(reply, {"stop_reason"}, "max_tokens") ||
        string_at(reply, {"candidates", "0", "finishReason"}, "MAX_TOKENS"))
        return tl::unexpected(AiRequestError::InvalidResponse);
    std::string text;
    if (protocol == Protocol::gemini) {
        // Thought parts are the model's reasoning, not the translation.
        if (const json::Value* parts = member_path(reply, {"candidates", "0", "content", "parts"});
            parts && parts->is_array())
            for (const json::Value& part : *parts->as_array()) {
                const json::Value* thought = part.get("thought");
                if (thought && thought->as_bool() == true)
                    continue;
                // Parts are joined without a separator: "Bon" and "jour" give "Bonjour".
                if (const json::Value* t = part.get("text"); t && t->is_string())
                    text += *t->as_string();
            }
    } else {
        for (const std::string& piece : reply_text_parts(protocol, reply))
            text += piece;
    }
    // The reply's text is held to the same byte limit as the source text, which is tighter than
    // refusing by body size alone when the text is long.
    if (text.size() > kTranslationTextLimit)
        return tl::unexpected(AiRequestError::InputTooLarge);
    if (base::trim_whitespace(text).empty() || has_refused_control(text))
        return tl::unexpected(AiRequestError::InvalidResponse);
    // A reply that repeats the API key must not reach the screen. The empty key is left out
    // because searching for an empty string succeeds in every text.
    if (key && !key->empty() && text.find(*key) != std::string::npos)
        return tl::unexpected(AiRequestError::InvalidResponse);
    return text;
}

// Reads the settings from disk on each call, so edits made since the last one take effect. A
// missing folder and unreadable settings both become NoRoute.
tl::expected<ResolvedAiRoute, AiRequestError> resolve_saved_route(std::string_view app, std::string_view task,
                                                                  const RouteChoice& choice)
{
    auto folder = ai_config_root();
    if (!folder)
        return tl::unexpected(AiRequestError::NoRoute);
    auto config = load_ai_config(*folder);
    if (!config)
        return tl::unexpected(AiRequestError::NoRoute);
    return resolve_ai_route(*config, app, task, choice);
}

tl::expected<PreparedTranslation, AiRequestError> prepare_translation_request(TranslationRequest request,
                                                                              const std::atomic<bool>& cancel)
{
    if (cancel.load())
        return tl::unexpected(AiRequestError::Cancelled);
    // Cheap check first: a request with no permission, or with one for another route, ends before
    // the disk is read.
    if (!request.allowed || !ai_record_eq(request.route, *request.allowed))
        return tl::unexpected(AiRequestError::NotAllowed);
    // The saved settings decide again: a profile edited since the user allowed it is never used.
    auto saved = resolve_saved_route(request.route.app, request.route.task, request.route.choice);
    if (!saved)
        return tl::unexpected(saved.error());
    if (!ai_record_eq(*saved, *request.allowed))
        return tl::unexpected(AiRequestError::NotAllowed);
    // Endpoint and key come from the saved profile, not from the one the request brought.
    auto endpoint = provider_endpoint(saved->profile);
    if (!endpoint)
        return tl::unexpected(endpoint.error());
    if (cancel.load())
        return tl::unexpected(AiRequestError::Cancelled);
    std::optional<std::string> key;
    // For a loopback endpoint no key is looked up, and `key` stays empty.
    if (!endpoint->loopback) {
        auto found = api_key_for_profile(saved->profile);
        if (!found)
            return tl::unexpected(provider_error_from(found.error()));
        key = std::move(*found);
    }
    if (cancel.load())
        return tl::unexpected(AiRequestError::Cancelled);
    // Built from the request's route, while the endpoint comes from the saved one. The two fit
    // together because both were found equal to the allowed route.
    json::Value body = translation_request_body(request);
    return PreparedTranslation{std::move(*saved), std::move(*endpoint), std::move(key), std::move(body)};
}

tl::expected<std::string, AiRequestError> send_prepared_translation(PreparedTranslation prepared,
                                                                    const std::atomic<bool>& cancel,
                                                                    const ExchangeLimits& limits)
{
    auto reply = post_json(prepared.endpoint, prepared.key, prepared.body, cancel, limits);
    if (!reply)
        return tl::unexpected(reply.error());
    // Drops the body, and the user's text in it, before the reply is read. The route and key are
    // still needed below.
    prepared.body = json::Value();
    // A transfer already under way is not interrupted; what it brings back is not read.
    if (cancel.load())
        return tl::unexpected(AiRequestError::Cancelled);
    return read_translation_reply(prepared.route.profile.protocol, reply->status, reply->body, prepared.key);
}

tl::expected<std::string, AiRequestError> run_translation_request(TranslationRequest request,
                                                                  const std::atomic<bool>& cancel)
{
    auto prepared = prepare_translation_request(std::move(request), cancel);
    if (!prepared)
        return tl::unexpected(prepared.error());
    return send_prepared_translation(std::move(*prepared), cancel);
}

tl::expected<std::string, SentenceFailure> translate_sentence_ai(AiTranslationJob& job, std::string_view sentence,
                                                                 const std::atomic<bool>& cancel,
                                                                 const TranslationSender& send)
{
    const auto now = std::chrono::steady_clock::now();
    // A start time later than now counts as no time spent instead of a negative span.
    const auto elapsed = now > job.started ? now - job.started : std::chrono::steady_clock::duration::zero();
    // Tested only before a sentence: one begun at 119 seconds may finish past the limit, and the
    // next is then refused.
    if (elapsed > kPassageTimeLimit) {
        job.last_error = std::string(kPassageTooLong);
        return tl::unexpected(SentenceFailure::Failed);
    }
    // The cancel flag is read when the failure is reported, so a network error that follows a
    // cancellation counts as Cancelled.
    const auto fail = [&](AiRequestError error) -> tl::expected<std::string, SentenceFailure> {
        job.last_error = std::string(message(error, RequestContext::Translation));
        return tl::unexpected(cancel.load() ? SentenceFailure::Cancelled : SentenceFailure::Failed);
    };
    // The job's route and permission are copied, since the following sentences need them again.
    auto request = build_translation_request(job.profile, job.consent, job.source, job.target, std::string(sentence));
    if (!request)
        return fail(request.error());
    if (cancel.load())
        return fail(AiRequestError::Cancelled);
    // No text leaves the machine for a provider and model the user has not allowed.
    if (!request->allowed || !ai_record_eq(*request->allowed, request->route))
        return fail(AiRequestError::NotAllowed);
    unsigned idle = 0;
    // Moves the counter from 0 to 1 in one atomic step, so of two threads arriving together one
    // wins and the other fails at once without waiting.
    if (!g_translations_in_flight.compare_exchange_strong(idle, 1))
        return fail(AiRequestError::AlreadyRunning);
    // Declared only after the counter was taken, so a refused caller never lowers it. The
    // destructor runs on every way out, including an exception from `send`.
    struct Release {
        ~Release() { g_translations_in_flight.fetch_sub(1); }
    } release;
    auto translated = send(std::move(*request), cancel);
    if (!translated)
        return fail(translated.error());
    return std::move(*translated);
}

}
