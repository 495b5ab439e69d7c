#include "proof/lang/english_words.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/personal_dictionary.h"

#include <algorithm>
#include <array>
#include <vector>

extern "C" {
extern const char calvera_english_words_start[];
extern const char calvera_english_words_end[];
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

struct SuffixRule {
    std::string_view suffix;
    std::array<std::string_view, 2> endings;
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

constexpr std::array<std::string_view, 8> kPrefixes = {"un", "re", "non", "pre", "over", "under", "co", "mis"};

std::vector<std::string> build_word_list()
{
    std::vector<std::string> words;
    std::string_view list(calvera_english_words_start,
                          static_cast<std::size_t>(calvera_english_words_end - calvera_english_words_start));
    words.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        const std::string_view line = base::trim_whitespace(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty())
            words.push_back(base::unicode_lower(line));
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

bool base_known(std::string_view word) { return english_word_listed(word); }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool inflection_known(std::string_view word)
{
    for (const SuffixRule& rule : kSuffixRules) {
        if (!word.ends_with(rule.suffix) || word.size() - rule.suffix.size() < 2)
            continue;
        const std::string_view stem = word.substr(0, word.size() - rule.suffix.size());
        for (std::size_t i = 0; i < rule.ending_count; ++i) {
            if (base_known(std::string(stem).append(rule.endings[i])))
                return true;
        }
        // "stopped", "bigger": the stem doubles its last consonant before these endings.
        const bool doubling = rule.suffix == "ed" || rule.suffix == "er" || rule.suffix == "ing" || rule.suffix == "est";
        const std::size_t n = stem.size();
        if (doubling && n > 2 && stem[n - 1] == stem[n - 2] && stem[n - 3] != stem[n - 1] && !is_continuation(stem[n - 1]) &&
            base_known(stem.substr(0, n - 1)))
            return true;
    }
    return false;
}

bool prefixed_known(std::string_view word)
{
    if (word.size() <= 1)
        return false;
    for (const std::string_view prefix : kPrefixes) {
        if (word.starts_with(prefix) && word.size() - prefix.size() > 2 && base_known(word.substr(prefix.size())))
            return true;
    }
    return false;
}

bool is_word_char(char32_t c) { return is_letter(c) || is_number_char(c) || c == U'\''; }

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
        while (at > start && is_continuation(word[at]))
            --at;
        if (is_word_char(base::utf8::decode(word, at).scalar))
            break;
        end = at;
    }
    word = word.substr(start, end - start);
    while (!word.empty() && word.front() == '\'')
        word.remove_prefix(1);
    while (!word.empty() && word.back() == '\'')
        word.remove_suffix(1);
    return word;
}

}

std::span<const std::string> english_word_list()
{
    static const std::vector<std::string> words = build_word_list();
    return words;
}

bool english_word_listed(std::string_view word)
{
    const auto words = english_word_list();
    return std::binary_search(words.begin(), words.end(), word, std::less<>());
}

bool english_word_known(std::string_view word)
{
    if (english_word_listed(word))
        return true;
    if (std::find(kCommonWords.begin(), kCommonWords.end(), word) != kCommonWords.end())
        return true;
    if (user_dictionary_contains(word))
        return true;
    return inflection_known(word) || prefixed_known(word);
}

bool english_builtin_word_ok(std::string_view text)
{
    const std::string_view word = trim_to_word(text);
    if (word.empty())
        return true;
    const bool ascii_letter = std::any_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    const bool non_ascii = std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Not English, and not for the English list to judge.
    if (non_ascii && !ascii_letter)
        return true;
    std::string lower = base::unicode_lower(word);
    for (std::size_t at = lower.find("\u2019"); at != std::string::npos; at = lower.find("\u2019", at + 1))
        lower.replace(at, std::string_view("\u2019").size(), "'");
    if (english_word_known(lower))
        return true;
    if (lower.find('-') == std::string::npos)
        return false;
    std::string_view rest = lower;
    while (!rest.empty()) {
        const std::size_t hyphen = rest.find('-');
        const std::string_view piece = rest.substr(0, hyphen);
        if (!piece.empty() && !english_word_known(piece))
            return false;
        rest = hyphen == std::string_view::npos ? std::string_view() : rest.substr(hyphen + 1);
    }
    return true;
}

}
