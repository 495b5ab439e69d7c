/*
 * Builds and orders corrections for one Arabic word. arabic_spelling_suggestions runs the whole
 * path: it makes edited forms of the word, asks the caller's checker which of them to keep, joins
 * those to the suggestions passed in, then sorts and regroups the lot into at most 16 texts. Words
 * arrive as UTF-8 and are edited as code points, so that one index is one letter. Two reduced
 * forms drive the comparisons: strip_arabic_marks keeps the letter shapes and tells which kind of
 * edit was made, while arabic_match_form folds lookalike letters so that confusing them costs no
 * distance. The only shared data are constant tables, so no call depends on an earlier one.
 */
#include "proof/arabic/arabic_suggestions.h"

#include "base/utf8.h"
#include "proof/candidate_filters.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace calvera::proof::arabic {

namespace {

constexpr char32_t kAlif = U'\u0627';
constexpr char32_t kAlifHamzaAbove = U'\u0623';
constexpr char32_t kAlifHamzaBelow = U'\u0625';
constexpr char32_t kAlifMadda = U'\u0622';
constexpr char32_t kAlifWasla = U'\u0671';
constexpr char32_t kTaMarbuta = U'\u0629';
constexpr char32_t kHeh = U'\u0647';
constexpr char32_t kAlifMaqsura = U'\u0649';
constexpr char32_t kYeh = U'\u064A';
constexpr char32_t kLam = U'\u0644';
constexpr char32_t kTatweel = U'\u0640';

// The order matters: the generator tries the forms in this order. Alif wasla is left out, so it is
// folded by arabic_match_form but is neither offered as a replacement nor counted by is_alif_form.
constexpr std::array<char32_t, 4> kAlifForms{kAlif, kAlifHamzaAbove, kAlifHamzaBelow, kAlifMadda};

struct KeyboardRow {
    std::u32string_view letters;
    // Sideways shift of the row in key widths, added to the column so that keys of different rows
    // can be compared.
    double stagger;
};
// The index of a letter in its string is its column, so each key must be exactly one code point
// and the rows must stay in top-to-bottom order.
constexpr std::array<KeyboardRow, 3> kKeyboardRows{{
    {U"ضصثقفغعهخحجد", 0.0},
    {U"شسيبلاتنمكط", 0.25},
    {U"ئءؤرىةوزظ", 0.75},
}};
// The same keys as the rows above, in one string. A letter added to one must be added to the
// other, and the order decides which replacements are made before the cap is reached.
constexpr std::u32string_view kKeyboardString = U"ضصثقفغعهخحجدشسيبلاتنمكطئءؤرىةوزظ";
constexpr std::u32string_view kInsertionLetters = U"الوينمتربعهد";
constexpr std::u32string_view kPrefixLetters = U"ابسفكلنو";
constexpr std::u32string_view kProcliticLetters = U"وفبك";

// The key is matched byte for byte, so a word written with marks or tatweel does not hit the
// table. An unused second correction stays an empty view, which readers of the row must skip.
struct CommonMisspelling {
    std::string_view key;
    std::array<std::string_view, 2> corrections;
};
constexpr std::array<CommonMisspelling, 5> kCommonMisspellings{{
    {"الى", {"إلى", {}}},
    {"انا", {"أنا", {}}},
    {"اذا", {"إذا", {}}},
    {"ان", {"أن", "إن"}},
    {"هذة", {"هذه", {}}},
}};

const CommonMisspelling* common_row(std::string_view word)
{
    for (const CommonMisspelling& row : kCommonMisspellings)
        if (row.key == word)
            return &row;
    return nullptr;
}

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

template <typename T>
bool contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_arabic_script_char(char32_t c) { return is_arabic_suggestion_letter(c) || is_arabic_suggestion_mark(c) || c == kTatweel; }

bool is_arabic_script_word(std::u32string_view w) { return std::all_of(w.begin(), w.end(), is_arabic_script_char); }

// Steps back over trailing marks and tatweel, so a final-letter repair still finds its letter when
// a vowel sign follows it.
std::optional<std::size_t> last_arabic_letter(std::u32string_view w)
{
    for (std::size_t k = w.size(); k-- > 0;)
        if (is_arabic_suggestion_letter(w[k]))
            return k;
    return std::nullopt;
}

// Gives the row and the shifted column, for example 1 and 3.25 for ب. Letters outside the rows,
// such as أ, have no position and so no neighbours.
std::optional<std::pair<int, double>> key_position(char32_t c)
{
    for (std::size_t row = 0; row < kKeyboardRows.size(); ++row) {
        std::size_t col = kKeyboardRows[row].letters.find(c);
        if (col != std::u32string_view::npos)
            return std::pair(static_cast<int>(row), static_cast<double>(col) + kKeyboardRows[row].stagger);
    }
    return std::nullopt;
}

std::vector<std::size_t> differing_positions(std::u32string_view a, std::u32string_view b)
{
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k])
            out.push_back(k);
    return out;
}

