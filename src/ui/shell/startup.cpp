/*
 * Tracks the start-up steps and decides how long the loading phase lasts. The folder worker marks
 * its step in StartupProgress, and StartupGate polls snapshots taken under the same mutex and
 * turns them into loading lines. A folder failure leaves its step pending, so the gate then holds
 * until its timeout.
 */
#include "ui/shell/startup.h"

#include "base/thread.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace calvera::ui {

StartupProgress::StartupProgress(const InterfaceLanguage& language)
{
    // The order must match StartupStepIndex, whose values mark_done uses as indexes into this
    // list.
    for (const std::string_view label : {tr_noop("Preparing user folders…"), tr_noop("Loading preferences…"),
                                         tr_noop("Loading user fonts…"), tr_noop("Opening local recovery…"),
                                         tr_noop("Loading dictionaries…")})
        m_state.steps.push_back(StartupStep{std::string(tr_in(language, label)), false});
}

void StartupProgress::mark_done(StartupStepIndex step)
{
    std::lock_guard lock(m_mutex);
    const auto index = static_cast<std::size_t>(step);
    if (index < m_state.steps.size())
        m_state.steps[index].done = true;
}

void StartupProgress::set_right_to_left(bool rtl)
{
    std::lock_guard lock(m_mutex);
    m_state.right_to_left = rtl;
}

void StartupProgress::set_reduce_motion(bool reduce)
{
    std::lock_guard lock(m_mutex);
    m_state.reduce_motion = reduce;
}

StartupSnapshot StartupProgress::snapshot() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made while the lock is still held, so flags and steps belong together.
    return m_state;
}

std::optional<LoadProgress> load_progress(const StartupSnapshot& snapshot)
{
    std::size_t done = 0;
    const StartupStep* first_pending = nullptr;
    for (const StartupStep& step : snapshot.steps) {
        if (step.done)
            ++done;
        else if (!first_pending)
            first_pending = &step;
    }
    if (!first_pending)
        return std::nullopt;
    // A pending step exists here, so the size is at least 1; two of five done gives 0.4.
    float fraction = static_cast<float>(done) / static_cast<float>(snapshot.steps.size());
    if (!std::isfinite(fraction))
        fraction = 0;
    return LoadProgress{first_pending->label, std::min(fraction, 1.0f)};
}

std::optional<LoadProgress> StartupGate::poll(Clock::time_point now)
{
    if (m_finished)
        return std::nullopt;
    // The timeout runs from the first poll, not from construction.
    if (!m_start)
        m_start = now;
    auto progress = load_progress(m_progress->snapshot());
    if (!progress || now - *m_start >= kTimeout) {
        m_finished = true;
        return std::nullopt;
    }
    return progress;
}

void prepare_user_folders(const std::vector<std::string>& folders, StartupProgress& progress,
                          const std::function<void()>& repaint)
{
    bool ok = true;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that already exists is no error, so repeated starts succeed.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            const std::string line = "Could not prepare user folders: " + ec.message() + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
            ok = false;
            break;
        }
    }
    if (ok)
        progress.mark_done(StartupStepIndex::UserFolders);
    // Comes after the mark, so a repaint it triggers can already see the step done.
    if (repaint)
        repaint();
}

bool spawn_folder_worker(std::vector<std::string> folders, std::shared_ptr<StartupProgress> progress,
                         std::function<void()> repaint)
{
    // The thread owns its folder list and callback, and its shared pointer keeps the progress
    // alive until the work ends.
    return base::spawn_thread("norvel-startup-folders",
                              [folders = std::move(folders), progress = std::move(progress),
                               repaint = std::move(repaint)] { prepare_user_folders(folders, *progress, repaint); });
}

}
