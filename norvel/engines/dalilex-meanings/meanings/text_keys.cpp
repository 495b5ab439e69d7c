#include "engines/dalilex-meanings/meanings/text_keys.h"

#include "base/sha256.h"
#include "base/utf8.h"
#include "json/writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace calvera::dalilex::meanings {

namespace {

std::u32string decode(std::string_view text)
{
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        out.push_back(d.scalar);
        at += d.length;
    }
    return out;
}

std::string encode(std::u32string_view chars)
{
    std::string out;
    for (char32_t c : chars)
        base::utf8::append(out, c);
    return out;
}

// The combining classes of the Unicode Character Database for the Arabic block.
unsigned combining_class(char32_t c)
{
    if (c >= 0x0618 && c <= 0x061A)
        return 30 + (c - 0x0618);
    if (c >= 0x064B && c <= 0x0652)
        return c - 0x0630;
    switch (c) {
    case 0x0655:
    case 0x0656:
    case 0x065C:
    case 0x065F:
    case 0x06E3:
    case 0x06EA:
    case 0x06ED: return 220;
    case 0x0670: return 35;
    default: return is_arabic_mark(c) ? 230 : 0;
    }
}

struct Composition {
    char32_t composed;
    char32_t base;
    char32_t mark;
};
constexpr std::array<Composition, 8> kCompositions{{
    {0x0622, 0x0627, 0x0653},
    {0x0623, 0x0627, 0x0654},
    {0x0624, 0x0648, 0x0654},
    {0x0625, 0x0627, 0x0655},
    {0x0626, 0x064A, 0x0654},
    {0x06C0, 0x06D5, 0x0654},
    {0x06C2, 0x06C1, 0x0654},
    {0x06D3, 0x06D2, 0x0654},
}};

bool is_case_vowel(char32_t c) { return (c >= 0x064B && c <= 0x0650) || c == 0x0652; }

bool is_white_space(char32_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}

bool is_arabic_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
           (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED);
}

std::string arabic_nfc(std::string_view text)
{
    const std::u32string chars = decode(text);
    if (std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x80 && (c < 0x0600 || c > 0x06FF); }))
        return std::string(text);
    std::u32string d;
    d.reserve(chars.size() + 4);
    for (char32_t c : chars) {
        const auto found = std::find_if(kCompositions.begin(), kCompositions.end(), [&](const Composition& k) { return k.composed == c; });
        if (found != kCompositions.end()) {
            d.push_back(found->base);
            d.push_back(found->mark);
        } else {
            d.push_back(c);
        }
    }
    for (std::size_t i = 0; i < d.size();) {
        if (combining_class(d[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < d.size() && combining_class(d[j]) != 0)
            ++j;
        std::stable_sort(d.begin() + static_cast<std::ptrdiff_t>(i), d.begin() + static_cast<std::ptrdiff_t>(j),
                         [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); });
        i = j;
    }
    // UAX #15 composition: a mark joins the last starter unless a mark of the same or a higher
    // class stands between them.
    std::u32string out;
    std::optional<std::size_t> starter;
    unsigned last_class = 0;
    for (char32_t c : d) {
        const unsigned cc = combining_class(c);
        if (starter && (out.size() == *starter + 1 || (last_class != 0 && last_class < cc))) {
            const auto found = std::find_if(kCompositions.begin(), kCompositions.end(),
                                            [&](const Composition& k) { return k.base == out[*starter] && k.mark == c; });
            if (found != kCompositions.end() && cc != 0) {
                out[*starter] = found->composed;
                continue;
            }
        }
        if (cc == 0) {
            starter = out.size();
            last_class = 0;
        } else {
            last_class = cc;
        }
        out.push_back(c);
    }
    return encode(out);
}

std::string headword_key(std::string_view text)
{
    const std::u32string chars = decode(arabic_nfc(text));
    std::vector<std::u32string> clusters;
    for (char32_t c : chars) {
        if (c == 0x0640)
            continue;
        if (!is_arabic_mark(c) || clusters.empty())
            clusters.emplace_back();
        clusters.back().push_back(c);
    }
    if (clusters.empty())
        return {};
    std::erase(clusters.front(), U'\u0651');
    auto& last = clusters.back();
    if (std::any_of(last.begin(), last.end(), is_case_vowel))
        std::erase_if(last, is_case_vowel);
    std::u32string joined;
    for (const auto& c : clusters)
        joined += c;
    return encode(joined);
}

std::string gloss_key(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const auto outer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!out.empty() && outer(out.back()))
        out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && outer(out[start]))
        ++start;
    return out.substr(start);
}

std::string recipe_lexeme_id(std::string_view kind, std::string_view lemma, std::string_view root, std::string_view cell,
                             std::string_view source)
{
    std::string array = "[";
    bool first = true;
    for (std::string_view part : {kind, lemma, root, cell, source}) {
        if (!first)
            array += ',';
        first = false;
        json::append_quoted_string(array, arabic_nfc(part));
    }
    array += ']';
    base::Sha256 digest;
    digest.update(array.data(), array.size());
    return "lx_" + digest.finish_hex().substr(0, 16);
}

std::string recipe_explanation(std::string_view kind, std::string_view cell, std::string_view source, std::string_view id)
{
    return "readings-v1 lexeme_id recipe (" + std::string(kind) + ", lemma, root, " + std::string(cell) + ", " +
           std::string(source) + ") = " + std::string(id);
}

bool is_plain_token(std::string_view text)
{
    if (text.size() > 128)
        return false;
    for (char32_t c : decode(text)) {
        if (is_white_space(c) || c <= 0x001F || (c >= 0x007F && c <= 0x009F))
            return false;
    }
    return true;
}

bool meaning_pos_class(std::string_view pos)
{
    static constexpr std::string_view kClasses[] = {"noun",     "verb",      "masdar",     "adverb",      "pronoun",     "particle",
                                                    "relative", "adjective", "participle", "conjunction", "preposition", "demonstrative"};
    return std::find(std::begin(kClasses), std::end(kClasses), pos) != std::end(kClasses);
}

std::string mark_proclitic(std::string_view text)
{
    if (text.empty())
        return {};
    const auto first = base::utf8::decode(text, 0);
    if (std::u32string_view(U"\u0648\u0641\u0633\u0644\u0623").find(first.scalar) == std::u32string_view::npos)
        return std::string(text);
    return std::string(text.substr(0, first.length)) + "\u064E" + std::string(text.substr(first.length));
}

}