std::vector<std::size_t> alif_positions(std::u32string_view w)
{
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (is_alif_form(w[k]))
            out.push_back(k);
    return out;
}

std::u32string replace_code_point_at(std::u32string_view w, std::size_t at, char32_t c)
{
    std::u32string out(w);
    out[at] = c;
    return out;
}

// Requires `longer` to be exactly one code point longer and `skip` to lie inside it; otherwise
// substr could throw or the comparison would mean nothing.
bool equals_without(std::u32string_view longer, std::size_t skip, std::u32string_view shorter)
{
    return longer.substr(0, skip) == shorter.substr(0, skip) && longer.substr(skip + 1) == shorter.substr(skip);
}

// In a run of equal letters the removal of any of them gives the same text, and the index returned
// is the first of the run.
std::optional<std::size_t> first_removal_matching(std::u32string_view longer, std::u32string_view shorter)
{
    for (std::size_t k = 0; k < longer.size(); ++k)
        if (equals_without(longer, k, shorter))
            return k;
    return std::nullopt;
}

bool is_suggestion_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Returns 0 when the letter has no partner. Ta marbuta to heh is given only on request: the fixed
// rules leave it out, while the generator asks for it because its results still go to the checker.
char32_t final_partner(char32_t c, bool with_ta_marbuta)
{
    switch (c) {
    case kHeh: return kTaMarbuta;
    case kAlifMaqsura: return kYeh;
    case kYeh: return kAlifMaqsura;
    case kTaMarbuta: return with_ta_marbuta ? kHeh : 0;
    default: return 0;
    }
}

}

// The gap between the two main ranges keeps tatweel, U+0640, from counting as a letter.
bool is_arabic_suggestion_letter(char32_t c)
{
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x066E || c == 0x066F || c == 0x0671;
}

bool is_arabic_suggestion_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool is_alif_form(char32_t c) { return contains(std::u32string_view(kAlifForms.data(), kAlifForms.size()), c); }

std::u32string to_code_points(std::string_view text)
{
    std::u32string out;
    // The step is the length that decode reports, which must be at least one even for malformed
    // bytes, or the loop would not end.
    for (std::size_t at = 0; at < text.size();) {
        base::utf8::Decoded d = base::utf8::decode(text, at);
        out.push_back(d.scalar);
        at += d.length;
    }
    return out;
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        base::utf8::append(out, c);
    return out;
}

std::u32string strip_arabic_marks(std::u32string_view text)
{
    std::u32string out;
    for (char32_t c : text)
        if (!is_arabic_suggestion_mark(c) && c != kTatweel)
            out.push_back(c);
    return out;
}

// Each letter that stays maps to exactly one letter, so positions in this form match those in
// strip_arabic_marks of the same text. For example \"أمّة\" becomes \"امه\".
std::u32string arabic_match_form(std::u32string_view text)
{
    std::u32string out;
    for (char32_t c : text) {
        if (is_arabic_suggestion_mark(c) || c == kTatweel)
            continue;
        if (c == kAlifHamzaAbove || c == kAlifHamzaBelow || c == kAlifMadda || c == kAlifWasla)
            c = kAlif;
        else if (c == kTaMarbuta)
            c = kHeh;
        else if (c == kAlifMaqsura)
            c = kYeh;
        out.push_back(c);
    }
    return out;
}

std::size_t osa_distance(std::u32string_view a, std::u32string_view b) { return suggestion_edit_distance(a, b); }

bool are_keyboard_neighbours(char32_t a, char32_t b)
{
    if (a == b)
        return false;
    auto pa = key_position(a);
    auto pb = key_position(b);
    if (!pa || !pb)
        return false;
    // Same or adjacent row, and at most one key width apart. ش at 0.25 is a neighbour of ص at 1.0
    // in the row above (0.75 apart) but not of ث at 2.0 (1.75 apart).
    return std::abs(pa->first - pb->first) <= 1 && std::abs(pa->second - pb->second) <= 1.0;
}

