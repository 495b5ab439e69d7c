/*
 * Turns what one drawn frame recorded into a snapshot of objects for the accessibility bridge, and
 * feeds the presses of screen readers back into the program. The order within a frame is
 * begin_access_frame, drawing, publish_access_frame: the first empties state.widget_access and
 * opens it to the widgets, and the last closes it and hands over what build_access_snapshot makes
 * of it. The snapshot is a flat list linked by ids: the window, then containers, widgets, the
 * canvas and the document's nodes. Ids come from strings and paths, not from memory addresses, so
 * objects can be matched between frames.
 */
#include "ui/access/access_publish.h"

#include "base/utf8.h"
#include "engine/command_table.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/control_dispatch.h"

#include <string>
#include <unordered_map>

namespace calvera::ui {
namespace {

// A widget's object id from its string id: FNV-1a, which is the same from one run to the next, so a
// button keeps its object while it stays on screen.
std::uint64_t widget_object_id(std::string_view id)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned bytes matter for ids outside ASCII: 0xC3 held in a signed char would widen to
    // 0xFFFFFFFFFFFFFFC3 and flip the upper bits of the hash too.
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    const std::uint64_t values[] = {hash};
    // derive_access_id never returns 0, so a widget's id cannot be mistaken for the 0 that stands
    // for "nothing focused" in the snapshot.
    return derive_access_id(kWindowAccessId, "widget", values);
}

AccessBounds bounds_of(const Rect& r)
{
    return {r.min.x, r.min.y, r.max.x, r.max.y};
}

constexpr std::uint64_t kShown = atspi_state_bit(AtspiState::Showing) | atspi_state_bit(AtspiState::Visible);
// Kept apart from kShown because a disabled widget is still on screen: it keeps the shown bits and
// loses only these.
constexpr std::uint64_t kUsable = atspi_state_bit(AtspiState::Enabled) | atspi_state_bit(AtspiState::Sensitive);

// Derived once more with its own tag, so a container and a widget that share a string id still get
// different objects.
std::uint64_t container_object_id(std::string_view id)
{
    return derive_access_id(widget_object_id(id), "container", {});
}

// The object a widget or container stands under: the window, or the container it was drawn in.
std::uint64_t parent_object(const WidgetAccessFrame& frame, std::size_t container)
{
    // The container number counts from 1 because 0 means drawn straight into the window: 2 refers
    // to containers[1]. It must not exceed the number of containers in the frame.
    return container == 0 ? kWindowAccessId : container_object_id(frame.containers[container - 1].id);
}

AccessObject container_object(const WidgetAccessFrame& frame, const AccessContainer& container)
{
    AccessObject object;
    object.id = container_object_id(container.id);
    object.parent = parent_object(frame, container.parent);
    object.role = atspi_role(container.role);
    object.name = container.name;
    object.bounds = bounds_of(container.rect);
    object.states = kShown | kUsable;
    // Dialogs alone among the containers are focusable, which fits build_access_snapshot giving
    // them the focus when no widget has it.
    if (container.role == ContainerRole::Dialog)
        object.states |= atspi_state_bit(AtspiState::Modal) | atspi_state_bit(AtspiState::Focusable);
    return object;
}

// Builds the object from two sources: the entry gives identity, place and whether it can be
// pressed, the record gives role, name and state. The children stay empty here, since
// build_access_snapshot links objects as it places them.
AccessObject widget_object(const WidgetAccessFrame& frame, const WidgetAccessEntry& entry)
{
    const AccessRecord& record = entry.record;
    AccessObject object;
    object.id = widget_object_id(entry.id);
    object.parent = parent_object(frame, entry.container);
    object.role = atspi_role(record.role);
    object.name = record.name;
    object.bounds = bounds_of(entry.rect);
    object.states = kShown | (record.enabled ? kUsable : 0);
    switch (record.role) {
    case WidgetRole::Label:
    case WidgetRole::Image:
    case WidgetRole::Other:
        break;
    case WidgetRole::TextInput:
        object.states |= atspi_state_bit(AtspiState::Focusable) | atspi_state_bit(AtspiState::Editable);
        break;
    case WidgetRole::Button:
    case WidgetRole::CheckBox:
    case WidgetRole::RadioButton:
    case WidgetRole::Toggle:
        object.states |= atspi_state_bit(AtspiState::Focusable);
        // The action is the widget's string id, not its hash, because begin_access_frame compares
        // the returned string with tab ids and command ids. Text inputs never get one.
        if (entry.pressable)
            object.action = entry.id;
        break;
    }
    // An unset value means the widget has no on/off state at all, while false means it has one and
    // is off. So an unticked box is still reported as checkable, and a plain button is not.
    if (record.selected) {
        object.states |= atspi_state_bit(AtspiState::Checkable);
        if (*record.selected)
            object.states |= atspi_state_bit(AtspiState::Checked) | atspi_state_bit(AtspiState::Selected);
    }
    return object;
}

// The characters (code points) in the first `count` accessibility characters of a run: a cluster
// the layout placed as one item is one character of the tree but several on the bus.
std::int32_t code_point_offset(const AccessNode& node, std::uint64_t count)
{
    if (!node.value)
        return 0;
    // Lengths are bytes, so the prefix is measured in bytes first and then counted in code points.
    // With "a" followed by "e" plus a combining acute, the lengths are 1 and 3: count 2 gives 4
    // bytes and therefore offset 3.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count && i < node.character_lengths.size(); ++i)
        bytes += node.character_lengths[i];
    // The lengths may add up to more than the value holds; the clamp keeps the prefix within the
    // string.
    bytes = std::min(bytes, node.value->size());
    return static_cast<std::int32_t>(base::utf8::scalar_count(std::string_view(*node.value).substr(0, bytes)));
}

// The run's character boxes by code point: each code point of a cluster stands in its cluster's box.
std::vector<std::pair<float, float>> character_boxes(const AccessNode& node)
{
    std::vector<std::pair<float, float>> boxes;
    const std::size_t count = node.character_lengths.size();
    // The three arrays are read with one index, so a run whose arrays differ in size gets no boxes
    // rather than wrong ones.
    if (!node.value || node.character_positions.size() != count || node.character_widths.size() != count)
        return boxes;
    const std::string_view value = *node.value;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && at < value.size(); ++i) {
        const std::size_t end = std::min(at + node.character_lengths[i], value.size());
        // The box is repeated for each code point, which keeps the list aligned with the offsets
        // from code_point_offset: "a" and a two-code-point cluster give three boxes, the last two
        // equal.
        for (std::size_t n = base::utf8::scalar_count(value.substr(at, end - at)); n > 0; --n)
            boxes.emplace_back(node.character_positions[i], node.character_widths[i]);
        at = end;
    }
    return boxes;
}

