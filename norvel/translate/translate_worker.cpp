/*
 * Runs one panel request at a time on a background thread and carries its results back to the
 * panel. start_panel_job passes a request to start_translate_job, which claims the process-wide
 * busy flag, opens the channel and spawns the thread; the thread works through
 * run_translate_request and sends events. The panel applies them in drain_translate_events and
 * lets go of its job on Done, on a lost channel or through stop_translate_job. The busy flag
 * follows the worker and not the job, so dropping a job does not by itself free the way for the
 * next one.
 */
#include "translate/translate_worker.h"

#include "translate/model_download.h"

#include "base/overloaded.h"
#include "base/thread.h"
#include "base/utf8.h"

#include <algorithm>

#include <sys/stat.h>

namespace calvera::translate {

namespace {

// Set by start_translate_job, cleared when the worker's body ends or its thread could not be
// started. A cancelled worker may still hold it after its panel has let go.
std::atomic<bool> g_worker_busy{false};

// Releases the process-wide busy flag however the body ends.
struct BusyRelease {
    ~BusyRelease() { g_worker_busy.store(false); }
};

std::string engine_message(TranslateError error)
{
    return std::string(translate_error_message(error));
}

// Line by line, so the bar moves as the text goes; blank lines pass through untouched.
tl::expected<std::string, TranslateError> translate_with_engine(Translator& translator, std::string_view text,
                                                               const std::atomic<bool>& cancel, const EventSender& events,
                                                               Clock::time_point start, std::size_t step,
                                                               std::size_t steps)
{
    std::vector<std::string_view> pieces;
    for (std::string_view rest = text;;) {
        const auto at = rest.find('\n');
        pieces.push_back(rest.substr(0, at));
        // The part after the last newline is kept even when empty: "a\n" gives "a" and "", and
        // joining them with a newline restores the original shape.
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + 1);
    }
    // The progress divisor. It cannot be zero where it is used, because the division is reached
    // only after a non-blank line has been translated.
    std::size_t non_blank = 0;
    for (std::string_view piece : pieces)
        non_blank += base::trim_whitespace(piece).empty() ? 0 : 1;
    std::string output;
    std::size_t done = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            output += '\n';
        // translate_text answers BadInput for blank text, so one empty line would otherwise fail
        // the whole request.
        if (base::trim_whitespace(pieces[i]).empty()) {
            output += pieces[i];
            continue;
        }
        // Measured from the start of the request, so both steps of a two-pack route share the
        // budget. It is looked at between lines; a line already with the engine is not
        // interrupted.
        if (Clock::now() - start > kOfflineTranslateBudget)
            return tl::make_unexpected(TranslateError::BadInput);
        auto translated = translate_text(translator, pieces[i], cancel);
        if (!translated)
            return tl::make_unexpected(translated.error());
        output += *translated;
        ++done;
        // Each step fills an equal share of the bar. With 3 of 4 lines done in the second of two
        // steps, (3/4 + 1) / 2 gives 0.875.
        const float fraction = (static_cast<float>(done) / static_cast<float>(non_blank) + static_cast<float>(step))
                               / static_cast<float>(steps);
        (void)events.send(ProgressEvent{fraction});
    }
    return output;
}

}

PackDownloader builtin_pack_downloader()
{
    return [](const std::string& root, const std::string& id, const std::atomic<bool>& cancel,
              const std::function<void(float)>& progress) {
        return download_translation_model(root, id, cancel, progress);
    };
}

PacksEvent check_translation_packs(const std::string& models_dir, const std::atomic<bool>& cancel,
                                   const tl::expected<Catalog, CatalogInvalid>& catalog)
{
    PacksEvent packs;
    if (!catalog)
        return packs;
    for (const ModelPack& pack : *catalog) {
        if (cancel.load(std::memory_order_relaxed))
            break;
        const std::string folder = translation_pack_dir(models_dir, pack.id);
        struct stat info {};
        // Presence asks just for the folder, so a disabled or half-installed pack still counts
        // here; installed also needs the pack enabled and complete.
        if (::stat(folder.c_str(), &info) == 0)
            packs.present.insert(pack.id);
        if (pack.enabled && translation_pack_complete(folder, pack))
            packs.installed.insert(pack.id);
    }
    return packs;
}

