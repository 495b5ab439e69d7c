#pragma once

// What the program's own widgets tell assistive technologies. The toolkit describes none of the
// buttons, tiles and rows that the program draws itself, so each widget fills an accessibility
// record while a frame is drawn; records are built only in frames in which the accessibility bridge
// is active, so that nothing is translated, composed or copied while no screen reader listens.

#include "ui/shell/window_fit.h"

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
};

// This frame's records, in drawing order.
struct WidgetAccessFrame {
    bool active = false;  // the bridge builds the tree in this frame
    std::vector<WidgetAccessEntry> widgets;
};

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

// A button named by its own text, enabled by the caller's flag: the ribbon's buttons.
bool access_node_set_label(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, std::string_view text,
                           bool enabled);

// "first — second": the name of a widget that two texts describe together.
[[nodiscard]] std::string composed_access_name(std::string_view first, std::string_view second);

}
