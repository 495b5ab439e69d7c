/*
 * Works out the label of a list paragraph from the list definitions and a running set of counters.
 * list_label resolves the list id to its instance and definition, picks the level that applies,
 * advances its counter, resets deeper ones and fills the placeholders of the level's text. The
 * counters carry over between calls, so it has to be called once per list paragraph, in document
 * order.
 */
#include "doc/lists/numbering.h"

#include <algorithm>
#include <limits>

namespace calvera::doc {

namespace {

const Num* find_num(const Numbering& numbering, std::uint32_t id)
{
    // With duplicate ids the first entry wins.
    for (const Num& num : numbering.nums)
        if (num.id == id)
            return &num;
    return nullptr;
}

const AbstractNum* find_abstract(const Numbering& numbering, std::uint32_t id)
{
    for (const AbstractNum& abstract : numbering.abstracts)
        if (abstract.id == id)
            return &abstract;
    return nullptr;
}

// The list instance's override of the level first, then the definition's level.
const Level* effective_level(const Num& num, const AbstractNum& abstract, std::size_t level)
{
    // An override replaces the level as a whole; its fields are not merged with the definition's.
    for (const auto& [index, override_level] : num.levelOverrides)
        if (index == level)
            return &override_level;
    return level < abstract.levels.size() ? &abstract.levels[level] : nullptr;
}

}

std::optional<ListLabel> list_label(ListCounters& counters, const Numbering& numbering, std::uint32_t num_id,
                                    std::uint8_t level)
{
    const Num* num = find_num(numbering, num_id);
    if (!num)
        return std::nullopt;
    const AbstractNum* abstract = find_abstract(numbering, num->abstractId);
    if (!abstract)
        return std::nullopt;
    const std::size_t at = std::min<std::size_t>(level, kListLevels - 1);
    const Level* current = effective_level(*num, *abstract, at);
    if (!current || current->format == NumFormat::None)
        return std::nullopt;

    auto& values = counters.by_abstract[abstract->id];
    auto seen = std::lower_bound(counters.seen_nums.begin(), counters.seen_nums.end(), num_id);
    if (seen == counters.seen_nums.end() || *seen != num_id) {
        counters.seen_nums.insert(seen, num_id);
        // Applied once per list, at its first counted paragraph. A start of 5 is stored as 4
        // because the step below adds 1.
        for (const auto& [index, start] : num->startOverrides)
            if (index < kListLevels)
                values[index] = start == 0 ? 0 : start - 1;
    }

    std::uint32_t& counter = values[at];
    if (counter == 0)
        counter = current->start;
    else if (counter != std::numeric_limits<std::uint32_t>::max())
        ++counter;

    for (std::size_t deeper = at + 1; deeper < kListLevels; ++deeper) {
        const Level* below = effective_level(*num, *abstract, deeper);
        // With restartAfter 1, a paragraph at index 0 resets this level and one at index 1 does
        // not.
        if (!below || (below->restart && (!below->restartAfter || at < *below->restartAfter)))
            values[deeper] = 0;
    }
    const auto snapshot = values;

    ListLabel label{std::string(), *current};
    if (current->format == NumFormat::Bullet) {
        label.text = current->text;
        return label;
    }
    const std::string& text = current->text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // %1 is index 0, and %0 reads the same; a percent sign without a digit is copied.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            const std::size_t n = text[i + 1] == '0' ? 0 : static_cast<std::size_t>(text[i + 1] - '1');
            const Level* of = effective_level(*num, *abstract, n);
            std::uint32_t number = snapshot[n];
            // A level not counted yet shows its start value, but its counter stays untouched.
            if (number == 0)
                number = of ? of->start : 1;
            NumFormat format = of ? of->format : NumFormat::Decimal;
            if (current->legal && format != NumFormat::DecimalZero)
                format = NumFormat::Decimal;
            label.text += format_list_number(format, number);
            ++i;
            continue;
        }
        label.text += text[i];
    }
    return label;
}

}
