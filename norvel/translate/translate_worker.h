#pragma once

// The slow work of the Translate panel, one background thread per request: which packs are
// installed, downloading or removing a pack, and translating offline along a route of one or two
// packs. The panel hands over a request and takes events from a bounded channel; a shared cancel
// flag stops the work, after which the worker reports nothing more.

#include "base/chan.h"
#include "translate/model_store.h"
#include "translate/translator.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <variant>

namespace calvera::translate {

inline constexpr std::size_t kTranslateEventCapacity = 8;
inline constexpr std::chrono::seconds kOfflineTranslateBudget{120};

inline constexpr std::string_view kAnotherTaskStopping = "Another translation task is still stopping. Try again shortly.";
inline constexpr std::string_view kCouldNotStart = "Translation could not start. Try again.";

struct CheckPacks {
    std::string models_dir;
};
struct DownloadPack {
    std::string models_dir;
    std::string pack_id;
};
struct RemovePack {
    std::string models_dir;
    std::string pack_id;
};
struct TranslateOffline {
    std::string models_dir;
    std::string source;
    std::string target;
    std::string text;
};
using TranslateRequest = std::variant<CheckPacks, DownloadPack, RemovePack, TranslateOffline>;

struct ProgressEvent {
    float fraction = 0;
};
struct OutputEvent {
    std::string text;
};
struct PacksEvent {
    std::set<std::string> installed;  // offered and complete
    std::set<std::string> present;    // their folder exists
};
struct StatusEvent {
    std::string text;
};
struct DoneEvent {};
using TranslateEvent = std::variant<ProgressEvent, OutputEvent, PacksEvent, StatusEvent, DoneEvent>;

using CancelShared = std::shared_ptr<std::atomic<bool>>;
using EventSender = base::chan::Sender<TranslateEvent>;

// The pack download (the data root, the id, the cancel flag and a progress sink); without one a
// download answers Unavailable.
using PackDownloader = std::function<tl::expected<void, ModelPackError>(
    const std::string& models_dir, const std::string& pack_id, const std::atomic<bool>& cancel,
    const std::function<void(float)>& progress)>;
// The built-in catalogue's packs from the publisher's server.
[[nodiscard]] PackDownloader builtin_pack_downloader();

// What a worker works with beyond its request; tests give their own catalogue and engine.
struct TranslateServices {
    const tl::expected<Catalog, CatalogInvalid>* catalog = &translation_catalog();
    TranslationEngine* engine = &builtin_translation_engine();
    PackDownloader download = builtin_pack_downloader();
};

[[nodiscard]] PacksEvent check_translation_packs(const std::string& models_dir, const std::atomic<bool>& cancel,
                                                 const tl::expected<Catalog, CatalogInvalid>& catalog);
// The error text of a failed request, or none.
[[nodiscard]] std::optional<std::string> run_translate_request(const TranslateRequest& request,
                                                               const std::atomic<bool>& cancel, const EventSender& events,
                                                               const TranslateServices& services);
// The thread body: the events of the request, then Done, unless cancelled.
void translate_worker_main(TranslateRequest request, CancelShared cancel, EventSender events, TranslateServices services);

struct TranslateJob {
    base::chan::Receiver<TranslateEvent> events;
    CancelShared cancel;
    bool is_translation = false;
};

// Starts a worker unless one of any panel is still running; the error is the status to show.
[[nodiscard]] tl::expected<TranslateJob, std::string> start_translate_job(TranslateRequest request,
                                                                          TranslateServices services = {});
// Whether a worker thread still runs anywhere in the process.
[[nodiscard]] bool translate_worker_busy();

inline constexpr std::size_t kEventsPerFrame = 16;
inline constexpr std::string_view kTranslationUnfinished = "Translation could not finish. Try again.";

// What of the Translate panel's state the worker's events change; the window keeps the rest.
struct TranslatePanelJobs {
    std::optional<TranslateJob> job;
    std::string result_text;
    std::string status;  // English; translated when shown
    std::set<std::string> installed_packs;
    std::set<std::string> present_packs;
    float progress = 0;
};

// Sets the cancel flag and lets go of the events: a worker still running reports nothing more.
void stop_translate_job(TranslatePanelJobs& panel);
// A request while a job is held is dropped; otherwise the status is shown and the worker starts,
// or the status says why it could not.
void start_panel_job(TranslatePanelJobs& panel, TranslateRequest request, std::string_view status,
                     TranslateServices services = {});
// Once a frame: at most kEventsPerFrame events, applied in order.
void drain_translate_events(TranslatePanelJobs& panel);

}
