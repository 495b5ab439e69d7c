/*
 * Reads a typed Arabic word as one or two attached letters plus a stem, and matches patterns
 * against what follows them. Splitting works in two passes over a list of partial readings, so the
 * second pass continues from the stems the first one left. Matching walks letter cells instead and
 * hands the remaining text to word_matches. Both paths use the same two letter tests, and nothing
 * is kept between calls.
 */
#include "engines/engine-orq/text/proclitics.h"

#include "engines/dalilex-core/text/arabic_letters.h"
#include "base/utf8.h"

#include <algorithm>

namespace calvera::orq::text {

namespace utf8 = calvera::base::utf8;

namespace {

using dalilex::text::kBeh;
using dalilex::text::kFeh;
using dalilex::text::kKaf;
using dalilex::text::kLam;
using dalilex::text::kWaw;

// Beh and lam are vowelled with kasra, the other proclitics with fatha; a different typed mark
// rules the reading out.
char32_t expected_mark(char32_t c) { return c == kBeh || c == kLam ? kKasra : kFatha; }

bool first_pass_letter(char32_t c) { return c == kBeh || c == kFeh || c == kKaf || c == kLam || c == kWaw; }
bool second_pass_letter(char32_t c) { return c == kBeh || c == kKaf || c == kLam; }

struct Work {
    std::vector<std::string> proclitics;
    std::string rest;
    char32_t last = 0;
};

bool has_mark(std::string_view s)
{
    const auto v = scalars(s);
    return std::any_of(v.begin(), v.end(), is_mark);
}

// The text from the letter cell at `index` on (marks before it stay behind).
std::string from_cell(std::string_view text, std::size_t index)
{
    // Counts as split_cells does, skipping marks and tatweel, so an index into the cells is also
    // valid here. An index past the last letter gives an empty string.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (!is_mark(d.scalar) && d.scalar != kTatweel) {
            if (seen == index)
                return std::string(text.substr(i));
            ++seen;
        }
        i += d.length;
    }
    return {};
}

}

std::string leading_marks(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (!is_mark(d.scalar))
            break;
        out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

std::vector<ProcliticSplit> split_proclitics(std::string_view word)
{
    // One-letter readings come before two-letter ones in the result. For وبالكتاب the first pass
    // takes waw and emits nothing, as the stem بالكتاب is unmarked and has no article; the second
    // takes beh and emits [و, ب] with الكتاب.
    std::vector<ProcliticSplit> out;
    std::vector<Work> work{Work{{}, std::string(word), 0}};
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Work> next;
        for (const auto& w : work) {
            if (w.rest.empty())
                continue;
            const auto d = utf8::decode(w.rest, 0);
            const char32_t c = d.scalar;
            // A second proclitic is tried only after feh or waw, so بك is never read as two of
            // them.
            const bool candidate = pass == 0 ? first_pass_letter(c) : ((w.last == kFeh || w.last == kWaw) && second_pass_letter(c));
            if (!candidate)
                continue;
            const std::string_view after = std::string_view(w.rest).substr(d.length);
            const std::string marks = leading_marks(after);
            // No mark at all is accepted, but a typed one must be exactly the expected vowel; a
            // shadda beside it also fails.
            if (!marks.empty() && marks != utf8::encode(expected_mark(c)))
                continue;
            const std::string stem(after.substr(marks.size()));
            if (split_cells(stem).size() < 2 || !is_arabic_word(stem))
                continue;
            std::vector<std::string> list = w.proclitics;
            list.push_back(utf8::encode(c) + marks);
            const std::string k = lookup_skeleton(stem);
            // Li swallows the alif of the article: للكتاب leaves لكتاب, which is emitted as
            // الكتاب.
            if (c == kLam && k.starts_with("ل"))
                out.push_back(ProcliticSplit{list, "ا" + stem, true});
            const bool all_marked = std::all_of(list.begin(), list.end(), [](const std::string& p) { return has_mark(p); });
            // A bare first letter may simply belong to the word, so the split needs evidence: a
            // mark on each proclitic, or a stem that begins with the article.
            if (all_marked || (k.size() >= 4 && k.starts_with("ال")))
                out.push_back(ProcliticSplit{list, stem, c == kBeh || c == kKaf});
            // Kept even when nothing was emitted, because the next pass may still find the
            // evidence.
            next.push_back(Work{list, stem, c});
        }
        work = std::move(next);
    }
    return out;
}

bool matches_after_proclitics(std::string_view text, std::string_view pattern, MatchMode mode)
{
    if (mode != MatchMode::WordIs && mode != MatchMode::WordStarts)
        return false;
    // A pattern without letters would be a prefix of any remainder, so it is refused first.
    if (split_cells(pattern).empty())
        return false;
    const auto cells = split_cells(text);
    const std::size_t n = cells.size();
    for (std::size_t k = 1; k <= 2; ++k) {
        // At least one letter must remain after the proclitics.
        if (n <= k)
            break;
        const char32_t first = cells[0].letter;
        const bool chain = k == 1 ? first_pass_letter(first) : ((first == kFeh || first == kWaw) && second_pass_letter(cells[1].letter));
        if (!chain)
            continue;
        const std::string rest = from_cell(text, k);
        if (word_matches(rest, pattern, mode))
            return true;
        // The same restored article as in split_proclitics, tried when lam is followed by lam.
        if (cells[k - 1].letter == kLam && cells[k].letter == kLam && word_matches("ا" + rest, pattern, mode))
            return true;
    }
    return false;
}

bool is_proclitic_prefix(std::string_view text, std::string_view pattern)
{
    const auto p = split_cells(pattern);
    if (p.empty())
        return false;
    // The pattern may be feh or waw, one of beh, seen, kaf and lam, or the first kind followed by
    // the second; anything longer is refused.
    const std::size_t i = p[0].letter == kFeh || p[0].letter == kWaw ? 1 : 0;
    if (p.size() > i) {
        const char32_t l = p[i].letter;
        if (!(l == kBeh || l == 0x0633 || l == kKaf || l == kLam) || p.size() != i + 1)
            return false;
    }
    return split_cells(text).size() > p.size() && word_matches(text, pattern, MatchMode::WordStarts);
}

std::vector<std::string> stem_keys(const std::vector<LetterCell>& cells, bool drop_sun_shadda)
{
    static constexpr std::u32string_view kSun = U"تثدذرزسشصضطظلن";
    std::string key;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        key += utf8::encode(cells[i].letter);
        // Leaving here keeps the last letter's marks out of the key, which also lets the code
        // below cut that letter off by its byte length alone.
        if (i + 1 == cells.size())
            break;
        // The article doubles a following sun letter, so that shadda is not part of the stem's own
        // spelling.
        const bool drop = i == 0 && drop_sun_shadda && cells.size() >= 2 && kSun.find(cells[0].letter) != std::u32string_view::npos;
        for (char32_t m : cells[i].marks)
            if (!(drop && m == kShadda))
                key += utf8::encode(m);
    }
    std::vector<std::string> keys{key};
    if (!cells.empty() && cells.back().letter == 0x062A)
        keys.push_back(key.substr(0, key.size() - utf8::encode(0x062A).size()) + "\u0629");
    return keys;
}

}
