/*
 * Breaks Arabic text into scalars, letter cells or a bare letter skeleton, and compares words
 * through these forms. A pattern without marks goes the skeleton way and a vowelled one the cell
 * way, both for direct matching and for closed lists. List lookup first widens the typed word with
 * list_lookup_forms, so a final short vowel does not prevent a match. Parsed patterns and word
 * forms are kept in thread-local maps, which need no lock but make the lifetime of returned
 * references matter. The mark ordering switch is the one state shared by all threads.
 */
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace calvera::orq::text {

namespace utf8 = calvera::base::utf8;

bool is_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED)
        || (c >= 0x08D3 && c <= 0x08FF);
}

// The result is compared with other folded letters, so a caller that needs the spelling as typed
// must keep the original text, as mark_clusters does.
char32_t fold_letter(char32_t c)
{
    switch (c) {
    case 0x0622:
    case 0x0623:
    case 0x0625:
    case 0x0671:
        return 0x0627;
    case 0x0649:
        return 0x064A;
    default:
        return c;
    }
}

// The numbers are the Unicode canonical combining classes. A short vowel (30 to 32) therefore
// sorts before shadda (33), and sukun (34) after it. The function expects a mark; any other scalar
// also falls into 230.
unsigned mark_order_key(char32_t c)
{
    switch (c) {
    case 0x064B: case 0x08F0: return 27;
    case 0x064C: case 0x08F1: return 28;
    case 0x064D: case 0x08F2: return 29;
    case 0x0618: case 0x064E: return 30;
    case 0x0619: case 0x064F: return 31;
    case 0x061A: case 0x0650: return 32;
    case 0x0651: return 33;
    case 0x0652: return 34;
    case 0x0670: return 35;
    case 0x0655: case 0x0656: case 0x065C: case 0x065F: case 0x06E3: case 0x06EA: case 0x06ED:
    case 0x08E3: case 0x08ED: case 0x08EE: case 0x08EF: case 0x08F6: case 0x08F9: case 0x08FA:
        return 220;
    default:
        return 230;
    }
}

bool mark_ordering_enabled()
{
    static std::once_flag once;
    // Reordering stays on unless the variable names the switch. The result is fixed by the first
    // call, so a change to the environment after that has no effect.
    static bool enabled = true;
    std::call_once(once, [] {
        // The environment guard removes the variable at start, so in a running program this only
        // matters to the tools and tests that set it before the first normalisation.
        const char* raw = std::getenv("ORQ_SELECT_OFF");
        std::string_view value = raw ? raw : "";
        // Text that is not valid UTF-8 counts as an unset variable.
        if (!utf8::is_valid(value))
            value = "";
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = value.find(',', start);
            const std::string_view piece = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
            // Pieces are trimmed, so "x, art-marks" is recognised. The last piece is tested before
            // the loop ends, since no comma follows it.
            if (base::trim_whitespace(piece) == "art-marks")
                enabled = false;
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    });
    return enabled;
}