// Table corrections come first, then the swapped final letter, without asking any dictionary.
// \"الى\" gives \"إلى\" from the table and \"الي\" from the swap. The result is empty for an empty
// or long word or one with characters of another script.
std::vector<std::string> arabic_rule_candidates(std::string_view word)
{
    std::u32string w = to_code_points(word);
    if (w.empty() || w.size() >= kLongArabicWord || !is_arabic_script_word(w))
        return {};
    std::vector<std::string> out;
    if (const CommonMisspelling* row = common_row(word))
        for (std::string_view c : row->corrections)
            if (!c.empty())
                out.emplace_back(c);
    if (auto last = last_arabic_letter(w)) {
        if (char32_t partner = final_partner(w[*last], false)) {
            std::string swapped = to_utf8(replace_code_point_at(w, *last, partner));
            if (!contains(out, swapped))
                out.push_back(std::move(swapped));
        }
    }
    return out;
}

ArabicEditKind classify_arabic_edit(std::u32string_view word, std::u32string_view candidate)
{
    // Marks and tatweel go first, so texts that differ only in those come out as Identical.
    const std::u32string a = strip_arabic_marks(word);
    const std::u32string b = strip_arabic_marks(candidate);
    if (a == b)
        return ArabicEditKind::Identical;
    // Equal match forms mean that the difference lies only in alif shapes, ta marbuta against heh,
    // or alif maqsura against yeh.
    if (arabic_match_form(a) == arabic_match_form(b)) {
        if (a.size() != b.size())
            return ArabicEditKind::MarksOnly;
        const std::vector<std::size_t> diff = differing_positions(a, b);
        bool only_alifs = std::all_of(diff.begin(), diff.end(), [&](std::size_t k) { return is_alif_form(a[k]) && is_alif_form(b[k]); });
        if (only_alifs) {
            // A change of just the alif of a leading alif-lam gets its own, lower-ranked kind.
            // \"الى\" to \"إلى\" differs at index 0 and is ArticleHamza; \"الان\" to \"الآن\"
            // differs at index 2 and is HamzaForm.
            if (a.size() > 1 && a[1] == kLam && is_alif_form(a[0]))
                return diff == std::vector<std::size_t>{0} ? ArabicEditKind::ArticleHamza : ArabicEditKind::HamzaForm;
            // The same test behind a one-letter prefix, where the article's alif sits at index 1,
            // as in \"والى\" to \"وإلى\".
            if (a.size() >= 3 && contains(kProcliticLetters, a[0]) && is_alif_form(a[1]) && a[2] == kLam)
                return diff == std::vector<std::size_t>{1} ? ArabicEditKind::ArticleHamza : ArabicEditKind::HamzaForm;
            return ArabicEditKind::HamzaForm;
        }
        if (diff == std::vector<std::size_t>{a.size() - 1}) {
            char32_t x = a.back();
            char32_t y = b.back();
            if ((x == kTaMarbuta && y == kHeh) || (x == kHeh && y == kTaMarbuta))
                return ArabicEditKind::FinalTaMarbuta;
            if ((x == kAlifMaqsura && y == kYeh) || (x == kYeh && y == kAlifMaqsura))
                return ArabicEditKind::FinalAlifMaqsura;
        }
        // Reached by mixed changes too: \"اية\" to \"آيه\" differs in the alif and in the last
        // letter, so it fits neither group above.
        return ArabicEditKind::MarksOnly;
    }
    // The kinds are named from the candidate's side: LetterAdded means the candidate has a letter
    // the word lacks. The unfolded letters are compared, so an added letter together with a
    // changed hamza is Other.
    if (b.size() == a.size() + 1)
        return first_removal_matching(b, a) ? ArabicEditKind::LetterAdded : ArabicEditKind::Other;
    if (a.size() == b.size() + 1) {
        auto j = first_removal_matching(a, b);
        if (!j)
            return ArabicEditKind::Other;
        // Looks at both neighbours of the removed letter. For \"كتتب\" and \"كتب\" the first
        // matching removal is index 1, and index 2 holds the same letter, so this is a dropped
        // double.
        bool doubled = (*j > 0 && a[*j - 1] == a[*j]) || (*j + 1 < a.size() && a[*j + 1] == a[*j]);
        return doubled ? ArabicEditKind::DoubledLetterDropped : ArabicEditKind::LetterDropped;
    }
    if (a.size() == b.size()) {
        const std::vector<std::size_t> diff = differing_positions(a, b);
        if (diff.size() == 1)
            return are_keyboard_neighbours(a[diff[0]], b[diff[0]]) ? ArabicEditKind::KeyboardNeighbour : ArabicEditKind::Substitution;
        // Two differences count as a swap only when they are side by side and each letter appears
        // in the other's place.
        if (diff.size() == 2 && diff[1] == diff[0] + 1 && a[diff[0]] == b[diff[1]] && a[diff[1]] == b[diff[0]])
            return ArabicEditKind::Transposition;
    }
    return ArabicEditKind::Other;
}

