/*
 * Treats text as a row of letters, each with the marks that follow it, and reads, compares or
 * rewrites those marks. letter_skeleton gives the bare form used to match spellings, while
 * letter_mark_sets and mark_list give marks by zero-based letter index. transfer_marks joins the
 * two: it compares skeletons and letter counts, then calls apply_marks_at_letter for each marked
 * letter. These indexes agree only because the functions share is_letter, so a change there shifts
 * them all.
 */
#include "engines/cv-grammar/lexicon/marks.h"

#include "base/utf8.h"
#include "engines/cv-grammar/lexicon/text_scalars.h"

#include <algorithm>
#include <array>

namespace calvera::cvgrammar {

namespace {

namespace utf8 = base::utf8;

constexpr char32_t kSuperscriptAlef = 0x0670;
constexpr char32_t kTatweel = 0x0640;
constexpr char32_t kDivineNameLigature = 0xFDF2;

// Indexed by code.
constexpr std::array<char32_t, 9> kMarkCharacters = {0x0651, 0x064B, 0x064C, 0x064D, 0x064E, 0x064F, 0x0650, 0x0652, 0x0670};

// The superscript alef lies outside the range of is_mark, so it has to be added wherever a whole
// run of marks is walked.
bool in_marks_run(char32_t c) { return is_mark(c) || c == kSuperscriptAlef; }

bool holds_vowel_like(const std::vector<MarkCode>& codes) { return std::any_of(codes.begin(), codes.end(), is_vowel_like); }

}

bool is_mark(char32_t c) { return c >= 0x064B && c <= 0x065F; }

bool is_invisible(char32_t c)
{
    return c == kTatweel || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whatever is not a mark or an invisible character counts, digits and spaces included.
bool is_letter(char32_t c) { return !is_mark(c) && c != kSuperscriptAlef && !is_invisible(c); }

std::optional<MarkCode> mark_code(char32_t c)
{
    // The index found is the code itself, so the table order must match MarkCode. Marks from
    // 0x0653 to 0x065F pass is_mark but have no code.
    for (std::size_t i = 0; i < kMarkCharacters.size(); ++i) {
        if (kMarkCharacters[i] == c)
            return static_cast<MarkCode>(i);
    }
    return std::nullopt;
}

char32_t mark_character(MarkCode code)
{
    const auto i = static_cast<std::size_t>(code);
    return i < kMarkCharacters.size() ? kMarkCharacters[i] : utf8::kReplacement;
}

// A range test, so it depends on the order of MarkCode. It leaves out 0x0651 and 0x0670, which may
// therefore share a letter with a vowel.
bool is_vowel_like(MarkCode code) { return code >= MarkCode::Fathatan && code <= MarkCode::Sukun; }

std::string letter_skeleton(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const TextScalar& s : text_scalars(text)) {
        const char32_t c = s.c;
        if (in_marks_run(c) || is_invisible(c))
            continue;
        // Alef with madda, with hamza above or below, and alef wasla all become plain alef, so
        // spellings that differ only there match.
        if (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671)
            utf8::append(out, 0x0627);
        else if (c == 0x0649)
            utf8::append(out, 0x064A);
        else if (c == kDivineNameLigature)
            out += "الله";
        else if (c >= 0x0660 && c <= 0x0669)
            out += static_cast<char>('0' + (c - 0x0660));
        else if (c >= 0x06F0 && c <= 0x06F9)
            out += static_cast<char>('0' + (c - 0x06F0));
        else
            out.append(text.substr(s.at, s.length));  // invalid bytes too: they must not meet a valid word
    }
    return out;
}

std::size_t letter_count(std::string_view text)
{
    std::size_t n = 0;
    for (const TextScalar& s : text_scalars(text))
        n += is_letter(s.c) ? 1 : 0;
    return n;
}

bool has_internal_marks(std::string_view text)
{
    // The total is needed first, because a mark counts only while a later letter is still to come:
    // in a three-letter word a mark after letter 1 gives true, one after letter 3 does not.
    const std::size_t total = letter_count(text);
    std::size_t seen = 0;
    for (const TextScalar& s : text_scalars(text)) {
        if (is_letter(s.c))
            ++seen;
        else if (in_marks_run(s.c) && seen > 0 && seen < total)
            return true;
    }
    return false;
}

// The divine name ligature is one letter in the text but four in the skeleton, so a text holding
// it gives false.
bool skeleton_keeps_letter_count(std::string_view text) { return letter_count(text) == utf8::scalar_count(letter_skeleton(text)); }

LetterMarkSets letter_mark_sets(std::string_view text)
{
    LetterMarkSets sets;
    for (const TextScalar& s : text_scalars(text)) {
        if (is_letter(s.c)) {
            // Every letter gets an entry, even without marks, so the position in the list is the
            // letter index. Marks before the first letter are ignored.
            sets.emplace_back();
            continue;
        }
        const auto code = mark_code(s.c);
        if (!code || sets.empty())
            continue;
        auto& entry = sets.back();
        if (std::find(entry.begin(), entry.end(), *code) == entry.end())
            entry.push_back(*code);
    }
    return sets;
}

std::vector<MarkAt> flatten_mark_sets(const LetterMarkSets& sets)
{
    std::vector<MarkAt> out;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        for (const MarkCode code : sets[i])
            out.push_back({i, code});
    }
    return out;
}

