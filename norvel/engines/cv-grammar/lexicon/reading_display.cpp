/*
 * Chooses the marks that set one reading of a word apart from the others and prepares readings for
 * display. Marks are handled as pairs of a zero-based letter index and a code. The `marks` held in
 * a reading drive both the marked surface and the flagged segments: the first uses their indices
 * as they stand, the second shifts them down by `prefix_letters`. `refresh_proclitic_marks`
 * overwrites those marks, so it has to run before the text or segments are built from them.
 */
#include "engines/cv-grammar/lexicon/reading_display.h"

#include "base/utf8.h"
#include "engines/cv-grammar/lexicon/text_scalars.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace calvera::cvgrammar {

namespace {

// Serves both as the rank of a code outside the table and as the code value that `rebase_marks`
// drops.
constexpr std::uint8_t kNoMark = 255;

// When one mark must be chosen, the short vowels first: they are what a reader most often needs.
// Indexed by code.
constexpr std::array<std::uint8_t, 9> kMarkRank = {4, 5, 6, 7, 0, 1, 2, 3, 8};

std::uint8_t mark_rank(MarkCode code)
{
    // The lowest rank wins: code 4 has rank 0 and beats code 0 with rank 4, while a code of 9 or
    // more comes last.
    const auto i = static_cast<std::size_t>(code);
    return i < kMarkRank.size() ? kMarkRank[i] : kNoMark;
}

bool holds(const std::vector<MarkAt>& list, const MarkAt& item) { return std::find(list.begin(), list.end(), item) != list.end(); }

// The result points into `lists`, which must stay alive and unchanged while it is used. Readings
// without a list are left out and so rule out no mark.
std::vector<const std::vector<MarkAt>*> other_mark_lists(const std::vector<std::optional<std::vector<MarkAt>>>& lists, std::size_t index)
{
    std::vector<const std::vector<MarkAt>*> out;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (i != index && lists[i])
            out.push_back(&*lists[i]);
    }
    return out;
}

std::vector<MarkAt> unique_marks(const std::vector<MarkAt>& own, const std::vector<const std::vector<MarkAt>*>& others)
{
    std::vector<MarkAt> out;
    for (const MarkAt& item : own) {
        // With no other lists, every own mark counts as unique.
        if (std::none_of(others.begin(), others.end(), [&](const std::vector<MarkAt>* list) { return holds(*list, item); }))
            out.push_back(item);
    }
    return out;
}

std::vector<MarkAt> rebase_marks(const std::vector<MarkAt>& marks, std::uint64_t prefix_letters)
{
    std::vector<MarkAt> out;
    for (const MarkAt& m : marks) {
        // The comparison comes before the subtraction because the positions are unsigned and would
        // wrap. With a prefix of 1, a mark on letter 0 is dropped and one on letter 2 moves to
        // letter 1.
        if (m.letter >= prefix_letters && static_cast<std::uint8_t>(m.mark) != kNoMark)
            out.push_back({m.letter - prefix_letters, m.mark});
    }
    return out;
}

// Empty senses do not count towards the two: "book; ; letter; writ" gives "book" and "letter".
std::vector<std::string> split_gloss_senses(std::string_view gloss)
{
    std::vector<std::string> out;
    while (out.size() < 2) {
        const std::size_t cut = gloss.find(';');
        const std::string_view sense = base::trim_whitespace(gloss.substr(0, cut));
        if (!sense.empty())
            out.emplace_back(sense);
        if (cut == std::string_view::npos)
            break;
        gloss.remove_prefix(cut + 1);
    }
    return out;
}

}

std::vector<MarkAt> distinguishing_marks(const std::vector<std::optional<std::vector<MarkAt>>>& mark_lists, std::size_t index, std::uint64_t letters)
{
    if (index >= mark_lists.size() || !mark_lists[index])
        return {};
    const std::vector<MarkAt>& own = *mark_lists[index];
    const auto others = other_mark_lists(mark_lists, index);
    // Written as an addition so that `letters` of 0 does not wrap round.
    const auto on_final = [&](const MarkAt& m) { return m.letter + 1 == letters; };

    // One mark that no other reading has is enough, so pairs are tried only when there is none.
    const std::vector<MarkAt> unique = unique_marks(own, others);
    if (!unique.empty()) {
        // An inner mark before the ending: the ending is the sentence's business.
        const auto better = [&](const MarkAt& a, const MarkAt& b) {
            if (on_final(a) != on_final(b))
                return !on_final(a);
            if (a.letter != b.letter)
                return a.letter < b.letter;
            return mark_rank(a.mark) < mark_rank(b.mark);
        };
        // In a three-letter word with unique marks on letters 1 and 2, letter 2 is the final one
        // and the mark on letter 1 is chosen. `mark_rank` decides only between marks on the same
        // letter.
        return {*std::min_element(unique.begin(), unique.end(), better)};
    }

    // `i` and `j` index `own`; the other fields exist only to rank the pair.
    struct Pair {
        std::size_t i = 0;
        std::size_t j = 0;
        bool touches_final = false;
        std::uint64_t low = 0;
        std::uint64_t high = 0;
    };
    std::optional<Pair> best;
    for (std::size_t i = 0; i < own.size(); ++i) {
        for (std::size_t j = i + 1; j < own.size(); ++j) {
            // A pair works when no single other reading holds both marks. If this reading has A
            // and B and the others have A with C and B with C, neither mark is unique but the two
            // together are.
            const bool usable = std::none_of(others.begin(), others.end(),
                                             [&](const std::vector<MarkAt>* list) { return holds(*list, own[i]) && holds(*list, own[j]); });
            if (!usable)
                continue;
            const Pair p{i, j, on_final(own[i]) || on_final(own[j]), std::min(own[i].letter, own[j].letter), std::max(own[i].letter, own[j].letter)};
            // False sorts before true, so pairs clear of the final letter win, then those with the
            // lowest letters. On a tie the strict comparison keeps the pair found first.
            const auto rank = [](const Pair& q) { return std::tuple(q.touches_final, q.low, q.high); };
            if (!best || rank(p) < rank(*best))
                best = p;
        }
    }
    // No pair is found when, for example, another reading holds all of this one's marks, or this
    // one has fewer than two.
    if (!best)
        return {};
    return {own[best->i], own[best->j]};
}

