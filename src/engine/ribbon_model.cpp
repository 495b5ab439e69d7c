/*
 * Keeps the user's changes to the ribbon tabs and the Quick Access Toolbar, and converts them to
 * and from JSON. A tab operation copies the shown list with `ribbon_tabs`, edits the copy and
 * hands it to `store`, which normalises it into the record, so an early return leaves the record
 * untouched. The toolbar operations do the same with `qat_commands`, but assign their list
 * directly. Reading JSON ends in the same normalisation, which turns a list equal to the default
 * back into an empty one.
 */
#include "engine/ribbon_model.h"

#include "base/case_map.h"
#include "base/try.h"
#include "base/utf8.h"

#include <algorithm>
#include <limits>

namespace calvera::engine {

namespace {

// The table starts with "File", so skipping one of its 14 names leaves the 13 that may stand in a
// tab list, in their default order.
std::span<const std::string_view> built_in_tab_names() { return std::span(kRibbonTabNames).subspan(1); }

// The match is exact, case included, and "File" does not count. `is_reserved_tab_name` is the
// wider test: it ignores case and also covers "File" and the contextual tabs.
bool is_built_in_tab_name(std::string_view name)
{
    return std::ranges::find(built_in_tab_names(), name) != built_in_tab_names().end();
}

CommandError failure(std::string text) { return CommandError::failed(std::move(text)); }

std::string quoted(std::string_view text) { return "`" + std::string(text) + "`"; }

std::string no_tab(std::string_view tab) { return "no tab " + quoted(tab); }

std::string no_group(std::string_view tab, std::string_view group)
{
    return "tab " + quoted(tab) + " has no custom group " + quoted(group);
}

std::string lacks(std::string_view group, std::string_view command) { return quoted(group) + " doesn't have " + quoted(command); }

// Look-up is by exact name, although uniqueness ignores case: "tools" does not find "Tools". The
// pointer goes into `tabs` and holds only until that vector grows, shrinks or is reordered.
TabCustomization* find_tab(std::vector<TabCustomization>& tabs, std::string_view name)
{
    auto it = std::ranges::find(tabs, name, &TabCustomization::name);
    return it == tabs.end() ? nullptr : &*it;
}

GroupCustomization* find_group(TabCustomization& tab, std::string_view name)
{
    auto it = std::ranges::find(tab.groups, name, &GroupCustomization::name);
    return it == tab.groups.end() ? nullptr : &*it;
}

// The two look-ups with the refusal each command gives when the name is not there.
[[nodiscard]] Result<TabCustomization*> tab_named(std::vector<TabCustomization>& tabs, std::string_view tab)
{
    if (TabCustomization* entry = find_tab(tabs, tab))
        return entry;
    return tl::make_unexpected(failure(no_tab(tab)));
}

[[nodiscard]] Result<GroupCustomization*> group_named(TabCustomization& entry, std::string_view tab,
                                                  std::string_view group)
{
    if (GroupCustomization* target = find_group(entry, group))
        return target;
    return tl::make_unexpected(failure(no_group(tab, group)));
}

// `except` is compared by address, so it must point into this same `tabs` vector. Renaming passes
// the tab being renamed, which lets "tools" become "Tools" without clashing with itself; a new tab
// passes null.
bool tab_name_taken(const std::vector<TabCustomization>& tabs, std::string_view name, const TabCustomization* except)
{
    if (is_reserved_tab_name(name))
        return true;
    return std::ranges::any_of(tabs, [&](const TabCustomization& tab) {
        return &tab != except && names_equal_ignoring_case(tab.name, name);
    });
}

// Unlike tabs, groups have no reserved names: only the other groups of the same tab count, so two
// tabs may each have a "New Group".
bool group_name_taken(const TabCustomization& tab, std::string_view name, const GroupCustomization* except)
{
    return std::ranges::any_of(tab.groups, [&](const GroupCustomization& group) {
        return &group != except && names_equal_ignoring_case(group.name, name);
    });
}

// The wanted name, else the first of "wanted 2" to "wanted 999" that is free; the wanted name
// itself when none is.
template <typename Taken>
std::string numbered_name(const std::string& wanted, Taken taken)
{
    if (!taken(wanted))
        return wanted;
    // Counting starts at 2 because the plain name stands for the first one: with "New Tab" and
    // "New Tab 2" taken, the answer is "New Tab 3".
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = wanted + " " + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
    return wanted;
}

// The common last step of the tab operations. Pointers found in the list before this call must not
// be used after it, since normalising moves the entries into another vector.
void store(RibbonCustomization& record, std::vector<TabCustomization> tabs)
{
    record.tabs = std::move(tabs);
    normalize_ribbon_tabs(record);
}

// The C0 controls, then DEL together with the C1 controls (0x7F to 0x9F).
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A command id as the JSON form accepts it: a string of 1 to 128 bytes, taken once.
void read_command_list(const json::Value& value, std::size_t limit, std::vector<std::string>& out)
{
    const json::Array* array = value.as_array();
    if (!array)
        return;
    // The limit is on elements looked at, not on ids accepted: with a limit of 200, a bad or
    // repeated id among the first 200 uses up its place, and element 201 is not read.
    std::size_t count = std::min(array->size(), limit);
    for (std::size_t i = 0; i < count; ++i) {
        auto id = (*array)[i].as_string();
        if (!id || id->empty() || id->size() > kMaxRibbonCommandIdBytes)
            continue;
        // The first occurrence keeps its place and later ones are dropped. Ids are not checked
        // against a command table here, so an id unknown to this session survives reading.
        if (std::ranges::find(out, *id) == out.end())
            out.emplace_back(*id);
    }
}

// A missing key and a value that is not a boolean both read as false, which is why the writer can
// leave false flags out.
bool read_flag(const json::Value& object, std::string_view key)
{
    const json::Value* value = object.get(key);
    return value && value->as_bool().value_or(false);
}

// None for a missing name, one that is not a string, or one that cleans to nothing; the caller
// then skips the whole tab or group.
std::optional<std::string> read_name(const json::Value& object)
{
    const json::Value* value = object.get("name");
    if (!value)
        return std::nullopt;
    auto text = value->as_string();
    if (!text)
        return std::nullopt;
    return clean_ribbon_name(*text);
}

json::Value string_array(const std::vector<std::string>& items)
{
    json::Value out = json::Value::array();
    for (const auto& item : items)
        out.push(item);
    return out;
}

}

std::vector<TabCustomization> default_ribbon_tab_list()
{
    std::vector<TabCustomization> tabs;
    for (std::string_view name : built_in_tab_names())
        tabs.push_back(TabCustomization{.name = std::string(name)});
    return tabs;
}

// Operations edit this full list, never the raw `tabs`, because an empty record has no entry for a
// name such as "Home" to be found in.
std::vector<TabCustomization> ribbon_tabs(const RibbonCustomization& record)
{
    return record.tabs.empty() ? default_ribbon_tab_list() : record.tabs;
}

// Only an absent list means the default. A list that is present but empty is a toolbar the user
// has emptied, and is returned as such.
std::vector<std::string> qat_commands(const RibbonCustomization& record)
{
    if (record.qat)
        return *record.qat;
    return {kDefaultQat.begin(), kDefaultQat.end()};
}

bool is_reserved_tab_name(std::string_view name)
{
    auto equal = [&](std::string_view reserved) { return names_equal_ignoring_case(reserved, name); };
    return std::ranges::any_of(kRibbonTabNames, equal) || std::ranges::any_of(kContextualTabNames, equal);
}

std::optional<std::string> clean_ribbon_name(std::string_view text)
{
    std::string_view trimmed = base::trim_whitespace(text);
    std::string kept;
    std::size_t chars = 0;
    // The limit counts kept characters, not bytes, and removed control characters don't count
    // towards it. Copying the whole decoded length at once keeps a multi-byte character from being
    // cut in the middle.
    for (std::size_t at = 0; at < trimmed.size() && chars < kMaxRibbonNameChars;) {
        auto decoded = base::utf8::decode(trimmed, at);
        if (!is_control(decoded.scalar)) {
            kept.append(trimmed.substr(at, decoded.length));
            ++chars;
        }
        at += decoded.length;
    }
    // The second trim is needed because dropping controls or cutting at the limit can expose white
    // space at an end. For U+0001 followed by " Tools", the first trim stops at the control
    // character, the loop leaves " Tools", and this makes it "Tools".
    std::string cleaned(base::trim_whitespace(kept));
    if (cleaned.empty())
        return std::nullopt;
    return cleaned;
}

bool names_equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    return base::unicode_lower(a) == base::unicode_lower(b);
}

