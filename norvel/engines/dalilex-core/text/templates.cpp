/*
 * Expands the pattern notation of the dictionary into Arabic text and makes smaller rewrites on
 * coded or plain strings. `apply_root_to_template` does the expansion for both `fill_template` and
 * `template_bare_form`. `match_template` goes the other way and reads root letters out of a word;
 * it treats mark codes as literal letters, so it suits templates in bare form.
 */
#include "engines/dalilex-core/text/templates.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

namespace calvera::dalilex::text {

namespace {

char32_t code_mark(char32_t c)
{
    // Folds lower case only. The backtick lies just below 'a' and the tilde above 'z', so both
    // shadda codes pass through unchanged.
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    switch (c) {
    case 'A': return kKasra;
    case 'E': return kDamma;
    case 'Q': return kFatha;
    case 'S': return kKasratan;
    case 'W': return kFathatan;
    case 'X': return kSukun;
    case U'`':
    case U'~': return kShadda;
    default: return 0;
    }
}

}

std::string apply_root_to_template(std::string_view templ, std::u32string_view root)
{
    std::string out;
    out.reserve(templ.size() * 2);
    std::size_t i = 0;
    while (i < templ.size()) {
        const auto d = base::utf8::decode(templ, i);
        const char32_t c = d.scalar;
        // A digit beyond the length of the root writes nothing, but the marks after it are still
        // written and then fall on the letter before. With كتب, 1Q2Q3Q gives كَتَبَ.
        if (c >= '1' && c <= '5') {
            const std::size_t slot = c - '1';
            if (slot < root.size())
                append_char(out, root[slot]);
        } else if (const char32_t mark = code_mark(c); mark != 0) {
            append_char(out, mark);
        } else {
            out.append(templ.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

std::string fill_template(std::string_view templ, std::string_view root)
{
    return apply_root_to_template(templ, to_chars(root));
}

// With the digits themselves as the root each slot writes itself, so the codes turn into marks
// that can be stripped while the slots remain.
std::string template_bare_form(std::string_view templ) { return strip_diacritics(apply_root_to_template(templ, U"12345")); }

// Going byte by byte is enough, since no byte of a multi-byte UTF-8 character equals an ASCII
// code.
std::string keep_shadda_codes(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '`' || c == '~')
            out.push_back(c);
    }
    return out;
}

// Turns tanween into the single vowel of a diptote, whether written as a mark or as a code.
// Kasratan becomes fatha, not kasra, because an indefinite diptote takes fatha in the genitive.
// Codes keep their case.
std::string diptote_vowels(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = base::utf8::decode(text, i);
        switch (d.scalar) {
        case kFathatan:
        case kKasratan: append_char(out, kFatha); break;
        case kDammatan: append_char(out, kDamma); break;
        case 'S':
        case 'W': out.push_back('Q'); break;
        case 's':
        case 'w': out.push_back('q'); break;
        default: out.append(text.substr(i, d.length)); break;
        }
        i += d.length;
    }
    return out;
}

std::string normalize_root(std::string_view root, std::int64_t type_id, std::int64_t present_id, bool rule_draft)
{
    std::u32string letters = to_chars(root);
    if (rule_draft) {
        for (auto& c : letters) {
            if (c == 0x0622)
                c = 0x0623;
        }
        if (letters.size() == 4 && (letters[3] == 0x0649 || letters[3] == 0x0627)) {
            letters[3] = 0x064A;
            // A four-letter root is finished here; the type and present ids matter only for three
            // letters.
            return from_chars(letters);
        }
    }
    if (letters.size() == 3 && (letters[2] == 0x0649 || letters[2] == 0x0627)) {
        // These types take waw whatever the final letter and win over `present_id`. Otherwise the
        // spelling decides only when `present_id` is 1: دعا then gives دعو, but with another id it
        // gives دعي.
        if (type_id == 21 || type_id == 22 || type_id == 23)
            letters[2] = 0x0648;
        else if (present_id == 1)
            letters[2] = letters[2] == 0x0627 ? 0x0648 : 0x064A;
        else
            letters[2] = 0x064A;
    }
    return from_chars(letters);
}

// Adds a vowel after each listed letter without looking at marks already there, so the text should
// come in bare: وب gives وَبِ.
std::string vocalize_proclitics(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = base::utf8::decode(text, i);
        out.append(text.substr(i, d.length));
        switch (d.scalar) {
        case 0x0628:
        case 0x0644: append_char(out, kKasra); break;
        case 0x0641:
        case 0x0643:
        case 0x0648: append_char(out, kFatha); break;
        default: break;
        }
        i += d.length;
    }
    return out;
}

std::optional<std::map<unsigned, char32_t>> match_template(std::string_view templ, std::string_view word)
{
    const std::u32string t = to_chars(templ);
    const std::u32string w = to_chars(word);
    if (t.size() != w.size())
        return std::nullopt;
    std::map<unsigned, char32_t> slots;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] >= '1' && t[i] <= '5') {
            const unsigned slot = static_cast<unsigned>(t[i] - '1');
            const auto [it, inserted] = slots.emplace(slot, w[i]);
            // A digit that occurs twice must meet the same letter both times: 122 fits ردد but not
            // كتب. A template without digits that equals the word gives an empty map, which is
            // still a match.
            if (!inserted && it->second != w[i])
                return std::nullopt;
        } else if (t[i] != w[i]) {
            return std::nullopt;
        }
    }
    return slots;
}

}
