/*
 * Answers questions about how a typed Arabic word ends: its tanwin, the case or state that shows,
 * whether a verb ending fits, and whether the word matches a listed form despite small spelling
 * differences. The functions keep no state; they split the word into cells, each a letter with its
 * marks, and compare those. Some also take the word's dictionary readings and give an answer only
 * if all of them are nominal. An empty optional means that the typing decides nothing, which
 * callers must keep apart from a negative answer.
 */
#include "engines/engine-orq/rules/endings.h"

#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>

namespace calvera::orq::rules {

namespace {

// An entry without a part of speech counts as not nominal, so one such reading blocks the tanwin
// conclusions below.
bool nominal_pos(const provider::PackEntry* e)
{
    return e->pos && (*e->pos == "noun" || *e->pos == "numeral" || *e->pos == "adjective" || *e->pos == "proper-noun");
}

// The size is in bytes: alif and lam take two each in UTF-8, so ال alone already reaches 4. Only
// letters are compared, so a word whose own root begins with these two passes as well.
bool passes_article_test(std::string_view word)
{
    const std::string k = text::lookup_skeleton(word);
    return k.size() >= 4 && k.starts_with("ال");
}

// Binary search needs the marks in sorted order; on an unsorted list it could miss a mark that is
// there.
bool has(const std::vector<char32_t>& marks, char32_t m) { return std::binary_search(marks.begin(), marks.end(), m); }

std::vector<char32_t> dagger_as_fatha(std::vector<char32_t> marks)
{
    for (auto& m : marks)
        if (m == 0x0670)
            m = text::kFatha;
    // The replacement can break the order and leave two fathas, so the list is sorted and
    // duplicates removed. A fatha with a dagger alif ends up as a single fatha, equal to a plain
    // one.
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    return marks;
}

// A VerdictCode is an index into this list, so entries must keep their places and UNMAPPED must
// stay last as the fallback. The numbers in the names are no guide to the index: A1 is at 13 and
// A39 at 51, but with no A40 in the list A42 is at 53.
constexpr std::array<std::string_view, kVerdictCodeCount> kCodes{
    "CERT-GOV", "CERT-IDAFA", "CERT-LETTER", "CERT-ORDER", "CERT-POSITION", "CERT-PRONOUN", "CERT-AGREEMENT", "CERT-VALENCE", "CERT-ROLE",
    "NO-NOMINAL-CASE", "R0", "R1", "R23",
    "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19", "A20",
    "A21", "A22", "A23", "A24", "A25", "A26", "A27", "A28", "A29", "A30", "A31", "A32", "A33", "A34", "A35", "A36", "A37", "A38", "A39",
    "A41", "A42",
    "P-ALT", "P-FEAT", "P-POS", "P-PRONATT", "P-DECL", "P-SEL", "P-ARGS", "P-UNAVAILABLE", "P-POLICY", "P-LEXICON", "P-LEMMA",
    "P-VERB-FORM", "P-GROUP", "P-GOVERNOR", "P-CLITIC", "P-WASL", "P-MOOD", "P-MORPH", "P-NUMERAL", "P-ORTHOGRAPHY", "P-REQUIREMENT",
    "P-ROLE",
    "CERT-PACK", "CERT-FEATURE", "CERT-ALTERNATION", "CERT-CLOSED", "CERT-TYPED", "CERT-SEGMENT", "CERT-MORPH", "CERT-NUMERAL",
    "CERT-ORTHOGRAPHY", "CERT-POLICY", "CERT-REQUIREMENT",
    "UNMAPPED"};

}

std::optional<std::string> tanwin_feature(std::string_view word)
{
    if (!text::is_arabic_word(word))
        return std::nullopt;
    if (text::typed_tanwin(word))
        return "yes";
    // back() needs at least one cell, so this relies on the word test above.
    const auto cells = text::split_cells(word);
    const auto& m = cells.back().marks;
    // A typed vowel or sukun proves there is no tanwin. A bare ending, or a shadda alone, leaves
    // the question open and gives no value.
    if (has(m, text::kFatha) || has(m, text::kDamma) || has(m, text::kKasra) || has(m, text::kSukun))
        return "no";
    return std::nullopt;
}

std::optional<std::string> tanwin_feature_value(std::string_view word, const std::vector<const provider::PackEntry*>& readings,
                                                std::string_view feature)
{
    if (feature != "state" && feature != "case")
        return std::nullopt;
    if (!text::is_arabic_word(word))
        return std::nullopt;
    const auto t = text::typed_tanwin(word);
    // An empty list of readings passes all_of, so a word with no entry still gets its state, and
    // its case from a fathatan or dammatan.
    if (!t || passes_article_test(word) || !std::all_of(readings.begin(), readings.end(), nominal_pos))
        return std::nullopt;
    if (feature == "state")
        return "indefinite";
    if (*t == text::kFathatan)
        return "accusative";
    if (*t == text::kDammatan)
        return "nominative";
    // Kasratan is ambiguous in defective nouns: قاضٍ is written the same in the nominative and the
    // genitive. One weak reading is enough to withhold the case, and so is having no readings,
    // since weakness cannot then be ruled out.
    const bool weak = std::any_of(readings.begin(), readings.end(), [](const provider::PackEntry* e) {
        return e->declension && (e->declension->find("defective") != std::string::npos || e->declension->find("manqus") != std::string::npos
                                 || e->declension->find("maqsur") != std::string::npos);
    });
    if (!readings.empty() && !weak)
        return "genitive";
    return std::nullopt;
}

bool has_nominal_tanwin(std::string_view word, const std::vector<const provider::PackEntry*>& readings)
{
    return text::is_arabic_word(word) && text::typed_tanwin(word) && !passes_article_test(word)
        && std::all_of(readings.begin(), readings.end(), nominal_pos);
}

// False for يكتبون and تكتبين, which end in a long vowel letter and a nun without shadda; true for
// يكتبوا. A word of fewer than two cells gives false, not true.
bool lacks_five_verb_nun(std::string_view word)
{
    const auto cells = text::split_cells(word);
    if (!text::is_arabic_word(word) || cells.size() < 2)
        return false;
    const auto& last = cells.back();
    if (last.letter != 0x0646 || has(last.marks, text::kShadda))
        return true;
    const char32_t before = cells[cells.size() - 2].letter;
    return !(before == 0x0627 || before == 0x0648 || before == 0x064A);
}

std::optional<std::string_view> mood_mark_objection(std::string_view word)
{
    if (!text::is_arabic_word(word))
        return std::nullopt;
    if (text::typed_tanwin(word))
        return "tanwin is a noun ending, never a verb's mood mark";
    const auto cells = text::split_cells(word);
    if (cells.size() >= 2) {
        const auto& last = cells.back();
        // The pattern of يكتبْنَ: a nun with fatha after a letter with sukun. Both marks must be
        // typed; without the sukun no objection is raised.
        if (last.letter == 0x0646 && has(last.marks, text::kFatha) && !has(last.marks, text::kShadda)
            && has(cells[cells.size() - 2].marks, text::kSukun))
            return "the invariant feminine plural ending carries no mood mark";
    }
    return std::nullopt;
}

namespace {

// The number of cells split_cells would give, without building them: every scalar that is neither a
// mark nor a tatweel starts one.
std::size_t cell_count(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        // Adds 1 for a letter and 0 for a mark or tatweel, so شَدَّ counts as 2.
        n += d.scalar != text::kTatweel && !text::is_mark(d.scalar);
    }
    return n;
}

}

