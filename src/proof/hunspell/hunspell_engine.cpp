/*
 * Answers spelling questions from a per-engine cache and passes unknown words to one worker thread
 * per engine. A check looks in the cache, queues the word with the engine's generation and marks
 * it pending; the worker starts or reuses its child, queries it, stores the verdict and signals
 * that results changed. A reset raises the generation, which makes the worker discard whatever was
 * asked or started before. The engine's mutex guards the record shared by callers and worker,
 * while the child processes belong to the worker alone. Locks nest in the order registry, engine,
 * configuration.
 */
#include "proof/hunspell/hunspell_engine.h"

#include "base/case_map.h"
#include "base/chan.h"
#include "base/log.h"
#include "base/thread.h"
#include "proof/arabic/arabic_suggestions.h"
#include "proof/candidate_filters.h"
#include "proof/hunspell/english_ranking.h"
#include "proof/personal_dictionary.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace calvera::proof::hunspell {

namespace {

constexpr std::string_view kLogTarget = "calvera_proof::hunspell";

// The generation is copied from the engine when the request is queued; the worker drops the
// request if a reset has happened since.
struct HunspellRequest {
    std::optional<std::string> word;  // none: a start request
    std::uint64_t generation = 0;
};

struct Configuration {
    std::mutex mutex;
    ConfigSnapshot values;
};

Configuration& configuration()
{
    static Configuration instance;
    return instance;
}

// Returns a copy, so a start works with one consistent pair of paths even if a setter runs
// meanwhile. The worker calls this while holding an engine lock, so code holding the configuration
// lock must not take an engine lock.
ConfigSnapshot configuration_snapshot()
{
    Configuration& c = configuration();
    std::lock_guard lock(c.mutex);
    return c.values;
}

// Engines are added and never removed, so the registry's shared pointers keep each one alive until
// the process ends.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<HunspellEngine>> engines;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}

// The record shared by callers and the worker. The config is const and can be read without the
// lock.
class HunspellEngine {
public:
    explicit HunspellEngine(HunspellEngineConfig c) : config(std::move(c)) {}

    const HunspellEngineConfig config;
    std::mutex mutex;
    // Guarded by `mutex`:
    std::optional<std::string> dictionary_file;
    std::optional<std::string> version;
    // Keyed by the word exactly as it was asked, so "Word" and "word" have separate entries.
    std::unordered_map<std::string, HunspellAnswer> verdict_cache;
    // Words queued and not yet finished. The set stops a repeated check from queuing the same word
    // twice, and its size is capped by kMaxPendingWords.
    std::unordered_set<std::string> pending_words;
    // Raised by each reset. Every step of the worker that writes to this record compares it first,
    // under the lock.
    std::uint64_t generation = 0;
    bool start_requested = false;
    EngineState state = EngineState::CheckingEngine;
    std::atomic<bool> worker_tried = false;  // written under `mutex`, read outside it too
    // Clients only ever try to send, so a full queue costs them nothing; none when the worker could
    // not start.
    std::optional<base::chan::Sender<HunspellRequest>> requests;
    // Set to -1 when a start or a query fails for good. A reset leaves it alone, because the
    // worker replaces the old child only at the next start.
    int child_pid = -1;
};

namespace {

bool accepts(const HunspellEngineConfig& config, std::string_view word)
{
    return !config.word_filter || config.word_filter(word);
}

// Worker side. The worker owns the child; the engine lock is held only for bookkeeping, never
// while talking to the child.
class Worker {
public:
    Worker(std::shared_ptr<HunspellEngine> engine, std::shared_ptr<base::chan::Receiver<HunspellRequest>> requests)
        : m_engine(std::move(engine)), m_requests(std::move(requests))
    {
    }

    // The engine keeps its sender for good, so the worker waits for requests for the life of the process.
    void run()
    {
        while (std::optional<HunspellRequest> request = m_requests->recv())
            handle(std::move(*request));
    }

private:
    // A child together with the generation it was started for; a request of another generation
    // makes handle start a new one.
    struct Running {
        HunspellProcess process;
        std::uint64_t generation = 0;
    };

