/*
 * Fetches a provider's list of models, either on the calling thread or on a background worker that
 * a page polls. A request is first resolved to a fixed endpoint. Built-in providers are then
 * answered from the compiled-in list, and for the others the key is looked up if the endpoint
 * takes one, one GET is made and the reply is parsed into a snapshot. The background path passes
 * its result through a channel held by the slot, whose receiver marks it as busy, and a shared
 * atomic flag carries cancellation to the worker. A snapshot becomes a settings record only if it
 * passes the catalog checks.
 */
#include "ai-config/catalog_refresh.h"

#include "ai-config/checks.h"
#include "ai-config/requests.h"
#include "base/thread.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace calvera::ai {

namespace {

constexpr std::string_view kMiniMaxAnthropicBase = "https://api.minimax.io/anthropic";

}

// Turns a request into the one address that may be asked. The base URL must equal a known one
// character for character once trailing slashes are gone, so a stored key is not sent to an
// address the user typed.
tl::expected<ModelListEndpoint, CatalogError> model_list_endpoint(const CatalogRefreshRequest& request)
{
    const ProviderKind* kind = provider_kind_from_name(request.provider_id);
    if (!kind)
        return tl::unexpected(CatalogError::UnsupportedProvider);
    std::string_view base = request.base_url;
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    if (kind->catalog_access == CatalogAccess::LocalServer) {
        if (base != "http://127.0.0.1:11434/v1" && base != "http://[::1]:11434/v1")
            return tl::unexpected(CatalogError::UnofficialEndpoint);
        return ModelListEndpoint{std::string(base) + "/models", true, false, ModelListAuth::None};
    }
    // This alternative base has its list read from the provider's default base, so both bases lead
    // to the same URL.
    if (kind->id == "miniMax" && base == kMiniMaxAnthropicBase)
        return ModelListEndpoint{std::string(kind->default_base_url) + "/models", false, false, ModelListAuth::Bearer};
    if (base != kind->default_base_url)
        return tl::unexpected(CatalogError::UnofficialEndpoint);
    ModelListEndpoint out;
    out.url = std::string(base);
    if (kind->id == "gemini") {
        out.url += "/models?pageSize=1000";
        out.auth = ModelListAuth::GoogApiKey;
    } else if (kind->id == "anthropic") {
        out.url += "/models?limit=1000";
        out.auth = ModelListAuth::Bearer;
    } else if (kind->id == "openRouter") {
        // With no authentication, fetch_model_catalog skips the key lookup, so this list loads
        // even when no key is stored.
        out.url += "/models";
        out.auth = ModelListAuth::None;
    } else {
        out.url += "/models";
        out.auth = ModelListAuth::Bearer;
    }
    // For such a provider the URL and authentication set above go unused, because
    // fetch_model_catalog returns the built-in list before it reaches them.
    out.builtin = kind->catalog_access == CatalogAccess::BuiltInOnly;
    return out;
}

// Expects an endpoint from model_list_endpoint and a credential that is already resolved. A
// missing credential adds no header and is not an error here; the server's 401 or 403 then reports
// it as Unauthorized.
tl::expected<CatalogSnapshot, CatalogError> fetch_model_list_at(const CatalogRefreshRequest& request,
                                                                const ModelListEndpoint& endpoint,
                                                                const std::optional<std::string>& credential,
                                                                const std::atomic<bool>& cancel,
                                                                const ExchangeLimits& limits)
{
    std::vector<std::string> headers = {"Accept: application/json", "Accept-Encoding: identity"};
    if (credential && endpoint.auth == ModelListAuth::Bearer)
        headers.push_back("Authorization: Bearer " + *credential);
    if (credential && endpoint.auth == ModelListAuth::GoogApiKey)
        headers.push_back("x-goog-api-key: " + *credential);
    if (request.provider_id == "anthropic")
        headers.push_back("anthropic-version: " + std::string(kAnthropicModelsVersion));
    auto reply = get_bytes(endpoint.url, endpoint.loopback, headers, limits, kModelListBodyLimit);
    if (!reply) {
        switch (reply.error()) {
        case ProviderError::TimedOut:
            return tl::unexpected(CatalogError::TimedOut);
        case ProviderError::InputTooLarge:
            return tl::unexpected(CatalogError::LimitExceeded);
        case ProviderError::InvalidResponse:
            return tl::unexpected(CatalogError::InvalidCatalog);
        default:
            return tl::unexpected(CatalogError::Unreachable);
        }
    }
    if (reply->status == 401 || reply->status == 403)
        return tl::unexpected(CatalogError::Unauthorized);
    if (reply->status == 429)
        return tl::unexpected(CatalogError::RateLimited);
    // Any other status, such as 404 or 500, counts as an invalid catalog, so an error page never
    // reaches the parser.
    if (reply->status != 200)
        return tl::unexpected(CatalogError::InvalidCatalog);
    // The GET itself does not see the flag, so a cancellation made meanwhile takes effect here,
    // before the body is parsed.
    if (cancel.load())
        return tl::unexpected(CatalogError::Cancelled);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // A clock set before 1970 gives a negative count, which the unsigned cast below would turn
    // into a huge timestamp.
    if (now < 0)
        return tl::unexpected(CatalogError::InvalidCatalog);
    auto snapshot = parse_model_list(request.provider_id, reply->body, static_cast<std::uint64_t>(now));
    if (!snapshot)
        return snapshot;
    // A list that repeats the key back must not carry it into the settings file.
    if (credential && !credential->empty())
        std::erase_if(snapshot->models, [&](const CatalogModel& m) {
            return m.id.find(*credential) != std::string::npos || m.name.find(*credential) != std::string::npos;
        });
    // The query is cut off because check_base_url refuses a '?', and the catalog could not be
    // stored with it: ".../models?limit=1000" becomes ".../models". Without a '?' find gives npos
    // and the whole URL is kept.
    snapshot->source_url = endpoint.url.substr(0, endpoint.url.find('?'));
    return snapshot;
}

