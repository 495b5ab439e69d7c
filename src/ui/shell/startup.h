#pragma once

// The start-up steps the splash lists, the worker that prepares the user folders, and the gate
// that keeps the interface behind the splash until the steps are done or ten seconds have passed.

#include "ui/i18n/i18n.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct StartupStep {
    std::string label;
    bool done = false;
    friend bool operator==(const StartupStep&, const StartupStep&) = default;
};

// The copy the splash draws from.
struct StartupSnapshot {
    std::vector<StartupStep> steps;
    bool right_to_left = false;
    bool reduce_motion = false;
    friend bool operator==(const StartupSnapshot&, const StartupSnapshot&) = default;
};

enum class StartupStepIndex : std::size_t { UserFolders, Preferences, UserFonts, Recovery, Dictionaries };

// Shared between the interface thread and the folder worker, behind its own mutex.
class StartupProgress {
public:
    // The five steps in display order, labelled in the language (the start-up frame has not set the
    // interface language yet).
    explicit StartupProgress(const InterfaceLanguage& language = interface_languages()[0]);

    // Sets the step's flag once; an index past the list is ignored.
    void mark_done(StartupStepIndex step);
    void set_right_to_left(bool rtl);
    void set_reduce_motion(bool reduce);
    [[nodiscard]] StartupSnapshot snapshot() const;

private:
    mutable std::mutex m_mutex;
    StartupSnapshot m_state;
};

// The splash's loading line: the first pending step and the share of done steps.
struct LoadProgress {
    std::string message;
    float fraction = 0;
    friend bool operator==(const LoadProgress&, const LoadProgress&) = default;
};

// None when every step is done (or there are none).
[[nodiscard]] std::optional<LoadProgress> load_progress(const StartupSnapshot& snapshot);

using Clock = std::chrono::steady_clock;

// The start-up gate: open while steps are pending and less than its timeout has passed since its
// first poll. Once finished it stays finished.
class StartupGate {
public:
    static constexpr std::chrono::seconds kTimeout{10};

    explicit StartupGate(std::shared_ptr<StartupProgress> progress) : m_progress(std::move(progress)) {}

    // The loading line while the gate holds; none once it has finished.
    [[nodiscard]] std::optional<LoadProgress> poll(Clock::time_point now);
    [[nodiscard]] bool finished() const { return m_finished; }

private:
    std::shared_ptr<StartupProgress> m_progress;
    std::optional<Clock::time_point> m_start;
    bool m_finished = false;
};

// Creates each folder with its parents (0777 before the umask), in order, stopping at the first
// failure with "Could not prepare user folders: {error}" on standard error; step 0 is marked done
// only when every folder exists. `repaint` is called in both cases.
void prepare_user_folders(const std::vector<std::string>& folders, StartupProgress& progress,
                          const std::function<void()>& repaint);

// Runs prepare_user_folders on the thread "norvel-startup-folders"; false when it could not start.
bool spawn_folder_worker(std::vector<std::string> folders, std::shared_ptr<StartupProgress> progress,
                         std::function<void()> repaint);

}