// Clamps to 0 to count - 1. With index 2 of 5 items, by = -10 gives -8 and so 0, while by = 10
// gives 12 and so 4.
std::size_t move_target(std::size_t index, std::size_t count, std::int64_t by)
{
    if (count == 0)
        return 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t from = static_cast<std::int64_t>(index);
    // Saturating i + by: an offset beyond either end lands on that end without overflow.
    std::int64_t target = by > 0 && from > kMax - by ? kMax : from + by;
    // Must come before the cast below: a negative target converted to an unsigned size would
    // become huge and land on the last place instead of the first. The sum itself cannot
    // underflow, since `from` is not negative.
    if (target < 0)
        return 0;
    return std::min(static_cast<std::size_t>(target), count - 1);
}

// Works in three steps whose order matters: drop entries that may not stand, put back missing
// built-in tabs, then compare with the default. The order of the surviving entries is the user's
// and is not changed.
void normalize_ribbon_tabs(RibbonCustomization& record)
{
    if (record.tabs.empty())
        return;
    std::vector<TabCustomization> kept;
    for (auto& tab : record.tabs) {
        // A custom tab may not carry a reserved name in any case, while a built-in entry must
        // match its name exactly. A custom "home" and a built-in entry spelled "home" are
        // therefore both dropped.
        if (tab.custom ? is_reserved_tab_name(tab.name) : !is_built_in_tab_name(tab.name))
            continue;
        // The first of several equal names wins, and its flags and groups with it; nothing is
        // merged from the later ones.
        bool duplicate = std::ranges::any_of(
            kept, [&](const TabCustomization& earlier) { return names_equal_ignoring_case(earlier.name, tab.name); });
        if (!duplicate)
            kept.push_back(std::move(tab));
    }
    // Looks the place up afresh each time, because every insertion below shifts the indexes after
    // it.
    auto built_in_at = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!kept[i].custom && kept[i].name == name)
                return i;
        return std::nullopt;
    };
    auto names = built_in_tab_names();
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (built_in_at(names[n]))
            continue;
        // A missing tab goes right after the nearest earlier built-in tab, wherever the user has
        // moved that one, or to the front when there is none. With Home, a custom tab and Draw
        // kept, "Insert" finds "Home" at 0 and goes in at 1, before the custom tab.
        std::size_t place = 0;
        for (std::size_t back = n; back-- > 0;) {
            if (auto at = built_in_at(names[back])) {
                place = *at + 1;
                break;
            }
        }
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(place), TabCustomization{.name = std::string(names[n])});
    }
    // The comparison covers order, flags and groups, so one hidden tab or one added group is
    // enough to keep the list. Once emptied, the record follows the default list again.
    if (kept == default_ribbon_tab_list())
        kept.clear();
    record.tabs = std::move(kept);
}

