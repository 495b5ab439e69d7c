#pragma once

// The style inspector: the paragraph style and the character style at the selection, each with the
// direct formatting laid over it, and a button beside each of the four levels that clears it
// ("styles.inspectorClear"). Records "inspector.<level>" for the four buttons (enabled as they
// are), "inspector.clearAll" and "inspector.stylesPane".

#include "doc/styles/style_sheet.h"
#include "json/value.h"
#include "ui/frame/app_state.h"

#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

inline constexpr float kInspectorMinValueWidth = 40;
inline constexpr float kInspectorButtonRoom = 26;

struct InspectorView {
    std::string paragraph_style;     // display name
    std::string paragraph_fallback;  // "styleName", or "Normal"
    std::string paragraph_style_id;  // "style", or empty
    std::optional<std::string> character_style;
    std::vector<std::string> paragraph_direct;
    std::vector<std::string> character_direct;

    friend bool operator==(const InspectorView&, const InspectorView&) = default;
};

// From the inspector data ({"paragraph": {...}, "character": {...}}); a missing level reads as an
// object without keys.
[[nodiscard]] InspectorView inspector_view(const json::Value& data, const doc::StyleSheet& sheet);

// Whether "Reset to Normal" has anything to do.
[[nodiscard]] bool paragraph_style_resettable(const InspectorView& view);

// The value cell's width in a row `available` wide.
[[nodiscard]] float inspector_value_width(float available);

void style_inspector_pane(AppState& state);

}
