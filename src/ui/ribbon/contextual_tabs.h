#pragma once

// The tabs that exist only while the selection calls for them: the table tabs while the caret is in
// a table cell, the picture and shape tabs while one such object is selected, the outline tab in
// the Outline view, the header and footer tab while one is edited and the equation tab while an
// equation is. Computed afresh each frame from the session; nothing is kept.

#include "doc/inline_object.h"
#include "engine/session.h"

#include <optional>
#include <string_view>
#include <vector>

namespace calvera::ui {

[[nodiscard]] std::vector<std::string_view> contextual_tab_names(const engine::Session& session);

// The one object the selection covers exactly (its 3-byte anchor), if it is a picture or a shape.
[[nodiscard]] bool picture_is_selected(const engine::Session& session);
[[nodiscard]] bool shape_is_selected(const engine::Session& session);
// The selected object is a chart or a SmartArt graphic, editable here or made elsewhere.
[[nodiscard]] bool chart_is_selected(const engine::Session& session);
[[nodiscard]] bool smart_art_is_selected(const engine::Session& session);
// What the selected chart or graphic holds when it can be edited here; null otherwise.
[[nodiscard]] const doc::ChartSpec* selected_chart_spec(const engine::Session& session);
[[nodiscard]] const doc::SmartArtSpec* selected_smart_art_spec(const engine::Session& session);
// The check marks of the chart and SmartArt menus: "chart.title", "chart.dataLabels",
// "chart.legend.<right|left|top|bottom|none>", "chart.type.<kind>", "smartArt.layout.<layout>",
// "smartArt.colors.<variant>", "smartArt.textPane"; none for any other key.
[[nodiscard]] std::optional<bool> object_state_flag(const engine::Session& session, std::string_view key);
// The caret stands in a header or a footer.
[[nodiscard]] bool header_or_footer_is_edited(const engine::Session& session);

}
