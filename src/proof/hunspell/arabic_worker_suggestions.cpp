/*
 * Collects up to three suggestions for one word from two sources: rule candidates, which the union
 * judges in one batch, and cuts of the word into run-together pieces. The cuts are searched with
 * the list child first and again with the union when places are left. Every stage measures its
 * time from the same `started`, so what an early stage spends is missing from the later ones. A
 * stage that fails or runs out of time adds nothing, and the result holds what the others found.
 */
#include "proof/hunspell/arabic_worker_suggestions.h"

#include "proof/arabic/arabic_suggestions.h"

#include <algorithm>
#include <optional>
#include <span>

namespace calvera::proof::hunspell {

namespace {

// `limit` bounds the whole of `out`, not the number added: with two texts present and a limit of
// three, one more fits. Of equal texts the first stays, so the order of calls decides the rank.
void append_new(std::vector<std::string>& out, std::vector<std::string> texts, std::size_t limit)
{
    for (std::string& text : texts) {
        if (out.size() >= limit)
            return;
        if (std::find(out.begin(), out.end(), text) == out.end())
            out.push_back(std::move(text));
    }
}

}

std::vector<std::string> arabic_worker_suggestions(TesterSpellingUnion& tester, std::string_view word,
                                                   const ReadingsQueries& readings,
                                                   std::chrono::steady_clock::time_point started,
                                                   const arabic::SplitClock& now)
{
    const arabic::SplitClock clock = now ? now : arabic::SplitClock([] { return std::chrono::steady_clock::now(); });
    const auto time_left = [&] { return clock() - started < arabic::kSplitBudget; };

    std::vector<std::string> verified;
    if (time_left()) {
        const std::vector<std::string> candidates = arabic::arabic_rule_candidates(word);
        if (!candidates.empty()) {
            const std::vector<bool> accepted = tester.verdicts_any_form(readings, candidates);
            // Verdicts belong to candidates by index alone, so a batch of any other length is
            // dropped whole.
            if (accepted.size() == candidates.size()) {
                for (std::size_t i = 0; i < candidates.size(); ++i)
                    if (accepted[i])
                        verified.push_back(candidates[i]);
            }
        }
    }

    std::vector<std::string> splits;
    if (word.size() <= arabic::kMaxSplitWordBytes) {
        const arabic::PieceChecker listed = [&](std::span<const std::string> pieces) -> std::optional<std::vector<bool>> {
            // With no child to ask, the checker returns no answer at all, which keeps "could not
            // ask" apart from "not a word".
            HunspellProcess* list = tester.has_processes() ? tester.list_process() : nullptr;
            if (!list)
                return std::nullopt;
            auto answers = list->list_batch(pieces, kTesterBatchTimeout);
            if (!answers)
                tester.drop_list_process();
            return answers;
        };
        if (auto found = arabic::run_together_split_since(word, listed, clock, started))
            splits = std::move(*found);
    }

    if (splits.size() != arabic::kMaxSplitSuggestions && time_left() && word.size() <= arabic::kMaxSplitWordBytes) {
        // One piece at a time, each after a look at the clock: a batch through the union may cost a
        // round trip per piece, and the budget must hold between them.
        const arabic::PieceChecker single = [&](std::span<const std::string> pieces) -> std::optional<std::vector<bool>> {
            std::vector<bool> out;
            out.reserve(pieces.size());
            for (const std::string& piece : pieces) {
                if (!time_left())
                    return std::nullopt;
                const std::vector<bool> answer = tester.verdicts_any_form(readings, std::span(&piece, 1));
                // Anything but exactly one verdict cannot be tied to the piece, so the whole check
                // ends without an answer.
                if (answer.size() != 1)
                    return std::nullopt;
                out.push_back(answer[0]);
            }
            return out;
        };
        // Splits from the first search keep their places, and new ones fill up behind them.
        if (auto found = arabic::run_together_split_since(word, single, clock, started))
            append_new(splits, std::move(*found), arabic::kMaxSplitSuggestions);
    }

    // Accepted candidates rank before splits: one candidate and three other splits give the
    // candidate and the first two splits.
    std::vector<std::string> out;
    append_new(out, std::move(verified), arabic::kMaxSplitSuggestions);
    append_new(out, std::move(splits), arabic::kMaxSplitSuggestions);
    return out;
}

}
