#pragma once

// The user's arrangement of the ribbon and of the Quick Access Toolbar. The record keeps only what
// departs from the default: an empty tab list is the default ribbon and an absent toolbar list the
// default toolbar, so a never-customised session carries an empty record and a record brought back
// to the default becomes empty again. The built-in groups of the built-in tabs are the interface's
// and never stand here; a built-in tab's entry carries its place, its hidden flag and the groups
// the user added to it.

#include "engine/command_error.h"
#include "engine/command_table.h"
#include "json/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct GroupCustomization {
    std::string name;                   // unique within its tab, ignoring case
    std::vector<std::string> commands;  // command ids, none twice

    friend bool operator==(const GroupCustomization&, const GroupCustomization&) = default;
};

struct TabCustomization {
    std::string name;  // the caption, and the key by which operations find the tab
    bool custom = false;
    bool hidden = false;
    std::vector<GroupCustomization> groups;  // the user's own groups on this tab

    friend bool operator==(const TabCustomization&, const TabCustomization&) = default;
};

struct RibbonCustomization {
    std::vector<TabCustomization> tabs;            // empty: the default tab list
    std::optional<std::vector<std::string>> qat;  // absent: the default toolbar

    friend bool operator==(const RibbonCustomization&, const RibbonCustomization&) = default;
};

// "File" first (never an entry of the tab list), then the 13 built-in ribbon tabs.
inline constexpr std::array<std::string_view, 14> kRibbonTabNames = {
    "File", "Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review",
    "Language", "View", "Developer", "Zotero", "Help"};
inline constexpr std::array<std::string_view, 8> kContextualTabNames = {
    "Header & Footer", "Table Design", "Table Layout", "Picture Format", "Shape Format", "Equation",
    "Chart Design", "SmartArt Design"};
inline constexpr std::array<std::string_view, 3> kDefaultQat = {"file.save", "edit.undo", "edit.redo"};

inline constexpr std::size_t kMaxRibbonTabs = 64;
inline constexpr std::size_t kMaxTabGroups = 64;
inline constexpr std::size_t kMaxGroupCommands = 200;
inline constexpr std::size_t kMaxQatCommands = 200;
inline constexpr std::size_t kMaxRibbonNameChars = 64;
inline constexpr std::size_t kMaxRibbonCommandIdBytes = 128;

[[nodiscard]] std::vector<TabCustomization> default_ribbon_tab_list();
// The tab list as shown: `tabs` when not empty, else the default list.
[[nodiscard]] std::vector<TabCustomization> ribbon_tabs(const RibbonCustomization& record);
[[nodiscard]] std::vector<std::string> qat_commands(const RibbonCustomization& record);
[[nodiscard]] bool is_reserved_tab_name(std::string_view name);

// Trimmed of Unicode white space, stripped of control characters, cut to 64 characters, trimmed
// again; none when nothing is left.
[[nodiscard]] std::optional<std::string> clean_ribbon_name(std::string_view text);
// Both sides lower-cased by the full Unicode mapping, then compared byte for byte.
[[nodiscard]] bool names_equal_ignoring_case(std::string_view a, std::string_view b);

// Moves the item at `index` by `by` places, clamped to the list.
template <typename T>
void move_item_by(std::vector<T>& list, std::size_t index, std::int64_t by);
[[nodiscard]] std::size_t move_target(std::size_t index, std::size_t count, std::int64_t by);

// Drops reserved custom names, unknown built-in entries and later duplicates, puts back missing
// built-in tabs, and empties a list equal to the default.
void normalize_ribbon_tabs(RibbonCustomization& record);

// The operations: each leaves the record as it was when it fails. The errors are Failed with the
// user's text.
[[nodiscard]] Result<void> set_tab_hidden(RibbonCustomization& record, std::string_view tab, bool hidden);
[[nodiscard]] Result<std::string> new_custom_tab(RibbonCustomization& record, std::optional<std::string_view> name,
                                                 std::optional<std::string_view> after);
[[nodiscard]] Result<std::string> new_custom_group(RibbonCustomization& record, std::string_view tab,
                                                   std::optional<std::string_view> name);
[[nodiscard]] Result<bool> add_group_command(RibbonCustomization& record, const CommandTable& table,
                                             std::string_view tab, std::string_view group, std::string_view command,
                                             std::optional<std::string_view> after);
[[nodiscard]] Result<void> remove_ribbon_item(RibbonCustomization& record, std::string_view tab,
                                              std::optional<std::string_view> group,
                                              std::optional<std::string_view> command);
[[nodiscard]] Result<std::string> rename_ribbon_item(RibbonCustomization& record, std::string_view tab,
                                                     std::optional<std::string_view> group, std::string_view to);
[[nodiscard]] Result<void> move_ribbon_item(RibbonCustomization& record, std::string_view tab,
                                            std::optional<std::string_view> group,
                                            std::optional<std::string_view> command, std::int64_t by);
[[nodiscard]] Result<bool> qat_add(RibbonCustomization& record, const CommandTable& table, std::string_view command);
bool qat_remove(RibbonCustomization& record, std::string_view command);
[[nodiscard]] Result<void> qat_move(RibbonCustomization& record, std::string_view command, std::int64_t by);

// ---- JSON form ---------------------------------------------------------------------------------

// Reads any value into a valid, normalised record; whatever does not fit is skipped.
[[nodiscard]] RibbonCustomization ribbon_customize(const json::Value& value);
[[nodiscard]] json::Value tab_customization_to_json(const TabCustomization& tab);
[[nodiscard]] json::Value group_customization_to_json(const GroupCustomization& group);
// The settings form: "tabs" omitted when empty, "qat" when absent.
[[nodiscard]] json::Value ribbon_customization_to_json(const RibbonCustomization& record);

template <typename T>
void move_item_by(std::vector<T>& list, std::size_t index, std::int64_t by)
{
    if (index >= list.size())
        return;
    std::size_t target = move_target(index, list.size(), by);
    if (target == index)
        return;
    T item = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(target), std::move(item));
}

}
