/*
 * Looks a word up in line-based synonym sets by scanning the whole text on each call, with no
 * index and no shared state. The word is reduced to a comparison key, and its script decides
 * whether the English or the Arabic lines are searched. English answers are then recased after the
 * word, while Arabic ones regain the article if only the bare word was found.
 */
#include "proof/thesaurus.h"

#include "base/arabic_letters.h"
#include "base/utf8.h"

#include <algorithm>
#include <cctype>

extern "C" {
extern const char calvera_thesaurus_start[];
extern const char calvera_thesaurus_end[];
}

namespace calvera::proof {
namespace {

constexpr std::string_view kArticle = "\u0627\u0644";  // the definite article

bool is_dropped_mark(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0670 || c == 0x0640; }


// The form words are compared in: ASCII lower case, Arabic without its vowel marks.
std::string key_of(std::string_view word)
{
    std::string out;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = base::utf8::decode(word, i);
        if (!is_dropped_mark(d.scalar)) {
            // Marks are judged on the decoded scalar, but a kept non-ASCII character is copied as
            // its original bytes.
            if (d.scalar < 0x80)
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(d.scalar)));
            else
                out.append(word.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

// The pieces are views into `text`, which must outlive them. Empty pieces are kept: "a||b" gives
// three, and an empty text gives one.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The words of the sets that hold `key` in language `lang`, `key` itself left out.
std::vector<std::string> sets_holding(std::string_view text, std::string_view lang, std::string_view key)
{
    std::vector<std::string> out;
    for (std::string_view line : split(text, '\n')) {
        // With CRLF line ends the '\r' would cling to the last word of the set and keep its key
        // from matching.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.substr(0, tab) != lang)
            continue;
        const std::vector<std::string_view> words = split(line.substr(tab + 1), '|');
        if (std::none_of(words.begin(), words.end(), [&](std::string_view w) { return key_of(w) == key; }))
            continue;
        for (const std::string_view w : words) {
            // The word is left out by key, so its other spellings go too; repeats are found by
            // exact bytes, so "Glad" and "glad" would both stay.
            if (!w.empty() && key_of(w) != key && std::find(out.begin(), out.end(), w) == out.end())
                out.emplace_back(w);
        }
    }
    return out;
}

// English answers take the word's case: "Happy" gives "Glad", "HAPPY" gives "GLAD".
std::string in_case_of(std::string_view word, std::string answer)
{
    const bool first_upper = !word.empty() && std::isupper(static_cast<unsigned char>(word.front()));
    // A single capital such as "A" counts as capitalised only, so its answers are not put in all
    // capitals.
    const bool all_upper = first_upper && word.size() > 1 &&
                           std::none_of(word.begin(), word.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
    if (all_upper) {
        for (char& c : answer)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (first_upper && !answer.empty()) {
        answer.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(answer.front())));
    }
    return answer;
}

}

std::vector<std::string> thesaurus_synonyms_in(std::string_view text, std::string_view word)
{
    // An empty key would match an empty piece between two bars.
    if (word.empty())
        return {};
    const std::string key = key_of(word);
    if (!base::has_arabic_letter(word)) {
        std::vector<std::string> out = sets_holding(text, "en", key);
        for (std::string& answer : out)
            answer = in_case_of(word, std::move(answer));
        return out;
    }
    // The full form goes first, and the article comes off only when that gives no answer. Sizes
    // are in bytes: the article takes 4, so a key of 6, the article and one Arabic letter, is not
    // stripped.
    std::vector<std::string> out = sets_holding(text, "ar", key);
    // "الطالب" is "طالب" with the article: its answers take the article too.
    if (out.empty() && key.starts_with(kArticle) && key.size() > kArticle.size() + 2) {
        out = sets_holding(text, "ar", std::string_view(key).substr(kArticle.size()));
        for (std::string& answer : out)
            answer = std::string(kArticle) + answer;
    }
    return out;
}

std::vector<std::string> thesaurus_synonyms(std::string_view word)
{
    // The length comes from the distance between the two symbols, so the data needs no terminator.
    const std::string_view text(calvera_thesaurus_start,
                                static_cast<std::size_t>(calvera_thesaurus_end - calvera_thesaurus_start));
    return thesaurus_synonyms_in(text, word);
}

}
