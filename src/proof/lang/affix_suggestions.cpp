/*
 * Proposes corrections for one misspelled word from a loaded Hunspell dictionary. The public
 * functions pick the tables of their language and hand over to suggest, which runs a series of
 * stages, from a wrong case through related letters, replacement pairs, splits and single-letter
 * edits to a scan of the dictionary. The stages put their texts into one CandidateSet, where the
 * known ones are kept with a cost, lower being better. At the end the candidates are sorted, given
 * the case of the typed word and cut to the limit. The set lives for one call and the tables are
 * constant, so calls share no changing state.
 */
#include "proof/lang/affix_suggestions.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;
using hunspell::AffixDictionary;
using hunspell::CaseShape;

// Longer words get no suggestions, which bounds the work of the later stages.
constexpr std::size_t kMaxWordChars = 40;
// Variants multiply quickly: 20 letters with one alternative each and up to 4 changes would give
// 20 + 190 + 1140 + 4845 = 6195 texts. Generation stops at this number.
constexpr std::size_t kMaxVariants = 4096;
// How many stems the dictionary scan keeps for expansion into their forms.
constexpr std::size_t kPoolSize = 48;

using Words = std::span<const std::string_view>;

// Words that are often run together with the next one. A split whose left side is listed here
// costs 12 rather than 18, and the left side may then be shorter than three letters.
constexpr std::array<std::string_view, 87> kItalianFunctionWords = {
    "a",     "e",     "è",     "di",    "da",    "in",    "con",   "su",    "per",   "tra",   "fra",   "che",
    "chi",   "cui",   "non",   "si",    "ci",    "vi",    "ne",    "più",   "meno",  "molto", "tanto", "come",
    "dove",  "quando", "mai",  "qui",   "qua",   "lì",    "là",    "ogni",  "altro", "tutto", "questo", "quello",
    "bene",  "male",  "anche", "ancora", "sempre", "già", "poi",   "ed",    "od",    "ad",    "un",    "uno",
    "una",   "il",    "lo",    "la",    "i",     "gli",   "le",    "del",   "al",    "dal",   "nel",   "sul",
    "col",   "pel",   "allo",  "dello", "nello", "sullo", "della", "alla",  "dalla", "nella", "sulla", "degli",
    "agli",  "dagli", "negli", "sugli", "delle", "alle",  "dalle", "nelle", "sulle", "dei",   "ai",    "dai",
    "nei",   "sui",   "coi",
};
// The same for the right side of a split: a listed word may follow any left side of three letters
// or more at cost 12.
constexpr std::array<std::string_view, 23> kItalianClitics = {
    "mi", "ti", "si", "ci", "vi", "ne", "lo", "la", "li", "le", "me", "te",
    "è",  "gli", "lui", "lei", "noi", "voi", "che", "loro", "cosa", "come", "dove",
};

constexpr std::array<std::string_view, 70> kPortugueseFunctionWords = {
    "a",      "o",       "e",       "é",        "de",      "do",     "da",       "dos",     "das",    "em",
    "no",     "na",      "nos",     "nas",      "por",     "para",   "com",      "sem",     "sob",    "sobre",
    "ao",     "aos",     "à",       "às",       "que",     "se",     "não",      "como",    "mas",    "mais",
    "já",     "até",     "entre",   "contra",   "perante", "desde",  "após",     "ante",    "durante", "mediante",
    "segundo", "conforme", "salvo", "fora",     "onde",    "quando", "bem",      "mal",     "pois",   "logo",
    "portanto", "porém", "todavia", "contudo",  "assim",   "tão",    "tanto",    "tudo",    "nada",   "algo",
    "cada",   "outro",   "mesmo",   "próprio",  "ainda",   "tampouco", "quase",  "talvez",  "nunca",  "sempre",
};
constexpr std::array<std::string_view, 27> kPortugueseClitics = {
    "o",  "a",   "me",  "te",  "se",  "os",  "as",   "ti",   "si",   "eu",   "tu",   "de",   "em",  "é",
    "lhe", "nos", "vos", "ele", "ela", "mim", "que", "lhes", "eles", "elas", "isso", "isto", "aquilo",
};

constexpr std::array<std::string_view, 36> kCroatianFunctionWords = {
    "a",  "ali", "i",  "ili", "da",  "do",  "od",  "na", "ne",  "ni",  "o",   "po",   "pod",  "pri",  "sa",   "s",   "se",  "su",
    "u",  "uz",  "za", "iz",  "je",  "će",  "bi",  "bih", "što", "koji", "koja", "koje", "kao", "kad", "dok", "bez", "pred", "nad",
};
constexpr std::array<std::string_view, 22> kCroatianClitics = {
    "i", "a", "u", "je", "su", "se", "ga", "mi", "ti", "mu", "ih", "im", "li", "bi", "na", "za", "od", "do", "joj", "će", "ću", "bih",
};