// Compares the texts as written, marks included. For \"الى\" and \"إلى\" the rest after two code
// points is equal and the new alif carries a hamza, so the class is 2. The ranking puts lower
// classes first, which holds back a hamza on what may be the plain article.
std::uint8_t article_alif_class(std::string_view word, std::string_view candidate)
{
    const std::u32string w = to_code_points(word);
    const std::u32string c = to_code_points(candidate);
    if (w.size() < 2 || w[1] != kLam || !is_alif_form(w[0]))
        return 0;
    if (c.empty() || !is_alif_form(c[0]) || c[0] == w[0])
        return 0;
    std::u32string_view wt = std::u32string_view(w).substr(2);
    std::u32string_view ct = c.size() >= 2 ? std::u32string_view(c).substr(2) : std::u32string_view();
    if (wt != ct)
        return 0;
    return c[0] == kAlif ? 1 : 2;
}

std::vector<std::string> rank_arabic_suggestions(std::string_view word, std::vector<std::string> candidates)
{
    std::vector<std::string> out;
    auto emit = [&](std::string text) {
        if (out.size() < kMaxArabicSuggestions && !contains(out, text))
            out.push_back(std::move(text));
    };
    const std::u32string w = to_code_points(word);
    if (w.size() >= kLongArabicWord) {
        for (std::string& c : candidates)
            emit(std::move(c));
        return out;
    }
    const std::u32string wm = arabic_match_form(w);
    // The word's folded letters in sorted order, to recognise candidates made of the same letters.
    std::u32string ws = wm;
    std::sort(ws.begin(), ws.end());
    const std::vector<std::string> rules = arabic_rule_candidates(word);
    const CommonMisspelling* table = common_row(word);

    // One candidate with its sort keys. The index is its place in the input and settles ties,
    // since std::sort does not keep equal elements in order.
    struct RankedCandidate {
        std::uint64_t distance_key;
        std::uint8_t tier;
        std::uint8_t article_class;
        ArabicEditKind kind;
        std::uint64_t index;
        std::string text;
    };
    std::vector<RankedCandidate> records;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::string& c = candidates[i];
        const std::u32string cp = to_code_points(c);
        if (cp.empty() || std::any_of(cp.begin(), cp.end(), is_suggestion_space))
            continue;
        const std::u32string cm = arabic_match_form(cp);
        // Measured on the folded forms, so a wrong hamza or final letter has distance 0 and ranks
        // ahead of real letter changes in the same tier and article class.
        const std::size_t d = osa_distance(wm, cm);
        if (d >= 3)
            continue;
        // \"كتب\" to \"بتك\" has the same letters at distance 2 and is dropped; \"تكب\" is one
        // adjacent swap away and stays.
        if (cm.size() == wm.size() && cm != wm && d != 1) {
            std::u32string sorted = cm;
            std::sort(sorted.begin(), sorted.end());
            if (sorted == ws)
                continue;  // the word's letters moved around beyond one adjacent swap
        }
        // True when the two differ by one leading letter that can be a prefix, in either
        // direction, as with \"كتاب\" and \"وكتاب\".
        bool prefixed = (cm.size() == wm.size() + 1 && contains(kPrefixLetters, cm[0]) && std::u32string_view(cm).substr(1) == wm)
                        || (wm.size() == cm.size() + 1 && contains(kPrefixLetters, wm[0]) && std::u32string_view(wm).substr(1) == cm);
        // Tier 0 is a table correction, 1 another rule candidate, 2 everything else. The table is
        // tested first because the rules contain its corrections as well.
        std::uint8_t tier = 2;
        if (table && std::find(table->corrections.begin(), table->corrections.end(), std::string_view(c)) != table->corrections.end())
            tier = 0;
        else if (contains(rules, c))
            tier = 1;
        // Doubling the distance leaves room for the prefix penalty: a plain single edit gets 2, a
        // prefix edit 3 and two edits 4. The text must stay the last member, because the braces
        // are evaluated left to right and the calls before it still read the string that is moved.
        records.push_back({2 * d + (prefixed ? 1 : 0), tier, article_alif_class(word, c), classify_arabic_edit(w, cp), i, std::move(c)});
    }
    // The tier outweighs everything, so a table correction stays ahead of closer candidates. The
    // edit kind counts only among equal distances.
    std::sort(records.begin(), records.end(), [](const RankedCandidate& x, const RankedCandidate& y) {
        return std::tuple(x.tier, x.article_class, x.distance_key, x.kind, x.index)
               < std::tuple(y.tier, y.article_class, y.distance_key, y.kind, y.index);
    });
    for (RankedCandidate& r : records)
        emit(std::move(r.text));
    return out;
}

