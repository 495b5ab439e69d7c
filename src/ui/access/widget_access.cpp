/*
 * Collects, while a frame is drawn, the records of widgets and containers that the accessibility
 * bridge reads, and hands screen reader presses back to the widgets. The helpers that describe a
 * widget go through widget_access_info, which adds an entry for a new id and then lets a callback
 * fill it. Containers nest through a stack of 1-based indices, and a widget belongs to whichever
 * container is open when it is recorded, so begin and end calls must pair up. While the frame is
 * inactive nothing is recorded.
 */
#include "ui/access/widget_access.h"

#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>

namespace calvera::ui {
namespace {

using enum FixedAccessName;

// The fixed names. The File tab's Arabic entries and the Save As browser read the built-in Arabic
// catalogue, whose wording matches the Arabic shown beside them; the rest follow the interface's.
constexpr std::array<FixedAccessMember, 8> kFixedMembers{{
    {BrowseSaveAsLocation, tr_noop("Browse Save As location"), true, WidgetRole::Button, FixedEnabled::Area, false},
    {Account, tr_noop("Account"), false, WidgetRole::Button, FixedEnabled::Always, false},
    {NewBlankArabicDocument, tr_noop("New blank Arabic document"), true, WidgetRole::Button, FixedEnabled::Always,
     false},
    {CloseHeaderAndFooter, tr_noop("Close Header and Footer"), false, WidgetRole::Button, FixedEnabled::Command, false},
    {Tashkeel, tr_noop("Tashkeel"), false, WidgetRole::Button, FixedEnabled::Always, false},
    {ShowRareAndClassical, tr_noop("Show rare and classical"), true, WidgetRole::CheckBox, FixedEnabled::Area, true},
    {Close, tr_noop("Close"), false, WidgetRole::Button, FixedEnabled::Always, false},
    {Create, tr_noop("Create"), true, WidgetRole::Button, FixedEnabled::Always, false},
}};

// fixed_access_member indexes the table by the enumeration's value, so a row out of order would
// give a widget another's name and role; this stops the build instead.
static_assert([] {
    for (std::size_t i = 0; i < kFixedMembers.size(); ++i) {
        if (static_cast<std::size_t>(kFixedMembers[i].member) != i)
            return false;
    }
    return true;
}(), "the fixed members stand in the order of their enumeration");

// Borrowed, not owned. drawing_access_frame reads through it, so it must be reset to null before
// the frame it points at goes away.
WidgetAccessFrame* g_drawing_frame = nullptr;

}

WidgetAccessFrame* drawing_access_frame()
{
    return g_drawing_frame && g_drawing_frame->active ? g_drawing_frame : nullptr;
}

void set_drawing_access_frame(WidgetAccessFrame* frame) { g_drawing_frame = frame; }

bool take_access_press(WidgetAccessFrame& frame, std::string_view id)
{
    // Removes one matching press, so a second call for the same id returns false unless the id was
    // queued twice.
    const auto it = std::ranges::find(frame.pressed, id);
    if (it == frame.pressed.end())
        return false;
    frame.pressed.erase(it);
    return true;
}

WidgetAccessEntry* begin_widget_access(WidgetAccessFrame& frame, std::string_view id, const Rect& rect)
{
    if (!frame.active)
        return nullptr;
    // The first record of an id wins; callers see a repeat as they see an inactive frame, with
    // nothing to fill.
    if (std::ranges::any_of(frame.widgets, [&](const WidgetAccessEntry& e) { return e.id == id; }))
        return nullptr;
    frame.widgets.push_back(
        WidgetAccessEntry{std::string(id), rect, {}, false, frame.open.empty() ? 0 : frame.open.back(), true});
    // The pointer goes into a vector and holds only until the next widget is recorded, so fill the
    // entry at once and do not keep it.
    return &frame.widgets.back();
}

bool begin_access_container(WidgetAccessFrame& frame, std::string_view id, ContainerRole role, std::string_view name,
                            const Rect& rect)
{
    if (!frame.active)
        return false;
    // A known id is opened again under its old index, keeping its first name, rectangle and
    // parent. A new one takes the innermost open container as parent, or 0 for the window, and its
    // index is the size after insertion: the third container gets 3.
    const auto same = std::ranges::find_if(frame.containers, [&](const AccessContainer& c) { return c.id == id; });
    std::size_t index = static_cast<std::size_t>(same - frame.containers.begin()) + 1;
    if (same == frame.containers.end()) {
        const std::size_t parent = frame.open.empty() ? 0 : frame.open.back();
        frame.containers.push_back(AccessContainer{std::string(id), role, std::string(name), rect, parent, false});
        index = frame.containers.size();
    }
    frame.open.push_back(index);
    return true;
}

void end_access_container(WidgetAccessFrame& frame)
{
    if (!frame.open.empty())
        frame.open.pop_back();
}

AccessContainer* current_access_container(WidgetAccessFrame& frame)
{
    // Undoes the 1-based index, so 3 means containers[2]. The pointer is invalidated when another
    // container is added.
    return frame.open.empty() ? nullptr : &frame.containers[frame.open.back() - 1];
}

const FixedAccessMember& fixed_access_member(FixedAccessName member)
{
    return kFixedMembers[static_cast<std::size_t>(member)];
}

bool access_fixed_widget(WidgetAccessFrame& frame, FixedAccessName member, std::string_view id, const Rect& rect,
                         bool enabled, bool selected)
{
    return widget_access_info(frame, id, rect, [&](WidgetAccessEntry& entry) {
        const FixedAccessMember& fixed = fixed_access_member(member);
        entry.record.role = fixed.role;
        // Always overrides the caller's flag; Area and Command both take it as given.
        entry.record.enabled = fixed.enabled == FixedEnabled::Always || enabled;
        // Left unset for the other members, so that they report no ticked state rather than an
        // unticked one.
        if (fixed.selectable)
            entry.record.selected = selected;
        entry.record.name = std::string(fixed.for_direction ? tr_for_direction(fixed.english) : tr(fixed.english));
    });
}

bool access_node_set_label(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, std::string_view text,
                           bool enabled)
{
    return widget_access_info(frame, id, rect, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.enabled = enabled;
        entry.record.name = std::string(text);
    });
}

std::string menu_access_label(std::string_view english)
{
    return std::string(tr_has(english) ? tr_for_direction(english) : translate_to_string(english));
}

bool access_menu_row(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, std::string_view english,
                     bool enabled, bool pressable, bool focused)
{
    const bool described = widget_access_info(frame, id, rect, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.enabled = enabled;
        entry.record.name = menu_access_label(english);
        entry.pressable = pressable;
        entry.focused = focused;
    });
    // The press is taken last, after the other conditions hold; a disabled or unpressable row
    // therefore leaves it in the queue and returns false.
    return described && pressable && enabled && take_access_press(frame, id);
}

std::string composed_access_name(std::string_view first, std::string_view second)
{
    std::string name(first);
    name += " \xe2\x80\x94 ";  // an em dash between spaces
    name += second;
    return name;
}

}
