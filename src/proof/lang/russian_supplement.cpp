/*
 * Answers whether a word is a form of an entry in a word list embedded in the program. The first
 * query walks the list line by line, expands each base under its tag into full forms, and stores
 * them lower-cased in two sets, one for entries written with a capital and one for the rest. Later
 * queries are hash lookups in those sets. The paradigm functions append to one output vector and
 * cut endings by UTF-8 byte length, so a base must be known to have its ending before it is cut.
 */
#include "proof/lang/russian_supplement.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"

#include <initializer_list>
#include <unordered_set>

extern "C" {
extern const char calvera_russian_supplement_start[];
extern const char calvera_russian_supplement_end[];
}

namespace calvera::proof {
namespace {

using Endings = std::initializer_list<std::string_view>;

void append(std::vector<std::string>& out, std::string_view stem, Endings endings)
{
    for (const std::string_view ending : endings)
        out.push_back(std::string(stem).append(ending));
}

// Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the lead byte of the last
// character and decodes there. Empty text gives 0, which is in none of the letter sets below, so
// an empty stem is treated as an ordinary one.
char32_t last_letter(std::string_view text)
{
    if (text.empty())
        return 0;
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return base::utf8::decode(text, at).scalar;
}

bool is_one_of(char32_t c, std::u32string_view letters) { return letters.find(c) != std::u32string_view::npos; }

// After these letters Russian spelling writes и, never ы.
bool takes_i(char32_t c) { return is_one_of(c, U"гжкхчшщ"); }
bool is_hushing(char32_t c) { return is_one_of(c, U"жчшщ"); }
bool is_hushing_or_ts(char32_t c) { return is_one_of(c, U"жцчшщ"); }

// Removes by byte length without comparing, so the caller must already know that `base` ends with
// `ending`.
std::string_view cut(std::string_view base, std::string_view ending) { return base.substr(0, base.size() - ending.size()); }

// The last letter picks the plural endings: "кэшбэк" ends in к and gives "кэшбэки" and "кэшбэков".
// A base in ц is not hushing, so it keeps "ы" and "ов" but still gains "ем".
void masculine(std::vector<std::string>& out, std::string_view base)
{
    const char32_t last = last_letter(base);
    const std::string_view plural = takes_i(last) ? "и" : "ы";
    const std::string_view genitive_plural = is_hushing(last) ? "ей" : "ов";
    append(out, base, {"", "а", "у", "ом", "е", plural, genitive_plural, "ам", "ами", "ах"});
    // The unstressed instrumental after a hushing consonant or ц.
    if (is_hushing_or_ts(last))
        append(out, base, {"ем"});
}

// `stem` comes without its final а. The empty ending makes the bare stem a form, the genitive
// plural: "ипотека" arrives as "ипотек".
void feminine(std::vector<std::string>& out, std::string_view stem)
{
    const char32_t last = last_letter(stem);
    append(out, stem, {"а", takes_i(last) ? "и" : "ы", "е", "у", "ой", "ою", "", "ам", "ами", "ах"});
    if (is_hushing_or_ts(last))
        append(out, stem, {"ей", "ею"});
}

// `base` must end in one of the two-letter endings of fits_adjective; four bytes are removed
// without a further test, so "новый" leaves "нов".
void adjective(std::vector<std::string>& out, std::string_view base)
{
    const std::string_view stem = base.substr(0, base.size() - std::string_view("ый").size());
    if (!base.ends_with("ий")) {
        append(out, stem, {"ого", "ому", "ым", "ом", "ая", "ой", "ую", "ое", "ые", "ых", "ыми"});
        // The list above has no "ый", so the base itself supplies that form; for a base in "ой"
        // this is a duplicate, which the sets absorb.
        out.emplace_back(base);
        return;
    }
    // The letter before "ий" selects one of three patterns: "гибкий" gives "гибкого" and "гибкая",
    // "общий" gives "общего" and "общая", "синий" gives "синего" and "синяя".
    const char32_t last = last_letter(stem);
    if (is_one_of(last, U"гкх"))
        append(out, stem, {"ий", "ого", "ому", "им", "ом", "ая", "ой", "ую", "ое", "ие", "их", "ими"});
    else if (is_hushing(last))
        append(out, stem, {"ий", "его", "ему", "им", "ем", "ая", "ей", "ую", "ее", "ие", "их", "ими"});
    else
        append(out, stem, {"ий", "его", "ему", "им", "ем", "яя", "ей", "юю", "ее", "ие", "их", "ими"});
}

bool fits_adjective(std::string_view base)
{
    return base.ends_with("ый") || base.ends_with("ой") || base.ends_with("ий");
}

// `stem` is the infinitive without "овать": "бронировать" arrives as "бронир" and gives "бронирую"
// and "бронировал".
void verb_in_ovat(std::vector<std::string>& out, std::string_view stem)
{
    append(out, stem, {"овать", "ую",     "уешь",   "ует",    "уем",    "уете",    "уют",      "овал",    "овала",
                       "овало", "овали",  "уя",     "уй",     "уйте",   "уется",   "уются",    "уюсь",    "уешься",
                       "уемся", "уетесь", "овался", "овалась", "овалось", "овались", "оваться", "овав",    "овавшись"});
    // Participles decline as adjectives. In the reflexive ones "ся" stands after the case ending,
    // so it is taken off, the rest is declined, and it is put back on every form: "бронирующийся"
    // gives "бронирующего" and then "бронирующегося".
    for (const std::string_view ending : {"уемый", "ованный", "ующий", "овавший", "ующийся", "овавшийся"}) {
        const std::string participle = std::string(stem).append(ending);
        if (participle.ends_with("ся")) {
            std::vector<std::string> forms;
            adjective(forms, cut(participle, "ся"));
            for (std::string& form : forms)
                out.push_back(form.append("ся"));
        } else {
            adjective(out, participle);
        }
    }
    append(out, stem, {"ован", "ована", "овано", "ованы"});
}

std::string_view trimmed(std::string_view text) { return base::trim_whitespace(text); }

// Both sets hold lower-cased forms, so one lower-cased key serves for both lookups.
struct RussianSupplement {
    std::unordered_set<std::string> words;
    std::unordered_set<std::string> names;  // forms of entries written with a capital
};

bool starts_with_capital(std::string_view word)
{
    return !word.empty() && is_upper_letter(base::utf8::decode(word, 0).scalar);
}

RussianSupplement build_russian_supplement()
{
    RussianSupplement out;
    // The list's length comes from the distance between the two symbols, so it needs no
    // terminating zero.
    std::string_view list(calvera_russian_supplement_start,
                          static_cast<std::size_t>(calvera_russian_supplement_end - calvera_russian_supplement_start));
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        const std::string_view line = trimmed(list.substr(0, end));
        // A last line without a newline is still read: `end` is then npos, the line is the whole
        // rest, and the list becomes empty.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string_view base = trimmed(line.substr(0, tab));
        const std::string_view tag = tab == std::string_view::npos ? std::string_view() : trimmed(line.substr(tab + 1));
        // The capital of the base decides for all of its forms, including those written out after
        // "=".
        auto& set = starts_with_capital(base) ? out.names : out.words;
        for (const std::string& form : expand_russian_paradigm(base, tag))
            set.insert(base::unicode_lower(form));
    }
    return out;
}

const RussianSupplement& supplement()
{
    // Built by the first caller; the language makes threads that arrive meanwhile wait for the
    // finished sets.
    static const RussianSupplement built = build_russian_supplement();
    return built;
}

}

