#include "proof/script_language.h"

#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/paragraph_proofing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <set>

namespace calvera::proof {

namespace {

// Matches the session option's default, which sets it before the first pass anyway.
std::atomic<bool> g_detect{true};

constexpr std::string_view kArabicTag = "ar";
constexpr std::string_view kEnglishTag = "en-US";
constexpr std::string_view kPersianTag = "fa";

constexpr std::array<char32_t, 12> kPersianUrduLetters{0x0679, 0x067E, 0x0686, 0x0688, 0x0691, 0x0698,
                                                       0x06A9, 0x06AF, 0x06BA, 0x06BE, 0x06CC, 0x06D2};
constexpr std::array<char32_t, 6> kPersianMarkers{0x067E, 0x0686, 0x0698, 0x06A9, 0x06AF, 0x06CC};
constexpr std::array<std::string_view, 17> kPersianFunctionWords{
    "این", "آن", "است", "هست", "نیست", "را", "می", "شود", "شد", "برای", "با", "که", "از", "من", "ما", "شما", "آنها"};

bool is_plain_arabic_letter(char32_t c) { return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A); }

bool is_arabic_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_sentence_delimiter(char32_t c)
{
    return c == 0x0A || c == '!' || c == '"' || c == '.' || c == '?' || c == 0xAB || c == 0xBB || c == 0x061F
           || c == 0x201C || c == 0x201D;
}

template <std::size_t N>
bool one_of(const std::array<char32_t, N>& set, char32_t c)
{
    return std::find(set.begin(), set.end(), c) != set.end();
}

}

bool automatic_language_detection() { return g_detect.load(std::memory_order_relaxed); }

void set_automatic_language_detection(bool on) { g_detect.store(on, std::memory_order_relaxed); }

std::string guess_arabic_script_language(std::string_view word, std::string_view lang)
{
    const std::string code = proof_language_of(lang);
    if ((code != "ar" && code != "en") || word.empty())
        return std::string(lang);
    const std::vector<TextChar> chars = text_chars(word);
    if (std::any_of(chars.begin(), chars.end(), [](const TextChar& t) { return one_of(kPersianUrduLetters, t.c); }))
        return std::string(lang);
    for (const TextChar& t : chars) {
        if (!is_ascii_letter(t.c) && !(t.c >= 0xAA && is_letter(t.c) && !is_arabic_mark(t.c)))
            continue;
        if (is_plain_arabic_letter(t.c))
            return code == "ar" ? std::string(lang) : std::string(kArabicTag);
        if (is_ascii_letter(t.c) && code == "ar")
            return std::string(kEnglishTag);
        return std::string(lang);
    }
    return std::string(lang);
}

std::string language_at(std::string_view text, std::size_t pos, std::string_view lang)
{
    const std::string code = proof_language_of(lang);
    if ((code != "ar" && code != "en") || text.empty())
        return std::string(lang);
    if (pos != 0 && (pos >= text.size() || !base::utf8::is_char_boundary(text, pos)))
        return std::string(lang);
    std::size_t from = pos < 512 ? 0 : pos - 512;
    while (from < text.size() && !base::utf8::is_char_boundary(text, from))
        ++from;
    std::size_t to = std::min(text.size(), pos + 512);
    to = base::utf8::floor_boundary(text, to);

    std::size_t sentence_start = from;
    std::size_t sentence_end = to;
    for (std::size_t at = from; at < pos;) {
        const auto d = base::utf8::decode(text, at);
        at += d.length;
        if (is_sentence_delimiter(d.scalar))
            sentence_start = at;
    }
    for (std::size_t at = pos; at < to;) {
        const auto d = base::utf8::decode(text, at);
        if (is_sentence_delimiter(d.scalar)) {
            sentence_end = at;
            break;
        }
        at += d.length;
    }
    const std::string_view sentence = text.substr(sentence_start, sentence_end - sentence_start);
    const std::vector<TextChar> chars = text_chars(sentence);
    std::size_t markers = 0;
    std::size_t digits = 0;
    for (const TextChar& t : chars) {
        markers += one_of(kPersianMarkers, t.c) ? 1 : 0;
        digits += t.c >= 0x06F0 && t.c <= 0x06F9 ? 1 : 0;
    }
    if (markers != 0 || digits != 0) {
        std::set<std::string_view> found;
        std::size_t k = 0;
        while (k < chars.size()) {
            auto in_word = [](char32_t c) { return is_ascii_letter(c) || (c >= 0xAA && is_letter(c)) || c == 0x200C; };
            if (!in_word(chars[k].c)) {
                ++k;
                continue;
            }
            std::size_t e = k;
            while (e < chars.size() && in_word(chars[e].c))
                ++e;
            const std::size_t word_end = e < chars.size() ? chars[e].at : sentence.size();
            const std::string_view w = sentence.substr(chars[k].at, word_end - chars[k].at);
            if (std::find(kPersianFunctionWords.begin(), kPersianFunctionWords.end(), w) != kPersianFunctionWords.end())
                found.insert(w);
            k = e;
        }
        if (markers >= 1 && (found.size() >= 2 || (found.size() == 1 && (markers >= 2 || digits >= 2))))
            return std::string(kPersianTag);
    }
    std::size_t start = pos;
    while (start < text.size()) {
        const auto d = base::utf8::decode(text, start);
        if (!base::is_unicode_whitespace(d.scalar))
            break;
        start += d.length;
    }
    std::size_t end = start;
    while (end < text.size()) {
        const auto d = base::utf8::decode(text, end);
        if (base::is_unicode_whitespace(d.scalar))
            break;
        end += d.length;
    }
    return guess_arabic_script_language(text.substr(start, end - start), lang);
}

}
