#pragma once

// Charts the program makes: insert.chart and the Chart Design commands that change the kind, the
// data, the title, the legend and the data labels, and the chart data's limits and readers.

#include "doc/inline_object.h"
#include "engine/command_spec.h"

#include <span>
#include <vector>

namespace calvera::engine {

// Bounds a chart to 255 series, 4000 points and 100,000 values, with clean labels.
[[nodiscard]] doc::ChartSpec normalize_chart_spec(doc::ChartSpec spec);
// The graphic that shows the chart at the size, drawn with the theme's colours.
[[nodiscard]] doc::Graphic build_chart_graphic(doc::ChartSpec spec, std::span<const doc::Rgb> theme, float w, float h);
// Redraws a chart the program made at its object's size; leaves every other object alone.
void refresh_chart_graphic(doc::InlineObject& object, std::span<const doc::Rgb> theme);

[[nodiscard]] std::span<const CommandSpec> chart_commands();

}