Result<void> set_tab_hidden(RibbonCustomization& record, std::string_view tab, bool hidden)
{
    auto tabs = ribbon_tabs(record);
    TabCustomization* entry = TRY(tab_named(tabs, tab));
    entry->hidden = hidden;
    store(record, std::move(tabs));
    return {};
}

// Answers the name really given, which may differ from the one asked for: a wish for "Home" meets
// the reserved name and becomes "Home 2". A name that cleans to nothing is refused, while an
// absent one falls back to "New Tab".
Result<std::string> new_custom_tab(RibbonCustomization& record, std::optional<std::string_view> name,
                                   std::optional<std::string_view> after)
{
    std::string wanted = "New Tab";
    if (name) {
        auto cleaned = clean_ribbon_name(*name);
        if (!cleaned)
            return tl::make_unexpected(failure("a tab needs a name"));
        wanted = *cleaned;
    }
    auto tabs = ribbon_tabs(record);
    // The built-in tabs count too, hidden or not: with all 13 in the list, 51 custom tabs fit
    // under the limit of 64.
    if (tabs.size() >= kMaxRibbonTabs)
        return tl::make_unexpected(failure("too many tabs"));
    std::string chosen = numbered_name(wanted, [&](std::string_view n) { return tab_name_taken(tabs, n, nullptr); });
    std::size_t place = tabs.size();
    // An unknown `after` is refused here, whereas `add_group_command` just appends in that case.
    if (after) {
        auto it = std::ranges::find(tabs, *after, &TabCustomization::name);
        if (it == tabs.end())
            return tl::make_unexpected(failure(no_tab(*after)));
        place = static_cast<std::size_t>(it - tabs.begin()) + 1;
    }
    // The new tab gets one empty group at once, because commands can only be added to a group.
    TabCustomization entry{.name = chosen, .custom = true, .groups = {GroupCustomization{.name = "New Group"}}};
    tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(place), std::move(entry));
    store(record, std::move(tabs));
    return chosen;
}