std::vector<std::string> merge_arabic_suggestions(std::string_view word, std::span<const std::string> preferred,
                                                  std::span<const std::string> others, std::size_t limit)
{
    const std::size_t cap = std::min(limit, kMaxArabicSuggestions);
    const std::vector<std::string> rules = arabic_rule_candidates(word);
    std::vector<std::string> out;
    auto emit = [&](const std::string& text) {
        if (out.size() < cap && !contains(out, text))
            out.push_back(text);
    };
    // Preferred entries that are no rule candidates are dropped here; they appear in the result
    // only if the other list holds them too.
    for (const std::string& p : preferred)
        if (contains(rules, p))
            emit(p);
    for (const std::string& o : others)
        emit(o);
    return out;
}

std::vector<std::string> generate_arabic_candidates(std::string_view word, std::span<const std::string> known)
{
    const std::u32string w = to_code_points(word);
    if (w.empty() || w.size() >= kLongArabicWord || !is_arabic_script_word(w))
        return {};
    const bool bare = std::none_of(w.begin(), w.end(), [](char32_t c) { return is_arabic_suggestion_mark(c) || c == kTatweel; });
    // Letter edits need a short word without marks or tatweel. Otherwise the rule list alone is
    // offered, and the smaller limit equals that list's own cap.
    const bool with_edits = w.size() <= kMaxEditedWordLength && bare;
    const std::size_t limit = with_edits ? kMaxGeneratedCandidates : kMaxGeneratedWithoutEdits;

    // Holds the word, the known texts and what was generated so far, so nothing is offered twice
    // or returned as its own correction.
    std::unordered_set<std::string> seen(known.begin(), known.end());
    seen.emplace(word);
    std::vector<std::string> generated;
    // Once the limit is reached further candidates are ignored, so the order of the calls below is
    // an order of priority. Results of a single code point are refused.
    auto add_generated = [&](const std::u32string& candidate) {
        if (candidate.size() < 2 || generated.size() >= limit)
            return;
        std::string text = to_utf8(candidate);
        if (seen.insert(text).second)
            generated.push_back(std::move(text));
    };

    // The likeliest repairs go first, so they survive the cap whatever the edits add.
    std::vector<std::u32string> rule_list;
    // The rules have their own cap, so here too the earlier repairs win. Replacing an alif by the
    // form it already has gives the word itself and is filtered out.
    auto add_rule = [&](std::u32string candidate) {
        if (candidate != w && rule_list.size() < kMaxRuleList && !contains(rule_list, candidate))
            rule_list.push_back(std::move(candidate));
    };
    for (const std::string& r : arabic_rule_candidates(word))
        add_rule(to_code_points(r));
    std::optional<std::size_t> first_letter;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (is_arabic_suggestion_letter(w[k])) {
            first_letter = k;
            break;
        }
    if (first_letter && is_alif_form(w[*first_letter]))
        for (char32_t form : kAlifForms)
            add_rule(replace_code_point_at(w, *first_letter, form));
    // Dropping either letter of a pair gives the same text, so one removal per pair is enough;
    // longer runs produce repeats that add_rule discards.
    for (std::size_t p = 1; p < w.size(); ++p)
        if (w[p - 1] == w[p] && is_arabic_suggestion_letter(w[p])) {
            std::u32string dropped = w;
            dropped.erase(p - 1, 1);
            add_rule(std::move(dropped));
        }
    // The other final swaps are already in the list from the fixed rules; what this adds is ta
    // marbuta to heh.
    if (auto last = last_arabic_letter(w))
        if (char32_t partner = final_partner(w[*last], true))
            add_rule(replace_code_point_at(w, *last, partner));
    // Alifs after the first letter come last, with three new forms each. \"الاسلام\" gets three
    // for its first alif and three for each of the other two, nine in all, within the cap of 12.
    for (std::size_t p : alif_positions(w)) {
        if (first_letter && p == *first_letter)
            continue;
        for (char32_t form : kAlifForms)
            add_rule(replace_code_point_at(w, p, form));
    }
    for (const std::u32string& r : rule_list)
        add_generated(r);

    if (with_edits) {
        // Swapping two equal letters would only give the word back.
        for (std::size_t i = 0; i + 1 < w.size(); ++i)
            if (w[i] != w[i + 1]) {
                std::u32string swapped = w;
                std::swap(swapped[i], swapped[i + 1]);
                add_generated(swapped);
            }
        for (std::size_t i = 0; i < w.size(); ++i)
            for (char32_t key : kKeyboardString)
                if (are_keyboard_neighbours(w[i], key))
                    add_generated(replace_code_point_at(w, i, key));
        // Each letter is tried at every place, the end included, before the next letter. A
        // five-letter word has 6 places, so the 12 letters give 72 strings before repeats are
        // removed, and the cap may cut off later letters and the deletions below.
        for (char32_t letter : kInsertionLetters)
            for (std::size_t i = 0; i <= w.size(); ++i) {
                std::u32string inserted = w;
                inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(i), letter);
                add_generated(inserted);
            }
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::u32string dropped = w;
            dropped.erase(i, 1);
            add_generated(dropped);
        }
    }
    return generated;
}

