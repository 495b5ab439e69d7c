/*
 * Searches for ways to cut a run-together word, level by level, where level k tries every k-th
 * piece that continues a cut found so far. Each level gathers the pieces without a verdict yet,
 * asks the checker about them in batches, then extends the partial cuts by the accepted pieces.
 * Cuts that reach the end of the word become candidates, which are ranked at the end. Positions
 * count letters rather than bytes; letter_offsets translates them, so marks travel with the letter
 * before them.
 */
#include "proof/arabic/run_together_split.h"

#include "base/utf8.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_map>

namespace calvera::proof::arabic {

namespace {

bool is_split_letter(char32_t c)
{
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x066E || c == 0x066F || c == 0x0671;
}

// Tatweel counts as a mark here: it stays with the letter before it.
bool is_split_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED)
           || c == 0x0640;
}

// Byte offsets of the letters, then the word's length; none when the word is not searched.
std::optional<std::vector<std::size_t>> letter_offsets(std::string_view word)
{
    // Returns one more offset than there are letters, so letter k covers the bytes from offsets[k]
    // up to offsets[k + 1], any marks after it included.
    if (word.empty() || word.size() > kMaxSplitWordBytes)
        return std::nullopt;
    std::vector<std::size_t> offsets;
    for (std::size_t at = 0; at < word.size();) {
        base::utf8::Decoded d = base::utf8::decode(word, at);
        if (!d.valid)
            return std::nullopt;
        // A mark adds no offset. One at the very start has no letter to belong to, so the word is
        // not searched, just as with any character that is neither letter nor mark.
        if (is_split_letter(d.scalar))
            offsets.push_back(at);
        else if (!is_split_mark(d.scalar) || at == 0)
            return std::nullopt;
        at += d.length;
    }
    if (offsets.size() < kMinSplitLetters || offsets.size() > kMaxSplitLetters)
        return std::nullopt;
    offsets.push_back(word.size());
    return offsets;
}

// A cut that covers the word up to letter index position, where the next piece must start;
// shortest is the letter count of its smallest piece so far.
struct PartialSplit {
    std::vector<std::string> pieces;
    std::size_t position = 0;
    std::size_t shortest = 0;
};

// A possible piece from letter start up to, but not including, letter end.
struct Edge {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
};

struct SplitCandidate {
    std::size_t piece_count = 0;
    std::size_t article_pieces = 0;
    std::size_t seams = 0;
    std::size_t shortest = 0;
    std::string text;

    [[nodiscard]] auto order_key() const
    {
        // Fewer pieces, more articles after the first piece, fewer cuts inside an alef-lam, no very
        // short piece: the reading a typist most likely meant.
        return std::tuple(piece_count, ~article_pieces, seams, ~shortest, std::string_view(text));
    }
    friend bool operator==(const SplitCandidate&, const SplitCandidate&) = default;
};

constexpr std::string_view kAlef = "\xD8\xA7";
constexpr std::string_view kLam = "\xD9\x84";

SplitCandidate make_candidate(const std::vector<std::string>& pieces, std::size_t shortest)
{
    SplitCandidate c;
    c.piece_count = pieces.size();
    c.shortest = shortest;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // The bytes spell alef-lam. The first piece is left out because an article there says
        // nothing about where the cuts fall.
        if (k > 0 && pieces[k].starts_with("\xD8\xA7\xD9\x84"))
            ++c.article_pieces;
        if (k + 1 < pieces.size() && pieces[k].ends_with(kAlef) && pieces[k + 1].starts_with(kLam))
            ++c.seams;
        if (k > 0)
            c.text += ' ';
        c.text += pieces[k];
    }
    return c;
}

}

std::optional<std::vector<std::string>> run_together_split_suggestions(std::string_view word,
                                                                       const PieceChecker& checker,
                                                                       const SplitClock& now)
{
    const SplitClock clock = now ? now : SplitClock([] { return std::chrono::steady_clock::now(); });
    return run_together_split_since(word, checker, clock, clock());
}

