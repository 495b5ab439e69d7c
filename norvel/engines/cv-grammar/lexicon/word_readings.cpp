/*
 * Finds the lexicon's readings of a written word, has them judged, and spells out a chosen reading
 * with its vowels. A lookup tries the cache, then the word's letter skeleton: readings of the
 * whole skeleton come first, joined by single-letter proclitic readings where there are some, and
 * a listed proclitic is stripped only when the pack does not know the whole form. What was worked
 * out, even if it is no reading, is stored in the pack's cache under its lock. whole_word_form
 * later splits the surface again by the prefix length held in the WordReadings.
 */
#include "engines/cv-grammar/lexicon/word_readings.h"

#include "base/utf8.h"
#include "engines/cv-grammar/lexicon/marks.h"
#include "engines/cv-grammar/lexicon/proclitics.h"
#include "engines/cv-grammar/lexicon/reading_display.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace calvera::cvgrammar {

namespace {

namespace utf8 = base::utf8;


// The word's bytes up to and including its first `letters` counted letters.
std::size_t prefix_bytes(std::string_view word, std::size_t letters)
{
    // Stops at the start of the letter after the counted ones, so marks on the last counted letter
    // stay with the prefix. For وَكتب and one letter, و and its fatha take 4 bytes and the result
    // is 4, where ك starts. A word with fewer letters is taken whole.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        const std::size_t n = d.length == 0 ? 1 : d.length;
        if (is_letter(d.scalar)) {
            if (seen == letters)
                return i;
            ++seen;
        }
        i += n;
    }
    return word.size();
}

bool ends_with(std::string_view text, std::string_view tail);

// The proclitic as written, each conjunction and preposition letter with its vowel; the article's
// letters are left bare, as their marks depend on the letter after them.
std::string vowelled_head(std::string_view head)
{
    // Bytes at the end of the head that get no vowel. In وال the last 4 of 6 bytes are the
    // article, so only و is vowelled; in لل only the second lam belongs to it, so the first still
    // gets its vowel as a preposition.
    std::size_t article = 0;
    if (ends_with(head, "ال"))
        article = std::string_view("ال").size();
    else if (ends_with(head, "لل"))
        article = std::string_view("ل").size();
    std::string out;
    for (std::size_t i = 0; i < head.size();) {
        const auto d = utf8::decode(head, i);
        const std::size_t n = d.length == 0 ? 1 : d.length;
        out.append(head.substr(i, n));
        if (i + n <= head.size() - article)
            if (const auto vowel = proclitic_vowel(d.scalar))
                out += utf8::encode(*vowel);
        i += n;
    }
    return out;
}

// Comparing bytes is enough for whole letters, as no UTF-8 character starts with a continuation
// byte. The size test must come first, or the subtraction would wrap.
bool ends_with(std::string_view text, std::string_view tail) { return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail; }

void store(LexiconPack& pack, std::string_view word, const std::optional<WordReadings>& answer)
{
    // Built before the lock is taken, so that other threads wait only for the insertion.
    auto shared = std::make_shared<const CachedAnswer>(CachedAnswer{answer});
    const std::scoped_lock lock(*pack.cache_lock);
    pack.cache.insert(std::string(word), std::move(shared));
}

}

JudgeContext judge_context(const LexiconPack& pack, std::uint64_t prefix_letters, bool article_prefix)
{
    JudgeContext context;
    context.prefix_letters = prefix_letters;
    context.article_prefix = article_prefix;
    // Points into the pack, so the context must not outlive it.
    context.closed_pos = pack.closed_pos ? &*pack.closed_pos : nullptr;
    context.priors_none = pack.meta.priors && *pack.meta.priors == "none";
    return context;
}