constexpr std::array<std::string_view, 43> kRussianFunctionWords = {
    "не", "ни", "в",  "во", "на", "с",  "со",  "к",   "ко",  "о",   "об",  "обо",    "от",    "ото",  "до",
    "из", "изо", "за", "по", "под", "над", "при", "про", "без", "для", "у",   "а",      "и",     "но",   "да",
    "же", "как", "так", "то", "что", "уже", "еще", "ещё", "все", "всё", "это", "потому", "чтобы",
};
// Needed next to the function words because prepositions also serve as verb prefixes; stage 4
// treats a split after one of them with more caution.
constexpr std::array<std::string_view, 24> kRussianPrepositions = {
    "в",  "с",  "к",  "о",  "у",  "во",  "на",  "со",  "ко",  "об",  "от",  "до",
    "из", "за", "по", "обо", "ото", "изо", "под", "над", "при", "про", "без", "для",
};
constexpr std::array<std::string_view, 6> kRussianParticles = {"ж", "б", "ли", "же", "бы", "что"};
// Used for Russian in place of the dictionary's own replacement list. Each pair works in one
// direction, so a confusion that goes both ways needs two entries, as "н" and "нн" have.
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kRussianReplacements = {{
    {"жы", "жи"},   {"шы", "ши"},   {"чя", "ча"},   {"щя", "ща"},   {"чю", "чу"},   {"щю", "щу"},   {"тся", "ться"},
    {"ться", "тся"}, {"сч", "щ"},   {"щ", "сч"},    {"нн", "н"},    {"н", "нн"},    {"сс", "с"},    {"с", "сс"},
    {"лл", "л"},    {"л", "лл"},    {"тт", "т"},    {"т", "тт"},    {"мм", "м"},    {"м", "мм"},    {"рр", "р"},
    {"р", "рр"},    {"ье", "ъе"},   {"ъе", "ье"},   {"раст", "рост"}, {"рост", "раст"}, {"лож", "лаг"}, {"лаг", "лож"},
    {"аст", "авст"}, {"уст", "увст"}, {"лнц", "лц"}, {"лц", "лнц"},  {"сн", "стн"},  {"стн", "сн"},  {"зн", "здн"},
    {"здн", "зн"},  {"ц", "тс"},    {"тс", "ц"},
}};
// A letter may stand in several groups. russian_confusable_letters joins them all, while
// russian_letter_class takes the first group that holds the letter, so the order of the groups and
// their first letters matter.
constexpr std::array<std::u32string_view, 12> kRussianLetterGroups = {
    U"её", U"оа", U"еия", U"зс", U"дт", U"бп", U"вф", U"гк", U"жш", U"ьъ", U"еэ", U"ыи",
};
// Stands in when the installed Croatian dictionary defines no letter groups of its own.
constexpr std::array<std::u32string_view, 4> kCroatianDefaultGroups = {U"cčć", U"dđ", U"sš", U"zž"};

constexpr std::array<std::string_view, 44> kPolishGluedWords = {
    "a",   "i",   "o",   "u",    "w",    "z",     "we",     "ze",  "na",  "po",  "do",   "od",   "za",  "co",  "to",
    "nie", "jak", "tak", "przy", "bez",  "pod",   "nad",    "dla", "że",  "by",  "czy",  "już",  "ani", "przed", "przez",
    "przede", "ku", "aż", "bo",  "ten",  "ta",    "te",     "tym", "tej", "też", "jest", "ode",  "beze", "nade",
};
constexpr std::array<std::string_view, 18> kPolishClitics = {
    "mi", "mu", "ci", "go", "je", "im", "by", "no", "ją", "nam", "wam", "że", "jej", "ich", "się", "cię", "mnie", "tobie",
};

enum class Language { Italian, Portuguese, Russian, Croatian, Polish, Czech };

// What sets one language apart inside suggest. The spans and views point at the constant arrays
// above, so copying or keeping them costs nothing.
struct LanguageTables {
    Language language;
    Words function_words;
    Words clitics;
    // Letters tried for insertion and replacement when the dictionary names none.
    std::u32string_view alphabet;
    bool strict;               // every word of a recorded text is checked again in any case form
    bool by_first_difference;  // equal costs: the candidate departing from the word earlier first
    // How many letters a single variant of stage 2 may change.
    std::size_t max_variant_letters;
    // Cost of a candidate made by one replacement pair in stage 3.
    std::uint32_t replacement_cost;
};

