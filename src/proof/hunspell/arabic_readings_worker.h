#pragma once

// The Arabic readings worker: a thread of its own that decides, word by word, whether the Arabic
// words of the texts it is sent are spelled correctly, through the tester spelling union (the
// Arabic Hunspell dictionary united with the readings dictionary), and prepares up to three
// suggestions and the dictionary's preferred form for the words it rejects.
//
// The editor never waits for it. It hands the newest paragraph to the pending slot, which the
// worker takes before its next word, and reads the verdicts and suggestions through try-locks:
// anything not decided yet, or a cache busy at that moment, reads as "not known yet".
//
// The worker runs only when the readings dictionary opens. The dictionary belongs to a layer above
// proofing, so whoever can open it hands the worker an opener; without one, or when it finds no
// dictionary, the worker is unavailable and the callers keep checking through the Hunspell engine.

#include "proof/hunspell/tester_spelling_union.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace calvera::proof::hunspell {

// A request whose two texts hold more bytes than this is not queued.
inline constexpr std::size_t kMaxReadingsRequestBytes = 2 * 1024 * 1024;
// Of each text, only the first words are looked at.
inline constexpr std::size_t kMaxReadingsTextWords = 16384;
// Each time a pending text is taken, the work queue is cut to this many words.
inline constexpr std::size_t kMaxReadingsQueuedWords = 49152;
inline constexpr std::size_t kMaxReadingsSuggestions = 3;

// The readings dictionary as the worker uses it, opened on the worker's thread and used there only.
struct ReadingsSource {
    // The digest of the data the dictionary opened; verdicts are kept per data set.
    std::string digest;
    ReadingsQueries queries;
    // The written form of the first reading the dictionary knows the word by as a variant of
    // another form; none when the query failed or there is no such reading.
    std::function<std::optional<std::string>(std::string_view word)> variant_form;
};

using ReadingsOpener = std::function<std::optional<ReadingsSource>()>;
using UnionOpener = std::function<TesterSpellingUnion()>;

class ArabicReadingsWorker {
public:
    // Nothing starts until the first request; the openers then run on the worker's thread.
    explicit ArabicReadingsWorker(ReadingsOpener open_readings, UnionOpener open_union = &TesterSpellingUnion::open);
    // Closes the request channel and waits for the thread to end its current word.
    ~ArabicReadingsWorker();
    ArabicReadingsWorker(const ArabicReadingsWorker&) = delete;
    ArabicReadingsWorker& operator=(const ArabicReadingsWorker&) = delete;

    // Asks for the Arabic words of both texts to be checked. Never waits. False only when a
    // request is already queued (the worker will find the pending text anyway); true when queued,
    // refused for size, or when there is no worker.
    bool queue_proof_request(std::string_view text, std::string_view second_text);
    // Puts the text in the pending slot, to be checked before older work, and wakes the worker.
    // The text is dropped when the worker is taking the slot at that moment; the wake-up is still
    // sent. Returns what the wake-up's request returned.
    bool set_pending_text(std::string_view text);

    // No request in flight and not opening its data.
    [[nodiscard]] bool idle() const;
    // The worker could not start, found no readings dictionary or no Hunspell to ask; it stays so.
    [[nodiscard]] bool unavailable() const;
    [[nodiscard]] std::uint64_t requests_in_flight() const;

    // The verdicts of the word as written and of its bare form (kTesterUnknown when not known yet).
    [[nodiscard]] std::pair<std::uint8_t, std::uint8_t> cached_word_verdict(std::string_view word) const;
    // Whether the worker has published a verdict for the word as written or for its bare form.
    [[nodiscard]] bool verdict_known(std::string_view word) const;
    // Correct when either form is, not known yet when either is not known yet, else misspelled.
    [[nodiscard]] std::uint8_t combined_word_verdict(std::string_view word) const;
    // At most min(limit, 3), best first; empty while the worker has none for the word.
    [[nodiscard]] std::vector<std::string> cached_word_suggestions(std::string_view word, std::size_t limit) const;
    // The dictionary's preferred form of a word it knows as a variant.
    [[nodiscard]] std::optional<std::string> cached_word_correction(std::string_view word) const;

    struct State;

private:
    void start();

    std::shared_ptr<State> m_state;
    std::optional<std::thread> m_thread;
};

// The process's worker. The opener must be set before the first request; a later one is ignored.
void set_arabic_readings_opener(ReadingsOpener opener);
[[nodiscard]] ArabicReadingsWorker& arabic_readings_worker();

// The preferred form put first among the candidates, when the dictionary knows the word only as a
// variant; `correction` receives that form, or none.
[[nodiscard]] std::vector<std::string> variant_candidate_first(std::vector<std::string> candidates,
                                                               const std::optional<WordKnowledge>& knowledge,
                                                               const ReadingsSource& readings, std::string_view word,
                                                               std::optional<std::string>& correction);

}
