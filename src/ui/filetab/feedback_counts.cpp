#include "ui/filetab/feedback_counts.h"

#include "base/env.h"
#include "base/settings_paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace calvera::ui::filetab {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVendorFolder = "Norvel";
constexpr std::string_view kProgramFolder = "NorvelCalvera";
// The counts this store took over from the settings folder's store, where they were kept before.
constexpr std::string_view kCarriedTables[] = {"template\t", "template-kept\t"};

struct ThreadFeedback {
    std::mutex mutex;
    FeedbackUiState state;
};

ThreadFeedback& thread_feedback()
{
    thread_local ThreadFeedback feedback;
    return feedback;
}

FeedbackError io_error(std::string text) { return FeedbackError(FeedbackErrorKind::Io, std::move(text)); }

// A folder of the shared temporary folder is only used while it is this user's alone: a folder
// someone else made, or may write into, could hand the counts to them or swap the file.
FeedbackResult<void> private_folders(const fs::path& file)
{
    const fs::path program = file.parent_path();
    for (const fs::path& folder : {program.parent_path(), program}) {
        struct stat st{};
        if (::lstat(folder.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return tl::make_unexpected(io_error(std::string(std::strerror(errno))));
            if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
                return tl::make_unexpected(io_error(std::string(std::strerror(errno))));
            if (::lstat(folder.c_str(), &st) != 0)
                return tl::make_unexpected(io_error(std::string(std::strerror(errno))));
        }
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return tl::make_unexpected(io_error("the folder " + folder.string() + " is not private"));
    }
    struct stat st{};
    if (::lstat(file.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
        return tl::make_unexpected(io_error("the file " + file.string() + " is not private"));
    return {};
}

// The template counts of the settings folder's store, for a store that has no file yet, so the
// counts made before they moved here are not lost; the switch comes with them. That file is only read.
void carry_over(FeedbackState& store)
{
    const std::optional<std::string> settings = base::settings_dir();
    if (!settings)
        return;
    auto earlier = load_feedback_state(base::join_path(*settings, kFeedbackFileName));
    if (!earlier)
        return;
    store.enabled = earlier->enabled;
    for (const auto& [key, counts] : earlier->counters) {
        for (const std::string_view table : kCarriedTables) {
            if (key.starts_with(table))
                store.counters.emplace(key, counts);
        }
    }
}

// Opens the store unless it is open; on failure the slot stays empty and the next call tries again.
FeedbackResult<void> open_store(FeedbackUiState& state)
{
    if (state.store)
        return {};
    const FeedbackStorePath where = feedback_store_path();
    if (where.in_temporary) {
        if (auto ready = private_folders(where.path); !ready)
            return ready;
    }
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(where.path, ec));
    auto loaded = load_feedback_state(where.path);
    if (!loaded)
        return tl::make_unexpected(loaded.error());
    if (!existed)
        carry_over(*loaded);
    state.store = std::move(*loaded);
    return {};
}

}

FeedbackStorePath feedback_store_path(const EnvLookup& env)
{
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
        std::optional<std::string> v = env(name);
        if (v && v->empty())
            return std::nullopt;
        return v;
    };
    FeedbackStorePath out;
    fs::path base;
    if (auto local = value("LOCALAPPDATA"))
        base = *local;
    else if (auto data = value("XDG_DATA_HOME"))
        base = *data;
    else if (auto home = value("HOME"))
        base = *home;
    else {
        base = value("TMPDIR").value_or("/tmp");
        out.in_temporary = true;
    }
    out.path = (base / kVendorFolder / kProgramFolder / kFeedbackFileName).string();
    return out;
}

FeedbackStorePath feedback_store_path()
{
    return feedback_store_path([](std::string_view name) { return base::env::get(name); });
}

bool feedback_state()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (!open_store(t.state))
        return false;
    return t.state.store->enabled;
}

void feedback_count(std::string_view kind, std::string_view id, bool positive)
{
    if (!is_report_identifier(id))
        return;
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (auto opened = open_store(t.state); !opened) {
        t.state.message = opened.error().message();
        return;
    }
    if (auto counted = bump_feedback_counter(*t.state.store, kind, id, positive); !counted)
        t.state.message = counted.error().message();
}

void feedback_follow_switch(bool enabled)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (auto opened = open_store(t.state); !opened) {
        // Nothing is counted while feedback is off, so an unreadable store matters only when on.
        if (enabled)
            t.state.message = opened.error().message();
        return;
    }
    if (t.state.store->enabled == enabled)
        return;
    if (auto set = set_feedback_enabled(*t.state.store, enabled); !set)
        t.state.message = set.error().message();
}

void close_feedback_windows()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    t.state.pending_report.reset();
    t.state.preview.reset();
    t.state.message.reset();
}

bool any_feedback_window_open()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    return t.state.pending_report || t.state.preview || t.state.message;
}

std::optional<std::string> take_feedback_message()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    std::optional<std::string> message = std::move(t.state.message);
    t.state.message.reset();
    return message;
}

void with_feedback_ui_state(const std::function<void(FeedbackUiState&)>& visit)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    visit(t.state);
}

}