    void handle(const HunspellRequest& request)
    {
        ConfigSnapshot snapshot;
        {
            std::lock_guard lock(m_engine->mutex);
            // The comparison relies on the order of EngineState: the values after Ready are the
            // failures. Words still queued when an engine fails are dropped here until a reset
            // raises the generation.
            if (request.generation != m_engine->generation || m_engine->state > EngineState::Ready)
                return;
            if (request.word && m_engine->verdict_cache.contains(*request.word))
                return;
            snapshot = configuration_snapshot();
        }
        // A word request starts the child too, so no separate start request has to come first.
        // After a reset the generations differ and the old child is replaced here.
        if (!m_running || m_running->generation != request.generation) {
            if (!start(request.generation, snapshot))
                return;
        }
        if (!request.word)
            return;
        auto answer = m_running->process.query(*request.word);
        if (!answer) {
            // A child that died or hung is replaced at once and asked again, so one crash does not
            // end spelling for the session; a fresh child that fails the same way makes the engine
            // unavailable until a reset.
            base::log::warn(kLogTarget, m_engine->config.language + ": the spelling process stopped answering; restarting it");
            m_running.reset();
            // If this start fails or the second query gets nothing, answer stays empty and store
            // makes the engine unavailable. If a reset caused the failure, store notices the
            // changed generation and does nothing.
            if (start(request.generation, snapshot))
                answer = m_running->process.query(*request.word);
        }
        const bool arabic_job = answer && answer->verdict == Verdict::Misspelled && m_engine->config.kind == EngineKind::Arabic;
        // Copied before store moves the answer away, because the Arabic step still needs
        // Hunspell's own list.
        std::vector<std::string> raw = arabic_job ? answer->suggestions : std::vector<std::string>{};
        store(request, std::move(answer), arabic_job);
        if (arabic_job)
            improve_arabic_suggestions(request, raw);
    }

    // Hunspell's own Arabic suggestions miss the commonest slips (hamza, ta marbuta, alif maqsura,
    // a neighbouring key, a missing space), so the worker builds candidates for those and has the
    // list-mode child confirm them. The first answer is already stored, so the mark shows at once;
    // the word stays pending until the better list replaces Hunspell's.
    void improve_arabic_suggestions(const HunspellRequest& request, const std::vector<std::string>& raw)
    {
        std::optional<std::vector<std::string>> improved;
        if (m_running && m_running->generation == request.generation) {
            if (!m_list_tried) {
                m_list_tried = true;
                auto list = HunspellProcess::spawn_list(m_files.executable, m_list_dictionary_argument);
                if (list)
                    m_list = std::move(*list);
            }
            if (m_list) {
                bool broken = false;
                // Each call sends one batch to the list-mode child with a deadline. A failed batch
                // sets broken for good, so the child is dropped afterwards even if a later batch
                // succeeds.
                arabic::PieceChecker checker = [&](std::span<const std::string> words) -> std::optional<std::vector<bool>> {
                    auto verdicts = m_list->list_batch(words, std::chrono::milliseconds(kAnswerDeadlineMs));
                    broken = broken || !verdicts;
                    return verdicts;
                };
                improved = arabic::arabic_spelling_suggestions(*request.word, raw, checker);
                if (broken || !improved)
                    m_list.reset();
            }
        }
        {
            // The lock was free while the candidates were checked, so a reset may have emptied the
            // record; the generation is compared again before anything is written.
            std::lock_guard lock(m_engine->mutex);
            if (request.generation != m_engine->generation)
                return;
            auto entry = m_engine->verdict_cache.find(*request.word);
            if (improved && entry != m_engine->verdict_cache.end() && entry->second.verdict == Verdict::Misspelled)
                entry->second.suggestions = std::move(*improved);
            // Runs whether or not a better list was found; otherwise the word would stay pending
            // and hunspell_engine_busy would keep returning true.
            m_engine->pending_words.erase(*request.word);
        }
        // Better suggestions for a word already marked: nothing to lay out again.
        note_proofing_results();
    }