// Works on built-in tabs as well as custom ones; the new group goes behind the tab's other custom
// groups.
Result<std::string> new_custom_group(RibbonCustomization& record, std::string_view tab,
                                     std::optional<std::string_view> name)
{
    std::string wanted = "New Group";
    if (name) {
        auto cleaned = clean_ribbon_name(*name);
        if (!cleaned)
            return tl::make_unexpected(failure("a group needs a name"));
        wanted = *cleaned;
    }
    auto tabs = ribbon_tabs(record);
    TabCustomization* entry = TRY(tab_named(tabs, tab));
    if (entry->groups.size() >= kMaxTabGroups)
        return tl::make_unexpected(failure("too many groups on this tab"));
    std::string chosen = numbered_name(wanted, [&](std::string_view n) { return group_name_taken(*entry, n, nullptr); });
    entry->groups.push_back(GroupCustomization{.name = chosen});
    store(record, std::move(tabs));
    return chosen;
}

// True when the command was added, false when the group already had it, in which case it stays
// where it is even if `after` names another place.
Result<bool> add_group_command(RibbonCustomization& record, const CommandTable& table, std::string_view tab,
                               std::string_view group, std::string_view command, std::optional<std::string_view> after)
{
    if (!table.index.contains(command))
        return tl::make_unexpected(failure("unknown command " + quoted(command)));
    auto tabs = ribbon_tabs(record);
    TabCustomization* entry = TRY(tab_named(tabs, tab));
    GroupCustomization* target = TRY(group_named(*entry, tab, group));
    auto& commands = target->commands;
    // Tested before the limit, so a full group still answers false, not an error, for a command it
    // already holds.
    if (std::ranges::find(commands, command) != commands.end())
        return false;
    if (commands.size() >= kMaxGroupCommands)
        return tl::make_unexpected(failure("too many commands in this group"));
    auto place = commands.end();
    if (after) {
        auto it = std::ranges::find(commands, *after);
        // An `after` that isn't in the group leaves `place` at the end.
        if (it != commands.end())
            place = it + 1;
    }
    commands.insert(place, std::string(command));
    store(record, std::move(tabs));
    return true;
}

// The names given choose what goes: tab, group and command remove one command; tab and group
// remove the group with all its commands; the tab alone removes a custom tab with its groups.
Result<void> remove_ribbon_item(RibbonCustomization& record, std::string_view tab, std::optional<std::string_view> group,
                                std::optional<std::string_view> command)
{
    auto tabs = ribbon_tabs(record);
    TabCustomization* entry = TRY(tab_named(tabs, tab));
    if (group) {
        GroupCustomization* target = TRY(group_named(*entry, tab, *group));
        if (command) {
            auto it = std::ranges::find(target->commands, *command);
            if (it == target->commands.end())
                return tl::make_unexpected(failure(lacks(*group, *command)));
            target->commands.erase(it);
        } else {
            // `target` points into the vector's own storage, so its distance from `data()` is the
            // group's index.
            entry->groups.erase(entry->groups.begin() + (target - entry->groups.data()));
        }
    } else {
        // Normalisation would put a removed built-in tab straight back, so the request is refused
        // with a hint to hide the tab.
        if (!entry->custom)
            return tl::make_unexpected(failure(quoted(tab) + " is a built-in tab: hide it instead"));
        tabs.erase(tabs.begin() + (entry - tabs.data()));
    }
    store(record, std::move(tabs));
    return {};
}

