#pragma once

// What the program's own widgets tell assistive technologies. The toolkit describes none of the
// buttons, tiles and rows that the program draws itself, so each widget fills an accessibility
// record while a frame is drawn; records are built only in frames in which the accessibility bridge
// is active, so that nothing is translated, composed or copied while no screen reader listens.

#include "ui/shell/window_fit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class WidgetRole : std::uint8_t { Label, TextInput, Button, CheckBox, RadioButton, Toggle, Image, Other };

struct AccessRecord {
    WidgetRole role = WidgetRole::Button;
    bool enabled = true;
    std::optional<bool> selected;  // none: the widget has no ticked or chosen state
    std::string name;
};

struct WidgetAccessEntry {
    std::string id;  // the widget's id, as the frame's widget records name it
    Rect rect;
    AccessRecord record;
    bool focused = false;  // the widget holds the keyboard
    std::size_t container = 0;  // 0: the window itself; else 1 + the index of its container
    // A screen reader can press it: a command or tab stands behind its id, or the widget itself
    // takes the press (`take_access_press`).
    bool pressable = true;
};

// What holds a group of widgets: screen readers announce a dialog, a menu or a pane by its name
// when the keyboard enters it, and read its widgets as its own.
enum class ContainerRole : std::uint8_t { Dialog, Menu, MenuBar, Panel };

struct AccessContainer {
    std::string id;
    ContainerRole role = ContainerRole::Panel;
    std::string name;
    Rect rect;
    std::size_t parent = 0;  // as WidgetAccessEntry::container
    // The keyboard is inside: a modal dialog holds it even while none of its widgets has it.
    bool focused = false;
};

// This frame's records, in drawing order.
struct WidgetAccessFrame {
    bool active = false;  // the bridge builds the tree in this frame
    std::vector<WidgetAccessEntry> widgets;
    std::vector<AccessContainer> containers;
    std::vector<std::size_t> open;  // the containers being drawn, innermost last (1 + index)
    // Widgets a screen reader pressed that no command stands behind; each widget takes its own
    // press while it draws, and what no widget took is dropped with the frame.
    std::vector<std::string> pressed;
};

// The frame being drawn, for the widgets of the toolkit layer that see no application state; none
// outside a frame and while the bridge is inactive. Interface thread only.
[[nodiscard]] WidgetAccessFrame* drawing_access_frame();
void set_drawing_access_frame(WidgetAccessFrame* frame);

// True, once, when a screen reader pressed the widget since the last frame.
[[nodiscard]] bool take_access_press(WidgetAccessFrame& frame, std::string_view id);

// The entry to fill for the widget, or none while the bridge is inactive. A widget drawn twice in a
// frame (a popup under its button) keeps its first record.
[[nodiscard]] WidgetAccessEntry* begin_widget_access(WidgetAccessFrame& frame, std::string_view id, const Rect& rect);

// Calls `build` on the widget's record when the bridge is active; false (and `build` not called)
// otherwise.
template <typename Build>
bool widget_access_info(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, Build&& build)
{
    WidgetAccessEntry* entry = begin_widget_access(frame, id, rect);
    if (!entry)
        return false;
    build(*entry);
    return true;
}

// Opens a container for the widgets recorded until `end_access_container`; false (and nothing to
// end) while the bridge is inactive. A container drawn twice in a frame keeps its first record, and
// its second drawing adds its widgets to it.
bool begin_access_container(WidgetAccessFrame& frame, std::string_view id, ContainerRole role, std::string_view name,
                            const Rect& rect);
void end_access_container(WidgetAccessFrame& frame);
// The container being drawn, or none.
[[nodiscard]] AccessContainer* current_access_container(WidgetAccessFrame& frame);

// Opens a container for the rest of a scope.
class AccessContainerScope {
public:
    AccessContainerScope(WidgetAccessFrame& frame, std::string_view id, ContainerRole role, std::string_view name,
                         const Rect& rect)
        : m_frame(frame), m_open(begin_access_container(frame, id, role, name, rect))
    {
    }
    ~AccessContainerScope()
    {
        if (m_open)
            end_access_container(m_frame);
    }
    AccessContainerScope(const AccessContainerScope&) = delete;
    AccessContainerScope& operator=(const AccessContainerScope&) = delete;

private:
    WidgetAccessFrame& m_frame;
    bool m_open;
};

// The widgets whose names are fixed texts of the program. Their names come through `tr`, or
// through `tr_for_direction` for those that an Arabic interface reads from its built-in catalogue.
enum class FixedAccessName : std::uint8_t {
    BrowseSaveAsLocation,
    Account,
    NewBlankArabicDocument,
    CloseHeaderAndFooter,
    Tashkeel,
    ShowRareAndClassical,
    Close,
    Create,
};

// Where a fixed-name widget's enabled state comes from.
enum class FixedEnabled : std::uint8_t { Always, Area, Command };

struct FixedAccessMember {
    FixedAccessName member;
    std::string_view english;
    bool for_direction;  // `tr_for_direction` rather than `tr`
    WidgetRole role;
    FixedEnabled enabled;
    bool selectable;  // reports the caller's ticked state
};

[[nodiscard]] const FixedAccessMember& fixed_access_member(FixedAccessName member);

// Records a widget of fixed name. `enabled` is the area's state or the command's availability, as
// the member takes it (ignored for the members that are always enabled); `selected` is the
// caller's ticked state for the member that has one.
bool access_fixed_widget(WidgetAccessFrame& frame, FixedAccessName member, std::string_view id, const Rect& rect,
                         bool enabled = true, bool selected = false);

// A button named by its own text, enabled by the caller's flag: the ribbon's buttons.
bool access_node_set_label(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, std::string_view text,
                           bool enabled);

// A menu row's name: the Arabic interface reads its built-in catalogue where the current one holds
// the label, and a label no catalogue holds is read as the program's command names are.
[[nodiscard]] std::string menu_access_label(std::string_view english);

// A row of a menu, named by its menu label; true when a screen reader pressed it since the last
// frame (only a `pressable` row that is enabled takes presses).
bool access_menu_row(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, std::string_view english,
                     bool enabled, bool pressable, bool focused = false);

// "first — second": the name of a widget that two texts describe together.
[[nodiscard]] std::string composed_access_name(std::string_view first, std::string_view second);

}
