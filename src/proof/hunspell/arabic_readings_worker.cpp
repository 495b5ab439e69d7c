/*
 * Checks Arabic words on one background thread and keeps the verdicts, suggestions and corrections
 * in caches that callers read without waiting. The first queued request starts the thread, which
 * opens its sources, then drains a one-place channel of requests into a queue of words, taking in
 * the newest pending text before each word. Both sides share one state object, whose atomics say
 * whether the worker is starting, busy or gone. Readers only try the cache locks, so a lock in use
 * looks the same as a word not yet checked.
 */
#include "proof/hunspell/arabic_readings_worker.h"

#include "base/arabic_letters.h"
#include "base/case_map.h"
#include "base/chan.h"
#include "base/thread.h"
#include "proof/arabic/arabic_suggestions.h"
#include "proof/hunspell/arabic_worker_suggestions.h"
#include "proof/paragraph_spelling.h"
#include "proof/personal_dictionary.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <span>
#include <unordered_map>

namespace calvera::proof::hunspell {

namespace {

struct ReadingsRequest {
    std::string text;
    std::string second_text;
};

// One word still to check, in the text it came from.
struct WordJob {
    // Every job of a text shares one copy of it, which lives until its last job leaves the queue.
    std::shared_ptr<const std::string> text;
    std::size_t start = 0;
    std::size_t end = 0;
};

bool is_char_boundary(std::string_view text, std::size_t at)
{
    // UTF-8 continuation bytes have the form 10xxxxxx: in the pair D8 A7, A7 masked with C0 gives
    // 80, so a cut between the two is refused. The end of the text counts as a boundary; anything
    // beyond it does not.
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

// Whatever the user's options skip, the pass skips before it asks; the worker only leaves out
// what is not Arabic at all.
bool word_worth_checking(std::string_view word)
{
    return base::has_arabic_letter(word);
}

// The pieces of each span as the pass asks about them: a hyphenated compound piece by piece.
std::vector<WordSpan> checked_pieces(std::string_view text, std::span<const WordSpan> spans)
{
    std::vector<WordSpan> out;
    for (const WordSpan& span : spans) {
        std::uint64_t from = span.start;
        // Runs up to and including the span's end, so that the last piece is closed like the
        // others. With a hyphen at byte 4 of the span 0 to 9, the pieces are 0 to 4 and 5 to 9.
        for (std::uint64_t at = span.start; at <= span.end; ++at) {
            if (at < span.end && text[at] != '-')
                continue;
            // Doubled, leading or trailing hyphens give an empty piece, which is dropped here.
            if (at > from && word_worth_checking(text.substr(from, at - from)))
                out.push_back({from, at});
            from = at + 1;
        }
    }
    return out;
}

// Never below zero: a worker that gave up has already set the count to zero.
void count_one_out(std::atomic<std::uint64_t>& counter)
{
    // A failed exchange reloads `now`, so the test against zero is repeated with the current value
    // and the unsigned count cannot wrap.
    std::uint64_t now = counter.load();
    while (now > 0 && !counter.compare_exchange_weak(now, now - 1)) {
    }
}

}

struct ArabicReadingsWorker::State {
    ReadingsOpener open_readings;
    UnionOpener open_union;
    std::once_flag started;
    std::optional<base::chan::Sender<ReadingsRequest>> sender;

    std::mutex pending_lock;
    // Holds one text at most: a newer one replaces a text the worker has not taken yet.
    std::optional<std::string> pending;

    // Requests sent and not yet worked off; a request counts until the word queue has run empty.
    std::atomic<std::uint64_t> in_flight{0};
    std::atomic<bool> starting{false};
    std::atomic<bool> unavailable{false};