// The returned text is an error; nullopt means the results went out as events. A successful
// download or removal ends with a fresh check, so the panel is told what is on disk.
std::optional<std::string> run_translate_request(const TranslateRequest& request, const std::atomic<bool>& cancel,
                                                 const EventSender& events, const TranslateServices& services)
{
    const Clock::time_point start = Clock::now();
    const auto& catalog = *services.catalog;
    return std::visit(
        base::overloaded{
            [&](const CheckPacks& r) -> std::optional<std::string> {
                (void)events.send(check_translation_packs(r.models_dir, cancel, catalog));
                return std::nullopt;
            },
            [&](const DownloadPack& r) -> std::optional<std::string> {
                if (!services.download)
                    return std::string(model_pack_message(ModelPackError::Unavailable));
                auto got = services.download(r.models_dir, r.pack_id, cancel,
                                             [&](float f) { (void)events.send(ProgressEvent{f}); });
                if (!got)
                    return std::string(model_pack_message(got.error()));
                (void)events.send(check_translation_packs(r.models_dir, cancel, catalog));
                return std::nullopt;
            },
            [&](const RemovePack& r) -> std::optional<std::string> {
                auto got = remove_translation_model(r.models_dir, r.pack_id, catalog);
                if (!got)
                    return std::string(model_pack_message(got.error()));
                (void)events.send(check_translation_packs(r.models_dir, cancel, catalog));
                return std::nullopt;
            },
            [&](const TranslateOffline& r) -> std::optional<std::string> {
                auto route = translation_route(r.source, r.target, catalog);
                if (!route)
                    return engine_message(TranslateError::NoRoute);
                // A working copy, because the request is const and the output of one step becomes
                // the input of the next.
                std::string text = r.text;
                for (std::size_t step = 0; step < route->size(); ++step) {
                    if (cancel.load(std::memory_order_relaxed))
                        return engine_message(TranslateError::Cancelled);
                    // Opened inside the loop, so the first pack's translator is destroyed before
                    // the second is loaded.
                    auto translator = open_translator(r.models_dir, (*route)[step]->id, *services.engine, catalog);
                    if (!translator)
                        return engine_message(translator.error());
                    auto translated = translate_with_engine(*translator, text, cancel, events, start, step, route->size());
                    if (!translated)
                        return engine_message(translated.error());
                    text = std::move(*translated);
                }
                (void)events.send(OutputEvent{std::move(text)});
                return std::nullopt;
            },
        },
        request);
}

void translate_worker_main(TranslateRequest request, CancelShared cancel, EventSender events, TranslateServices services)
{
    // Declared before the work so that the early return for a cancelled job clears the flag too.
    BusyRelease release;
    auto error = run_translate_request(request, *cancel, events, services);
    if (cancel->load())
        return;
    if (error)
        (void)events.send(StatusEvent{std::move(*error)});
    (void)events.send(DoneEvent{});
}

tl::expected<TranslateJob, std::string> start_translate_job(TranslateRequest request, TranslateServices services)
{
    bool idle = false;
    // Tests and claims the flag in one atomic step, so two panels starting at once cannot both
    // win.
    if (!g_worker_busy.compare_exchange_strong(idle, true))
        return tl::make_unexpected(std::string(kAnotherTaskStopping));
    auto channel = base::chan::bounded<TranslateEvent>(kTranslateEventCapacity);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const bool is_translation = std::holds_alternative<TranslateOffline>(request);
    // The thread owns the sender and the job owns the receiver, so each side can end on its own.
    // The cancel pointer is copied instead, and both sides hold the same flag whichever ends
    // first.
    const bool started = base::spawn_thread(
        "norvel-translate", [request = std::move(request), cancel, sender = std::move(channel.sender),
                             services = std::move(services)]() mutable {
            translate_worker_main(std::move(request), std::move(cancel), std::move(sender), std::move(services));
        });
    if (!started) {
        // Nothing runs that would clear it.
        g_worker_busy.store(false);
        return tl::make_unexpected(std::string(kCouldNotStart));
    }
    return TranslateJob{std::move(channel.receiver), std::move(cancel), is_translation};
}

bool translate_worker_busy()
{
    return g_worker_busy.load();
}

void stop_translate_job(TranslatePanelJobs& panel)
{
    if (panel.job)
        panel.job->cancel->store(true);
    panel.job.reset();
}

void start_panel_job(TranslatePanelJobs& panel, TranslateRequest request, std::string_view status,
                     TranslateServices services)
{
    if (panel.job)
        return;
    panel.status = std::string(status);
    panel.progress = 0;
    auto job = start_translate_job(std::move(request), std::move(services));
    if (!job) {
        panel.status = std::move(job.error());
        return;
    }
    panel.job = std::move(*job);
}

void drain_translate_events(TranslatePanelJobs& panel)
{
    if (!panel.job)
        return;
    // Events are gathered before being applied, because a Done event resets panel.job and with it
    // the channel this loop reads from.
    std::vector<TranslateEvent> events;
    bool gone = false;
    while (events.size() < kEventsPerFrame) {
        auto got = panel.job->events.try_recv();
        if (got.status == base::chan::RecvStatus::Disconnected)
            gone = true;
        if (got.status != base::chan::RecvStatus::Ok)
            break;
        events.push_back(std::move(*got.value));
    }
    for (TranslateEvent& event : events) {
        std::visit(base::overloaded{
                       [&](ProgressEvent& e) { panel.progress = std::clamp(e.fraction, 0.0f, 1.0f); },
                       [&](OutputEvent& e) { panel.result_text = std::move(e.text); },
                       [&](PacksEvent& e) {
                           panel.installed_packs = std::move(e.installed);
                           panel.present_packs = std::move(e.present);
                       },
                       [&](StatusEvent& e) { panel.status = std::move(e.text); },
                       [&](DoneEvent&) {
                           stop_translate_job(panel);
                           panel.progress = 1;
                           // A trailing ellipsis marks a status about work under way. An error
                           // sent just before Done, such as "The translation model catalog is
                           // invalid.", ends otherwise and stays on show.
                           if (panel.status.ends_with("\u2026"))
                               panel.status = "Ready.";
                       },
                   },
                   event);
    }
    // If Done was in this batch the job is already gone and a disconnect is normal. A job still
    // held here means the worker ended without Done.
    if (gone && panel.job) {
        stop_translate_job(panel);
        panel.status = std::string(kTranslationUnfinished);
    }
}

}