// Passes a checker failure on as no value, which is different from an empty list: that one means
// the check worked and nothing was found.
std::optional<std::vector<std::string>> arabic_spelling_suggestions(std::string_view word,
                                                                    std::span<const std::string> hunspell_suggestions,
                                                                    const PieceChecker& checker)
{
    std::optional<std::vector<std::string>> splits = run_together_split_suggestions(word, checker);
    if (!splits)
        return std::nullopt;
    std::vector<std::string> generated = generate_arabic_candidates(word, hunspell_suggestions);
    std::vector<std::string> combined(hunspell_suggestions.begin(), hunspell_suggestions.end());
    if (!generated.empty()) {
        // All generated texts go to the checker in one call, and verdicts are matched by position.
        // A list of another length cannot be matched and counts as a failure. Suggestions passed
        // in by the caller are not checked here.
        std::optional<std::vector<bool>> verdicts = checker(generated);
        if (!verdicts || verdicts->size() != generated.size())
            return std::nullopt;
        for (std::size_t k = 0; k < generated.size(); ++k)
            if ((*verdicts)[k])
                combined.push_back(std::move(generated[k]));
    }
    std::vector<std::string> ranked = rank_arabic_suggestions(word, std::move(combined));
    // Long words return before the regrouping, so their list holds no splits.
    if (to_code_points(word).size() >= kLongArabicWord)
        return ranked;

    const std::vector<std::string> rules = arabic_rule_candidates(word);
    const std::u32string w = to_code_points(word);
    std::vector<std::string> promoted;
    std::vector<std::string> rest;
    // Splits the ranking into two groups and keeps its order inside each. \"إلى\" for \"الى\" is
    // promoted because it is a rule candidate; without that, a change to the article's alif stays
    // in the rest.
    for (std::string& r : ranked) {
        ArabicEditKind kind = classify_arabic_edit(w, to_code_points(r));
        bool promote = contains(rules, r)
                       || (article_alif_class(word, r) == 0
                           && (kind == ArabicEditKind::FinalTaMarbuta || kind == ArabicEditKind::FinalAlifMaqsura
                               || kind == ArabicEditKind::HamzaForm));
        (promote ? promoted : rest).push_back(std::move(r));
    }
    std::vector<std::string> out;
    // The cap covers all three groups together: with 2 promoted texts, 1 split and 14 others, all
    // different, the last of the others is lost. A text found in two groups keeps its earlier
    // place.
    for (std::vector<std::string>* part : {&promoted, &*splits, &rest})
        for (std::string& s : *part)
            if (out.size() < kMaxArabicSuggestions && !contains(out, s))
                out.push_back(std::move(s));
    return out;
}

}
