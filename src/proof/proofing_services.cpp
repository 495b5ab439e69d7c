/*
 * Fetches English spelling suggestions from the Hunspell engine's stored answers and trims words
 * at their edges for callers. Text is walked by decoded character, so a cut never falls inside a
 * valid multi-byte one. The trimmers differ only in which characters they keep and from which end
 * they cut, and they return views into the caller's text, which must outlive them.
 */
#include "proof/proofing_services.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"

#include <algorithm>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Letters and numbers as Unicode has them, ASCII included.
bool is_alnum(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || is_letter(c) || is_number_char(c); }

// The zero-width non-joiner and joiner, and the left-to-right and right-to-left marks.
bool is_joiner(char32_t c) { return c >= 0x200C && c <= 0x200F; }

bool is_arabic_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

// Cuts up to the first kept character; if there is none, the view is empty.
template <typename Keep>
std::string_view trim_front(std::string_view text, Keep keep)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto d = utf8::decode(text, at);
        if (keep(d.scalar))
            break;
        at += d.length;
    }
    return text.substr(at);
}

// Walks forward and remembers where the last kept character ended, so unwanted characters in the
// middle stay: "a+b)." becomes "a+b" when letters are kept.
template <typename Keep>
std::string_view trim_back(std::string_view text, Keep keep)
{
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto d = utf8::decode(text, at);
        at += d.length;
        if (keep(d.scalar))
            end = at;
    }
    return text.substr(0, end);
}

template <typename Keep>
std::string_view trim_both(std::string_view text, Keep keep)
{
    return trim_back(trim_front(text, keep), keep);
}

}

// Accepts letters and ASCII apostrophes, the latter not in first place. A digit, a hyphen, a
// typographic apostrophe or invalid UTF-8 refuses the whole word. The length limit counts
// characters, not bytes.
bool is_hunspell_query_word(std::string_view word)
{
    if (word.empty() || word.front() == '\'')
        return false;
    std::size_t chars = 0;
    bool letter = false;
    for (std::size_t at = 0; at < word.size();) {
        const auto d = utf8::decode(word, at);
        if (!d.valid)
            return false;
        const bool is_word_letter = is_ascii_letter(d.scalar) || (d.scalar >= 0xAA && is_letter(d.scalar));
        if (!is_word_letter && d.scalar != '\'')
            return false;
        letter = letter || is_word_letter;
        if (++chars > kMaxQueryWordChars)
            return false;
        at += d.length;
    }
    return letter;
}

// No value means there is no answer to give now: the engine is not ready, the word cannot be
// asked, or its verdict is still to come. An empty list means the word is correct or has no
// suggestions to return.
std::optional<std::vector<std::string>> english_hunspell_suggestions(std::string_view word, std::size_t max)
{
    const auto engine = hunspell::hunspell_engine_for("en");
    if (!engine || hunspell::hunspell_engine_state(*engine) != hunspell::EngineState::Ready)
        return std::nullopt;
    std::string query(word);
    // The typographic apostrophe takes three bytes in UTF-8 and its replacement one, so the search
    // goes on one byte further. This must precede the query test, which accepts only the ASCII
    // form.
    for (auto at = query.find("\u2019"); at != std::string::npos; at = query.find("\u2019", at + 1))
        query.replace(at, 3, "'");
    if (!is_hunspell_query_word(query))
        return std::nullopt;
    // Its verdict is not wanted here: asking queues the word when no answer is there yet.
    (void)hunspell::hunspell_check_word(*engine, query);
    const auto answer = hunspell::hunspell_cached_answer(*engine, query);
    if (!answer)
        return std::nullopt;
    if (answer->verdict == hunspell::Verdict::Correct)
        return std::vector<std::string>{};
    std::vector<std::string> out = answer->suggestions;
    // The list's own size is among the limits, so resizing can only shorten it, never pad it with
    // empty strings.
    out.resize(std::min({out.size(), max, kMaxEnglishHunspellSuggestions}));
    return out;
}

std::string_view trim_word_edges_apostrophe(std::string_view text)
{
    return trim_both(text, [](char32_t c) { return is_alnum(c) || c == '\''; });
}

std::string_view trim_word_edges(std::string_view text)
{
    return trim_both(text, [](char32_t c) { return is_alnum(c) || c == '\'' || c == 0x2019; });
}

std::string_view trim_word_edges_hyphen(std::string_view text)
{
    return trim_both(text, [](char32_t c) { return is_alnum(c) || c == '-'; });
}

std::string_view trim_end_space_and_joiners(std::string_view text)
{
    return trim_back(text, [](char32_t c) { return !(base::is_unicode_whitespace(c) || is_joiner(c)); });
}

// Digits are cut along with punctuation, so "word12" becomes "word". Joiners at the end stay,
// unlike in trim_end_to_arabic_letter, which removes them but keeps the vowel marks.
std::string_view trim_end_to_arabic_word(std::string_view text)
{
    return trim_back(text, [](char32_t c) {
        return is_ascii_letter(c) || (c >= 0xAA && is_letter(c)) || is_arabic_mark(c) || is_joiner(c);
    });
}

std::string_view trim_end_to_arabic_letter(std::string_view text)
{
    return trim_back(text, [](char32_t c) { return is_ascii_letter(c) || (c >= 0xAA && is_letter(c)) || is_arabic_mark(c); });
}

}
