#include "ui/panes/translate_panel.h"
#include "ui/panes/translate_panel_internal.h"

#include "base/thread.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace calvera::ui {

using namespace translate_detail;

namespace {

// Set while an AI translation worker exists, from its start until its body ends: a cancelled one
// may still wait for its provider, and a new request is not sent beside it.
std::atomic<bool> g_ai_worker_busy{false};

struct AiWorkerRelease {
    ~AiWorkerRelease() { g_ai_worker_busy.store(false); }
};

// The whole passage in one request, so that the provider sees its sentences together; the
// request's own checks (size, consent, one AI translation at a time) come first.
void ai_worker_main(ai::AiTranslationJob job, std::string text, translate::CancelShared cancel,
                    translate::EventSender events, ai::TranslationSender send)
{
    AiWorkerRelease release;
    auto translated = ai::translate_sentence_ai(job, text, *cancel, send);
    if (cancel->load())
        return;
    if (translated) {
        (void)events.send(translate::ProgressEvent{1});
        (void)events.send(translate::OutputEvent{std::move(*translated)});
    } else {
        (void)events.send(translate::StatusEvent{job.last_error.value_or(std::string(
            ai::message(ai::AiRequestError::Unavailable, ai::RequestContext::Translation)))});
    }
    (void)events.send(translate::DoneEvent{});
}

}

namespace translate_detail {

void start_ai_job(TranslatePanel& panel, const ai::ResolvedAiRoute& chosen)
{
    translate::TranslatePanelJobs& jobs = panel.jobs;
    if (jobs.job)
        return;
    jobs.status = std::string(kTranslating);
    jobs.progress = 0;
    bool idle = false;
    if (!g_ai_worker_busy.compare_exchange_strong(idle, true)) {
        jobs.status = std::string(translate::kAnotherTaskStopping);
        return;
    }
    ai::AiTranslationJob job{chosen, panel.allowed_profile, panel.source_lang, panel.target_lang, std::nullopt,
                             std::chrono::steady_clock::now()};
    auto channel = base::chan::bounded<translate::TranslateEvent>(translate::kTranslateEventCapacity);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    ai::TranslationSender send = panel.ai_send ? panel.ai_send : ai::TranslationSender(ai::run_translation_request);
    const bool started = base::spawn_thread(
        "norvel-translate", [job = std::move(job), text = panel.source_text, cancel, sender = std::move(channel.sender),
                             send = std::move(send)]() mutable {
            ai_worker_main(std::move(job), std::move(text), std::move(cancel), std::move(sender), std::move(send));
        });
    if (!started) {
        g_ai_worker_busy.store(false);
        jobs.status = std::string(translate::kCouldNotStart);
        return;
    }
    jobs.job = translate::TranslateJob{std::move(channel.receiver), std::move(cancel), true};
}

}

bool translate_ai_worker_busy() { return g_ai_worker_busy.load(); }

}
