/*
 * Text scans that take their word lists, messages and language tag from the caller, with the small
 * character and word tests they rest on. The word tests decode UTF-8 to scalars through chars32,
 * while findings carry byte offsets into the text passed in. Each scan appends to the caller's
 * list without sorting it or looking at what is already there, so findings of different scans may
 * overlap and the caller puts them in order.
 */
#include "proof/lang/grammar_scan.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"

#include <algorithm>

namespace calvera::proof::detail {

bool is_space_char(char32_t c) { return base::is_unicode_whitespace(c); }

bool is_apostrophe(char32_t c) { return c == '\'' || c == 0x2019; }

bool letters_only(std::string_view word)
{
    const std::u32string chars = chars32(word);
    return !chars.empty() && std::all_of(chars.begin(), chars.end(), is_letter);
}

bool lower_letters_only(std::string_view word)
{
    // An empty word fails, as in letters_only, so a caller can pass the rest of a split word
    // without first checking that anything is left.
    const std::u32string chars = chars32(word);
    return !chars.empty()
        && std::all_of(chars.begin(), chars.end(), [](char32_t c) { return is_letter(c) && is_lower_letter(c); });
}

bool in_list(std::string_view word, std::span<const std::string_view> list)
{
    // The comparison is exact, so callers lower-case the word first when the list should match in
    // any case.
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string lowered(std::string_view text) { return base::unicode_lower(text); }

std::u32string chars32(std::string_view text)
{
    std::u32string out;
    // Stepping by the decoded length gives one entry per scalar; "è!" yields two entries from
    // three bytes, so indexes into the result are not byte offsets.
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
    return out;
}

std::string capitalize_first_letter(std::string_view word)
{
    if (word.empty())
        return {};
    const auto d = base::utf8::decode(word, 0);
    return upper_char(d.scalar) + std::string(word.substr(d.length));
}

bool roman_numeral(std::string_view word)
{
    // The order of the numerals is not checked: "IIX" passes, while lower-case "xii" does not.
    return !word.empty()
        && std::all_of(word.begin(), word.end(), [](char c) { return std::string_view("CDILMVX").contains(c); });
}

GrammarFinding make_finding(std::string message, std::uint64_t start, std::uint64_t end,
                            std::vector<std::string> suggestions, std::string_view lang)
{
    return {std::move(message), std::move(suggestions), start, end, std::string(lang), FindingKind::Grammar};
}

void repeated_words(std::string_view text, const std::vector<WordSpan>& words,
    std::span<const std::string_view> repeatable, std::string_view prefix, std::string_view open_quote,
    std::string_view close_quote, std::string_view lang, std::vector<GrammarFinding>& out)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const WordSpan a = words[i], b = words[i + 1];
        const std::string_view gap = text.substr(a.end, b.start - a.end);
        const std::u32string gap_chars = chars32(gap);
        if (gap_chars.empty() || !std::all_of(gap_chars.begin(), gap_chars.end(), is_space_char))
            continue;
        const std::string_view w1 = text.substr(a.start, a.end - a.start);
        const std::string_view w2 = text.substr(b.start, b.end - b.start);
        if (!letters_only(w1))
            continue;
        const std::string l1 = lowered(w1);
        if (l1 != lowered(w2) || in_list(l1, repeatable))
            continue;
        // The finding spans both words and offers the first, so "La la" becomes "La" and keeps its
        // capital. A word written three times gives two findings that share the middle one.
        out.push_back(
            make_finding(std::string(prefix) + std::string(open_quote) + std::string(w2) + std::string(close_quote),
                a.start, b.end, { std::string(w1) }, lang));
    }
}

void space_before_punctuation(std::string_view text, std::u32string_view extra_after_mark, std::string_view message,
                              std::string_view lang, std::vector<GrammarFinding>& out)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' || i + 1 >= text.size())
            continue;
        const auto p = base::utf8::decode(text, i + 1);
        const std::size_t q_at = i + 1 + p.length;
        const char32_t q = q_at < text.size() ? base::utf8::decode(text, q_at).scalar : 0;
        const bool has_q = q_at < text.size();
        bool report = false;
        switch (p.scalar) {
        case ',': report = true; break;
        // A stop that begins a number or a run of stops may follow a space, as in " .5" and "
        // ...".
        case '.': report = !(has_q && (q == '.' || (q >= '0' && q <= '9'))); break;
        case ';': report = !(has_q && std::u32string_view(U"()-DP").contains(q)); break;
        case '!':
        case ':':
        case '?':
            // These marks are reported at the end of the text or before whitespace, a closing
            // quote, another ! or ?, or a character the caller adds; " :x" is left alone.
            report = !has_q || is_space_char(q) || std::u32string_view(U"!\"?\u201D\u2019").contains(q) ||
                     extra_after_mark.contains(q);
            break;
        default: break;
        }
        if (report)
            out.push_back(
                make_finding(std::string(message), i, q_at, { std::string(text.substr(i + 1, p.length)) }, lang));
    }
}

void double_spaces(
    std::string_view text, std::string_view message, std::string_view lang, std::vector<GrammarFinding>& out)
{
    for (std::size_t at = text.find("  "); at != std::string_view::npos; at = text.find("  ", at + 2)) {
        // A longer run is reported once, at its first two spaces: with four, the search resumes at
        // the third, finds a space before it and skips the pair.
        if (at > 0 && text[at - 1] == ' ')
            continue;
        out.push_back(make_finding(std::string(message), at, at + 2, {" "}, lang));
    }
}

}