// Answers the cleaned name, which callers need for the next look-up. A clash is refused here, not
// numbered away as it is for a new tab or group.
Result<std::string> rename_ribbon_item(RibbonCustomization& record, std::string_view tab,
                                       std::optional<std::string_view> group, std::string_view to)
{
    auto cleaned = clean_ribbon_name(to);
    if (!cleaned)
        return tl::make_unexpected(failure("the new name is empty"));
    auto tabs = ribbon_tabs(record);
    TabCustomization* entry = TRY(tab_named(tabs, tab));
    if (group) {
        GroupCustomization* target = TRY(group_named(*entry, tab, *group));
        if (group_name_taken(*entry, *cleaned, target))
            return tl::make_unexpected(failure(quoted(tab) + " already has a group named " + quoted(*cleaned)));
        target->name = *cleaned;
    } else {
        // A built-in tab is recognised by its name alone: under another name, normalisation would
        // drop the entry, with its groups, and insert a plain one.
        if (!entry->custom)
            return tl::make_unexpected(failure(quoted(tab) + " is a built-in tab and keeps its name"));
        if (tab_name_taken(tabs, *cleaned, entry))
            return tl::make_unexpected(failure("there is already a tab named " + quoted(*cleaned)));
        entry->name = *cleaned;
    }
    store(record, std::move(tabs));
    return *cleaned;
}

// Moves a command within its group, a group within its tab, or a tab within the list; nothing
// crosses into another parent. Hidden tabs are in the list too, so passing one uses up a step of
// `by`.
Result<void> move_ribbon_item(RibbonCustomization& record, std::string_view tab, std::optional<std::string_view> group,
                              std::optional<std::string_view> command, std::int64_t by)
{
    auto tabs = ribbon_tabs(record);
    TabCustomization* entry = TRY(tab_named(tabs, tab));
    if (group) {
        GroupCustomization* target = TRY(group_named(*entry, tab, *group));
        if (command) {
            auto it = std::ranges::find(target->commands, *command);
            if (it == target->commands.end())
                return tl::make_unexpected(failure(lacks(*group, *command)));
            move_item_by(target->commands, static_cast<std::size_t>(it - target->commands.begin()), by);
        } else {
            move_item_by(entry->groups, static_cast<std::size_t>(target - entry->groups.data()), by);
        }
    } else {
        move_item_by(tabs, static_cast<std::size_t>(entry - tabs.data()), by);
    }
    // Moving a built-in tab back to its default place can make the list equal to the default,
    // which empties the record again.
    store(record, std::move(tabs));
    return {};
}

// The first change to a default toolbar copies the three default commands into the record together
// with the new one; from then on the record has its own list.
Result<bool> qat_add(RibbonCustomization& record, const CommandTable& table, std::string_view command)
{
    if (!table.index.contains(command))
        return tl::make_unexpected(failure("unknown command " + quoted(command)));
    auto list = qat_commands(record);
    if (std::ranges::find(list, command) != list.end())
        return false;
    if (list.size() >= kMaxQatCommands)
        return tl::make_unexpected(failure("the Quick Access Toolbar is full"));
    list.emplace_back(command);
    record.qat = std::move(list);
    return true;
}

// Removing the last command stores an empty list, not an absent one, so the default commands don't
// come back.
bool qat_remove(RibbonCustomization& record, std::string_view command)
{
    auto list = qat_commands(record);
    auto it = std::ranges::find(list, command);
    if (it == list.end())
        return false;
    list.erase(it);
    record.qat = std::move(list);
    return true;
}