const LanguageTables& tables(Language language)
{
    static const LanguageTables italian{Language::Italian, kItalianFunctionWords, kItalianClitics,
                                        U"aeiortnslcdupmghfbqvàèéìòóùz", false, true, 4, 10};
    static const LanguageTables portuguese{Language::Portuguese, kPortugueseFunctionWords, kPortugueseClitics,
                                           U"aeiousrntmdlcpvgqbzfhjxçãõáéíóúâêôkw", true, true, 4, 10};
    static const LanguageTables russian{Language::Russian, kRussianFunctionWords, kRussianParticles,
                                        U"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё", false, false, 3, 9};
    static const LanguageTables croatian{Language::Croatian, kCroatianFunctionWords, kCroatianClitics,
                                         U"aeiourntsjkvlmdpbgczčćšžđfh", false, true, 4, 10};
    // The lists are empty because Czech splits are priced by length alone, and its alphabet comes
    // solely from the dictionary.
    static const LanguageTables czech{Language::Czech, {}, {}, U"", true, true, 4, 10};
    static const LanguageTables polish{Language::Polish, kPolishGluedWords, kPolishClitics,
                                       U"aioeznrwcysptkmdłuljągbhęśćóżfńźvqx", true, false, 4, 10};
    switch (language) {
    case Language::Italian:
        return italian;
    case Language::Portuguese:
        return portuguese;
    case Language::Russian:
        return russian;
    case Language::Polish:
        return polish;
    case Language::Czech:
        return czech;
    case Language::Croatian:
        break;
    }
    return croatian;
}



