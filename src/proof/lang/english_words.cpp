/*
 * Judges whether an English word is spelt correctly and offers corrections when it is not. The
 * Hunspell engine is asked first, hyphen piece by hyphen piece, and its rejections can be
 * overruled by embedded word lists. When the engine has no verdict, a built-in layer decides from
 * those lists, the user dictionary and simple suffix and prefix rules. Suggestions follow the same
 * pattern: the engine's answer if there is one, otherwise a walk over both embedded lists by edit
 * distance. The lists are built at first use, then shared as sorted static vectors. Look-ups
 * compare bytes exactly, so a word must be lower-cased and its apostrophes straightened first.
 */
#include "proof/lang/english_words.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/hunspell/english_ranking.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/personal_dictionary.h"
#include "proof/proofing_services.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

extern "C" {
// Each start and end pair bounds a block of text by address. The length is the difference of the
// two, so the readers rely on no terminating zero.
extern const char calvera_english_words_start[];
extern const char calvera_english_words_end[];
extern const char calvera_english_supplement_start[];
extern const char calvera_english_supplement_end[];
}

namespace calvera::proof {
namespace {

// Words so common that a list missing one of them would mark ordinary text.
constexpr std::array<std::string_view, 207> kCommonWords = {
    "a", "an", "the", "and", "or", "but", "if", "of", "to", "in", "on", "at", "by", "for", "with", "from", "as",
    "is", "am", "are", "was", "were", "be", "been", "being", "it", "its", "we", "us", "our", "you", "your", "he",
    "him", "his", "she", "her", "they", "them", "their", "i", "me", "my", "mine", "this", "that", "these", "those",
    "there", "here", "what", "which", "who", "whom", "whose", "when", "where", "why", "how", "all", "any", "both",
    "each", "few", "more", "most", "other", "some", "such", "no", "nor", "not", "only", "own", "same", "so", "than",
    "too", "very", "can", "will", "just", "should", "now", "do", "does", "did", "done", "has", "have", "had",
    "having", "may", "might", "must", "shall", "would", "could", "up", "down", "out", "over", "under", "again",
    "further", "then", "once", "off", "into", "onto", "upon", "about", "above", "below", "between", "through",
    "during", "before", "after", "until", "while", "because", "per", "via", "vs", "etc", "ok", "yes", "yeah", "oh",
    "ah", "hi", "hey", "bye", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "first",
    "last", "next", "new", "old", "get", "got", "go", "goes", "went", "gone", "see", "saw", "seen", "say", "said",
    "make", "made", "take", "took", "come", "came", "give", "gave", "know", "knew", "think", "thought", "look",
    "want", "need", "use", "used", "find", "found", "tell", "told", "ask", "asked", "feel", "felt", "try", "left",
    "keep", "let", "put", "mean", "set", "run", "show", "turn", "move", "live", "play", "pay", "hear", "hold",
    "bring", "begin", "seem", "help", "talk", "start",
};

// One way to undo an ending: cut the suffix, then append each of the endings to what is left. With
// "ies" and "y", "tries" becomes "tr" and then "try"; with "ing" and "e", "making" becomes "mak"
// and then "make".
struct SuffixRule {
    std::string_view suffix;
    std::array<std::string_view, 2> endings;
    // Says how many slots of endings are in use; inflection_of reads no further. It must be raised
    // when a second ending is added to a rule.
    std::size_t ending_count;
};

// Tried in this order, every one of them: "-ies" is not reached through "-s".
constexpr std::array<SuffixRule, 12> kSuffixRules = {{
    {"'s", {""}, 1},
    {"s", {""}, 1},
    {"es", {"", "e"}, 2},
    {"ies", {"y"}, 1},
    {"ed", {"", "e"}, 2},
    {"ied", {"y"}, 1},
    {"ing", {"", "e"}, 2},
    {"ly", {"", "le"}, 2},
    {"ily", {"y"}, 1},
    {"er", {"", "e"}, 2},
    {"est", {"", "e"}, 2},
    {"ness", {""}, 1},
}};

// Words of software and documents that the program's English dictionary rejects.
constexpr std::array<std::string_view, 51> kAllowlist = {
    "backend",  "backends",   "callout",   "callouts",   "codec",      "codecs",   "dialogs",   "endnote",
    "endnotes", "faq",        "faqs",      "glyph",      "glyphs",     "jitter",   "macos",     "mib",
    "gib",      "kib",        "msi",       "ocr",        "preflight",  "redaction", "redactions", "resave",
    "resaving", "retitle",    "retitled",  "sandboxed",  "selectable", "src",      "subfolder", "subfolders",
    "ui",       "unmodelled", "ungroup",   "ungrouped",  "untick",     "wayland",  "vibrance",  "liquify",
    "unicode",  "metadata",   "plugin",    "plugins",    "login",      "logins",   "workflow",  "workflows",
    "toolbar",  "toolbars",   "tooltip",
};

// Words longer than this get no suggestions from the built-in layer, and no more than this many
// suggestions are ever offered.
constexpr std::size_t kMaxSuggestedWordChars = 40;
constexpr std::size_t kMaxBuiltinSuggestions = 16;
// Counted in characters, as bounded_osa_distance counts edits. It also limits the difference in
// length, because one insertion or deletion changes the length by one.
constexpr std::size_t kMaxSuggestionDistance = 2;

constexpr std::array<std::string_view, 8> kPrefixes = {"un", "re", "non", "pre", "over", "under", "co", "mis"};

std::vector<std::string> build_word_list()
{
    std::vector<std::string> words;
    std::string_view list(calvera_english_words_start,
                          static_cast<std::size_t>(calvera_english_words_end - calvera_english_words_start));
    // The extra one allows for a last line that has no newline after it.
    words.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        const std::string_view line = base::trim_whitespace(list.substr(0, end));
        // On a last line without a newline, end is npos: the line above has then taken all the
        // remaining text, and the emptied list ends the loop.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty())
            words.push_back(base::unicode_lower(line));
    }
    // Sorting has to follow the lower-casing, which can change the order, and has to precede
    // unique, which removes only neighbouring repeats. The binary search in english_word_listed
    // depends on this byte order.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Reads lines as build_word_list does but skips those starting with '#' and keeps the case as
// written. An entry must therefore be in lower case to be found by the look-ups that pass
// lower-cased words.
std::vector<std::string> build_supplement()
{
    std::vector<std::string> words;
    std::string_view list(calvera_english_supplement_start,
                          static_cast<std::size_t>(calvera_english_supplement_end - calvera_english_supplement_start));
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        const std::string_view line = base::trim_whitespace(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && !line.starts_with('#'))
            words.emplace_back(line);
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é", stored as C3 A9, A9 &
// C0 gives 80 and matches, while C3 & C0 gives C0 and does not.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Tells whether cutting one suffix leaves a word that base_known accepts. The word must be in
// lower case, as the suffixes are. Only one suffix is cut: a form with two endings passes only if
// the form with one ending is itself known.
template <typename Known>
bool inflection_of(std::string_view word, Known base_known)
{
    for (const SuffixRule& rule : kSuffixRules) {
        // The ends_with test comes first, so the subtraction cannot wrap below zero. At least two
        // bytes must remain: "is" under the rule for "s" leaves one and is refused.
        if (!word.ends_with(rule.suffix) || word.size() - rule.suffix.size() < 2)
            continue;
        const std::string_view stem = word.substr(0, word.size() - rule.suffix.size());
        for (std::size_t i = 0; i < rule.ending_count; ++i) {
            // The temporary string lives until the whole call has returned, so the view into it is
            // valid for base_known but must not be kept by it.
            if (base_known(std::string_view(std::string(stem).append(rule.endings[i]))))
                return true;
        }
        // "stopped", "bigger": the stem doubles its last consonant before these endings.
        const bool doubling = rule.suffix == "ed" || rule.suffix == "er" || rule.suffix == "ing" || rule.suffix == "est";
        const std::size_t n = stem.size();
        // "stopped" loses "ed" and leaves "stopp": the last two letters match, the "o" before them
        // differs, and "stop" is looked up. The n > 2 test keeps stem[n - 3] in range, and a run
        // of three equal letters is refused. Continuation bytes are excluded because cutting one
        // would split a character.
        if (doubling && n > 2 && stem[n - 1] == stem[n - 2] && stem[n - 3] != stem[n - 1] && !is_continuation(stem[n - 1]) &&
            base_known(stem.substr(0, n - 1)))
            return true;
    }
    return false;
}

// The base must be in one of the two embedded lists. Words known only from kCommonWords or the
// user dictionary lend no inflected forms.
bool inflection_known(std::string_view word) { return inflection_of(word, english_base_known); }

// "chatbots", "upvoted": forms of the supplement's words, which the program's dictionary lacks as
// it lacks their base forms.
bool supplement_form(std::string_view word) { return inflection_of(word, english_supplement_contains); }

// Cuts one prefix and looks up the rest as it stands, with no suffix rules. The rest must have
// more than two bytes, so "react" can pass through "act", but "redo" cannot pass through "do".
bool prefixed_known(std::string_view word)
{
    if (word.size() <= 1)
        return false;
    for (const std::string_view prefix : kPrefixes) {
        if (word.starts_with(prefix) && word.size() - prefix.size() > 2 &&
            english_base_known(word.substr(prefix.size())))
            return true;
    }
    return false;
}

bool is_word_char(char32_t c) { return is_letter(c) || is_number_char(c) || c == U'\''; }

// Cuts non-word characters from both ends and returns a view into the caller's text, which must
// outlive it. "(dogs')" becomes "dogs". Text without any word character gives an empty view, which
// the callers accept as correct.
std::string_view trim_to_word(std::string_view word)
{
    std::size_t start = 0;
    while (start < word.size()) {
        const auto d = base::utf8::decode(word, start);
        if (is_word_char(d.scalar))
            break;
        start += d.length;
    }
    std::size_t end = word.size();
    while (end > start) {
        std::size_t at = end - 1;
        // Going backwards, the start of a character is found by stepping over its continuation
        // bytes. The bound at start stops the walk in malformed text that holds nothing else.
        while (at > start && is_continuation(word[at]))
            --at;
        if (is_word_char(base::utf8::decode(word, at).scalar))
            break;
        end = at;
    }
    word = word.substr(start, end - start);
    // Apostrophes count as word characters above, so the ones used as quotes are still there and
    // go now. Those inside, as in "don't", stay.
    while (!word.empty() && word.front() == '\'')
        word.remove_prefix(1);
    while (!word.empty() && word.back() == '\'')
        word.remove_suffix(1);
    return word;
}

}

std::span<const std::string> english_word_list()
{
    // Built once, on the first call, even if several threads arrive together. The vector is not
    // changed afterwards, so spans and views into it stay valid, and english_suggestions relies on
    // that.
    static const std::vector<std::string> words = build_word_list();
    return words;
}

bool english_word_listed(std::string_view word)
{
    const auto words = english_word_list();
    // std::less<> compares the stored strings with the view directly, without building a
    // std::string for each look-up.
    return std::binary_search(words.begin(), words.end(), word, std::less<>());
}

std::span<const std::string> english_supplement()
{
    static const std::vector<std::string> words = build_supplement();
    return words;
}

bool english_supplement_contains(std::string_view word)
{
    const auto words = english_supplement();
    return std::binary_search(words.begin(), words.end(), word, std::less<>());
}

// An exact look-up with no suffix or prefix rules. The affix tests call this rather than
// english_word_known, which would send them back into themselves.
bool english_base_known(std::string_view word)
{
    return english_word_listed(word) || english_supplement_contains(word);
}

// Used in english_word_verdict to clear a piece the engine has rejected. The built-in layer does
// not consult this list, so a word needed there has to be in another one.
bool english_allowlisted(std::string_view word)
{
    return std::find(kAllowlist.begin(), kAllowlist.end(), word) != kAllowlist.end();
}

bool english_common_word(std::string_view word)
{
    if (english_supplement_contains(word) ||
        std::find(kCommonWords.begin(), kCommonWords.end(), word) != kCommonWords.end())
        return true;
    // A plain ASCII word ends here, so neither the user dictionary nor the affix rules can clear
    // it. A word such as "café", with bytes of 0x80 and above, goes on to the full built-in
    // look-up.
    if (std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    return english_word_known(word);
}

// Expects lower case and straight apostrophes. The affix tests build strings and repeat the list
// searches, so they run only after the exact look-ups have missed.
bool english_word_known(std::string_view word)
{
    if (english_base_known(word))
        return true;
    if (std::find(kCommonWords.begin(), kCommonWords.end(), word) != kCommonWords.end())
        return true;
    if (user_dictionary_contains(word))
        return true;
    return inflection_known(word) || prefixed_known(word);
}

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Words with letters of other scripts only (Greek, Cyrillic, Arabic in an English run) are not English.
bool foreign_word(std::string_view word)
{
    // One ASCII letter is enough to keep a word under check: "café" is looked up, "это" is not. A
    // plain number has no byte of 0x80 or above and so is not foreign.
    const bool non_ascii =
        std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return non_ascii && std::none_of(word.begin(), word.end(), is_ascii_letter);
}

std::string with_straight_apostrophes(std::string text)
{
    // The three bytes of the curly apostrophe become one, so the search goes on at the very next
    // byte.
    for (std::size_t at = text.find("\u2019"); at != std::string::npos; at = text.find("\u2019", at + 1))
        text.replace(at, std::string_view("\u2019").size(), "'");
    return text;
}

// The built-in layer's verdict on a trimmed word.
bool builtin_known(std::string_view word)
{
    const std::string lower = with_straight_apostrophes(base::unicode_lower(word));
    if (english_word_known(lower))
        return true;
    // The whole word has been tried by now, so a hyphenated entry in a list counts as it stands.
    // Otherwise each piece must be known by itself.
    if (lower.find('-') == std::string::npos)
        return false;
    std::string_view rest = lower;
    while (!rest.empty()) {
        const std::size_t hyphen = rest.find('-');
        const std::string_view piece = rest.substr(0, hyphen);
        // Empty pieces, from a doubled hyphen or one at the end, are passed over: "well--known" is
        // judged by "well" and "known".
        if (!piece.empty() && !english_word_known(piece))
            return false;
        rest = hyphen == std::string_view::npos ? std::string_view() : rest.substr(hyphen + 1);
    }
    return true;
}


// The optimal-string-alignment distance, or none once it must exceed `bound`: a row of the table
// with every entry above the bound cannot lead to a smaller one.
struct DistanceRows {
    // While row i is being filled, before holds row i - 2, previous row i - 1 and current row i.
    // The caller owns them so that their memory is reused between calls.
    std::vector<std::size_t> before, previous, current;
};

// Counts insertions, deletions, substitutions and swaps of neighbouring letters as one edit each.
// For "teh" and "the", the last cell finds "eh" against "he" and takes before[1] + 1, which is 0 +
// 1, where substitutions alone would give 2.
std::optional<std::size_t> bounded_osa_distance(std::u32string_view a, std::u32string_view b, std::size_t bound,
                                                DistanceRows& rows)
{
    const std::size_t m = b.size();
    auto& before = rows.before;
    auto& previous = rows.previous;
    auto& current = rows.current;
    before.assign(m + 1, 0);
    previous.assign(m + 1, 0);
    current.assign(m + 1, 0);
    for (std::size_t j = 0; j <= m; ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        std::size_t row_min = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, before[j - 2] + 1);
            current[j] = d;
            row_min = std::min(row_min, d);
        }
        // Stopping is right for swaps too, although they read two rows back. Entries in one column
        // differ by at most one between neighbouring rows, so the row before this one holds
        // nothing below the bound, and a swap adds one more.
        if (row_min > bound)
            return std::nullopt;
        // The two swaps move each row back by one place and leave the oldest in current, to be
        // overwritten. The finished row is therefore in previous, which is where the result is
        // read.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    if (previous[m] > bound)
        return std::nullopt;
    return previous[m];
}

bool has_lower_letter(std::u32string_view word)
{
    return std::any_of(word.begin(), word.end(), [](char32_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 0xAA && u_isULowercase(static_cast<UChar32>(c)));
    });
}

bool starts_upper(std::u32string_view word)
{
    if (word.empty())
        return false;
    const char32_t c = word.front();
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c)));
}

