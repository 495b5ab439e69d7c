#include "proof/rules/phrase_patterns.h"

#include <algorithm>

namespace calvera::proof {

namespace {

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> list)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool is_plural_number(std::string_view word)
{
    if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::size_t nonzero = word.find_first_not_of('0');
        return nonzero == std::string_view::npos || word.substr(nonzero) != "1";  // "0 items", "12 items"
    }
    return is_one_of(word, {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
                            "twenty", "many", "several", "both", "numerous", "dozens", "hundreds", "thousands"});
}

// A single thing after a plural verb: "a" or "an" (but not "a lot", "a few", "a number" and the
// like, which count as plural), "one", "only one".
std::optional<std::size_t> single_follows(std::span<const std::string> words, std::size_t at)
{
    if (at >= words.size())
        return std::nullopt;
    const std::string& w = words[at];
    if (w == "one")
        return at + 1;
    if (w != "a" && w != "an")
        return std::nullopt;
    if (at + 1 < words.size()
        && is_one_of(words[at + 1], {"lot", "lots", "few", "number", "couple", "great", "good", "dozen", "bunch",
                                     "variety", "range", "series", "total", "hundred", "thousand", "million", "pair",
                                     "handful", "host", "majority", "set", "group", "plenty", "whole"}))
        return std::nullopt;
    return at + 1;
}

std::optional<std::size_t> plural_follows(std::span<const std::string> words, std::size_t at)
{
    if (at < words.size() && is_plural_number(words[at]))
        return at + 1;
    return std::nullopt;
}

}

std::string_view there_phrase_verb(const TherePhrase& phrase)
{
    if (phrase.plural)
        return phrase.past ? "were" : "are";
    return phrase.past ? "was" : "is";
}

void there_phrase_alternatives(std::span<const TherePhrase> phrases, const SharedPhraseTail& singular_tail,
                               const SharedPhraseTail& plural_tail, std::vector<PhraseAlternative>& out)
{
    for (const TherePhrase& phrase : phrases) {
        const std::string_view verb = there_phrase_verb(phrase);
        PhraseAlternative alternative;
        if (phrase.question_order)
            alternative.words = {verb, "there"};
        else
            alternative.words = {"there", verb};
        alternative.tail = phrase.plural ? plural_tail : singular_tail;
        out.push_back(std::move(alternative));
    }
}

std::optional<std::size_t> match_phrase(const PhraseAlternative& alternative, std::span<const std::string> words,
                                        std::size_t at)
{
    for (std::size_t k = 0; k < alternative.words.size(); ++k)
        if (at + k >= words.size() || words[at + k] != alternative.words[k])
            return std::nullopt;
    const std::size_t after = at + alternative.words.size();
    if (!alternative.tail)
        return after;
    return (*alternative.tail)(words, after);
}

std::vector<std::string> reordered_phrase_texts(std::string_view prefix,
                                                std::span<const std::pair<std::string, std::string>> pairs,
                                                bool drop_second)
{
    std::vector<std::string> out;
    for (const auto& [first, second] : pairs) {
        std::string text(prefix);
        if (!drop_second) {
            text += ' ';
            text += second;
        }
        text += ' ';
        text += first;
        out.push_back(std::move(text));
    }
    return out;
}

std::vector<ThereAgreement> there_agreement(std::span<const std::string> words)
{
    // The singular phrases are wrong before a plural, the plural ones before a single thing.
    static const std::vector<PhraseAlternative> alternatives = [] {
        auto before_plural = std::make_shared<const PhraseTail>(plural_follows);
        auto before_single = std::make_shared<const PhraseTail>(single_follows);
        std::vector<PhraseAlternative> out;
        there_phrase_alternatives(kTherePhrases, before_plural, before_single, out);
        return out;
    }();
    std::vector<ThereAgreement> found;
    for (std::size_t at = 0; at + 1 < words.size(); ++at) {
        for (std::size_t k = 0; k < alternatives.size(); ++k) {
            if (!match_phrase(alternatives[k], words, at))
                continue;
            TherePhrase right = kTherePhrases[k];
            right.plural = right.plural ? 0 : 1;
            const std::size_t verb = kTherePhrases[k].question_order ? at : at + 1;
            found.push_back({at, at + 1, verb, there_phrase_verb(right)});
            break;
        }
    }
    return found;
}

}