bool vowelled_class_member(const roles::ClosedLists& lists, std::string_view klass, std::string_view word)
{
    const auto it = lists.classes.find(std::string(klass));
    const auto q = text::split_cells(word);
    if (it == lists.classes.end() || q.empty())
        return false;
    // The word must be typed with a final vowel or sukun, though which one does not matter: the
    // last cell is compared by letter and shadda only. A listed مِنْ thus matches a typed مِنَ,
    // while the earlier cells must agree in all their marks.
    const auto& last = q.back().marks;
    const bool vowel = has(last, text::kFatha) || has(last, text::kDamma) || has(last, text::kKasra) || has(last, text::kSukun);
    if (!vowel)
        return false;
    for (const auto& form : it->second) {
        // Skips forms of another length before the costlier split, and keeps q[i] in range in the
        // loop.
        if (cell_count(form) != q.size())
            continue;
        const auto f = text::split_cells(form);
        bool ok = true;
        for (std::size_t i = 0; ok && i < f.size(); ++i) {
            ok = f[i].letter == q[i].letter && has(f[i].marks, text::kShadda) == has(q[i].marks, text::kShadda);
            if (ok && i + 1 < f.size())
                ok = f[i].marks == q[i].marks;
        }
        if (ok)
            return true;
    }
    return false;
}