void add_document(AccessSnapshot& snapshot, const DocAccessTree& tree)
{
    // Nodes store only their children, so the reverse links are gathered first, in a pass of their
    // own; the loop below needs them for the parent of a node and for the table of a cell.
    std::unordered_map<std::uint64_t, std::uint64_t> parents;
    for (const auto& [id, node] : tree.nodes) {
        for (std::uint64_t child : node.children)
            parents.emplace(child, id);
    }
    for (const auto& [id, node] : tree.nodes) {
        AccessObject object;
        object.id = id;
        const auto parent = parents.find(id);
        // A node that is nobody's child is at the top of the tree, and goes under the canvas,
        // whose children are set from top_level.
        object.parent = parent == parents.end() ? kCanvasAccessId : parent->second;
        object.role = atspi_role(node.role);
        object.name = node.label.value_or("");
        object.children = node.children;
        object.bounds = node.bounds;
        object.states = kShown | kUsable;
        if (node.role == AccessRole::TextRun || node.role == AccessRole::ListMarker) {
            object.text = node.value.value_or("");
            object.states |= atspi_state_bit(AtspiState::SelectableText);
            object.character_boxes = character_boxes(node);
        }
        if (node.role == AccessRole::Table)
            object.table = AccessTableShape{static_cast<std::uint32_t>(node.row_count.value_or(0)),
                                            static_cast<std::uint32_t>(node.column_count.value_or(0))};
        if (node.role == AccessRole::Cell) {
            // The cell's row stands under the table.
            const auto row = parents.find(id);
            // Two steps up: the first lookup gives the row, the second the table. The end check
            // comes before row is dereferenced, and a cell without both links keeps its role but
            // gets no place.
            const auto table = row == parents.end() ? parents.end() : parents.find(row->second);
            if (table != parents.end())
                object.cell = AccessCellPlace{table->second, static_cast<std::uint32_t>(node.row_index.value_or(0)),
                                              static_cast<std::uint32_t>(node.column_index.value_or(0))};
        }
        if (node.role == AccessRole::Link && node.url)
            object.uri = *node.url;
        if (node.level)
            object.attributes.emplace_back("level", std::to_string(*node.level));
        // Written for any node with a URL, so a link carries its target both here and as its uri.
        if (node.url)
            object.attributes.emplace_back("href", *node.url);
        if (node.rtl)
            object.attributes.emplace_back("text-direction", *node.rtl ? "rtl" : "ltr");
        if (node.row_count)
            object.attributes.emplace_back("rowcount", std::to_string(*node.row_count));
        if (node.column_count)
            object.attributes.emplace_back("colcount", std::to_string(*node.column_count));
        if (node.row_index)
            object.attributes.emplace_back("rowindex", std::to_string(*node.row_index));
        if (node.column_index)
            object.attributes.emplace_back("colindex", std::to_string(*node.column_index));
        snapshot.objects.push_back(std::move(object));
    }
    if (tree.selection) {
        const AccessSelection& selection = *tree.selection;
        // The caret is the moving end of the selection. When its run is not in the tree, neither
        // caret nor anchor is set.
        if (const AccessNode* run = tree.find(selection.focus.run))
            snapshot.caret = AccessCaret{selection.focus.run, code_point_offset(*run, selection.focus.character)};
        const AccessNode* anchor = tree.find(selection.anchor.run);
        // The anchor is set only for a selection that spans something; equal ends are a bare
        // caret.
        if (anchor && snapshot.caret && selection.anchor != selection.focus)
            snapshot.anchor = AccessCaret{selection.anchor.run, code_point_offset(*anchor, selection.anchor.character)};
    }
}

}

