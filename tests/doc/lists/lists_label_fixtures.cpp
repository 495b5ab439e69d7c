/*
 * Builds small numbering definitions and collects the labels that list_label gives for a sequence
 * of paragraphs. one_list ties list 1 to definition 10 and at_levels yields paragraphs of list 1,
 * so the two must keep the same list id.
 */
#include "lists_label_fixtures.h"

namespace calvera::doc::lists_label_fixtures {

Level level_of(std::string text, NumFormat format, std::uint32_t start)
{
    Level level;
    level.text = std::move(text);
    level.format = format;
    level.start = start;
    return level;
}

std::vector<Level> outline_levels(std::size_t count)
{
    std::vector<Level> levels;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The text grows from level to level: the third pass yields "%1.%2.%3.".
        text += "%" + std::to_string(i + 1) + ".";
        levels.push_back(level_of(text));
    }
    return levels;
}

Numbering one_list(std::vector<Level> levels)
{
    Numbering numbering;
    numbering.abstracts.push_back(AbstractNum{.id = 10, .levels = std::move(levels)});
    numbering.nums.push_back(Num{.id = 1, .abstractId = 10});
    return numbering;
}

std::vector<std::string> labels(const Numbering& numbering, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& paras)
{
    // One set of counters serves the whole call, so each label depends on the paragraphs before
    // it, and separate calls start afresh.
    ListCounters counters;
    std::vector<std::string> out;
    for (const auto& [num, level] : paras) {
        auto label = list_label(counters, numbering, num, level);
        out.push_back(label ? label->text : "-");
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint8_t>> at_levels(std::initializer_list<std::uint8_t> levels)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    for (std::uint8_t level : levels)
        out.emplace_back(1, level);
    return out;
}

}