Result<void> qat_move(RibbonCustomization& record, std::string_view command, std::int64_t by)
{
    auto list = qat_commands(record);
    auto it = std::ranges::find(list, command);
    if (it == list.end())
        return tl::make_unexpected(failure(quoted(command) + " isn't on the Quick Access Toolbar"));
    move_item_by(list, static_cast<std::size_t>(it - list.begin()), by);
    record.qat = std::move(list);
    return {};
}

// Reads leniently: a bad element is skipped by itself and its neighbours are kept. A value that is
// not an object gives the empty record, which means the default ribbon and toolbar.
RibbonCustomization ribbon_customize(const json::Value& value)
{
    RibbonCustomization record;
    if (!value.is_object())
        return record;
    if (const json::Value* tabs = value.get("tabs"); tabs && tabs->is_array()) {
        const json::Array& elements = *tabs->as_array();
        // As with command lists, skipped elements count towards the limit, so only the first 64
        // are looked at.
        std::size_t count = std::min(elements.size(), kMaxRibbonTabs);
        for (std::size_t i = 0; i < count; ++i) {
            const json::Value& element = elements[i];
            if (!element.is_object())
                continue;
            auto name = read_name(element);
            if (!name)
                continue;
            TabCustomization tab{.name = *name, .custom = read_flag(element, "custom"), .hidden = read_flag(element, "hidden")};
            if (const json::Value* groups = element.get("groups"); groups && groups->is_array()) {
                const json::Array& group_elements = *groups->as_array();
                std::size_t group_count = std::min(group_elements.size(), kMaxTabGroups);
                for (std::size_t g = 0; g < group_count; ++g) {
                    const json::Value& group_element = group_elements[g];
                    if (!group_element.is_object())
                        continue;
                    auto group_name = read_name(group_element);
                    // Repeated groups are dropped here because normalisation checks tab names
                    // only. The first group of a name wins, and the commands of a later one are
                    // not added to it.
                    if (!group_name || group_name_taken(tab, *group_name, nullptr))
                        continue;
                    GroupCustomization group{.name = *group_name};
                    if (const json::Value* commands = group_element.get("commands"))
                        read_command_list(*commands, kMaxGroupCommands, group.commands);
                    tab.groups.push_back(std::move(group));
                }
            }
            record.tabs.push_back(std::move(tab));
        }
    }
    if (const json::Value* qat = value.get("qat"); qat && qat->is_array()) {
        // Made present before reading, so an array without one usable id gives an empty toolbar,
        // while a missing or non-array "qat" leaves the default.
        record.qat.emplace();
        read_command_list(*qat, kMaxQatCommands, *record.qat);
    }
    // Needed because the loop above takes tab names as they come, reserved, unknown or repeated.
    normalize_ribbon_tabs(record);
    return record;
}

// "commands" is written even when empty, unlike the optional keys of a tab.
json::Value group_customization_to_json(const GroupCustomization& group)
{
    json::Value out = json::Value::object();
    out.set("name", group.name);
    out.set("commands", string_array(group.commands));
    return out;
}

// Flags and groups are written only when they differ from a plain built-in tab, so an untouched
// one comes out as just its name; reading fills the gaps with the same defaults.
json::Value tab_customization_to_json(const TabCustomization& tab)
{
    json::Value out = json::Value::object();
    out.set("name", tab.name);
    if (tab.custom)
        out.set("custom", true);
    if (tab.hidden)
        out.set("hidden", true);
    if (!tab.groups.empty()) {
        json::Value groups = json::Value::array();
        for (const auto& group : tab.groups)
            groups.push(group_customization_to_json(group));
        out.set("groups", std::move(groups));
    }
    return out;
}

json::Value ribbon_customization_to_json(const RibbonCustomization& record)
{
    json::Value out = json::Value::object();
    if (!record.tabs.empty()) {
        json::Value tabs = json::Value::array();
        for (const auto& tab : record.tabs)
            tabs.push(tab_customization_to_json(tab));
        out.set("tabs", std::move(tabs));
    }
    // An emptied toolbar is written as an empty array, which keeps it distinct from the default
    // one when read back.
    if (record.qat)
        out.set("qat", string_array(*record.qat));
    return out;
}

}