AtspiRole atspi_role(AccessRole role)
{
    // Having no default label lets compilers that check switches over enums report a role added
    // later; the return after the switch covers values outside the enum.
    switch (role) {
    case AccessRole::Document: return AtspiRole::DocumentFrame;
    case AccessRole::Paragraph: return AtspiRole::Paragraph;
    case AccessRole::Heading: return AtspiRole::Heading;
    case AccessRole::List: return AtspiRole::List;
    case AccessRole::ListItem: return AtspiRole::ListItem;
    case AccessRole::ListMarker: return AtspiRole::Static;
    case AccessRole::TextRun: return AtspiRole::Static;
    case AccessRole::Link: return AtspiRole::Link;
    case AccessRole::Image: return AtspiRole::Image;
    case AccessRole::Table: return AtspiRole::Table;
    case AccessRole::Row: return AtspiRole::TableRow;
    case AccessRole::Cell: return AtspiRole::TableCell;
    }
    return AtspiRole::Unknown;
}

AtspiRole atspi_role(ContainerRole role)
{
    switch (role) {
    case ContainerRole::Dialog: return AtspiRole::Dialog;
    case ContainerRole::Menu: return AtspiRole::PopupMenu;
    case ContainerRole::MenuBar: return AtspiRole::MenuBar;
    case ContainerRole::Panel: return AtspiRole::Panel;
    }
    return AtspiRole::Unknown;
}

AtspiRole atspi_role(WidgetRole role)
{
    switch (role) {
    case WidgetRole::Label: return AtspiRole::Label;
    case WidgetRole::TextInput: return AtspiRole::Entry;
    case WidgetRole::Button: return AtspiRole::PushButton;
    case WidgetRole::CheckBox: return AtspiRole::CheckBox;
    case WidgetRole::RadioButton: return AtspiRole::RadioButton;
    case WidgetRole::Toggle: return AtspiRole::ToggleButton;
    case WidgetRole::Image: return AtspiRole::Image;
    case WidgetRole::Other: return AtspiRole::Unknown;
    }
    return AtspiRole::Unknown;
}