    // Only the worker writes the caches, and only the worker waits for their locks.
    mutable std::mutex verdict_lock;
    // Empty until the readings are open; the verdict readers take an empty digest as nothing
    // known.
    std::string digest;
    std::unordered_map<std::string, std::uint8_t> verdicts;  // key: digest, NUL, word form
    mutable std::mutex suggestion_lock;
    std::unordered_map<std::string, std::vector<std::string>> suggestions;
    mutable std::mutex correction_lock;
    std::unordered_map<std::string, std::string> corrections;
};

namespace {

using State = ArabicReadingsWorker::State;

std::string verdict_key(std::string_view digest, std::string_view form)
{
    // The NUL keeps the two parts apart: without it, digest "ab" with form "c" and digest "a" with
    // form "bc" would share a key.
    std::string key(digest);
    key.push_back('\0');
    key.append(form);
    return key;
}

// Appends the words worth checking of the text's first spans, in text order.
void queue_words(std::deque<WordJob>& queue, std::string_view text)
{
    if (text.empty())
        return;
    auto shared = std::make_shared<const std::string>(text);
    std::vector<WordSpan> spans = split_words(*shared);
    // The bound counts spans before hyphens are split, so the jobs queued can outnumber it.
    if (spans.size() > kMaxReadingsTextWords)
        spans.resize(kMaxReadingsTextWords);
    for (const WordSpan& piece : checked_pieces(*shared, spans))
        queue.push_back({shared, static_cast<std::size_t>(piece.start), static_cast<std::size_t>(piece.end)});
}

// The newest text's words go first, in text order; older work beyond the bound is dropped.
void take_pending_text(State& state, std::deque<WordJob>& queue)
{
    std::lock_guard guard(state.pending_lock);
    // Leaves the slot empty, so each pending text is queued once.
    std::optional<std::string> text = std::exchange(state.pending, std::nullopt);
    if (!text)
        return;
    auto shared = std::make_shared<const std::string>(std::move(*text));
    const std::vector<WordSpan> pieces = checked_pieces(*shared, split_words(*shared));
    // Pushing to the front from last to first keeps the text's order: pieces A and B go in as B,
    // then A, and stand as A, B, then the older work.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        queue.push_front({shared, static_cast<std::size_t>(it->start), static_cast<std::size_t>(it->end)});
    if (queue.size() > kMaxReadingsQueuedWords)
        queue.resize(kMaxReadingsQueuedWords);
}

void run_worker(const std::shared_ptr<State>& state, base::chan::Receiver<ReadingsRequest> requests)
{
    // Words waiting for a verdict that will never come are checked the other way once this says so.
    auto give_up = [&] {
        // Set before `starting` and the count are cleared, so a caller that finds the worker idle
        // after this can already see that it is unavailable.
        state->unavailable = true;
        state->starting = false;
        state->in_flight = 0;
        note_proofing_results();
    };
    std::optional<ReadingsSource> readings = state->open_readings ? state->open_readings() : std::nullopt;
    if (!readings) {
        give_up();
        return;
    }
    TesterSpellingUnion tester = state->open_union ? state->open_union() : TesterSpellingUnion(std::nullopt, {});
    // Without Hunspell every verdict would be "cannot tell": the callers are better served by
    // knowing at once that no verdicts will come.
    if (!tester.has_processes()) {
        give_up();
        return;
    }
    {
        std::lock_guard guard(state->verdict_lock);
        state->digest = readings->digest;
    }
    state->starting = false;

    // Every form is checked once per worker: the table never forgets while the worker runs.
    std::unordered_map<std::string, std::uint8_t> local;
    // Asks the tester at most once for each form it can store. Once the table is full, a new form
    // gets "unknown" without being asked or stored, which the size comparison below relies on.
    auto verdict_of = [&](const std::string& form) -> std::uint8_t {
        if (const auto found = local.find(form); found != local.end())
            return found->second;
        if (local.size() >= kMaxTesterCacheEntries)
            return kTesterUnknown;
        const std::string one[] = {form};
        const std::uint8_t verdict = tester.verdicts(readings->queries, one).front();
        local.emplace(form, verdict);
        return verdict;
    };

    std::deque<WordJob> queue;
    // Blocks until a request arrives and ends when the sender is gone, which is how the destructor
    // stops the thread.
    while (std::optional<ReadingsRequest> request = requests.recv()) {
        queue_words(queue, request->text);
        queue_words(queue, request->second_text);
        for (;;) {
            // Looked at before each word, not once per request, so a text set in the middle of a
            // long queue overtakes the words still waiting.
            take_pending_text(*state, queue);
            if (queue.empty())
                break;
            const WordJob job = std::move(queue.front());
            queue.pop_front();
            const std::string_view text = *job.text;
            if (job.start >= job.end || job.end > text.size() || !is_char_boundary(text, job.start)
                || !is_char_boundary(text, job.end))
                continue;
            const std::string word(text.substr(job.start, job.end - job.start));
            // The readers filter the personal words themselves, whenever the list changes.
            if (user_dictionary_contains(base::unicode_lower(word)))
                continue;
            const std::string bare = strip_arabic_diacritics(word);
            const std::size_t known_before = local.size();
            const std::uint8_t word_verdict = verdict_of(word);
            const std::uint8_t bare_verdict = verdict_of(bare);
            // No growth means both forms were known already or the table is full: there is nothing
            // new to publish, and readers are not notified. A word without diacritics is its own
            // bare form and adds one entry, not two.
            if (local.size() == known_before)
                continue;
            // One accepted form is enough for the combined verdict to be correct, so the costlier
            // search for suggestions runs only when both are rejected.
            if (word_verdict == kTesterMisspelled && bare_verdict == kTesterMisspelled) {
                const std::vector<std::string> candidates =
                    arabic_worker_suggestions(tester, word, readings->queries, std::chrono::steady_clock::now());
                const std::optional<WordKnowledge> knowledge = tester.knowledge_cached(readings->queries, word);
                std::optional<std::string> correction;
                const std::vector<std::string> preferred =
                    variant_candidate_first(candidates, knowledge, *readings, word, correction);
                std::vector<std::string> merged =
                    arabic::merge_arabic_suggestions(word, candidates, preferred, kMaxReadingsSuggestions);
                if (merged.size() > kMaxReadingsSuggestions)
                    merged.resize(kMaxReadingsSuggestions);
                // Before the verdict, so that whoever sees the word rejected finds its suggestions.
                if (correction) {
                    std::lock_guard guard(state->correction_lock);
                    // At the bound new words are turned away, while a word already stored may
                    // still be replaced, since that does not grow the map.
                    if (state->corrections.size() < kMaxTesterCacheEntries || state->corrections.contains(word))
                        state->corrections.insert_or_assign(word, *correction);
                }
                {
                    std::lock_guard guard(state->suggestion_lock);
                    if (state->suggestions.size() < kMaxTesterCacheEntries || state->suggestions.contains(word))
                        state->suggestions.insert_or_assign(word, std::move(merged));
                }
            }
            {
                std::lock_guard guard(state->verdict_lock);
                for (const std::string* form : {&word, &bare}) {
                    // Reads the table rather than the verdicts above, because a form turned away
                    // by a full table has no entry and must not be published as if it had been
                    // checked.
                    if (const auto found = local.find(*form); found != local.end())
                        state->verdicts.insert_or_assign(verdict_key(readings->digest, *form), found->second);
                }
            }
            note_proofing_results();
        }
        count_one_out(state->in_flight);
    }
}

}

// Moves the variant's form, stripped of diacritics, to the front and reports it as the correction.
// Without a variant, or when stripping leaves nothing, the candidates come back in their old order
// and the correction is empty.
std::vector<std::string> variant_candidate_first(std::vector<std::string> candidates,
                                                 const std::optional<WordKnowledge>& knowledge,
                                                 const ReadingsSource& readings, std::string_view word,
                                                 std::optional<std::string>& correction)
{
    correction.reset();
    if (!knowledge || !knowledge->viaVariant || !readings.variant_form)
        return candidates;
    const std::optional<std::string> form = readings.variant_form(word);
    const std::string bare = form ? strip_arabic_diacritics(*form) : std::string();
    if (bare.empty())
        return candidates;
    correction = bare;
    // Removed first so that it does not appear twice: a, b, c with the form b becomes b, a, c.
    std::erase(candidates, bare);
    candidates.insert(candidates.begin(), bare);
    return candidates;
}

// Only stores the openers; no thread exists until the first request that fits the size bound.
ArabicReadingsWorker::ArabicReadingsWorker(ReadingsOpener open_readings, UnionOpener open_union)
    : m_state(std::make_shared<State>())
{
    m_state->open_readings = std::move(open_readings);
    m_state->open_union = std::move(open_union);
}

ArabicReadingsWorker::~ArabicReadingsWorker()
{
    // Call once so that a start still running on another thread has finished.
    std::call_once(m_state->started, [] {});
    // Must come before the join: the worker waits in `recv` for as long as the sender exists, and
    // the join would never return.
    m_state->sender.reset();
    if (m_thread && m_thread->joinable())
        m_thread->join();
}

// Runs only inside the `call_once` of `queue_proof_request`, so a failed start is not tried again.
void ArabicReadingsWorker::start()
{
    auto channel = base::chan::bounded<ReadingsRequest>(1);
    // Set before the thread exists, because the worker clears it; set afterwards, it could
    // overwrite that and stay on for good.
    m_state->starting = true;
    auto receiver = std::make_shared<base::chan::Receiver<ReadingsRequest>>(std::move(channel.receiver));
    m_thread = base::start_thread("tester-dictionary-spelling", [state = m_state, receiver] {
        run_worker(state, std::move(*receiver));
    });
    if (!m_thread) {
        m_state->unavailable = true;
        m_state->starting = false;
        return;
    }
    // Stored only once the thread runs. An empty sender tells `queue_proof_request` that there is
    // no one to ask.
    m_state->sender = std::move(channel.sender);
}

// False means just one thing: the channel is full and the worker still alive, so the request was
// not taken but may be later. True covers a sent request and also those that asking again would
// not help: too large, no thread, or a worker that has gone.
bool ArabicReadingsWorker::queue_proof_request(std::string_view text, std::string_view second_text)
{
    // The first test guards the subtraction from wrapping, and comparing with the remainder avoids
    // a sum that could overflow. Under a bound of 100, sizes 70 and 40 are refused because 40
    // exceeds 30.
    if (text.size() > kMaxReadingsRequestBytes || second_text.size() > kMaxReadingsRequestBytes - text.size())
        return true;
    std::call_once(m_state->started, [this] { start(); });
    if (!m_state->sender)
        return true;
    // Counted before sending: a fast worker could otherwise finish first, find zero to count down,
    // and leave the count at one for ever.
    ++m_state->in_flight;
    if (m_state->sender->try_send({std::string(text), std::string(second_text)}))
        return true;
    count_one_out(m_state->in_flight);
    // Full: the queued request will find the pending text. Gone: nothing will ever answer.
    return !m_state->sender->receiver_alive();
}

bool ArabicReadingsWorker::set_pending_text(std::string_view text)
{
    if (std::unique_lock guard(m_state->pending_lock, std::try_to_lock); guard.owns_lock())
        m_state->pending = std::string(text);
    // The empty request only wakes the worker: it queues no words itself, and the loop then picks
    // up the pending text.
    return queue_proof_request({}, {});
}

bool ArabicReadingsWorker::idle() const
{
    // Also true before the first request, when nothing has been started.
    return !m_state->starting && m_state->in_flight == 0;
}

bool ArabicReadingsWorker::unavailable() const
{
    return m_state->unavailable;
}

std::uint64_t ArabicReadingsWorker::requests_in_flight() const
{
    return m_state->in_flight;
}

std::pair<std::uint8_t, std::uint8_t> ArabicReadingsWorker::cached_word_verdict(std::string_view word) const
{
    std::unique_lock guard(m_state->verdict_lock, std::try_to_lock);
    if (!guard.owns_lock() || m_state->digest.empty())
        return {kTesterUnknown, kTesterUnknown};
    auto lookup = [&](std::string_view form) {
        const auto found = m_state->verdicts.find(verdict_key(m_state->digest, form));
        return found == m_state->verdicts.end() ? kTesterUnknown : found->second;
    };
    // Both forms are looked up under one lock, so the pair belongs to the same state of the cache.
    return {lookup(word), lookup(strip_arabic_diacritics(word))};
}

bool ArabicReadingsWorker::verdict_known(std::string_view word) const
{
    std::unique_lock guard(m_state->verdict_lock, std::try_to_lock);
    if (!guard.owns_lock() || m_state->digest.empty())
        return false;
    // Tests for an entry, not its value: a form the tester could not decide counts as known here,
    // though its cached verdict is still "unknown".
    return m_state->verdicts.contains(verdict_key(m_state->digest, word))
           || m_state->verdicts.contains(verdict_key(m_state->digest, strip_arabic_diacritics(word)));
}

// Correct wins over unknown, and unknown over misspelled: a rejected written form with an
// unchecked bare form stays unknown, so a word is not marked wrong too early.
std::uint8_t ArabicReadingsWorker::combined_word_verdict(std::string_view word) const
{
    const auto [written, bare] = cached_word_verdict(word);
    if (written == kTesterCorrect || bare == kTesterCorrect)
        return kTesterCorrect;
    if (written == kTesterUnknown || bare == kTesterUnknown)
        return kTesterUnknown;
    return kTesterMisspelled;
}

std::vector<std::string> ArabicReadingsWorker::cached_word_suggestions(std::string_view word, std::size_t limit) const
{
    std::unique_lock guard(m_state->suggestion_lock, std::try_to_lock);
    if (!guard.owns_lock())
        return {};
    const auto found = m_state->suggestions.find(std::string(word));
    if (found == m_state->suggestions.end())
        return {};
    // The smallest of the three keeps the end iterator within the stored list, whatever limit the
    // caller gives.
    const std::size_t n = std::min({limit, kMaxReadingsSuggestions, found->second.size()});
    return {found->second.begin(), found->second.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::optional<std::string> ArabicReadingsWorker::cached_word_correction(std::string_view word) const
{
    std::unique_lock guard(m_state->correction_lock, std::try_to_lock);
    if (!guard.owns_lock())
        return std::nullopt;
    const auto found = m_state->corrections.find(std::string(word));
    return found == m_state->corrections.end() ? std::nullopt : std::optional(found->second);
}

namespace {

struct ProcessOpener {
    std::mutex lock;
    ReadingsOpener opener;
};

ProcessOpener& process_opener()
{
    // Allocated and never freed, so it stays usable for threads that still run while the process
    // shuts down.
    static ProcessOpener* const instance = new ProcessOpener;
    return *instance;
}

}

// Takes effect only if set before the shared worker's thread asks for its readings, which happens
// once.
void set_arabic_readings_opener(ReadingsOpener opener)
{
    ProcessOpener& p = process_opener();
    std::lock_guard guard(p.lock);
    p.opener = std::move(opener);
}

ArabicReadingsWorker& arabic_readings_worker()
{
    // Never destroyed: its thread serves until the process ends.
    static ArabicReadingsWorker* const instance = new ArabicReadingsWorker([]() -> std::optional<ReadingsSource> {
        // Runs on the worker's thread, not when the worker is constructed, so an opener set
        // between the first call of this function and the first request is still used.
        ReadingsOpener opener;
        {
            ProcessOpener& p = process_opener();
            std::lock_guard guard(p.lock);
            opener = p.opener;
        }
        // Called on the copy with the lock released, so a slow opener does not hold up
        // `set_arabic_readings_opener`.
        return opener ? opener() : std::nullopt;
    });
    return *instance;
}

}
