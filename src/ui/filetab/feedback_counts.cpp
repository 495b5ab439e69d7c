/*
 * Keeps one lazily opened feedback store per thread and gives the user interface its calls for
 * counting choices, filing reports, exporting a batch and switching feedback on or off. A call
 * locks its thread's state, opens the store through open_store when it needs it, then hands the
 * work to the store functions. Failures either go back to the caller or wait in the state's
 * message. The lexicon look-up is instead shared by all threads under its own mutex. Export takes
 * two steps: build_feedback_preview fills the preview and write_previewed_feedback uses it up.
 */
#include "ui/filetab/feedback_counts.h"

#include "base/env.h"
#include "base/settings_paths.h"
#include "base/sha256.h"
#include "base/user_data_folder.h"

#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace calvera::ui::filetab {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFormCounter = "form";
constexpr std::string_view kReadingCounter = "reading";
constexpr std::string_view kTashkeelLanguage = "ar";

// The mutex guards state and is not recursive, so code holding it must not call another function
// here that locks it again.
struct ThreadFeedback {
    std::mutex mutex;
    FeedbackUiState state;
};

ThreadFeedback& thread_feedback()
{
    // Each thread has its own store, pending report, preview and message: a report begun on one
    // thread is not seen from another.
    thread_local ThreadFeedback feedback;
    return feedback;
}

std::mutex g_lexicon_mutex;
LexiconLookup g_lexicon;

// Gives no word when no look-up is installed; wait is passed on unchanged.
std::optional<LexiconWord> look_up(std::string_view word, bool wait)
{
    // The look-up is copied under the lock and called after its release, so a call that waits does
    // not block set_feedback_lexicon or look-ups on other threads.
    LexiconLookup lookup;
    {
        std::lock_guard lock(g_lexicon_mutex);
        lookup = g_lexicon;
    }
    if (!lookup)
        return std::nullopt;
    return lookup(word, wait);
}

FeedbackError io_error(std::string text) { return FeedbackError(FeedbackErrorKind::Io, std::move(text)); }

// In the shared temporary folder the folders must be this user's alone, and so must the file: one
// someone else made could hand the reports to them or be swapped under the program.
FeedbackResult<void> private_place(const fs::path& file)
{
    if (std::optional<std::string> refusal = base::private_data_folder_refusal(file.parent_path().string()))
        return tl::make_unexpected(io_error(std::move(*refusal)));
    struct stat st{};
    // lstat does not follow links, so a symbolic link fails the regular-file test even when its
    // target would pass. A file that does not exist yet is accepted.
    if (::lstat(file.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
        return tl::make_unexpected(io_error("the file " + file.string() + " is not private"));
    return {};
}

// The settings folder's store, where the reports, the counts and the switch were kept before they
// moved here: a store that has no file yet starts from it, so nothing filed there is lost. That
// file is only read.
void carry_over(FeedbackState& store)
{
    const std::optional<std::string> settings = base::settings_dir();
    if (!settings)
        return;
    // An earlier file that is missing or cannot be read is not an error here: the new store simply
    // keeps the values it was loaded with.
    auto earlier = load_feedback_state(base::join_path(*settings, kFeedbackFileName));
    if (!earlier)
        return;
    store.enabled = earlier->enabled;
    store.counters = std::move(earlier->counters);
    store.reports = std::move(earlier->reports);
}

// Opens the store unless it is open; on failure the slot stays empty and the next call tries again.
FeedbackResult<void> open_store(FeedbackUiState& state)
{
    if (state.store)
        return {};
    const FeedbackStorePath where = feedback_store_path();
    if (where.in_temporary) {
        if (auto ready = private_place(where.path); !ready)
            return ready;
    }
    std::error_code ec;
    // Noted before the load, and without following links. Only a place with no file takes the
    // earlier values; otherwise they would replace newer counts and reports each time the store is
    // opened.
    const bool existed = fs::exists(fs::symlink_status(where.path, ec));
    auto loaded = load_feedback_state(where.path);
    if (!loaded)
        return tl::make_unexpected(loaded.error());
    if (!existed)
        carry_over(*loaded);
    state.store = std::move(*loaded);
    return {};
}

// Counts under the thread's lock, which the caller holds.
void count_locked(FeedbackUiState& state, std::string_view kind, std::string_view id, bool positive)
{
    // An id that is not a valid report identifier is dropped without a message, before the store
    // is even opened.
    if (!is_report_identifier(id))
        return;
    if (auto opened = open_store(state); !opened) {
        state.message = opened.error().message();
        return;
    }
    if (auto counted = bump_feedback_counter(*state.store, kind, id, positive); !counted)
        state.message = counted.error().message();
}

// Joins pack and entry number, so pack "core" with entry 42 gives "core:42".
std::string lexicon_id(const std::string& pack, std::int64_t entry) { return pack + ":" + std::to_string(entry); }

}

FeedbackStorePath feedback_store_path(const EnvLookup& env)
{
    const base::UserDataPlace place = base::user_data_place(env);
    return {(fs::path(place.folder) / kFeedbackFileName).string(), place.in_temporary};
}

FeedbackStorePath feedback_store_path()
{
    return feedback_store_path([](std::string_view name) { return base::env::get(name); });
}

// Tells whether feedback is on, opening the store if need be. A store that cannot be opened reads
// as off, and the error is not kept as a message.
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
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    count_locked(t.state, kind, id, positive);
}

