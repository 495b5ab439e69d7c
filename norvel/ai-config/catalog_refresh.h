#pragma once

// The refresh of a profile's provider model list: only the provider's official list endpoint or the
// local Ollama server is asked, with one GET; providers without a verified live list get their
// built-in list instead. Nothing here writes the settings: the caller stores what it is handed.

#include "ai-config/exchange.h"
#include "ai-config/providers.h"

#include "base/chan.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace calvera::ai {

struct CatalogRefreshRequest {
    std::string provider_id;
    std::string base_url;
    std::string credential_ref;
};

enum class ModelListAuth : std::uint8_t { None, Bearer, GoogApiKey };

struct ModelListEndpoint {
    std::string url;
    bool loopback = false;
    bool builtin = false;
    ModelListAuth auth = ModelListAuth::None;
    friend bool operator==(const ModelListEndpoint&, const ModelListEndpoint&) = default;
};

inline constexpr std::string_view kAnthropicModelsVersion = "2026-10-21";

[[nodiscard]] tl::expected<ModelListEndpoint, CatalogError> model_list_endpoint(const CatalogRefreshRequest& request);

// The whole refresh on the calling thread.
[[nodiscard]] tl::expected<CatalogSnapshot, CatalogError> fetch_model_catalog(const CatalogRefreshRequest& request,
                                                                              const std::atomic<bool>& cancel);
// The refresh once its endpoint is known and its credential resolved: the GET and the reading.
[[nodiscard]] tl::expected<CatalogSnapshot, CatalogError> fetch_model_list_at(
    const CatalogRefreshRequest& request, const ModelListEndpoint& endpoint, const std::optional<std::string>& credential,
    const std::atomic<bool>& cancel, const ExchangeLimits& limits = {std::chrono::milliseconds(15'000),
                                                                      std::chrono::milliseconds(5'000)});

// The settings record of a delivered list ("live" or "bundled"); none when it cannot be stored as one.
[[nodiscard]] std::optional<Catalog> catalog_from_snapshot(const CatalogSnapshot& snapshot);

// The models the chooser offers: the stored catalogue of the provider when it lists any, else the
// built-in list, so a provider whose live list came back empty still offers its known models.
[[nodiscard]] std::vector<CatalogModel> chooser_models(const AiConfig& config, std::string_view provider_id);

using CatalogRefreshResult = tl::expected<CatalogSnapshot, CatalogError>;

// One pane's refresh in the background: idle without a receiver. Giving the slot up cancels its
// refresh; the worker runs on to its next check and its result is dropped.
struct CatalogRefreshSlot {
    std::optional<base::chan::Receiver<CatalogRefreshResult>> receiver;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::thread> worker;

    CatalogRefreshSlot() = default;
    CatalogRefreshSlot(const CatalogRefreshSlot&) = delete;
    CatalogRefreshSlot& operator=(const CatalogRefreshSlot&) = delete;
    ~CatalogRefreshSlot();
};

// Starts the refresh on the thread "AI model catalog": AlreadyRunning while the slot is busy, the
// endpoint's refusal, or Unavailable when no thread can be started; every other outcome comes
// through the poll.
[[nodiscard]] std::optional<CatalogError> spawn_catalog_refresh(CatalogRefreshSlot& slot, CatalogRefreshRequest request);
// Once per frame, never blocking: the one result when it has arrived (Unreachable when the worker
// ended without one), and the slot is idle again.
[[nodiscard]] std::optional<CatalogRefreshResult> poll_catalog_refresh(CatalogRefreshSlot& slot);
void cancel_catalog_refresh(CatalogRefreshSlot& slot);

}
