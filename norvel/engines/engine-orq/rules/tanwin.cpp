/*
 * Splits an Arabic word into letters with their typed marks and judges its tanwin in two separate
 * ways. tanwin_fatha_misplaced works on the last three cells and answers whether the fathatan or
 * its support alif breaks the spelling, so "holds" reports an error and "fails" means none was
 * found. typed_tanwin_case_abstain also takes the declension texts and returns a reason when the
 * typed tanwin leaves the case open, or nothing when it has no objection.
 */
#include "engines/engine-orq/rules/tanwin.h"

#include "engines/dalilex-core/text/arabic_letters.h"

#include "engines/engine-orq/text/token.h"

#include <algorithm>

namespace calvera::orq::rules {

using text::PredicateOutcome;

namespace {

using dalilex::text::kAlef;
using dalilex::text::kAlefMadda;
using dalilex::text::kAlefHamzaAbove;
using dalilex::text::kHamza;
using dalilex::text::kTehMarbuta;
using dalilex::text::kAlefMaqsura;


bool arabic_letter(char32_t c)
{
    // The gaps between the ranges leave out tatweel (U+0640) and the superscript alef (U+0670). A
    // final base outside them ends as unknown, not as a spelling error.
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x066E || c == 0x066F || (c >= 0x0671 && c <= 0x06D3);
}

}

std::vector<TanwinCell> tanwin_cells(std::string_view word)
{
    std::vector<TanwinCell> cells;
    for (char32_t c : text::scalars(word)) {
        if (c == text::kTatweel)
            continue;
        if (text::is_mark(c)) {
            if (!cells.empty())
                cells.back().marks.push_back(c);
            continue;
        }
        cells.push_back(TanwinCell{c, {}});
    }
    return cells;
}

bool cell_has_tanwin_fatha(const std::vector<char32_t>& marks) { return std::find(marks.begin(), marks.end(), text::kFathatan) != marks.end(); }

int takes_tanwin_without_alif(const TanwinCell* letter, const TanwinCell* before)
{
    if (!letter)
        return 2;
    if (letter->base == kAlefHamzaAbove || letter->base == kTehMarbuta || letter->base == kAlefMaqsura)
        return 1;
    if (letter->base == kHamza) {
        // A hamza takes the tanwin alone only after alif or alif madda, as in ماءً, so without the
        // letter before it the question stays open.
        if (!before)
            return 2;
        return before->base == kAlef || before->base == kAlefMadda ? 1 : 0;
    }
    return 0;
}

PredicateOutcome support_alif_outcome(int answer, std::string_view reason)
{
    // The callers ask this about a word that does end in an alif. Answer 1 therefore means the
    // alif is superfluous and the error holds, while 0 means the alif belongs there.
    if (answer == 2)
        return PredicateOutcome::unknown("too short to place the support alif");
    return answer == 1 ? PredicateOutcome::holds(std::string(reason)) : PredicateOutcome::fails(std::string(reason));
}

PredicateOutcome tanwin_fatha_misplaced(std::string_view word)
{
    if (!text::is_arabic_word(word))
        return PredicateOutcome::unknown("tanwin placement needs an Arabic word");
    const auto cells = tanwin_cells(word);
    if (std::none_of(cells.begin(), cells.end(), [](const TanwinCell& c) { return cell_has_tanwin_fatha(c.marks); }))
        return PredicateOutcome::fails("no explicit tanwin fatha is typed");
    const std::size_t n = cells.size();
    // back() needs at least one cell. An empty list has already returned above, because none_of is
    // true for it.
    const TanwinCell& last = cells.back();
    const TanwinCell* prev = n >= 2 ? &cells[n - 2] : nullptr;
    const TanwinCell* prev2 = n >= 3 ? &cells[n - 3] : nullptr;
    const bool on_last = cell_has_tanwin_fatha(last.marks);
    if (prev) {
        const bool on_prev = cell_has_tanwin_fatha(prev->marks);
        if (!on_last && !on_prev)
            return PredicateOutcome::unknown("the tanwin fatha is not in the final two cells");
        if (on_last && on_prev)
            return PredicateOutcome::unknown("two adjacent cells carry a tanwin fatha");
        if (on_prev) {
            if (!last.marks.empty())
                return PredicateOutcome::unknown("tanwin fatha is not final and no support alif follows it");
            // In كتابًا the tanwin sits on ب, which needs the alif, so the answer is "fails". In
            // مدرسةًا it sits on ة, which takes none, so the error holds.
            if (last.base == kAlef)
                return support_alif_outcome(takes_tanwin_without_alif(prev, prev2), "support alif after the tanwin letter");
            if (last.base == kAlefMaqsura)
                return PredicateOutcome::fails("tanwin before a stem-final alif maqsura is correct");
            return PredicateOutcome::unknown("tanwin fatha is not final and no support alif follows it");
        }
    } else if (!on_last) {
        return PredicateOutcome::unknown("the tanwin fatha is not in the final two cells");
    }
    const char32_t b = last.base;
    // Here the alif itself carries the tanwin, as in كتاباً, so the letter to test is the one
    // before it and prev2 serves only to place a hamza.
    if (b == kAlef)
        return support_alif_outcome(takes_tanwin_without_alif(prev, prev2), "support alif carries the tanwin");
    if (b == kAlefHamzaAbove || b == kTehMarbuta || b == kAlefMaqsura)
        return PredicateOutcome::fails("ta marbuta, alif maqsura and hamza on alif take the tanwin without an alif");
    if (b == kHamza && prev && (prev->base == kAlef || prev->base == kAlefMadda))
        return PredicateOutcome::fails("line hamza after alif takes the tanwin without an alif");
    // A bare hamza gets here only when no alif precedes it.
    if (b == kHamza || b == kAlefMadda || b == 0x0624 || b == 0x0625 || b == 0x0626 || b == 0x0671 || !arabic_letter(b))
        return PredicateOutcome::unknown("hamza seat decides the alif and belongs to the hamza rule");
    return PredicateOutcome::holds("tanwin fatha on a letter that needs a support alif");
}

std::optional<std::string_view> typed_tanwin_case_abstain(std::string_view word, const std::vector<std::string>& declensions)
{
    const auto tanwin = text::typed_tanwin(word);
    if (!tanwin)
        return std::nullopt;
    const bool weak_declension = std::any_of(declensions.begin(), declensions.end(), [](const std::string& d) {
        return d.find("maqsur") != std::string::npos || d.find("manqus") != std::string::npos || d.find("defective") != std::string::npos;
    });
    const auto cells = text::split_cells(word);
    // A final yeh or alif matters for fathatan only; the kasratan branch does not read it.
    const bool weak_final = !cells.empty() && (cells.back().letter == 0x064A || cells.back().letter == kAlef);
    if (*tanwin == text::kKasratan) {
        // This text must match in full, while the weak declensions above match anywhere in a text.
        // One matching reading is enough for either.
        const bool sound_f_plural = std::find(declensions.begin(), declensions.end(), "sound-f-plural") != declensions.end();
        if (weak_declension || text::lookup_skeleton(word).ends_with("ات") || sound_f_plural)
            return kSharedKasratan;
        return std::nullopt;
    }
    if (*tanwin == text::kFathatan && (weak_declension || weak_final))
        return kWeakFinalTanwin;
    return std::nullopt;
}

}