std::string capitalised(std::string_view text)
{
    if (text.empty())
        return {};
    const auto first = base::utf8::decode(text, 0);
    const char32_t c = first.scalar;
    std::string head;
    // Only the first character changes. U+00B5 is the lowest character beyond ASCII that has an
    // upper-case form, so anything between is copied as it is.
    if (c >= 'a' && c <= 'z')
        head = std::string(1, static_cast<char>(c - 'a' + 'A'));
    else if (c >= 0xB5)
        head = upper_char(c);
    else
        head = std::string(text.substr(0, first.length));
    return head + std::string(text.substr(first.length));
}

}

// Asks neither the engine nor the spelling options.
bool english_builtin_word_ok(std::string_view text)
{
    const std::string_view word = trim_to_word(text);
    if (word.empty() || foreign_word(word))
        return true;
    return builtin_known(word);
}

// Expects a trimmed word. Misspelled or Correct is returned only when the engine has answered for
// each non-empty piece; otherwise the result is NotKnown, and *awaiting tells whether an answer is
// still due.
hunspell::Verdict english_word_verdict(std::string_view word, bool* awaiting)
{
    if (awaiting)
        *awaiting = false;
    const auto engine = hunspell::hunspell_engine_for("en");
    if (!engine)
        return hunspell::Verdict::NotKnown;
    const auto state = hunspell::hunspell_engine_state(*engine);
    if (state != hunspell::EngineState::Ready && state != hunspell::EngineState::CheckingEngine)
        return hunspell::Verdict::NotKnown;
    // While the program starts its pieces are still queued, so that it answers them once it runs.
    bool not_known = state == hunspell::EngineState::CheckingEngine;
    bool waiting = not_known;
    bool wrong = false;
    const std::string straight = with_straight_apostrophes(std::string(word));
    std::string_view rest = straight;
    bool more = true;
    while (more) {
        // The next piece is set up before this one is trimmed, so the continue for an empty piece
        // moves on instead of repeating it.
        const std::size_t hyphen = rest.find('-');
        std::string_view piece = rest.substr(0, hyphen);
        more = hyphen != std::string_view::npos;
        rest = more ? rest.substr(hyphen + 1) : std::string_view();
        // Done for each piece, since inner pieces can have quotes of their own: "rock-'n'-roll" is
        // asked as "rock", "n" and "roll".
        while (!piece.empty() && piece.front() == '\'')
            piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == '\'')
            piece.remove_suffix(1);
        if (piece.empty())
            continue;
        // A piece the program is not asked about (a digit, a sign) leaves the word to the built-in layer.
        if (!is_hunspell_query_word(piece)) {
            if (awaiting)
                *awaiting = waiting;
            return hunspell::Verdict::NotKnown;
        }
        switch (hunspell::hunspell_check_word(*engine, piece)) {
        // The loop goes on after an unanswered piece, so the later pieces are asked for in the
        // same pass.
        case hunspell::Verdict::NotKnown:
            not_known = true;
            waiting = true;
            break;
        case hunspell::Verdict::Correct:
            break;
        case hunspell::Verdict::Misspelled: {
            const std::string lower = base::unicode_lower(piece);
            // Any one of these lists overrules the engine. inflection_known is not among them: an
            // ASCII form such as "goed", which the suffix rules could derive from "go", stays
            // wrong unless a list holds it.
            if (!english_common_word(lower) && !english_allowlisted(lower) && !english_word_listed(lower) &&
                !supplement_form(lower))
                wrong = true;
            break;
        }
        }
    }
    if (awaiting)
        *awaiting = waiting;
    // An unanswered piece outweighs a wrong one, so the whole word goes to the built-in layer
    // until the engine has answered for all of it.
    if (not_known)
        return hunspell::Verdict::NotKnown;
    return wrong ? hunspell::Verdict::Misspelled : hunspell::Verdict::Correct;
}