std::optional<std::vector<MarkAt>> mark_list(std::string_view vocalized, std::uint64_t letters)
{
    const LetterMarkSets sets = letter_mark_sets(vocalized);
    // With another number of letters the indexes would name different letters, so no list is given
    // rather than a shifted one.
    if (sets.size() != letters)
        return std::nullopt;
    return flatten_mark_sets(sets);
}

std::vector<MarkCode> codes_at_letter(std::span<const MarkAt> marks, std::uint64_t letter)
{
    std::vector<MarkCode> out;
    for (const MarkAt& m : marks) {
        if (m.letter == letter)
            out.push_back(m.mark);
    }
    return out;
}

std::optional<std::string> apply_marks_at_letter(std::string_view text, std::uint64_t letter, std::span<const MarkCode> marks)
{
    const std::vector<TextScalar> scalars = text_scalars(text);
    std::optional<std::size_t> at;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < scalars.size() && !at; ++i) {
        if (!is_letter(scalars[i].c))
            continue;
        // `letter` counts from zero; a text with too few letters leaves `at` empty.
        if (seen == letter)
            at = i;
        ++seen;
    }
    if (!at)
        return std::nullopt;
    std::vector<MarkCode> present;
    std::string extra;
    std::size_t run_end = *at + 1;
    for (; run_end < scalars.size() && in_marks_run(scalars[run_end].c); ++run_end) {
        if (const auto code = mark_code(scalars[run_end].c))
            present.push_back(*code);
        else
            extra.append(text.substr(scalars[run_end].at, scalars[run_end].length));
    }
    for (const MarkCode code : marks) {
        if (std::find(present.begin(), present.end(), code) != present.end())
            continue;
        // A letter holds one vowel-like mark at most: adding kasra to a letter with fatha fails,
        // while adding fatha again was skipped above. Marks added in this loop count too, so two
        // different vowels in `marks` also fail.
        if (is_vowel_like(code) && holds_vowel_like(present))
            return std::nullopt;
        present.push_back(code);
    }
    // Sorting by code gives one fixed order, with shadda before the vowel, whichever of the two
    // was there first.
    std::stable_sort(present.begin(), present.end());
    const std::size_t letter_end = scalars[*at].at + scalars[*at].length;
    const std::size_t rest = run_end < scalars.size() ? scalars[run_end].at : text.size();
    std::string out(text.substr(0, letter_end));
    for (const MarkCode code : present)
        utf8::append(out, mark_character(code));
    out += extra;
    out.append(text.substr(rest));
    return out;
}

std::optional<std::string> transfer_marks(std::string_view word, std::string_view vocalized)
{
    // Equal skeletons are not enough: the one-letter ligature and the name spelled with four
    // letters share a skeleton, but their letter indexes do not line up.
    if (letter_skeleton(word) != letter_skeleton(vocalized) || letter_count(word) != letter_count(vocalized))
        return std::nullopt;
    std::string text(word);
    const LetterMarkSets sets = letter_mark_sets(vocalized);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        if (sets[i].empty())
            continue;
        // Adding marks never changes the number of letters, so index i stays valid in the
        // rewritten text. One conflict gives up the whole transfer.
        auto next = apply_marks_at_letter(text, i, sets[i]);
        if (!next)
            return std::nullopt;
        text = std::move(*next);
    }
    return text;
}

std::vector<PackReading> compose_proclitic_readings(const std::vector<PackReading>& readings, char32_t proclitic, char32_t proclitic_mark,
                                                    std::string_view surface)
{
    std::string head;
    utf8::append(head, proclitic);
    utf8::append(head, proclitic_mark);
    std::vector<PackReading> out;
    for (const PackReading& reading : readings) {
        // The letters come from `surface` and the marks from the proclitic and the reading. A
        // reading that does not fit is left out, so the result can be shorter than the input.
        auto whole = transfer_marks(surface, head + reading.vocalized);
        if (!whole)
            continue;
        PackReading r = reading;
        r.vocalized = std::move(*whole);
        // These fields describe the form without the proclitic; the mark position, for one, would
        // be a letter off. The prior, part of speech and gloss are carried over.
        r.id.reset();
        r.lexeme_id.reset();
        r.form_id.reset();
        r.best_mark_pos.reset();
        r.best_mark.reset();
        out.push_back(std::move(r));
    }
    return out;
}

}