// Replaces the look-up for all threads. An empty one stops form and reading counts, while calls
// already under way finish with their own copy.
void set_feedback_lexicon(LexiconLookup lookup)
{
    std::lock_guard lock(g_lexicon_mutex);
    g_lexicon = std::move(lookup);
}

void feedback_count_form(std::string_view word, bool positive)
{
    // The pack may still be loading when the first suggestion is taken: the look-up waits for it.
    const std::optional<LexiconWord> known = look_up(word, true);
    if (!known || known->pack.empty() || !known->form)
        return;
    feedback_count(kFormCounter, lexicon_id(known->pack, *known->form), positive);
}

// Finds the first reading whose vocalized text equals the given one exactly and builds the id from
// its entry. It asks the look-up not to wait, so it can be used where a pause would be felt.
std::optional<std::string> reading_feedback_id(std::string_view word, std::string_view reading)
{
    const std::optional<LexiconWord> known = look_up(word, false);
    if (!known || known->pack.empty())
        return std::nullopt;
    for (const LexiconReading& r : known->readings) {
        if (r.vocalized == reading)
            return lexicon_id(known->pack, r.entry);
    }
    return std::nullopt;
}

void feedback_count_reading(std::string_view word, std::string_view reading, bool positive)
{
    if (const std::optional<std::string> id = reading_feedback_id(word, reading))
        feedback_count(kReadingCounter, *id, positive);
}

void begin_feedback_report(ReportKind kind, std::optional<std::string> target_table,
                           std::optional<std::string> target_id, std::optional<std::string> text_key,
                           std::string lang)
{
    // feedback_state takes and releases the same mutex, so this check must come before the lock
    // below; inside it the thread would lock twice.
    if (!feedback_state())
        return;
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    t.state.pending_report =
        PendingReport{std::move(lang), {}, std::move(target_table), std::move(target_id), std::move(text_key), kind};
    // An open preview or message gives way to the new report.
    t.state.preview.reset();
    t.state.message.reset();
}

tl::expected<void, std::string> save_feedback_report(const ReportInput& report)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    // Dropped before anything can fail, so the pending report is gone even when saving returns an
    // error. The report argument must therefore not refer into it.
    t.state.pending_report.reset();
    if (auto opened = open_store(t.state); !opened)
        return tl::make_unexpected(opened.error().message());
    if (auto added = add_feedback_report(*t.state.store, report); !added)
        return tl::make_unexpected(added.error().message());
    return {};
}