    // Drops both old children, locates the files, spawns the pipe child with a probe word and
    // publishes the outcome. Returns true only if the child is ready and the generation is still
    // current. The slow part runs without the engine lock.
    bool start(std::uint64_t generation, const ConfigSnapshot& snapshot)
    {
        m_running.reset();
        m_list.reset();
        m_list_tried = false;
        const HunspellEngineConfig& config = m_engine->config;
        DictionarySearch search{config.language, config.locale_names, config.extra_dictionary_folders,
                                config.companion_dictionaries, config.executable_override};
        // Only a placeholder, since expected needs a value here; both branches below assign the
        // real outcome.
        tl::expected<HunspellProcess, StartFailure> started = tl::make_unexpected(StartFailure::Unavailable);
        std::string dic_path;
        auto files = locate_hunspell_files(search, snapshot);
        if (!files) {
            started = tl::make_unexpected(files.error());
        } else {
            // The configured probe wins, then the default of the kind, and last a word from the
            // dictionary itself, which needs the located .dic file.
            std::optional<std::string> probe = config.probe_word;
            if (!probe && config.kind == EngineKind::English)
                probe = "language";
            if (!probe && config.kind == EngineKind::Arabic)
                probe = "المدرسة";
            if (!probe)
                probe = dic_probe_word(files->dictionary_base + ".dic");
            // Kept for improve_arabic_suggestions, which may spawn the list-mode child later with
            // the same executable and dictionaries.
            m_files = *files;
            m_list_dictionary_argument = dictionary_argument(files->dictionary_base, config.companion_dictionaries);
            started = HunspellProcess::spawn_pipe(files->executable, m_list_dictionary_argument, probe);
            dic_path = files->dictionary_base + ".dic";
        }
        bool installed = false;
        {
            std::lock_guard lock(m_engine->mutex);
            // A reset during the spawn makes this child outdated. It is discarded as a local, and
            // the state set by the reset stays as it is.
            if (generation != m_engine->generation)
                return false;
            m_engine->start_requested = false;
            if (!started) {
                // The cast works only while each StartFailure enumerator has the same number as
                // its EngineState counterpart; change the two enums together.
                m_engine->state = static_cast<EngineState>(std::to_underlying(started.error()));
                // Nothing will answer these words in this generation, so leaving them would make
                // the engine look busy until a reset.
                m_engine->pending_words.clear();
                m_engine->child_pid = -1;
            } else {
                m_engine->state = EngineState::Ready;
                m_engine->dictionary_file = dic_path;
                m_engine->version = started->version();
                m_engine->child_pid = started->pid();
                m_running = Running{std::move(*started), generation};
                installed = true;
            }
        }
        if (!installed)
            base::log::info(kLogTarget, config.language + ": " + std::string(engine_state_text(m_engine->state)));
        bump_proofing_generation();
        return installed;
    }

    std::vector<std::string> rank(std::vector<std::string> raw) const
    {
        UniqueCandidates unique;
        return take_candidates(unique, raw, kMaxSuggestions);
    }

    // Publishes one result. An empty answer makes the whole engine unavailable; otherwise the
    // answer is cached and the word leaves the pending set, unless keep_pending says that the
    // Arabic step will remove it.
    void store(const HunspellRequest& request, std::optional<HunspellAnswer> answer, bool keep_pending = false)
    {
        // Ranking is done before the lock: callers on the interface thread wait for that lock.
        if (answer && answer->verdict == Verdict::Correct)
            answer->suggestions.clear();
        else if (answer && m_engine->config.kind == EngineKind::English)
            answer->suggestions = rank_english_suggestions(*request.word, answer->suggestions);
        else if (answer)
            answer->suggestions = rank(std::move(answer->suggestions));
        // Only noted under the lock; the child is ended after the lock is released, so callers
        // don't wait for that.
        bool stop_child = false;
        {
            std::lock_guard lock(m_engine->mutex);
            if (request.generation != m_engine->generation)
                return;
            if (!answer) {
                m_engine->state = EngineState::EngineUnavailable;
                m_engine->pending_words.clear();
                m_engine->child_pid = -1;
                stop_child = true;
            } else {
                if (!keep_pending)
                    m_engine->pending_words.erase(*request.word);
                auto& cache = m_engine->verdict_cache;
                // With 8191 entries the insert just adds one; with 8192 the entries of words that
                // aren't pending go first. A pruned word is simply queued again at its next check.
                if (cache.size() > kMaxCachedAnswers) {
                    std::erase_if(cache, [&](const auto& entry) { return !m_engine->pending_words.contains(entry.first); });
                }
                cache.insert_or_assign(*request.word, std::move(*answer));
            }
        }
        if (stop_child)
            m_running.reset();
        // A verdict only moves marks; an engine that stopped answering changes what every word of
        // its language gets, as a state change does.
        if (stop_child)
            bump_proofing_generation();
        else
            note_proofing_results();
    }