std::vector<char32_t> scalars(std::string_view text)
{
    std::vector<char32_t> out;
    // Arabic letters and common marks take two bytes in UTF-8, so half the byte length is a close
    // first guess; the vector still grows for other text.
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

std::string from_scalars(const std::vector<char32_t>& text)
{
    std::string out;
    for (char32_t c : text)
        out += utf8::encode(c);
    return out;
}

std::string normalize_token(std::string_view text)
{
    if (!mark_ordering_enabled())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::vector<char32_t> run;
    auto flush = [&] {
        // Stable sorting keeps marks of equal class in typed order, where swapping them could
        // change how they stack. Shadda then fatha (33, 30) becomes fatha then shadda; repeated
        // marks are kept.
        std::stable_sort(run.begin(), run.end(), [](char32_t a, char32_t b) { return mark_order_key(a) < mark_order_key(b); });
        for (char32_t c : run)
            out += utf8::encode(c);
        run.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (d.valid && is_mark(d.scalar)) {
            run.push_back(d.scalar);
        } else {
            // A base letter or an undecodable byte ends the run, so marks never move across
            // either. The text itself is copied unchanged.
            flush();
            out.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    // Marks at the very end have no following letter to trigger the flush.
    flush();
    return out;
}

// Appends to what `out` already holds, without clearing it. Undecodable bytes are copied as they
// are, so two words that differ only there keep different skeletons.
void push_skeleton(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (!d.valid)
            out.append(text.substr(i, d.length));
        else if (!is_mark(d.scalar) && d.scalar != kTatweel)
            out += utf8::encode(fold_letter(d.scalar));
        i += d.length;
    }
}

std::string lookup_skeleton(std::string_view text)
{
    std::string out;
    push_skeleton(out, text);
    return out;
}

// Drops marks and nothing else: tatweel and the alif forms stay, unlike in lookup_skeleton.
std::string unvowelled(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (!(d.valid && is_mark(d.scalar)))
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

std::vector<LetterCell> split_cells(std::string_view text)
{
    std::vector<LetterCell> cells;
    cells.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        i += d.length;
        const char32_t c = d.scalar;
        // Because tatweel makes no cell, a mark typed after it joins the letter before it.
        if (c == kTatweel)
            continue;
        if (is_mark(c)) {
            if (cells.empty())
                continue;
            auto& marks = cells.back().marks;
            // Marks are kept as a sorted set, so cells compare equal whatever order the marks were
            // typed in and however often one was repeated.
            const auto at = std::lower_bound(marks.begin(), marks.end(), c);
            if (at == marks.end() || *at != c)
                marks.insert(at, c);
            continue;
        }
        cells.push_back(LetterCell{{}, fold_letter(c)});
    }
    return cells;
}

// Divides the text at the same places as split_cells, but keeps the marks in typed order with
// repeats and the letter unfolded in `text`. Joining the texts gives the input back without its
// tatweel and leading marks.
std::vector<MarkCluster> mark_clusters(std::string_view text)
{
    std::vector<MarkCluster> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        const std::string_view raw = text.substr(i, d.length);
        i += d.length;
        if (d.scalar == kTatweel)
            continue;
        if (is_mark(d.scalar)) {
            if (out.empty())
                continue;
            out.back().text.append(raw);
            out.back().marks.push_back(d.scalar);
            continue;
        }
        out.push_back(MarkCluster{fold_letter(d.scalar), std::string(raw), {}});
    }
    return out;
}

std::optional<char32_t> typed_tanwin(std::string_view text)
{
    const auto cells = split_cells(text);
    if (cells.empty())
        return std::nullopt;
    auto look = [](const LetterCell& cell) -> std::optional<char32_t> {
        for (char32_t m : cell.marks)
            if (m == kFathatan || m == kDammatan || m == kKasratan)
                return m;
        return std::nullopt;
    };
    // Tanwin al-fath sits on the letter before the support alif (and before alif maqsura).
    if (cells.size() >= 2 && (cells.back().letter == 0x0627 || cells.back().letter == 0x064A) && cells.back().marks.empty())
        return look(cells[cells.size() - 2]);
    return look(cells.back());
}

bool is_arabic_word(std::string_view text)
{
    bool letter = false;
    for (char32_t c : scalars(text)) {
        // At least one scalar of this range is needed; marks and the extended letters from 0671 to
        // 06D3 are allowed but do not make a word alone. A space, digit or Latin letter fails the
        // whole text, and empty text gives false.
        if (c >= 0x0621 && c <= 0x064A)
            letter = true;
        else if (!(is_mark(c) || c == kTatweel || (c >= 0x0671 && c <= 0x06D3)))
            return false;
    }
    return letter;
}

std::string cell_letters(const std::vector<LetterCell>& cells)
{
    std::string out;
    for (const auto& c : cells)
        out += utf8::encode(c.letter);
    return out;
}

namespace {

bool pattern_has_marks(std::string_view pattern)
{
    for (std::size_t i = 0; i < pattern.size();) {
        const auto d = utf8::decode(pattern, i);
        i += d.length;
        if (is_mark(d.scalar))
            return true;
    }
    return false;
}

// A pattern without marks is compared by skeleton, letters alone.
bool skeleton_matches(std::string_view t, std::string_view pattern, MatchMode mode)
{
    // `t` must already be a skeleton, since just the pattern is reduced here.
    const std::string k = lookup_skeleton(pattern);
    switch (mode) {
    case MatchMode::WordIs: return t == k;
    case MatchMode::WordStarts: return t.starts_with(k);
    case MatchMode::WordEnds: return t.ends_with(k);
    }
    return false;
}

// A pattern with marks is compared cell by cell, marks included.
bool cells_match(const std::vector<LetterCell>& a, std::string_view pattern, MatchMode mode)
{
    const auto b = split_cells(pattern);
    switch (mode) {
    case MatchMode::WordIs: return a == b;
    case MatchMode::WordStarts: return a.size() >= b.size() && std::equal(b.begin(), b.end(), a.begin());
    // The size test comes first so that the iterator does not step back past the beginning of `a`.
    case MatchMode::WordEnds: return a.size() >= b.size() && std::equal(b.begin(), b.end(), a.end() - static_cast<std::ptrdiff_t>(b.size()));
    }
    return false;
}

}

// The pattern alone decides the comparison: كتب matches كَتَبَ, but كَتَبَ does not match the bare
// كتب. A pattern without letters matches any text under WordStarts and WordEnds.
bool word_matches(std::string_view text, std::string_view pattern, MatchMode mode)
{
    const bool marked = pattern_has_marks(pattern);
    if (!marked)
        return skeleton_matches(lookup_skeleton(text), pattern, mode);
    return cells_match(split_cells(text), pattern, mode);
}

PreparedWord prepare_word(std::string_view text) { return PreparedWord{lookup_skeleton(text), split_cells(text)}; }


std::vector<std::string> list_lookup_forms(std::string_view word)
{
    // Normalising first puts a sukun or vowel in a predictable place relative to shadda, so the
    // forms built below can be compared as strings.
    const std::string n = normalize_token(word);
    std::vector<std::string> forms{n};
    const auto s = scalars(n);
    std::size_t base = s.size();
    // After this loop `base` is the position just past the last letter, and everything from there
    // on is its marks or tatweel.
    while (base > 0 && (is_mark(s[base - 1]) || s[base - 1] == kTatweel))
        --base;
    // Without a letter there is no ending to vary.
    if (base == 0)
        return forms;
    std::size_t shorts = 0;
    bool sukun = false;
    for (std::size_t i = base; i < s.size(); ++i) {
        shorts += s[i] == kFatha || s[i] == kDamma || s[i] == kKasra;
        sukun = sukun || s[i] == kSukun;
    }
    // Tanwin is not counted, so a word ending in it keeps its normal form alone, as does one with
    // two short vowels on its last letter.
    if (shorts != 1 || sukun)
        return forms;
    std::vector<char32_t> without(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(base));
    // Other marks survive: مَدَّ gives مَدّ, then the same with a sukun added at the end. For
    // كَتَبَ the three forms are كَتَبَ, كَتَب and كَتَبْ.
    for (std::size_t i = base; i < s.size(); ++i)
        if (s[i] != kFatha && s[i] != kDamma && s[i] != kKasra)
            without.push_back(s[i]);
    forms.push_back(from_scalars(without));
    without.push_back(kSukun);
    forms.push_back(from_scalars(without));
    return forms;
}

namespace {

// A list entry as whole-word matching reads it: an entry written without marks matches by letter
// skeleton, a vowelled one cell by cell.
struct ListPattern {
    bool marked = false;
    std::string skeleton;
    std::vector<LetterCell> cells;
};

// Role assignment asks the same closed lists about every word of every chunking; each entry is read
// once per thread instead of once per question.
const ListPattern& list_pattern(std::string_view entry)
{
    // Nothing is erased from this map, and unordered_map keeps its elements in place when it
    // grows, so the returned reference holds for the life of the thread. One element is added for
    // each distinct entry.
    thread_local std::unordered_map<std::string, ListPattern> patterns;
    auto it = patterns.find(std::string(entry));
    if (it != patterns.end())
        return it->second;
    ListPattern p;
    const auto sc = scalars(entry);
    p.marked = std::any_of(sc.begin(), sc.end(), is_mark);
    // Just the member that fits the entry is filled; read `marked` before using either.
    if (p.marked)
        p.cells = split_cells(entry);
    else
        p.skeleton = lookup_skeleton(entry);
    return patterns.emplace(std::string(entry), std::move(p)).first->second;
}

// The lookup forms of a typed word, read the two ways list entries are compared with them.
struct WordForms {
    // Both vectors follow the order of list_lookup_forms, so the same index means the same form.
    std::vector<std::string> skeletons;
    std::vector<std::vector<LetterCell>> cells;
};

// One word is asked about many lists in a row; the last few thousand words are kept per thread.
const WordForms& word_forms(std::string_view word)
{
    constexpr std::size_t kKeptWords = 4096;
    thread_local std::unordered_map<std::string, WordForms> kept;
    auto it = kept.find(std::string(word));
    if (it != kept.end())
        return it->second;
    // Emptying the whole map is simple but ends all references given out earlier. A caller must be
    // done with one word's forms before asking for another's.
    if (kept.size() >= kKeptWords)
        kept.clear();
    WordForms w;
    for (const auto& f : list_lookup_forms(word)) {
        w.skeletons.push_back(lookup_skeleton(f));
        w.cells.push_back(split_cells(f));
    }
    return kept.emplace(std::string(word), std::move(w)).first->second;
}

}

// A rule compares many words with the same few patterns, so each pattern is read once per thread.
bool word_matches(const PreparedWord& word, std::string_view pattern, MatchMode mode)
{
    // Gives the answers of the text overload, with the pattern's mark test and parsing taken from
    // the per-thread map. The two overloads repeat the same rules, so a change to one has to be
    // made in the other.
    const ListPattern& p = list_pattern(pattern);
    if (!p.marked) {
        switch (mode) {
        case MatchMode::WordIs: return word.skeleton == p.skeleton;
        case MatchMode::WordStarts: return word.skeleton.starts_with(p.skeleton);
        case MatchMode::WordEnds: return word.skeleton.ends_with(p.skeleton);
        }
        return false;
    }
    const auto& a = word.cells;
    const auto& b = p.cells;
    switch (mode) {
    case MatchMode::WordIs: return a == b;
    case MatchMode::WordStarts: return a.size() >= b.size() && std::equal(b.begin(), b.end(), a.begin());
    case MatchMode::WordEnds: return a.size() >= b.size() && std::equal(b.begin(), b.end(), a.end() - static_cast<std::ptrdiff_t>(b.size()));
    }
    return false;
}

const std::vector<std::string>& kept_lookup_forms(std::string_view word)
{
    constexpr std::size_t kKeptWords = 4096;
    thread_local std::unordered_map<std::string, std::vector<std::string>> kept;
    // The key is built once and serves both the search and the insertion. This map is separate
    // from the one in word_forms, so filling either does not disturb references into the other.
    const std::string key(word);
    if (const auto it = kept.find(key); it != kept.end())
        return it->second;
    if (kept.size() >= kKeptWords)
        kept.clear();
    return kept.emplace(key, list_lookup_forms(word)).first->second;
}

bool word_in_list(std::string_view word, std::span<const std::string_view> list)
{
    // The reference stays good through the loop because list_pattern writes to a different map.
    const WordForms& w = word_forms(word);
    for (std::string_view entry : list) {
        const ListPattern& p = list_pattern(entry);
        // The word matches if one of its forms equals an entry in full, so a word typed with a
        // final vowel still finds an entry that ends in sukun.
        for (std::size_t i = 0; i < w.skeletons.size(); ++i)
            if (p.marked ? w.cells[i] == p.cells : w.skeletons[i] == p.skeleton)
                return true;
    }
    return false;
}

// Compares letters alone even when an entry is vowelled, which is looser than word_in_list.
bool skeleton_in_list(std::string_view word, std::span<const std::string_view> list)
{
    const std::string k = lookup_skeleton(word);
    // Text made of marks or tatweel alone would otherwise equal an entry that has no letters.
    if (k.empty())
        return false;
    return std::any_of(list.begin(), list.end(), [&](std::string_view e) { return lookup_skeleton(e) == k; });
}

}

