/*
 * Builds the strings under which words from different sources are compared, plus the ids and
 * checks that go with them. Arabic text goes through arabic_nfc first, so headword_key and
 * recipe_lexeme_id work on the composed spelling. The functions share no state and can be called
 * in any order.
 */
#include "engines/dalilex-meanings/meanings/text_keys.h"

#include "base/sha256.h"
#include "base/utf8.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "json/writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace calvera::dalilex::meanings {

namespace {

// The range runs from fathatan to kasra, and sukun is added. Shadda, U+0651, lies between them and
// is left out, so a doubled last letter keeps its shadda in headword_key.
bool is_case_vowel(char32_t c) { return (c >= 0x064B && c <= 0x0650) || c == 0x0652; }

}

std::string arabic_nfc(std::string_view text)
{
    const std::u32string chars = text::to_chars(text);
    if (std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x80 && (c < 0x0600 || c > 0x06FF); }))
        return std::string(text);
    return text::normalize_arabic_marks(text);
}

std::string headword_key(std::string_view text)
{
    const std::u32string chars = text::to_chars(arabic_nfc(text));
    // A cluster is one letter with the marks after it, so the first and last letters can be edited
    // apart from the rest. A mark at the very start opens a cluster of its own.
    std::vector<std::u32string> clusters;
    for (char32_t c : chars) {
        // Tatweel only stretches the written line, so it must not make two keys differ.
        if (c == 0x0640)
            continue;
        if (!is_arabic_mark(c) || clusters.empty())
            clusters.emplace_back();
        clusters.back().push_back(c);
    }
    if (clusters.empty())
        return {};
    std::erase(clusters.front(), U'\u0651');
    // In a one-letter word this is also the front cluster. For كِتَابٌ it is ب with dammatan, and
    // the key becomes كِتَاب.
    auto& last = clusters.back();
    if (std::any_of(last.begin(), last.end(), is_case_vowel))
        std::erase_if(last, is_case_vowel);
    std::u32string joined;
    for (const auto& c : clusters)
        joined += c;
    return text::from_chars(joined);
}

std::string gloss_key(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged.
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
    // Both the order of the parts and their normalisation feed the digest, so changing either
    // gives other ids.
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
    // This counts bytes, not characters. An empty text passes the whole test.
    if (text.size() > 128)
        return false;
    for (char32_t c : text::to_chars(text)) {
        if (base::is_unicode_whitespace(c) || c <= 0x001F || (c >= 0x007F && c <= 0x009F))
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