std::optional<std::vector<std::string>> run_together_split_since(std::string_view word, const PieceChecker& checker,
                                                                 const SplitClock& now,
                                                                 std::chrono::steady_clock::time_point started)
{
    const SplitClock clock = now ? now : SplitClock([] { return std::chrono::steady_clock::now(); });
    auto offsets = letter_offsets(word);
    // A word that is not searched gives an empty list, which callers can tell from the empty
    // optional of a failed check.
    if (!offsets)
        return std::vector<std::string>{};
    const std::size_t n = offsets->size() - 1;
    auto piece = [&](std::size_t v, std::size_t i) {
        return std::string(word.substr((*offsets)[v], (*offsets)[i] - (*offsets)[v]));
    };

    // The search starts from one cut with no pieces. Its shortest is n, an upper bound that the
    // first piece replaces through std::min.
    std::vector<PartialSplit> paths{PartialSplit{{}, 0, n}};
    // Verdicts last across levels, so a text that occurs again is neither asked about nor counted
    // twice.
    std::unordered_map<std::string, bool> verdicts;
    std::vector<SplitCandidate> candidates;
    std::size_t checked = 0;
    bool complete = true;

    for (std::size_t level = 1; level <= kMaxSplitPieces; ++level) {
        // Several cuts can end at the same letter; the set makes the edges from there just once.
        std::set<std::size_t> positions;
        for (const PartialSplit& p : paths)
            positions.insert(p.position);
        std::vector<Edge> edges;
        std::set<std::string> fresh;
        for (std::size_t v : positions) {
            // Pieces have at least two letters, hence v + 2.
            for (std::size_t i = v + 2; i <= n; ++i) {
                if (level == 1 && i == n)
                    continue;  // the whole word is never one of its own pieces
                // A piece that stops short of the end needs a further level and at least two
                // letters left over. With n = 5, level 1 allows ends 2 and 3 but not 4, so the
                // possible cuts are 2+3 and 3+2.
                if (i != n && !(level < kMaxSplitPieces && n - i >= 2))
                    continue;
                Edge e{v, i, piece(v, i)};
                if (!verdicts.contains(e.text))
                    fresh.insert(e.text);
                edges.push_back(std::move(e));
            }
        }
        checked += fresh.size();
        // The limit is tested before this level's pieces are asked about, so going over it costs
        // no checker call; complete cuts from earlier levels still stand.
        if (checked > kMaxPiecesChecked) {
            if (candidates.empty())
                return std::nullopt;
            break;
        }
        std::vector<std::string> pending(fresh.begin(), fresh.end());
        for (std::size_t from = 0; from < pending.size(); from += kPiecesPerBatch) {
            // Time is read between batches, so a running checker call is not interrupted. Verdicts
            // already received in this level are still used below before the search ends.
            if (clock() - started >= kSplitBudget) {
                complete = false;
                break;
            }
            std::span<const std::string> batch(pending.data() + from, std::min(kPiecesPerBatch, pending.size() - from));
            std::optional<std::vector<bool>> answer = checker(batch);
            // An answer of another length cannot be matched to its pieces by index, so it counts
            // as a failed check.
            if (!answer || answer->size() != batch.size()) {
                if (candidates.empty())
                    return std::nullopt;
                complete = false;
                break;
            }
            for (std::size_t k = 0; k < batch.size(); ++k)
                verdicts.emplace(batch[k], (*answer)[k]);
        }
        std::vector<PartialSplit> next;
        for (const PartialSplit& p : paths) {
            for (const Edge& e : edges) {
                if (e.start != p.position)
                    continue;
                auto found = verdicts.find(e.text);
                if (found == verdicts.end() || !found->second)
                    continue;  // a piece never asked about counts as not a word
                PartialSplit extended{p.pieces, e.end, std::min(p.shortest, e.end - e.start)};
                extended.pieces.push_back(e.text);
                if (e.end == n)
                    candidates.push_back(make_candidate(extended.pieces, extended.shortest));
                else
                    next.push_back(std::move(extended));
            }
        }
        paths = std::move(next);
        // Cuts completed at this level have exactly level pieces, and piece_count leads the order
        // key. Once three candidates exist, deeper levels could add only lower-ranked ones, so
        // stopping early does not change the result.
        if (!complete || paths.empty() || candidates.size() >= kMaxSplitSuggestions)
            break;
    }

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SplitCandidate& a, const SplitCandidate& b) { return a.order_key() < b.order_key(); });
    // The order key covers every field, so equal candidates are neighbours after the sort, as
    // std::unique requires.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::string> out;
    for (std::size_t k = 0; k < candidates.size() && out.size() < kMaxSplitSuggestions; ++k)
        out.push_back(std::move(candidates[k].text));
    return out;
}

}
