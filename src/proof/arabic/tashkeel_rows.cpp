/*
 * Turns bare Arabic words and their candidate vocalisations into rows to choose from.
 * build_tashkeel_rows drops words that are protected or already marked, filters each remaining
 * word's candidates, then hands the list to apply_tashkeel_learning, which prunes, extends and
 * reorders it, and asks preceding_preposition_hint for a hint based on what is left. Mark
 * comparisons rest on letter_mark_sets, letter comparisons on the shared skeleton functions. No
 * state is kept between calls.
 */
#include "proof/arabic/tashkeel_rows.h"

#include "base/utf8.h"
#include "proof/arabic/tashkeel_text.h"

#include <algorithm>
#include <array>

namespace calvera::proof {

namespace {

namespace utf8 = base::utf8;

std::optional<MarkCode> known_mark(char32_t c)
{
    switch (c) {
    case 0x0651: return MarkCode::Shadda;
    case 0x064B: return MarkCode::Fathatan;
    case 0x064C: return MarkCode::Dammatan;
    case 0x064D: return MarkCode::Kasratan;
    case 0x064E: return MarkCode::Fatha;
    case 0x064F: return MarkCode::Damma;
    case 0x0650: return MarkCode::Kasra;
    case 0x0652: return MarkCode::Sukun;
    case 0x0670: return MarkCode::SuperscriptAlef;
    default: return std::nullopt;
    }
}

bool is_invisible(char32_t c)
{
    return c == 0x0640 || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool has_vowel_mark(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = utf8::decode(text, at);
        at += decoded.length;
        if (decoded.valid && known_mark(decoded.scalar))
            return true;
    }
    return false;
}

// 2c + a - r, wide enough never to overflow.
std::int64_t learned_score(const FormCounts& counts)
{
    return 2 * static_cast<std::int64_t>(counts.corrected) + counts.accepted - static_cast<std::int64_t>(counts.rejected);
}

// Zero is not enough: a form corrected once, rejected twice and never accepted scores 2 - 2 = 0
// and does not count as the user's choice.
bool counts_as_chosen(const FormCounts& counts) { return learned_score(counts) > 0; }

// Kept in ordinary spelling. The lookup folds both sides with letter_skeleton, so "إلى" and the
// word in the text meet as "الي".
constexpr std::array<std::string_view, 5> kGoverningPrepositions = {"في", "من", "إلى", "على", "عن"};

}

std::vector<std::vector<MarkCode>> letter_mark_sets(std::string_view text)
{
    std::vector<std::vector<MarkCode>> sets;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = utf8::decode(text, at);
        at += decoded.length;
        const char32_t c = decoded.valid ? decoded.scalar : utf8::kReplacement;
        if (const auto mark = known_mark(c)) {
            // A mark with no letter before it is dropped, and a repeated mark is stored once: beh,
            // fatha, fatha, shadda gives {Fatha, Shadda}.
            if (!sets.empty() && std::find(sets.back().begin(), sets.back().end(), *mark) == sets.back().end())
                sets.back().push_back(*mark);
        } else if (!(c >= 0x064B && c <= 0x065F) && !is_invisible(c)) {
            // Other combining marks and invisible characters open no slot, so a mark after a
            // tatweel still belongs to the letter before the tatweel.
            sets.emplace_back();
        }
    }
    return sets;
}

bool final_marks_differ(std::string_view word, std::string_view form)
{
    const auto word_marks = letter_mark_sets(word);
    const auto form_marks = letter_mark_sets(form);
    if (word_marks.empty() || form_marks.empty())
        return word_marks.empty() != form_marks.empty();
    return word_marks.back() != form_marks.back();
}

void apply_tashkeel_learning(const TashkeelEntries& learning, const std::string& skeleton, std::string_view word,
                             std::vector<TashkeelOption>& options)
{
    const auto entry = learning.find(skeleton);
    if (entry == learning.end())
        return;
    const auto& forms = entry->second;
    const auto counts_of = [&](const std::string& form) -> const FormCounts* {
        const auto found = forms.find(form);
        return found == forms.end() ? nullptr : &found->second;
    };
    // A form with no record stays. Three rejections alone score -3 and remove a form, while two
    // score -2 and leave it in the list.
    std::erase_if(options, [&](const TashkeelOption& option) {
        const FormCounts* counts = counts_of(option.form);
        return counts && learned_score(*counts) < -2;
    });
    for (const auto& learnt : forms) {
        const std::string& form = learnt.first;
        if (learnt.second.corrected == 0 || !counts_as_chosen(learnt.second))
            continue;
        const bool present = std::any_of(options.begin(), options.end(),
                                         [&](const TashkeelOption& option) { return option.form == form; });
        // One skeleton covers several spellings: "أن" and "إن" share "ان". The letter check keeps
        // a form taught for one from being offered for the other.
        if (!present && compare_letter_skeletons(word, form))
            options.push_back({form, "", 0, true});
    }
    for (TashkeelOption& option : options) {
        const FormCounts* counts = counts_of(option.form);
        option.learned = counts && counts_as_chosen(*counts);
    }
    // Negative scores count as zero, so a form rejected once or twice ranks level with one never
    // seen instead of below it.
    const auto sort_score = [&](const TashkeelOption& option) {
        const FormCounts* counts = counts_of(option.form);
        return counts ? std::max<std::int64_t>(learned_score(*counts), 0) : 0;
    };
    // Stability keeps the earlier order among equals: scores 0, 3, -1 put the second form first,
    // then the first and the third.
    std::stable_sort(options.begin(), options.end(), [&](const TashkeelOption& a, const TashkeelOption& b) {
        return sort_score(a) > sort_score(b);
    });
}