AccessSnapshot build_access_snapshot(const AppState& state)
{
    AccessSnapshot snapshot;
    snapshot.application = "Calvera";  // the program's own name, never translated
    AccessObject window;
    window.id = kWindowAccessId;
    window.role = AtspiRole::Frame;
    window.name = state.title;
    window.bounds = AccessBounds{0, 0, state.window_size.x, state.window_size.y};
    window.states = kShown | kUsable | (state.focused ? atspi_state_bit(AtspiState::Active) : 0);
    snapshot.objects.push_back(std::move(window));
    if (state.window_tracker && state.window_tracker->position) {
        snapshot.window_x = state.window_tracker->position->x;
        snapshot.window_y = state.window_tracker->position->y;
    }

    // Containers before their widgets, parents before their children.
    const WidgetAccessFrame& frame = state.widget_access;
    // The window was pushed first, so it sits at index 0. Positions are stored instead of pointers
    // because push_back may move the objects.
    std::unordered_map<std::uint64_t, std::size_t> placed{{kWindowAccessId, 0}};
    // Adds the object to its parent's children and then to the list. A parent is found only if it
    // was placed earlier, hence the order of the two loops below.
    const auto adopt = [&](AccessObject object) {
        if (const auto parent = placed.find(object.parent); parent != placed.end())
            snapshot.objects[parent->second].children.push_back(object.id);
        placed.emplace(object.id, snapshot.objects.size());
        snapshot.objects.push_back(std::move(object));
    };
    std::uint64_t focused_container = 0;
    for (const AccessContainer& container : frame.containers) {
        AccessObject object = container_object(frame, container);
        if (container.focused)
            focused_container = object.id;
        adopt(std::move(object));
    }
    for (const WidgetAccessEntry& entry : frame.widgets) {
        AccessObject object = widget_object(frame, entry);
        if (entry.focused)
            snapshot.focused = object.id;
        adopt(std::move(object));
    }
    // A dialog holds the keyboard while none of its widgets has it.
    if (snapshot.focused == 0)
        snapshot.focused = focused_container;

    AccessObject canvas;
    canvas.id = kCanvasAccessId;
    canvas.parent = kWindowAccessId;
    canvas.role = AtspiRole::DocumentFrame;
    canvas.name = untitled_document_name(state.session, state.display_name);
    if (state.canvas_rect)
        canvas.bounds = bounds_of(*state.canvas_rect);
    canvas.states = kShown | kUsable | atspi_state_bit(AtspiState::Focusable);
    const DocAccessTree* tree = state.canvas->access.tree ? &*state.canvas->access.tree : nullptr;
    // Only the top nodes are listed here; add_document gives the deeper ones their own children.
    if (tree)
        canvas.children = tree->top_level;
    snapshot.objects.front().children.push_back(canvas.id);
    snapshot.objects.push_back(std::move(canvas));
    // The canvas gives the keyboard up whenever a widget takes it, so a widget that holds it wins.
    if (state.canvas->has_focus && snapshot.focused == 0)
        snapshot.focused = kCanvasAccessId;
    // Comes after the canvas is in the list, so the document's nodes follow the object they hang
    // under.
    if (tree)
        add_document(snapshot, *tree);
    return snapshot;
}

void begin_access_frame(AppState& state)
{
    // Emptied even when no bridge is active, so records and presses of an earlier frame never
    // reach this one.
    state.widget_access.widgets.clear();
    state.widget_access.containers.clear();
    state.widget_access.open.clear();
    state.widget_access.pressed.clear();
    const bool active = state.access_bridge && state.access_bridge->active();
    state.widget_access.active = active;
    // Only a frame that describes the window is reachable from the toolkit's widgets, and only
    // until it is published.
    set_drawing_access_frame(active ? &state.widget_access : nullptr);
    state.canvas->accessibility_active = active;
    if (!state.access_bridge)
        return;
    // A button a screen reader pressed acts as a click on it would: a command runs, a tab opens.
    for (const std::string& widget : state.access_bridge->take_actions()) {
        // The tab's own id is what follows the four-character prefix: "tab:7" sends "7". This test
        // comes first, so such an id is never looked up as a command.
        if (widget.starts_with("tab:"))
            (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", widget.substr(4)}}));
        else if (state.session.commands && engine::command_spec_by_id(*state.session.commands, widget))
            (void)dispatch_command(state, widget, json::Value::object());
        else
            state.widget_access.pressed.push_back(widget);  // the widget takes it as it draws
    }
}

void publish_access_frame(AppState& state)
{
    // Closed before anything else and in each case, so that widgets drawn later cannot write into
    // the records while the snapshot reads them.
    set_drawing_access_frame(nullptr);
    // Uses the flag stored by begin_access_frame: a bridge that became active during drawing waits
    // for the next frame, since this one was not recorded for it.
    if (state.access_bridge && state.widget_access.active)
        state.access_bridge->publish(build_access_snapshot(state));
}

}