// Compares exactly, so text has to be in lower case like the lists.
bool contains(Words list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Below U+00C0 only A to Z change; above, the first character of the Unicode lower-case mapping.
char32_t lower_letter(char32_t c)
{
    if (c < 0xC0)
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// serial counts the calls of record, so at equal cost it tells which text was found earlier.
struct Candidate {
    std::uint32_t cost = 0;
    std::uint64_t serial = 0;
};

// Collects the candidates of one call. A text normally goes from offer, which checks and completes
// it, through record_checked to record; the dictionary scan calls record directly, as its texts
// are forms expanded from the dictionary itself. It holds references to the dictionary and the
// tables, which must outlive it.
class CandidateSet {
public:
    CandidateSet(const AffixDictionary& dict, const LanguageTables& tables, std::string lower)
        : m_dict(dict), m_tables(tables), m_word(std::move(lower))
    {
        // Passed to the lookups as the flags that rule a word out.
        m_exclude = dict.forbidden_flags;
        if (tables.language == Language::Portuguese || tables.language == Language::Italian) {
            // Italian and Portuguese never offer a word the dictionary marks as not to be suggested.
            m_exclude.low |= dict.nosuggest_flags.low;
            m_exclude.high |= dict.nosuggest_flags.high;
        }
    }

    [[nodiscard]] bool known(std::string_view text) const { return hunspell::word_known(m_dict, text, m_exclude); }

    void record(const std::string& text, std::uint32_t cost)
    {
        // Raised even when the text is already there, so that serials grow in the order of the
        // calls and no two entries share one.
        ++m_serial;
        auto [it, inserted] = m_candidates.try_emplace(text, Candidate{cost, m_serial});
        // Only a strictly lower cost replaces the entry. At equal cost the older serial stays, and
        // with it the better place among ties.
        if (!inserted && it->second.cost > cost)
            it->second = {cost, m_serial};
    }

    // Portuguese records a text only when each of its words is known in some case form.
    void record_checked(const std::string& text, std::uint32_t cost)
    {
        // Set for Portuguese, Czech and Polish; for the other languages the text is recorded as it
        // comes.
        if (m_tables.strict) {
            std::size_t start = 0;
            while (start <= text.size()) {
                const auto end = std::min(text.find(' ', start), text.size());
                if (!hunspell::word_known_any_case(m_dict, std::string_view(text).substr(start, end - start), m_exclude))
                    return;
                start = end + 1;
            }
        }
        record(text, cost);
    }

    // Every word of the candidate must be known; one known only capitalised costs one more.
    void offer(const std::string& text, std::uint32_t cost)
    {
        // A text is judged once: its first offer settles the cost, and a later, cheaper offer of
        // the same text is ignored. The order in which the stages run therefore affects the
        // ranking.
        if (text.empty() || text == m_word || !m_tried.insert(text).second)
            return;
        std::string joined;
        std::size_t start = 0;
        // Splits arrive as "left right", so each word between spaces is looked up on its own and a
        // single unknown one drops the whole text.
        while (start <= text.size()) {
            const auto end = std::min(text.find(' ', start), text.size());
            const auto part = std::string_view(text).substr(start, end - start);
            if (start > 0)
                joined.push_back(' ');
            if (known(part)) {
                joined += part;
            } else if (const auto cap = hunspell::capitalize_first_letter(part); known(cap)) {
                // The capitalised spelling goes into the result: if "roma" is known only as
                // "Roma", the candidate becomes "Roma" and its cost rises by one.
                joined += cap;
                ++cost;
            } else {
                return;
            }
            start = end + 1;
        }
        record_checked(joined, cost);
    }

    // Lets suggest decide whether the cheap stages have found enough to skip the dictionary scan.
    [[nodiscard]] std::size_t count_below(std::uint32_t cost) const
    {
        return static_cast<std::size_t>(std::count_if(m_candidates.begin(), m_candidates.end(),
                                                      [&](const auto& entry) { return entry.second.cost < cost; }));
    }

    [[nodiscard]] const std::unordered_map<std::string, Candidate>& candidates() const { return m_candidates; }

private:
    const AffixDictionary& m_dict;
    const LanguageTables& m_tables;
    std::string m_word;
    hunspell::FlagSet m_exclude;
    std::unordered_set<std::string> m_tried;
    std::unordered_map<std::string, Candidate> m_candidates;
    std::uint64_t m_serial = 0;
};

// Russian has fixed groups, Croatian falls back to its defaults, and the other languages take what
// the dictionary gives. If that is empty, letters have no alternatives and stage 2 yields no
// variants.
std::vector<std::vector<char32_t>> variant_groups(const AffixDictionary& dict, Language language)
{
    std::vector<std::vector<char32_t>> groups;
    if (language == Language::Russian) {
        for (const auto group : kRussianLetterGroups)
            groups.emplace_back(group.begin(), group.end());
        return groups;
    }
    if (language == Language::Croatian && dict.map_groups.empty()) {
        for (const auto group : kCroatianDefaultGroups)
            groups.emplace_back(group.begin(), group.end());
        return groups;
    }
    return dict.map_groups;
}

// For each group holding the letter, in group order, its other members.
std::vector<char32_t> letter_alternatives(const std::vector<std::vector<char32_t>>& groups, char32_t c)
{
    // A letter found in two groups with the same partner yields that partner twice;
    // CandidateSet::offer drops the repeated text.
    std::vector<char32_t> out;
    for (const auto& group : groups) {
        if (std::find(group.begin(), group.end(), c) == group.end())
            continue;
        for (const auto member : group)
            if (member != c)
                out.push_back(member);
    }
    return out;
}

// Joins the groups of the letter: "е" stands in "её", "еия" and "еэ", which gives и, э, я and ё.
std::vector<char32_t> russian_confusable_letters(char32_t c)
{
    std::vector<char32_t> out;
    for (const auto group : kRussianLetterGroups) {
        if (group.find(c) == std::u32string_view::npos)
            continue;
        for (const auto member : group)
            if (member != c)
                out.push_back(member);
    }
    // unique removes only neighbouring duplicates, so the sort has to come first. It also fixes
    // the order in which the variants are generated.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Prices the change of one letter; letter_variants adds the prices up. In Russian "малако" to
// "молоко" changes two vowels and costs 6 + 6 = 12.
std::uint32_t variant_cost(Language language, char32_t from, char32_t to)
{
    if (language == Language::Russian) {
        if ((from == U'е' && to == U'ё') || (from == U'ё' && to == U'е'))
            return 3;
        // Unstressed о and а, and е, и and я, sound alike: writing one for another is the commonest
        // slip ("малако" for "молоко"), more common than a voiced consonant for its voiceless pair.
        auto vowel = [](char32_t c) { return c == U'о' || c == U'а' || c == U'е' || c == U'и' || c == U'я'; };
        return vowel(from) && vowel(to) ? 6 : 7;
    }
    // Outside Russian, ASCII stands for a letter without a diacritic. Adding one is the cheapest
    // change: "perche" to "perché" costs 4. Two letters of the same kind cost 7, and dropping a
    // diacritic 11.
    const bool from_plain = from < 0x80;
    const bool to_plain = to < 0x80;
    if (from_plain && !to_plain)
        return 4;
    if (from_plain == to_plain)
        return 7;
    return 11;
}

struct Variant {
    std::u32string text;
    std::uint32_t cost;
};

// Depth first over the positions, each first kept and then changed to each alternative.
void letter_variants(Language language, const std::vector<std::vector<char32_t>>& alternatives, std::size_t max_changes,
                     std::u32string& text, std::size_t at, std::size_t changes, std::uint32_t cost,
                     std::vector<Variant>& out)
{
    if (out.size() >= kMaxVariants)
        return;
    // Reached with every position decided; the branch without any change is the typed word itself
    // and is left out.
    if (at == text.size()) {
        if (changes > 0)
            out.push_back({text, cost});
        return;
    }
    // With è for e and ò for o, "pero" yields "però" (4), "pèro" (4) and "pèrò" (8), in this
    // order.
    letter_variants(language, alternatives, max_changes, text, at + 1, changes, cost, out);
    if (changes >= max_changes)
        return;
    const char32_t original = text[at];
    for (const auto alternative : alternatives[at]) {
        if (out.size() >= kMaxVariants)
            break;
        text[at] = alternative;
        letter_variants(language, alternatives, max_changes, text, at + 1, changes + 1,
                        cost + variant_cost(language, original, alternative), out);
    }
    // All levels of the recursion share one buffer, so each call must leave it as it found it;
    // otherwise the caller would build its next variant on a changed letter.
    text[at] = original;
}

// Rows are separated by "|". An empty text gives one empty row, which the caller's loop passes
// over.
std::vector<std::string_view> split_keyboard_rows(std::string_view text)
{
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('|', start), text.size());
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

// Returns the index of the first letter that differs: "casa" against "caso" gives 3. If one text
// is the beginning of the other, no such index exists and typed_chars is returned, which places
// the candidate behind those that differ within the word.
std::size_t first_difference(std::u32string_view candidate, std::u32string_view letters, std::size_t typed_chars)
{
    const auto shorter = std::min(candidate.size(), letters.size());
    for (std::size_t i = 0; i < shorter; ++i)
        if (candidate[i] != letters[i])
            return i;
    return typed_chars;
}

// Edit distance counted in half steps: an insertion, deletion, substitution or swap of neighbours
// costs 2, and a substitution within one fold class 1. So "perche" and "perché" are 1 apart when e
// and é fold together, and "csaa" and "casa" are 2 apart. Three rows are kept because a swap looks
// two rows back. The result is capped at 5, meaning too far.
template <typename Fold>
unsigned folded_distance(Fold&& fold, std::u32string_view a, std::u32string_view b)
{
    std::vector<unsigned> before(b.size() + 1);
    std::vector<unsigned> previous(b.size() + 1);
    std::vector<unsigned> row(b.size() + 1);
    // Building the first j letters of b from nothing takes j insertions at 2 each.
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<unsigned>(2 * j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = static_cast<unsigned>(2 * i);
        unsigned smallest = 5;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            unsigned substitution = 2;
            if (a[i - 1] == b[j - 1])
                substitution = 0;
            else if (fold(a[i - 1]) == fold(b[j - 1]))
                substitution = 1;
            unsigned best = std::min({previous[j - 1] + substitution, previous[j] + 2, row[j - 1] + 2});
            // Two neighbouring letters in reverse order: the pair counts as one edit on top of the
            // state before both letters.
            if (i > 1 && j > 1 && a[i - 2] == b[j - 1] && a[i - 1] == b[j - 2])
                best = std::min(best, before[j - 2] + 2);
            row[j] = best;
            smallest = std::min(smallest, best);
        }
        // Once all cells of a row are above 4, no later row can come back to 4 or less, so the
        // rest need not be computed.
        if (smallest > 4)
            return 5;
        // Rotates the rows: the old previous becomes before, the finished row becomes previous,
        // and the oldest buffer is reused for writing.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return std::min(previous[b.size()], 5u);
}

// The last resort: dictionary forms a few edits away that no single edit reaches.
template <typename Fold>
void dictionary_scan(const AffixDictionary& dict, std::u32string_view letters, Fold&& fold,
                     const std::vector<char32_t>& first_alternatives, CandidateSet& set)
{
    // Each letter is paired with the one before it, the first with a space, so a text of n letters
    // gives n pairs: "casa" gives " c", "ca", "as" and "sa". The letters are folded first, so a
    // wrong accent does not cost a pair.
    auto pairs_of = [&](std::u32string_view text) {
        std::vector<std::pair<char32_t, char32_t>> pairs;
        pairs.reserve(text.size());
        char32_t previous = U' ';
        for (const auto c : text) {
            const auto folded = fold(c);
            pairs.emplace_back(previous, folded);
            previous = folded;
        }
        return pairs;
    };
    const auto typed_pairs = pairs_of(letters);
    const std::set<std::pair<char32_t, char32_t>> pair_set(typed_pairs.begin(), typed_pairs.end());
    const long n = static_cast<long>(letters.size());

    // The typed word may start with the wrong related letter, and names are stored with a capital,
    // so the scan covers the first letter, its alternatives and the capitals of both. letters must
    // not be empty, which suggest has made sure of.
    std::vector<char32_t> scan_letters{letters[0]};
    scan_letters.insert(scan_letters.end(), first_alternatives.begin(), first_alternatives.end());
    const auto lower_letters = scan_letters;
    for (const auto c : lower_letters)
        for (const auto u : base::utf8::to_u32(upper_char(c)))
            scan_letters.push_back(u);
    // Without removing duplicates the same part of the word list could be scanned twice, and its
    // stems would take several places in the shortlist.
    std::sort(scan_letters.begin(), scan_letters.end());
    scan_letters.erase(std::unique(scan_letters.begin(), scan_letters.end()), scan_letters.end());

    struct Pooled {
        std::string_view stem;
        long score;
    };
    std::vector<Pooled> shortlist;
    for (const auto initial : scan_letters) {
        auto cursor = hunspell::word_list_lower_bound(dict, utf8::encode(initial));
        while (const auto stem = cursor.step()) {
            const auto pairs = pairs_of(base::utf8::to_u32(*stem));
            long shared = 0;
            for (const auto& pair : pairs)
                if (pair_set.contains(pair))
                    ++shared;
            // A single shared pair says too little about likeness, so such stems are dropped
            // before scoring.
            if (shared < 2)
                continue;
            const long k = static_cast<long>(pairs.size());
            // Four points for each shared pair, minus three for each pair of the stem that the
            // typed word lacks, minus two for each letter of length difference beyond four. A
            // typed word of 6 letters and a stem of 7 with 5 shared pairs score 20 - 0 - 6 = 14.
            const long score = 4 * shared - 2 * std::max(std::labs(n - k) - 4, 0L) - 3 * (k - shared);
            if (score <= 0)
                continue;
            if (shortlist.size() < kPoolSize) {
                shortlist.push_back({*stem, score});
                continue;
            }
            // The full shortlist changes only when the new stem beats its weakest entry; on a tie
            // the stem found earlier stays.
            auto lowest = std::min_element(shortlist.begin(), shortlist.end(),
                                           [](const Pooled& x, const Pooled& y) { return x.score < y.score; });
            if (lowest->score < score)
                *lowest = {*stem, score};
        }
    }
    // The stem breaks ties between equal scores, so the forms are recorded in a fixed order and
    // their serials are the same on each run.
    std::sort(shortlist.begin(), shortlist.end(), [](const Pooled& x, const Pooled& y) {
        return x.score != y.score ? x.score > y.score : x.stem < y.stem;
    });
    for (const auto& pooled : shortlist) {
        for (const auto& form : hunspell::expand_word_forms(dict, pooled.stem)) {
            const auto h = base::utf8::to_u32(base::unicode_lower(form));
            // Each letter of length difference costs at least 2 in folded_distance, so a
            // difference of three would reach 6, over the cap. The test spares that computation.
            if (std::labs(static_cast<long>(h.size()) - n) > 2)
                continue;
            const auto d = folded_distance(fold, h, letters);
            if (d >= 5 || h == letters)
                continue;
            // The distance here runs from 1 to 4, which gives costs of 23 to 32: behind the splits
            // and single-letter edits, which end at 20 even with both words of a split
            // capitalised.
            set.record(form, 20 + 3 * d);
        }
    }
}

// Returns at most limit corrections, best first, and an empty list for input it cannot work on.
// The stages work on the lower-cased word; the case of the typed one is put back at the end.
std::vector<std::string> suggest(const AffixDictionary& dict, std::string_view word, std::size_t limit,
                                 const LanguageTables& lang)
{
    const auto trimmed = base::trim_whitespace(word);
    const auto n = utf8::scalar_count(trimmed);
    if (limit == 0 || n == 0 || n > kMaxWordChars || dict.stem_count() == 0)
        return {};
    // A space separates words inside a candidate, so a typed text with whitespace in the middle
    // cannot be handled as one word.
    for (const auto c : base::utf8::to_u32(trimmed))
        if (base::is_unicode_whitespace(c))
            return {};
    const auto shape = hunspell::case_shape(trimmed);
    const auto lower = base::unicode_lower(trimmed);
    const auto letters = base::utf8::to_u32(lower);
    const std::u32string_view view(letters);
    CandidateSet set(dict, lang, lower);

    // Stage 1: the case alone was wrong.
    if (set.known(lower) && lower != trimmed) {
        // Cost 0 puts a pure change of case ahead of the other candidates. For "roma" the lower
        // form is not known, so the second branch records "Roma".
        set.record_checked(lower, 0);
    } else if (const auto cap = hunspell::capitalize_first_letter(lower); set.known(cap) && cap != trimmed) {
        set.record_checked(cap, 0);
    }

    // Stage 2: related letters (accents, or the letters Russian confuses).
    const auto groups = variant_groups(dict, lang.language);
    // Runs parallel to letters: entry i holds the alternatives for letter i, as letter_variants
    // expects.
    std::vector<std::vector<char32_t>> alternatives;
    alternatives.reserve(letters.size());
    for (const auto c : letters)
        alternatives.push_back(lang.language == Language::Russian ? russian_confusable_letters(c)
                                                                  : letter_alternatives(groups, c));
    std::vector<Variant> variants;
    auto scratch = letters;
    letter_variants(lang.language, alternatives, lang.max_variant_letters, scratch, 0, 0, 0, variants);
    // Offers go in cheapest first. The stable sort keeps the order of generation among equals, and
    // that order passes into the serials that later break ties.
    std::stable_sort(variants.begin(), variants.end(), [](const Variant& x, const Variant& y) { return x.cost < y.cost; });
    for (const auto& variant : variants)
        set.offer(base::utf8::from_u32(variant.text), variant.cost);

    // Stage 3: replacement pairs.
    auto replace_all = [&](std::string_view from, std::string_view to) {
        // An empty search text would match everywhere without moving at forward, and the loop
        // below would not end.
        if (from.empty())
            return;
        // Replaces one occurrence at a time and offers a candidate for each, rather than changing
        // them all together. With "н" to "нн", "длиный" gives "длинный".
        for (auto at = lower.find(from); at != std::string::npos; at = lower.find(from, at + from.size()))
            set.offer(lower.substr(0, at) + std::string(to) + lower.substr(at + from.size()), lang.replacement_cost);
    };
    if (lang.language == Language::Russian) {
        for (const auto& [from, to] : kRussianReplacements)
            replace_all(from, to);
    } else {
        for (const auto& [from, to] : dict.replacements)
            replace_all(from, to);
    }

    // Stage 4: a run-together word split in two.
    for (std::size_t p = 1; p < letters.size(); ++p) {
        const auto left = base::utf8::from_u32(view.substr(0, p));
        const auto right = base::utf8::from_u32(view.substr(p));
        const auto right_chars = letters.size() - p;
        const auto joined = left + " " + right;
        if (lang.language == Language::Czech) {
            // Each split is tried, but a side of one or two letters is more often chance than a
            // real word, so it costs 17 instead of 12.
            set.offer(joined, p < 3 || right_chars < 3 ? 17 : 12);
            continue;
        }
        if (lang.language == Language::Russian) {
            // A preposition glued to an infinitive is a verb with a prefix, not two words.
            if (contains(kRussianPrepositions, left)
                && (right.ends_with("ть") || right.ends_with("ться") || right.ends_with("ти") || right.ends_with("чь")))
                continue;
            // Prepositions of one or two letters are also in the function word list and would cost
            // 12 there. Here "вдоме" gives "в доме" at 17, while "поддеревом", with a three-letter
            // preposition, gives "под деревом" at 12.
            if (contains(kRussianPrepositions, left) && p <= 2 && right_chars >= 3) {
                set.offer(joined, 17);
                continue;
            }
        }
        // "dicasa" gives "di casa" at 12 through the left list, and Polish "bojęsię" gives "boję
        // się" at 12 through the right one. Two unlisted sides of three letters or more cost 18;
        // shorter unlisted ones are not offered.
        if (contains(lang.function_words, left) && right_chars >= 3)
            set.offer(joined, 12);
        else if (p >= 3 && contains(lang.clitics, right))
            set.offer(joined, 12);
        else if (p >= 3 && right_chars >= 3)
            set.offer(joined, 18);
    }

    // Czech: a key next to the one meant, along the keyboard rows the dictionary lists.
    if (lang.language == Language::Czech) {
        std::size_t rows = 0;
        for (const auto row_text : split_keyboard_rows(dict.key_text)) {
            // The rows come from the dictionary file, so their number and, below, their length are
            // limited to keep the nested loops short.
            if (++rows > 32)
                break;
            auto row = base::utf8::to_u32(row_text);
            row.resize(std::min<std::size_t>(row.size(), 128));
            for (std::size_t k = 0; k + 1 < row.size(); ++k) {
                for (std::size_t i = 0; i < letters.size(); ++i) {
                    // Looks at both directions of each neighbouring pair: in the row "qwertz" a
                    // typed "e" is replaced by "w" at k = 1 and by "r" at k = 2. Zero marks a
                    // letter that is not in this pair.
                    const char32_t other = letters[i] == row[k] ? row[k + 1] : letters[i] == row[k + 1] ? row[k] : 0;
                    if (other == 0)
                        continue;
                    auto neighbour = letters;
                    neighbour[i] = other;
                    set.offer(base::utf8::from_u32(neighbour), 13);
                }
            }
        }
    }

    // Stage 5: single-letter edits.
    std::u32string alphabet = base::utf8::to_u32(dict.try_text);
    // The typed word is compared in lower case, so capitals and other characters in the
    // dictionary's list would only add useless lookups.
    if (lang.language == Language::Polish || lang.language == Language::Czech)
        std::erase_if(alphabet, [](char32_t c) { return !is_lower_letter(c); });
    if (lang.language == Language::Czech) {
        // Only the dictionary's own letters: without a try line there are no insertions or replacements.
        alphabet.resize(std::min<std::size_t>(alphabet.size(), 128));
        // Duplicate letters would build the same texts again. Sorting also means that Czech edits
        // are offered in code point order, not in the order of the dictionary.
        std::sort(alphabet.begin(), alphabet.end());
        alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
    } else if (alphabet.empty()) {
        alphabet = lang.alphabet;
    }
    for (std::size_t i = 0; i + 1 < letters.size(); ++i) {
        // Swapping two equal letters gives back the typed word.
        if (letters[i] == letters[i + 1])
            continue;
        auto swapped = letters;
        std::swap(swapped[i], swapped[i + 1]);
        set.offer(base::utf8::from_u32(swapped), 14);
    }
    // Leaves out one letter at a time. For a one-letter word this makes an empty text, which offer
    // rejects.
    for (std::size_t i = 0; i < letters.size(); ++i)
        set.offer(base::utf8::from_u32(std::u32string(view.substr(0, i)) + std::u32string(view.substr(i + 1))), 15);
    // Runs up to and including the length, so that a letter is also tried after the last one.
    for (std::size_t i = 0; i <= letters.size(); ++i)
        for (const auto letter : alphabet)
            set.offer(base::utf8::from_u32(std::u32string(view.substr(0, i)) + letter + std::u32string(view.substr(i))), 15);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (const auto letter : alphabet) {
            if (letter == letters[i])
                continue;
            auto replaced = letters;
            replaced[i] = letter;
            // Polish writes a final g, b or d that sounds k, p or t: typing it as heard is cheap.
            const bool devoiced = lang.language == Language::Polish && i + 1 == letters.size()
                                  && ((letters[i] == U'k' && letter == U'g') || (letters[i] == U'p' && letter == U'b')
                                      || (letters[i] == U't' && letter == U'd'));
            // "chlep" for "chleb" is offered at 3, ahead of the swaps, deletions and insertions;
            // an ordinary replacement costs 16, the most of the single-letter edits.
            set.offer(base::utf8::from_u32(replaced), devoiced ? 3 : 16);
        }
    }

    // Stage 6: only when the cheap stages found too few.
    if (set.count_below(17) < limit) {
        if (lang.language == Language::Russian) {
            dictionary_scan(dict, letters, russian_letter_class, russian_confusable_letters(letters[0]), set);
        } else {
            // The same map groups supply the other first letters to scan and, through fold_letter,
            // the classes in which a substitution costs half.
            const auto first = letter_alternatives(dict.map_groups, letters[0]);
            dictionary_scan(dict, letters, [&](char32_t c) { return fold_letter(dict, c); }, first, set);
        }
    }

    // text points at a key inside the candidate set, so the set must stay alive until the output
    // is built.
    struct Ranked {
        const std::string* text;
        Candidate candidate;
        std::size_t difference;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(set.candidates().size());
    for (const auto& [text, candidate] : set.candidates())
        ranked.push_back({&text, candidate, lang.by_first_difference ? first_difference(base::utf8::to_u32(text), letters, n) : 0});
    // Sorts by cost, then by the place of the first difference, where the language asks for it,
    // and then by serial. Serials are unique, so the result does not depend on the iteration order
    // of the unordered map.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) {
        if (x.candidate.cost != y.candidate.cost)
            return x.candidate.cost < y.candidate.cost;
        if (x.difference != y.difference)
            return x.difference < y.difference;
        return x.candidate.serial < y.candidate.serial;
    });
    std::vector<std::string> out;
    for (const auto& entry : ranked) {
        // A capital at the start or all capitals carry over from the typed word. A single capital
        // letter says nothing about the rest, so n > 1 keeps it from turning a longer suggestion
        // into capitals.
        std::string shaped = *entry.text;
        if (shape == CaseShape::Capitalized)
            shaped = hunspell::capitalize_first_letter(shaped);
        else if (shape == CaseShape::Upper && n > 1)
            shaped = unicode_upper(shaped);
        // Shaping can make two candidates equal, as "roma" and "Roma" both become "ROMA", or turn
        // one into the typed word, so both tests run on the shaped text.
        if (shaped == trimmed || std::find(out.begin(), out.end(), shaped) != out.end())
            continue;
        out.push_back(std::move(shaped));
        // Tested after the insertion, which works because a limit of 0 has already returned at the
        // top.
        if (out.size() == limit)
            break;
    }
    return out;
}

}