std::optional<std::string> apply_reading_marks(std::string_view surface, const WordReading& reading)
{
    if (reading.marks.empty())
        return std::nullopt;
    std::vector<std::uint64_t> positions;
    for (const MarkAt& m : reading.marks)
        positions.push_back(m.letter);
    // Sorted and without repeats, so that each letter is visited once and receives all its marks
    // together.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::string text(surface);
    for (const std::uint64_t at : positions) {
        // If one letter's marks cannot be applied the whole result is given up, so a half-marked
        // word is never returned.
        auto next = apply_marks_at_letter(text, at, codes_at_letter(reading.marks, at));
        if (!next)
            return std::nullopt;
        text = std::move(*next);
    }
    if (text == surface)
        return std::nullopt;
    return text;
}

std::string form_text_for_reading(const WordReadings& readings, std::size_t index)
{
    // An index past the end is tolerated here and gives the bare surface.
    if (index < readings.readings.size()) {
        if (auto marked = apply_reading_marks(readings.surface, readings.readings[index]))
            return std::move(*marked);
    }
    return readings.surface;
}

std::vector<ReadingSegment> reading_segments(const WordReadings& readings, std::size_t index)
{
    if (index >= readings.readings.size())
        return {};
    const WordReading& reading = readings.readings[index];
    // Shifted so that the positions count from the first letter of `vocalized`, as the loop below
    // does.
    const std::vector<MarkAt> marks = rebase_marks(reading.marks, readings.prefix_letters);
    std::vector<ReadingSegment> out;
    bool seen = false;
    std::uint64_t letter = 0;
    for (const TextScalar& s : text_scalars(reading.vocalized)) {
        bool flagged = false;
        if (is_letter(s.c)) {
            // `seen` keeps the first letter at index 0. Marks standing before any letter belong to
            // none and are never flagged.
            letter = seen ? letter + 1 : 0;
            seen = true;
        } else if (seen) {
            const auto code = mark_code(s.c);
            flagged = code && !marks.empty() && holds(marks, MarkAt{letter, *code});
        }
        const std::string_view bytes = std::string_view(reading.vocalized).substr(s.at, s.length);
        // A new run starts only when the flag changes. If just the mark on a middle letter is
        // flagged, the form is cut into three: the text before it, the mark, and the rest.
        if (out.empty() || out.back().flagged != flagged)
            out.push_back({std::string(bytes), flagged});
        else
            out.back().text += bytes;
    }
    return out;
}

std::string short_gloss(const WordReading& reading)
{
    std::string out;
    for (const std::string& sense : split_gloss_senses(reading.gloss_en)) {
        if (!out.empty())
            out += "; ";
        out += sense;
    }
    return out;
}

std::vector<std::string> reading_forms(const std::vector<PackReading>& readings)
{
    std::vector<std::string> out;
    // Keeps the order of `readings`, one form for each.
    out.reserve(readings.size());
    for (const PackReading& r : readings)
        out.push_back(r.vocalized);
    return out;
}

void refresh_proclitic_marks(WordReadings& readings, const std::vector<std::string>& forms)
{
    const std::uint64_t letters = letter_count(readings.surface);
    for (WordReading& r : readings.readings) {
        // Readings whose form is not in `forms` keep the marks they had.
        if (std::find(forms.begin(), forms.end(), r.vocalized) == forms.end())
            continue;
        // When no mark list can be made the marks become empty, so the reading is then shown with
        // the bare surface and nothing flagged.
        r.marks = mark_list(r.vocalized, letters).value_or(std::vector<MarkAt>{});
    }
}

}