// A label that is already a valid identifier is kept as it is; another becomes "pack-" and the
// hash of its bytes, so equal labels still give equal versions.
std::string tashkeel_source_version(std::string_view source)
{
    if (is_report_identifier(source))
        return std::string(source);
    return "pack-" + base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(source.data()), source.size()));
}

// Files one report for each item of each record and returns how many were filed: two records with
// three and one items give 4. The first failure ends the run, and reports filed before it are not
// taken back here.
tl::expected<std::size_t, std::string> add_tashkeel_choices_to_feedback(
    const std::vector<proof::TashkeelFeedbackSample>& records)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (auto opened = open_store(t.state); !opened)
        return tl::make_unexpected(opened.error().message());
    FeedbackState& store = *t.state.store;
    // Feedback being off is not an error: nothing is filed and the count is 0.
    if (!store.enabled)
        return 0;
    std::size_t added = 0;
    for (const proof::TashkeelFeedbackSample& record : records) {
        const std::string source_version = tashkeel_source_version(record.label);
        for (const proof::FeedbackItem& event : proof::tashkeel_feedback_items(record)) {
            const std::optional<ReportKind> kind = report_kind_from_name(event.kind);
            if (!kind)
                return tl::make_unexpected("feedback JSON: unknown report kind `" + event.kind + "`");
            ReportInput report;
            report.kind = *kind;
            report.target_table = event.area;
            report.target_id = event.key;
            report.text_key = event.skeleton;
            report.proposed_value = event.value;
            report.lang = std::string(kTashkeelLanguage);
            report.source_version = source_version;
            if (auto filed = add_feedback_report(store, report); !filed)
                return tl::make_unexpected(filed.error().message());
            ++added;
        }
    }
    return added;
}

void build_feedback_preview()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (auto opened = open_store(t.state); !opened) {
        t.state.message = opened.error().message();
        return;
    }
    // A failed export leaves an earlier preview in place and sets only the message.
    auto preview = export_feedback_batch(*t.state.store);
    if (!preview) {
        t.state.message = preview.error().message();
        return;
    }
    t.state.preview = std::move(*preview);
}

// The outer optional is empty when there is no preview to write; otherwise the inner value tells
// success or carries the error text.
std::optional<tl::expected<void, std::string>> write_previewed_feedback(const std::string& path)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (!t.state.preview)
        return std::nullopt;
    // Taken out before writing, so a preview serves one attempt, and after a failure it must be
    // built again.
    const ExportPreview preview = std::move(*t.state.preview);
    t.state.preview.reset();
    if (auto opened = open_store(t.state); !opened)
        return tl::make_unexpected(opened.error().message());
    if (auto written = write_feedback_export(*t.state.store, preview, path); !written)
        return tl::make_unexpected(written.error().message());
    return tl::expected<void, std::string>{};
}

void switch_local_feedback(bool enabled)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    if (auto opened = open_store(t.state); !opened) {
        // Nothing is kept while feedback is off, so an unreadable store matters only when on.
        if (enabled)
            t.state.message = opened.error().message();
        return;
    }
    // Asking for the current setting ends here, without a call to the store.
    if (t.state.store->enabled == enabled)
        return;
    if (auto set = set_feedback_enabled(*t.state.store, enabled); !set)
        t.state.message = set.error().message();
}

// Clears only what is shown; the store stays open.
void close_feedback_windows()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    t.state.pending_report.reset();
    t.state.preview.reset();
    t.state.message.reset();
}

// A waiting message counts as an open window too.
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
    // Moving from an optional leaves it engaged, so without this reset any_feedback_window_open
    // would go on answering true.
    t.state.message.reset();
    return message;
}

// Drops this thread's open store as well, so the next call that needs it works out the path and
// loads the file again.
void forget_feedback_ui_state()
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    t.state = FeedbackUiState{};
}

// visit runs with the lock held: it must not call the locking functions here or keep the reference
// afterwards. The store may still be unopened.
void with_feedback_ui_state(const std::function<void(FeedbackUiState&)>& visit)
{
    ThreadFeedback& t = thread_feedback();
    std::lock_guard lock(t.mutex);
    visit(t.state);
}

}