    std::shared_ptr<HunspellEngine> m_engine;
    std::shared_ptr<base::chan::Receiver<HunspellRequest>> m_requests;
    std::optional<Running> m_running;
    // The list-mode child that confirms Arabic candidates: tried once per started child, dropped
    // when it fails, and not tried again until the next start.
    HunspellFiles m_files;
    std::string m_list_dictionary_argument;
    std::optional<HunspellProcess> m_list;
    bool m_list_tried = false;
};

// Under the engine lock: the worker and its queue are made on first use and kept for good.
const base::chan::Sender<HunspellRequest>* request_sender(const std::shared_ptr<HunspellEngine>& engine)
{
    if (!engine->worker_tried) {
        // Set before the attempt, so a thread that fails to start is never tried again; requests
        // then stays empty and each later call returns null.
        engine->worker_tried = true;
        auto [sender, receiver] = base::chan::bounded<HunspellRequest>(kRequestChannelCapacity);
        auto queue = std::make_shared<base::chan::Receiver<HunspellRequest>>(std::move(receiver));
        const bool started = base::spawn_thread("calvera-" + engine->config.language + "-spelling",
                                                [engine, queue] { Worker(engine, queue).run(); });
        if (started)
            engine->requests = std::move(sender);
    }
    return engine->requests ? &*engine->requests : nullptr;
}

// Finds the owning pointer for a plain reference, since the worker thread must share ownership of
// its engine. Returns null for an engine that isn't in the registry.
std::shared_ptr<HunspellEngine> shared_of(HunspellEngine& engine)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& e : r.engines) {
        if (e.get() == &engine)
            return e;
    }
    return nullptr;
}

// Two missing paths are equal, and a missing one differs from any given one, even an empty string.
bool same_path(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (!a || !b)
        return !a && !b;
    return detail::normalized_path(*a) == detail::normalized_path(*b);
}

// Iterates over a copy of the list, so the registry lock is already released when the engine locks
// are taken.
void reset_all_engines()
{
    for (const auto& engine : hunspell_engines())
        reset_hunspell_engine(*engine);
}

}

std::shared_ptr<HunspellEngine> new_hunspell_engine(HunspellEngineConfig config)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.engines.size() >= kMaxHunspellEngines)
        return nullptr;
    r.engines.push_back(std::make_shared<HunspellEngine>(std::move(config)));
    return r.engines.back();
}

std::vector<std::shared_ptr<HunspellEngine>> hunspell_engines()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.engines;
}

// Returns at once with what is known and queues the word if it's new. The personal dictionary
// comes first, so its words are correct even when the filter or the length limit would refuse
// them.
Verdict hunspell_check_word(HunspellEngine& engine, std::string_view word)
{
    if (user_dictionary_contains(base::unicode_lower(word)))
        return Verdict::Correct;
    if (word.size() > kMaxCheckedWordBytes || !accepts(engine.config, word))
        return Verdict::NotKnown;
    // Taken before the engine lock: the registry lock comes first in the lock order.
    std::shared_ptr<HunspellEngine> shared = engine.worker_tried ? nullptr : shared_of(engine);
    std::lock_guard lock(engine.mutex);
    const std::string key(word);
    if (auto it = engine.verdict_cache.find(key); it != engine.verdict_cache.end())
        return it->second.verdict;
    if (engine.state <= EngineState::Ready && engine.pending_words.size() < kMaxPendingWords
        && !engine.pending_words.contains(key)) {
        // Another thread may have made the worker since worker_tried was read; request_sender
        // looks again under the lock, so only one worker is created.
        const base::chan::Sender<HunspellRequest>* sender =
            shared ? request_sender(shared) : (engine.requests ? &*engine.requests : nullptr);
        // The word becomes pending only if it was queued, so after a full queue the next check
        // tries again. The lock is held across both steps, so the worker can't finish the word
        // before it is in the set.
        if (sender && sender->try_send({key, engine.generation}))
            engine.pending_words.insert(key);
    }
    return Verdict::NotKnown;
}

std::optional<HunspellAnswer> hunspell_cached_answer(HunspellEngine& engine, std::string_view word)
{
    std::lock_guard lock(engine.mutex);
    if (auto it = engine.verdict_cache.find(std::string(word)); it != engine.verdict_cache.end())
        return it->second;
    return std::nullopt;
}

// The check queues an unknown word, so an empty result can be followed by a full one on a later
// call. The resize takes a minimum that includes the present size, so it only ever shortens the
// list.
std::vector<std::string> hunspell_suggestions(HunspellEngine& engine, std::string_view word, std::size_t limit)
{
    (void)hunspell_check_word(engine, word);
    auto answer = hunspell_cached_answer(engine, word);
    if (!answer || limit == 0)
        return {};
    answer->suggestions.resize(std::min({answer->suggestions.size(), limit, kMaxSuggestions}));
    return std::move(answer->suggestions);
}