tl::expected<CatalogSnapshot, CatalogError> fetch_model_catalog(const CatalogRefreshRequest& request,
                                                                const std::atomic<bool>& cancel)
{
    auto endpoint = model_list_endpoint(request);
    if (!endpoint)
        return tl::unexpected(endpoint.error());
    if (cancel.load())
        return tl::unexpected(CatalogError::Cancelled);
    // Answered before the key lookup, so built-in lists need neither a key nor the network.
    if (endpoint->builtin) {
        auto builtin = builtin_catalog(request.provider_id);
        if (!builtin)
            return tl::unexpected(CatalogError::UnsupportedProvider);
        return std::move(*builtin);
    }
    std::optional<std::string> credential;
    if (endpoint->auth != ModelListAuth::None) {
        // The key is resolved for the base URL of the request, not for the list URL derived from
        // it.
        auto key = api_key_for_endpoint(request.provider_id, request.base_url, request.credential_ref);
        if (!key) {
            switch (key.error()) {
            case KeyStoreError::MissingKey:
                return tl::unexpected(CatalogError::CredentialMissing);
            case KeyStoreError::VaultUnavailable:
            case KeyStoreError::PlatformUnsupported:
                return tl::unexpected(CatalogError::Unavailable);
            default:
                return tl::unexpected(CatalogError::CredentialInvalid);
            }
        }
        credential = std::move(*key);
    }
    return fetch_model_list_at(request, *endpoint, credential, cancel);
}

std::optional<Catalog> catalog_from_snapshot(const CatalogSnapshot& snapshot)
{
    // The settings keep the time as a signed number, so a larger value is refused rather than
    // wrapped to a negative one by the cast below.
    if (snapshot.fetched_at > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    Catalog catalog{snapshot.provider_id,
                    static_cast<std::int64_t>(snapshot.fetched_at),
                    snapshot.source == CatalogSource::Live ? "live" : "bundled",
                    snapshot.source_url,
                    snapshot.models,
                    snapshot.complete};
    // One bad entry, such as a repeated model id, refuses the whole catalog; nothing is dropped to
    // make it fit.
    if (!validate_catalog(catalog))
        return std::nullopt;
    return catalog;
}

std::vector<CatalogModel> chooser_models(const AiConfig& config, std::string_view provider_id)
{
    const auto stored = config.catalogs.find(provider_id);
    if (stored != config.catalogs.end() && !stored->second.models.empty())
        return stored->second.models;
    if (auto builtin = builtin_catalog(provider_id))
        return builtin->models;
    return {};
}

// A joinable std::thread must not be destroyed, as that ends the program; cancelling detaches it
// first.
CatalogRefreshSlot::~CatalogRefreshSlot() { cancel_catalog_refresh(*this); }

// The slot is changed only after the thread has started, so every error return leaves it as it
// was.
std::optional<CatalogError> spawn_catalog_refresh(CatalogRefreshSlot& slot, CatalogRefreshRequest request)
{
    if (slot.receiver)
        return CatalogError::AlreadyRunning;
    // Refused endpoints never start a thread, so no request can go to a custom endpoint.
    if (auto endpoint = model_list_endpoint(request); !endpoint)
        return endpoint.error();
    auto channel = base::chan::unbounded<CatalogRefreshResult>();
    // Each refresh gets its own flag. A detached earlier worker keeps seeing its own flag set, and
    // starting a new refresh cannot revive it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto worker = base::start_thread(
        "AI model catalog", [sender = std::move(channel.sender), request = std::move(request), cancel]() mutable {
            CatalogRefreshResult result = fetch_model_catalog(request, *cancel);
            // Catches a cancellation that came after the last check inside the fetch, so a
            // finished list is still replaced by Cancelled.
            if (cancel->load())
                result = tl::unexpected(CatalogError::Cancelled);
            (void)sender.send(std::move(result));
        });
    if (!worker)
        return CatalogError::Unavailable;
    // Assigning over a joinable std::thread would terminate the program, so a leftover one is let
    // go first.
    if (slot.worker && slot.worker->joinable())
        slot.worker->detach();
    slot.receiver = std::move(channel.receiver);
    slot.cancel = std::move(cancel);
    slot.worker = std::move(*worker);
    return std::nullopt;
}

std::optional<CatalogRefreshResult> poll_catalog_refresh(CatalogRefreshSlot& slot)
{
    if (!slot.receiver)
        return std::nullopt;
    auto received = slot.receiver->try_recv();
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return std::nullopt;
    // The worker has sent its result or ended without one, so the join below waits only for its
    // last instructions. Clearing the receiver makes the slot free for the next spawn.
    slot.receiver.reset();
    if (slot.worker && slot.worker->joinable())
        slot.worker->join();
    slot.worker.reset();
    if (received.status != base::chan::RecvStatus::Ok || !received.value)
        return CatalogRefreshResult(tl::unexpected(CatalogError::Unreachable));
    return std::move(*received.value);
}

// Detaches instead of joining, so the caller does not wait for a GET in progress. The worker owns
// its request and sender and shares the flag, so it can outlive the slot. Calling this on an idle
// slot is harmless.
void cancel_catalog_refresh(CatalogRefreshSlot& slot)
{
    slot.cancel->store(true);
    slot.receiver.reset();
    if (slot.worker && slot.worker->joinable())
        slot.worker->detach();
    slot.worker.reset();
}

}