std::set<std::string> governing_classes(const roles::ClosedLists& lists, std::string_view word)
{
    std::set<std::string> out;
    // One-letter words get no class here, even if a list holds them. Longer words may fall into
    // several, so the result is a set.
    if (text::split_cells(word).size() < 2)
        return out;
    for (const char* k : {"prep-simple", "sub", "jus"})
        if (vowelled_class_member(lists, k, word))
            out.insert(k);
    return out;
}

bool is_dagger_alif_variant(const std::set<std::string>& members, std::string_view word)
{
    const auto w = text::split_cells(word);
    if (w.empty())
        return false;
    for (const auto& form : members) {
        const auto f = text::split_cells(form);
        // An identical form is not a variant, so a word that is itself listed gives true only if
        // another member differs from it in the dagger alif alone.
        if (f.size() != w.size() || f == w)
            continue;
        bool variant = true;
        for (std::size_t i = 0; variant && i < f.size(); ++i)
            variant = f[i].letter == w[i].letter && dagger_as_fatha(f[i].marks) == dagger_as_fatha(w[i].marks);
        if (variant)
            return true;
    }
    return false;
}

bool is_damma_ya_variant(std::string_view word, std::string_view listed)
{
    const auto w = text::split_cells(word);
    const auto l = text::split_cells(listed);
    if (w.size() < 2 || l.empty() || w.size() < l.size())
        return false;
    if (w.back().letter != 0x064A || l.back().letter != 0x064A)
        return false;
    // A listed ya without marks passes too; a shadda or sukun on it does not.
    if (!std::all_of(l.back().marks.begin(), l.back().marks.end(), [](char32_t m) { return m == text::kFatha || m == text::kDamma || m == text::kKasra; }))
        return false;
    if (w.back().marks != std::vector<char32_t>{text::kDamma})
        return false;
    const auto& before = w[w.size() - 2];
    if (before.letter != 0x0627 || !before.marks.empty())
        return false;
    // The letter before the ya must be typed as a bare alif, not a folded hamza seat.
    const auto clusters = text::mark_clusters(word);
    if (clusters[clusters.size() - 2].text != "ا")
        return false;
    // Compares the listed cells before the ya with those just before the word's ya. With 3 listed
    // cells and 5 typed, k is 2 and typed cells 2 and 3 are compared; anything earlier is ignored.
    // The size check above keeps the start in range.
    const std::size_t k = l.size() - 1;
    return std::equal(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(k), w.end() - 1 - static_cast<std::ptrdiff_t>(k));
}

bool is_multifunction_governor(std::string_view word)
{
    // Entries must be spelled the way lookup_skeleton returns a word, without vowel marks, or they
    // can never match.
    static constexpr std::array<std::string_view, 9> kGovernors{"و", "ت", "مذ", "منذ", "خلا", "عدا", "حتي", "متي", "حاشا"};
    const std::string k = text::lookup_skeleton(word);
    return std::find(kGovernors.begin(), kGovernors.end(), k) != kGovernors.end();
}

// True for an empty list of readings, so callers that need evidence must check for that
// themselves; a reading without a part of speech makes it false.
bool all_readings_pos_in(const std::vector<const provider::PackEntry*>& readings, const std::vector<std::string_view>& values)
{
    return std::all_of(readings.begin(), readings.end(), [&](const provider::PackEntry* e) {
        return e->pos && std::find(values.begin(), values.end(), *e->pos) != values.end();
    });
}

// A code past the end gives UNMAPPED instead of reading outside the list.
std::string_view verdict_code_text(VerdictCode code) { return code < kCodes.size() ? kCodes[code] : kCodes.back(); }

}
