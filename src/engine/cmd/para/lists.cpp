/*
 * Creates list definitions together with an instance, and reads levels back through the instance
 * whose id a caller names. add_list ties the two by the definition's id; list_level follows that
 * tie, and find_list_like relies on it to compare first levels.
 */
#include "engine/cmd/para/lists.h"

#include <algorithm>

namespace calvera::engine {

std::uint32_t add_list(doc::Document& document, std::vector<doc::Level> levels, base::OptStr name)
{
    auto& numbering = document.numbering.make_mut();
    std::uint32_t abstract_id = 0;
    // One past the highest id in use, so gaps are not refilled: ids 0 and 4 give 5, and no
    // definitions give 0.
    for (const auto& abstract : numbering.abstracts)
        abstract_id = std::max(abstract_id, abstract.id + 1);
    // Starts at 1 because list_level reads 0 as no list.
    std::uint32_t num_id = 1;
    for (const auto& num : numbering.nums)
        num_id = std::max(num_id, num.id + 1);
    doc::AbstractNum abstract;
    abstract.id = abstract_id;
    abstract.name = std::move(name);
    abstract.levels = std::move(levels);
    numbering.abstracts.push_back(std::move(abstract));
    numbering.nums.push_back(doc::Num{num_id, abstract_id, {}, {}});
    return num_id;
}

const doc::Level* list_level(const doc::Numbering& numbering, std::uint32_t num, std::uint8_t level)
{
    const auto instance = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                       [num](const doc::Num& n) { return n.id == num; });
    if (num == 0 || instance == numbering.nums.end())
        return nullptr;
    // An override replaces the whole level, so the definition is not consulted for that index.
    for (const auto& [index, replacing] : instance->levelOverrides) {
        if (index == level)
            return &replacing;
    }
    for (const auto& abstract : numbering.abstracts) {
        if (abstract.id == instance->abstractId)
            return level < abstract.levels.size() ? &abstract.levels[level] : nullptr;
    }
    return nullptr;
}

std::optional<std::uint32_t> find_list_like(const doc::Numbering& numbering, const doc::Level& first)
{
    for (const auto& num : numbering.nums) {
        const doc::Level* level = list_level(numbering, num.id, 0);
        if (level && level->format == first.format && level->text == first.text)
            return num.id;
    }
    return std::nullopt;
}

}
