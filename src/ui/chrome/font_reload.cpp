#include "ui/chrome/font_reload.h"

#include "fonts/font_db.h"
#include "fonts/font_files.h"
#include "fonts/font_work.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/font_family_cache.h"

#include <array>
#include <mutex>
#include <string>

namespace calvera::ui {

namespace {

// One database serves the whole process, so one reload at a time serves every window.
struct ReloadJob {
    std::mutex lock;
    bool running = false;
    bool finished = false;  // ended and not yet reported
    double started_ms = 0;
    double progress_shown_ms = 0;  // 0 while no progress notice was shown
};

ReloadJob& reload_job()
{
    static ReloadJob* job = new ReloadJob;  // the worker may outlive the window
    return *job;
}

void rescan()
{
    // The folders are named again too: the user's data folder may have moved since start-up.
    (void)fonts::rescan_system_fonts(fonts::font_db(), fonts::font_directories());
    ReloadJob& job = reload_job();
    const std::lock_guard guard(job.lock);
    job.running = false;
    job.finished = true;
}

bool is_reload_request(const json::Value& request)
{
    const json::Value* open = request.get("open");
    return open && open->is_string() && open->str() == "loadSystemFonts";
}

}

void take_font_reload_requests(AppState& state, double now_ms)
{
    std::vector<json::Value>& requests = state.session.interface_requests;
    const auto taken = std::erase_if(requests, is_reload_request);
    if (taken == 0)
        return;
    ReloadJob& job = reload_job();
    {
        const std::lock_guard guard(job.lock);
        if (job.running)
            return;
        job.running = true;
        job.finished = false;
        job.started_ms = now_ms;
        job.progress_shown_ms = 0;
    }
    // The worker is one of the process's font work, which the program ends before it exits.
    // Without a worker the window waits for the folders rather than leave the request unanswered.
    if (!fonts::background_font_work().start("font-folder-rescan", rescan))
        rescan();
}

bool poll_font_reload(AppState& state, double now_ms)
{
    ReloadJob& job = reload_job();
    bool report = false;
    bool progress = false;
    {
        const std::lock_guard guard(job.lock);
        if (job.finished) {
            job.finished = false;
            report = true;
        } else if (job.running && now_ms - job.started_ms >= kFontReloadProgressAfterMs &&
                   (job.progress_shown_ms == 0 || now_ms - job.progress_shown_ms >= kFontReloadProgressRenewMs)) {
            job.progress_shown_ms = now_ms;
            progress = true;
        }
        if (!report && !progress)
            return job.running;
    }
    if (progress) {
        show_notice(state, std::string(tr("Reading the system font folders…")));
        return true;
    }
    // The families the font lists offer from this computer, as the next frame shows them.
    const std::size_t families =
        font_family_list(state.font_families, fonts::font_db(), state.interface_language).size();
    const std::string count = std::to_string(families);
    const std::array<FillArgument, 1> arguments{{{"count", count}}};
    show_notice(state, tr_fill(tr("Font families found: {count}"), arguments));
    return false;
}

bool font_reload_running()
{
    ReloadJob& job = reload_job();
    const std::lock_guard guard(job.lock);
    return job.running;
}

}