std::optional<WordReadings> lexicon_word_readings(LexiconPack& pack, std::string_view word)
{
    if (!lexicon_word_checks(word))
        return std::nullopt;
    {
        // Held for the lookup alone: two threads may work out the same new word at once, and each
        // then stores its answer.
        const std::scoped_lock lock(*pack.cache_lock);
        if (auto hit = pack.cache.find(std::string(word)))
            return (*hit)->readings;
    }
    std::optional<WordReadings> answer;
    const std::string skeleton = letter_skeleton(word);
    if (utf8::scalar_count(skeleton) <= 1) {
        store(pack, word, answer);
        return answer;
    }
    const AmbiguityPolicy snapshot = pack.policy_snapshot();
    std::vector<PackReading> rows = readings_for_skeleton(pack, skeleton);
    const std::vector<PackReading> candidates = single_letter_proclitic_readings(pack, word, skeleton);
    // A lambda, so that the forms are searched only when the skeleton has no rows.
    const auto known_form = [&] { return pack.form_has_skel && skeleton_in_forms(pack, skeleton); };
    if (!candidates.empty() && (!rows.empty() || known_form())) {
        if (rows.empty())
            rows = candidate_readings_for_skeleton(pack, skeleton);
        // Counted before the proclitic readings are added, as it decides below whether the policy
        // is loosened.
        const std::size_t direct = rows.size();
        // Three direct readings at most, which leaves the other places to proclitic readings. The
        // subtraction below is unsigned, so kMaxKeptReadings must not fall under 3.
        if (rows.size() > 3)
            rows.resize(3);
        std::vector<PackReading> passed;
        const std::size_t room = kMaxKeptReadings - rows.size();
        for (std::size_t i = 0; i < candidates.size() && i < room; ++i) {
            rows.push_back(candidates[i]);
            passed.push_back(candidates[i]);
        }
        // Both readings of a word like فهم (he understood; so they) are real: the word is weighed
        // with its proclitic reading beside it under a policy that leaves the choice open.
        AmbiguityPolicy policy = snapshot;
        // Changes a local copy, not the pack's policy. No probability reaches 1.01 and none lies
        // below 0, so neither threshold can decide the choice. Without a direct reading the
        // snapshot stays as it is.
        if (direct > 0) {
            policy.min_margin.reset();
            policy.max_groups_without_priors = kMaxKeptReadings;
            policy.settled_probability = 1.01F;
            policy.min_probability = 0.0F;
            policy.closed_class_rule = false;
            policy.same_pos_rule = false;
        }
        answer = judge_readings(word, skeleton, skeleton, judge_context(pack, 0, false), policy, rows);
        if (answer)
            refresh_proclitic_marks(*answer, reading_forms(passed));
    } else if (!rows.empty()) {
        answer = judge_readings(word, skeleton, skeleton, judge_context(pack, 0, false), snapshot, rows);
    } else if (!known_form()) {
        // The order of the pack's proclitics decides: the first whose remainder has readings ends
        // the search, even if judging them gives no answer. At least two scalars must remain, so a
        // proclitic is not split off a single letter.
        const std::size_t letters = letter_count(word);
        for (const Proclitic& entry : pack.proclitics) {
            if (!std::string_view(skeleton).starts_with(entry.text) || entry.letters >= letters)
                continue;
            const std::string_view rest = std::string_view(skeleton).substr(entry.text.size());
            if (utf8::scalar_count(rest) <= 1)
                continue;
            const std::vector<PackReading> found = readings_for_skeleton(pack, rest);
            if (found.empty())
                continue;
            const bool article = ends_with(entry.text, "ال") || ends_with(entry.text, "لل");
            answer = judge_readings(word, skeleton, rest, judge_context(pack, entry.letters, article), snapshot, found);
            break;
        }
    }
    store(pack, word, answer);
    return answer;
}

std::string whole_word_form(const WordReadings& readings, std::size_t index)
{
    if (index >= readings.readings.size())
        return readings.surface;
    const std::string_view surface = readings.surface;
    const std::string_view vocalized = readings.readings[index].vocalized;
    // Zero is handled apart because prefix_bytes would then run up to the first letter and count
    // anything before it as prefix.
    const std::size_t head = readings.prefix_letters == 0 ? 0 : prefix_bytes(surface, readings.prefix_letters);
    const std::string_view remainder = surface.substr(head);
    // The word's own letters are kept (its hamza seats and alef forms); marks the writer already
    // put on it give way to the reading's.
    const std::string bare_remainder = [&] {
        std::string out;
        for (std::size_t i = 0; i < remainder.size();) {
            const auto d = utf8::decode(remainder, i);
            const std::size_t n = d.length == 0 ? 1 : d.length;
            if (!is_arabic_vowel_mark(d.scalar))
                out.append(remainder.substr(i, n));
            i += n;
        }
        return out;
    }();
    // If the marks cannot be fitted to the written letters, the reading's own spelling stands in
    // for the remainder.
    const auto fitted = transfer_marks(bare_remainder, vocalized);
    return vowelled_head(surface.substr(0, head)) + (fitted ? *fitted : std::string(vocalized));
}

}