EngineState hunspell_engine_state(HunspellEngine& engine)
{
    std::shared_ptr<HunspellEngine> shared = engine.worker_tried ? nullptr : shared_of(engine);
    std::lock_guard lock(engine.mutex);
    // Only the first call in the checking state goes on to send a start request; start_requested
    // makes the following ones return at once.
    if (engine.state != EngineState::CheckingEngine || engine.start_requested)
        return engine.state;
    const base::chan::Sender<HunspellRequest>* sender =
        shared ? request_sender(shared) : (engine.requests ? &*engine.requests : nullptr);
    if (sender && sender->try_send({std::nullopt, engine.generation})) {
        engine.start_requested = true;
        return EngineState::CheckingEngine;
    }
    engine.state = EngineState::EngineUnavailable;
    engine.start_requested = false;
    return engine.state;
}

// Asks for the state first, so that asking for the version is enough to start the engine.
std::optional<std::string> hunspell_engine_version(HunspellEngine& engine)
{
    (void)hunspell_engine_state(engine);
    std::lock_guard lock(engine.mutex);
    return engine.version;
}

// A misspelt Arabic word counts as busy until its improved list has been handled, although its
// verdict is already cached.
bool hunspell_engine_busy(HunspellEngine& engine)
{
    std::lock_guard lock(engine.mutex);
    return engine.start_requested || !engine.pending_words.empty();
}

const HunspellEngineConfig& hunspell_engine_config(const HunspellEngine& engine) { return engine.config; }

ConfigSnapshot hunspell_configuration() { return configuration_snapshot(); }

// Touches only the record and doesn't wait for the worker. The new generation makes queued
// requests, a start in progress and a late answer count for nothing; the next request starts the
// new child.
void reset_hunspell_engine(HunspellEngine& engine)
{
    {
        std::lock_guard lock(engine.mutex);
        ++engine.generation;
        engine.verdict_cache.clear();
        engine.pending_words.clear();
        engine.start_requested = false;
        engine.state = EngineState::CheckingEngine;
        engine.dictionary_file.reset();
        engine.version.reset();
    }
    bump_proofing_generation();
}

void set_hunspell_executable_path(std::optional<std::string> executable)
{
    {
        Configuration& c = configuration();
        std::lock_guard lock(c.mutex);
        if (same_path(c.values.executable, executable))
            return;
        c.values.executable = std::move(executable);
    }
    // Called after the configuration lock is released. The worker takes that lock while holding an
    // engine lock, so resetting engines inside it could deadlock.
    reset_all_engines();
}

void set_hunspell_dictionary_folder(std::optional<std::string> folder)
{
    {
        Configuration& c = configuration();
        std::lock_guard lock(c.mutex);
        if (same_path(c.values.dictionary_folder, folder))
            return;
        c.values.dictionary_folder = std::move(folder);
    }
    reset_all_engines();
}

std::optional<std::string> hunspell_dictionary_folder() { return configuration_snapshot().dictionary_folder; }

std::optional<std::string> hunspell_engine_path()
{
    return locate_hunspell_executable(configuration_snapshot().executable);
}

std::string_view engine_state_text(EngineState state)
{
    switch (state) {
    case EngineState::CheckingEngine: return "checking engine";
    case EngineState::Ready: return "ready";
    case EngineState::EngineNotFound: return "engine not found";
    case EngineState::DictionaryNotFound: return "dictionary not found";
    case EngineState::EngineUnavailable: return "engine unavailable";
    }
    return "engine unavailable";
}

namespace detail {

int hunspell_engine_child_pid(HunspellEngine& engine)
{
    std::lock_guard lock(engine.mutex);
    return engine.child_pid;
}

// Works on the text alone: no file system access, and ".." parts are kept. "/usr//lib/./hunspell/"
// becomes "/usr/lib/hunspell".
std::string normalized_path(std::string_view path)
{
    std::string out;
    std::size_t i = 0;
    const bool absolute = path.starts_with('/');
    while (i < path.size()) {
        const auto next = path.find('/', i);
        const std::string_view part = path.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
        if (!part.empty() && part != ".") {
            // A separator goes before each part except the first of a relative path, so "a/b"
            // gains no leading slash.
            if (!out.empty() || absolute)
                out += '/';
            out += part;
        }
        if (next == std::string_view::npos)
            break;
        i = next + 1;
    }
    // A path of slashes and "." parts leaves out empty; it becomes "/" if it was absolute and
    // stays empty otherwise.
    return out.empty() && absolute ? "/" : out;
}

}

}