// When *awaiting comes back true, the result is the built-in layer's and may change once the
// engine answers. It is cleared first because the early return skips the engine.
bool english_word_ok(std::string_view text, const SpellingOptions& options, bool* awaiting)
{
    if (awaiting)
        *awaiting = false;
    const std::string_view word = trim_to_word(text);
    if (word.empty() || should_skip_word(word, options) || foreign_word(word))
        return true;
    switch (english_word_verdict(word, awaiting)) {
    case hunspell::Verdict::Misspelled:
        return false;
    case hunspell::Verdict::Correct:
        return true;
    case hunspell::Verdict::NotKnown:
        break;
    }
    return builtin_known(word);
}

std::vector<std::string> english_suggestions(std::string_view word, std::size_t limit)
{
    if (limit == 0)
        return {};
    // Decoded to characters so that lengths and edits count letters: replacing "e" by "é" is one
    // edit, not two bytes.
    const std::u32string lower = base::utf8::to_u32(base::unicode_lower(word));
    const std::size_t n = lower.size();
    if (n == 0 || n > kMaxSuggestedWordChars)
        return {};
    // Any answer from the engine ends the search, even an empty list.
    if (auto answer = english_hunspell_suggestions(word, limit))
        return std::move(*answer);

    // The first four fields are sort keys, in order of weight. The text is a view into the static
    // word lists, so candidates are collected without copying strings.
    struct Candidate {
        std::size_t distance;
        int typo_class;
        bool other_first;
        std::size_t length_gap;
        std::string_view text;
    };
    std::vector<Candidate> found;
    // The whole list is walked: the buffers are reused from one candidate to the next.
    std::u32string candidate;
    DistanceRows rows;
    // For a word of 5 characters, entries of 3 to 28 bytes pass the first test; after decoding,
    // only those of 3 to 7 characters go on to the costly distance table.
    auto consider = [&](const std::string& text) {
        // Cheap length bounds first: a character takes one to four bytes.
        if (text.size() + kMaxSuggestionDistance < n || (text.size() > 4 * (n + kMaxSuggestionDistance)))
            return;
        candidate.clear();
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            candidate.push_back(d.scalar);
            i += d.length;
        }
        const std::size_t m = candidate.size();
        if ((m > n ? m - n : n - m) > kMaxSuggestionDistance)
            return;
        const auto distance = bounded_osa_distance(lower, candidate, kMaxSuggestionDistance, rows);
        if (!distance)
            return;
        found.push_back({*distance, hunspell::english_typo_class(lower, candidate),
                         candidate.empty() || candidate.front() != lower.front(),
                         text.size() > n ? text.size() - n : n - text.size(), text});
    };
    for (const std::string& text : english_word_list())
        consider(text);
    for (const std::string& text : english_supplement())
        consider(text);
    // Fewest edits come first, then the lower typo class, the same first letter and the smaller
    // length gap. The final comparison by text keeps the order independent of which list an entry
    // came from.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.typo_class != b.typo_class)
            return a.typo_class < b.typo_class;
        if (a.other_first != b.other_first)
            return !a.other_first;
        if (a.length_gap != b.length_gap)
            return a.length_gap < b.length_gap;
        return a.text < b.text;
    });
    // Applied after sorting, so the best candidates survive: a limit of 5 gives at most 5, a limit
    // of 50 at most 16.
    const std::size_t wanted = std::min(limit, kMaxBuiltinSuggestions);
    std::vector<std::string> out;
    std::unordered_set<std::string_view> taken;
    for (const Candidate& c : found) {
        if (out.size() == wanted)
            break;
        // A word present in both lists was found twice; the second copy is dropped without using
        // up a place.
        if (c.text.empty() || !taken.insert(c.text).second)
            continue;
        out.emplace_back(c.text);
    }
    const std::u32string written = base::utf8::to_u32(word);
    // "TEH" gives "THE" and "Teh" gives "The". A single capital does not show that capitals were
    // meant throughout, so it takes the second branch. Other mixtures, such as "tEH", leave the
    // suggestions as the lists hold them.
    if (!has_lower_letter(written) && n > 1) {
        for (std::string& s : out)
            s = unicode_upper(s);
    } else if (starts_upper(written)) {
        for (std::string& s : out)
            s = capitalised(s);
    }
    return out;
}

}
