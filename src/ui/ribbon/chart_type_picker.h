#pragma once

// The chart type picker that Insert Chart and Change Chart Type share: a grid of three by three
// cards, each a miniature of its type drawn from fixed sample data in the document theme's
// accent colours, with the type's name. A click chooses a card; OK or a double click runs
// "insert.chart" or "chart.type" with the chosen type. Its JSON form:
//   type    the chosen type's name ("column", "columnStacked", …)
//   change  true: the selected chart's type changes; false: a new chart is inserted

#include "doc/props/props.h"
#include "ui/dialogs/dialog.h"
#include "ui/shell/window_fit.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct AppState;

struct ChartTypeCard {
    std::string_view type;     // the command's value
    std::string_view caption;  // English; shown translated
};
// In grid order: column, columnStacked, bar, barStacked, line, area, pie, doughnut, scatter.
[[nodiscard]] std::span<const ChartTypeCard> chart_type_cards();

// The miniatures' three series colours: the theme's accents 1 to 3 (its colours 5 to 7) where the
// list holds them, each else its default (156082, E97132, 196B24).
[[nodiscard]] std::array<doc::Rgb, 3> chart_series_colours(std::span<const doc::Rgb> theme_colours);

// "insertChart" starts on the selected chart's type, or on "column" without one;
// "changeChartType" on the selected chart's type, and none without a selected chart.
[[nodiscard]] std::optional<Dialog> chart_type_dialog_open(const AppState& state, bool change);
// True when the dialog is to close.
bool chart_type_dialog_body(AppState& state, Dialog& dialog);

// One miniature of the card at `index` in `area`; `hole` fills a doughnut's middle.
void chart_type_preview(ImDrawList* dl, const Rect& area, std::size_t index, const std::array<std::uint32_t, 3>& series,
                        std::uint32_t axis, std::uint32_t hole);

}