namespace calvera::orq::text {

bool skeleton_matches(std::string_view marked, std::string_view bare)
{
    std::vector<char32_t> kept;
    // Letters are not folded here, so أ and ا differ. `bare` is taken as it stands, and a mark in
    // it makes the comparison fail.
    for (char32_t c : scalars(marked))
        if (!is_mark(c) && c != kTatweel)
            kept.push_back(c);
    return kept == scalars(bare);
}

std::optional<std::string> longest_suffix(std::string_view text, std::span<const std::string> candidates)
{
    const std::size_t n = scalars(text).size();
    std::optional<std::string> best;
    std::size_t best_length = 0;
    for (const auto& c : candidates) {
        const std::size_t len = scalars(c).size();
        // Lengths are counted in scalars, marks included. With a text of 5, a suffix of 3 leaves 2
        // and is accepted, while one of 4 is passed over.
        if (!text.ends_with(c) || n < len + 2)
            continue;
        if (!best || len >= best_length) {
            best = c;
            best_length = len;
        }
    }
    return best;
}

std::uint8_t governed_category(const std::optional<std::string>& g)
{
    if (!g)
        return 2;
    // Case values are tested by prefix, so text may follow them, while the moods must match in
    // full. These are the values particle_evidence writes after governs_case.
    if (g->starts_with("genitive") || g->starts_with("ism:accusative"))
        return 0;
    if (*g == "jussive" || *g == "subjunctive")
        return 1;
    return 2;
}

bool has_weak_declension(std::span<const std::optional<std::string>> declensions)
{
    // Absent declensions are skipped, and an empty span gives false. The names are searched as
    // substrings, so a longer description containing one counts too.
    return std::any_of(declensions.begin(), declensions.end(), [](const std::optional<std::string>& d) {
        return d && (d->find("defective") != std::string::npos || d->find("manqus") != std::string::npos || d->find("maqsur") != std::string::npos);
    });
}

// Works on its own copy and changes values in place without sorting again, so fatha beside a
// dagger alif becomes two fathas.
std::vector<char32_t> marks_with_dagger_as_fatha(std::vector<char32_t> marks)
{
    for (auto& m : marks)
        if (m == 0x0670)
            m = kFatha;
    return marks;
}

}
