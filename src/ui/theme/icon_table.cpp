/*
 * Finds icons by name with a binary search over the sorted table and picks which of an entry's
 * drawings to use.
 */
#include "ui/theme/icon_table.h"

#include <algorithm>

namespace calvera::ui {

std::optional<std::pair<std::size_t, const IconEntry*>> icon_by_name(std::string_view name)
{
    // The search relies on the table's byte order; an entry out of place could be missed.
    const std::span<const IconEntry> table = icon_table();
    // string_view compares bytes as unsigned characters: plain byte order, shorter prefix first.
    const auto found = std::lower_bound(table.begin(), table.end(), name,
                                        [](const IconEntry& e, std::string_view n) { return e.name < n; });
    // lower_bound stops where an absent name would be inserted, so the name found there must still
    // be compared.
    if (found == table.end() || found->name != name)
        return std::nullopt;
    return std::pair<std::size_t, const IconEntry*>(static_cast<std::size_t>(found - table.begin()), &*found);
}

std::optional<std::size_t> icon_drawing(const IconEntry& entry, bool rtl)
{
    if (rtl) {
        if (auto position = entry.rtl_position())
            return position;
    }
    return entry.asset_position();
}

bool icon_in_set(std::string_view name)
{
    const auto found = icon_by_name(name);
    if (!found)
        return false;
    // Only the default drawing counts here: an entry with just a right-to-left one is not in the
    // set.
    const auto position = found->second->asset_position();
    return position && *position < icon_assets().size();
}

}