std::vector<std::string> expand_russian_paradigm(std::string_view base, std::string_view tag)
{
    std::vector<std::string> out;
    // Forms written out by hand, parted by spaces or tabs, with the base added last: base "a" with
    // tag "=b c" gives b, c, a.
    if (tag.starts_with('=')) {
        std::string_view rest = tag.substr(1);
        while (!rest.empty()) {
            const std::size_t start = rest.find_first_not_of(" \t");
            if (start == std::string_view::npos)
                break;
            rest.remove_prefix(start);
            const std::size_t end = rest.find_first_of(" \t");
            out.emplace_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
        out.emplace_back(base);
        return out;
    }
    // Apart from "m", each tag is tested together with the ending it needs, which makes the cut
    // valid; a mismatch falls through to the base alone.
    if (tag == "m")
        masculine(out, base);
    else if (tag == "f" && base.ends_with("а"))
        feminine(out, cut(base, "а"));
    else if (tag == "fs" && base.ends_with("ь"))
        append(out, cut(base, "ь"), {"ь", "и", "ью", "ей", "ям", "ями", "ях"});
    else if (tag == "no" && base.ends_with("о"))
        append(out, cut(base, "о"), {"о", "а", "у", "ом", "е", "", "ам", "ами", "ах"});
    else if (tag == "fia" && base.ends_with("ия"))
        append(out, cut(base, "ия"), {"ия", "ии", "ию", "ией", "иею", "ий", "иям", "иями", "иях"});
    else if (tag == "nie" && base.ends_with("ие"))
        append(out, cut(base, "ие"), {"ие", "ия", "ию", "ием", "ии", "ий", "иям", "иями", "иях"});
    else if (tag == "adj" && fits_adjective(base))
        adjective(out, base);
    else if (tag == "ovat" && base.ends_with("овать"))
        verb_in_ovat(out, cut(base, "овать"));
    else
        out.emplace_back(base);
    return out;
}

bool russian_supplement_knows(std::string_view word)
{
    if (word.empty())
        return false;
    const RussianSupplement& known = supplement();
    const std::string lower = base::unicode_lower(word);
    if (known.words.contains(lower))
        return true;
    // Only the first letter has to be a capital, so a name in full capitals is accepted as well.
    return starts_with_capital(word) && known.names.contains(lower);
}

}