// Stands for the letter's class by the first member of the first map group that holds it, or by
// the lower-case letter itself when no group does. Two letters count as related when their results
// are equal.
char32_t fold_letter(const AffixDictionary& dict, char32_t c)
{
    const char32_t lower = lower_letter(c);
    for (const auto& group : dict.map_groups)
        if (!group.empty() && std::find(group.begin(), group.end(), lower) != group.end())
            return group.front();
    return lower;
}

// Classes are coarser or finer than the confusable pairs: "и" and "я" both fold to "е", through
// "еия", while "ы" folds to itself, although "ы" and "и" are tried for each other in stage 2.
char32_t russian_letter_class(char32_t c)
{
    const char32_t lower = lower_letter(c);
    if (lower < 0x80)
        return lower;
    for (const auto group : kRussianLetterGroups)
        if (group.find(lower) != std::u32string_view::npos)
            return group.front();
    return lower;
}

// The measure that the dictionary scan uses for languages other than Russian, from 0 for equal
// texts up to 5 for anything too far apart.
unsigned weighted_distance(const AffixDictionary& dict, std::u32string_view a, std::u32string_view b)
{
    return folded_distance([&](char32_t c) { return fold_letter(dict, c); }, a, b);
}

// Like its siblings below, a thin entry: the language decides the tables, and an empty result
// covers unusable input as well as a word without candidates.
std::vector<std::string> italian_suggestions(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    return suggest(dict, word, limit, tables(Language::Italian));
}

std::vector<std::string> suggest_portuguese(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    return suggest(dict, word, limit, tables(Language::Portuguese));
}

// Takes letter groups and replacement pairs from the constants above; the dictionary supplies the
// known words and, if it has them, the letters to try.
std::vector<std::string> suggest_russian(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    return suggest(dict, word, limit, tables(Language::Russian));
}

// The one language that uses the keyboard rows of the dictionary. Without a try line in the
// dictionary it gets no insertions or replacements from the alphabet.
std::vector<std::string> suggest_czech(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    return suggest(dict, word, limit, tables(Language::Czech));
}

std::vector<std::string> suggest_polish(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    return suggest(dict, word, limit, tables(Language::Polish));
}

std::vector<std::string> suggest_croatian(const AffixDictionary& dict, std::string_view word, std::size_t limit)
{
    return suggest(dict, word, limit, tables(Language::Croatian));
}

}