std::optional<std::string> preceding_preposition_hint(std::string_view text, std::size_t word_start,
                                                      const std::vector<TashkeelOption>& options)
{
    const bool genitive_ending = std::any_of(options.begin(), options.end(), [](const TashkeelOption& option) {
        const auto marks = letter_mark_sets(option.form);
        return !marks.empty() && std::any_of(marks.back().begin(), marks.back().end(), [](MarkCode mark) {
            return mark == MarkCode::Kasra || mark == MarkCode::Kasratan;
        });
    });
    if (!genitive_ending)
        return std::nullopt;
    std::optional<TextRange> before;
    for (const TextRange& word : split_tashkeel_words(text)) {
        if (word.end <= word_start)
            before = word;
    }
    if (!before || word_start > text.size())
        return std::nullopt;
    const std::string_view gap = text.substr(before->end, word_start - before->end);
    // Punctuation or any other text in the gap means the preposition does not govern this word.
    for (std::size_t at = 0; at < gap.size();) {
        const auto decoded = utf8::decode(gap, at);
        at += decoded.length;
        if (!decoded.valid || !base::is_unicode_whitespace(decoded.scalar))
            return std::nullopt;
    }
    const std::string_view written = text.substr(before->start, before->end - before->start);
    const std::string skeleton = letter_skeleton(written);
    for (std::string_view preposition : kGoverningPrepositions) {
        // The match ignores marks but the hint keeps them: "فِي" matches "في" and is returned with
        // its kasra.
        if (skeleton == letter_skeleton(preposition))
            return std::string(written);
    }
    return std::nullopt;
}

std::vector<TashkeelRow> build_tashkeel_rows(std::string_view text, const std::vector<TashkeelWordEntry>& words,
                                             const ReadingInfoFn& info, bool case_endings,
                                             const TashkeelEntries& learning)
{
    const std::vector<TextRange> kept = tashkeel_word_spans(text);
    std::vector<TashkeelRow> rows;
    for (const TashkeelWordEntry& entry : words) {
        // Checked before the subtraction below, which would wrap for start > end, and before
        // substr. A bad entry is skipped and the others still get their rows.
        if (entry.start > entry.end || entry.end > text.size() || !utf8::is_char_boundary(text, entry.start) ||
            !utf8::is_char_boundary(text, entry.end))
            continue;
        const bool touches_kept = std::any_of(kept.begin(), kept.end(), [&](const TextRange& span) {
            return span.start < entry.end && entry.start < span.end;
        });
        const std::string_view word = text.substr(entry.start, entry.end - entry.start);
        if (touches_kept || has_vowel_mark(word))
            continue;
        std::vector<TashkeelOption> options;
        for (const std::string& form : entry.candidates) {
            // The word has no vowel marks at this point, so a candidate identical to it fails, as
            // does one with other letters. An empty word fails too and so ends without a row.
            if (!compare_letter_skeletons(word, form))
                continue;
            if (std::any_of(options.begin(), options.end(),
                            [&](const TashkeelOption& option) { return option.form == form; }))
                continue;
            // The bare word has no mark on its last letter, so with case endings off a form with
            // any known mark there is left out.
            if (!case_endings && final_marks_differ(word, form))
                continue;
            ReadingInfo reading = info ? info(word, form) : ReadingInfo{};
            options.push_back({form, std::move(reading.gloss), reading.prior, false});
        }
        std::string skeleton = letter_skeleton(word);
        // Runs even when no candidate survived, since a taught form can supply the row by itself.
        apply_tashkeel_learning(learning, skeleton, word, options);
        if (options.empty())
            continue;
        TashkeelRow row;
        // The hint reads the options, so it must be worked out before they are moved into the row.
        row.hint = preceding_preposition_hint(text, entry.start, options);
        row.word = std::string(word);
        row.skeleton = std::move(skeleton);
        row.options = std::move(options);
        row.start = entry.start;
        row.end = entry.end;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::pair<TashkeelRow, std::string_view>> build_ambiguous_tashkeel_rows(
    std::string_view text, const std::vector<TashkeelWordEntry>& words, const ReadingInfoFn& info, bool case_endings,
    const TashkeelEntries& learning)
{
    std::vector<std::pair<TashkeelRow, std::string_view>> out;
    // The label is a string literal with static storage, so the view in each pair does not depend
    // on the rows.
    for (TashkeelRow& row : build_tashkeel_rows(text, words, info, case_endings, learning))
        out.emplace_back(std::move(row), "ambiguous");
    return out;
}

}
