// The chart type picker in the window's own frames: Change Chart Type on the Chart Design tab and
// the Insert tab's Chart open it on the right type, a double click confirms at once, OK confirms
// the type it opened with.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "ui/ribbon/contextual_tabs.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class ChartTypePicker : public DialogInProcess {};

TEST_F(ChartTypePicker, ADoubleClickChangesTheSelectedChartsType)
{
    ASSERT_TRUE(engine::execute(app->state.session, "insert.chart", json::Value::object({{"type", "barStacked"}})));
    (void)settle();
    tab("Chart Design");
    click("chart.type");
    ASSERT_EQ(open_dialog(), "changeChartType");
    keep_screenshot("change-chart-type");
    ASSERT_TRUE(widget("dialog:chart_types.barStacked"));
    EXPECT_TRUE(widget("dialog:chart_types.barStacked")->checked) << "it opens on the chart's own type";
    click("dialog:chart_types.doughnut", 2);
    EXPECT_EQ(open_dialog(), "(none)");
    const doc::ChartSpec* chart = selected_chart_spec(app->state.session);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->type, doc::ChartKind::Doughnut);
}

TEST_F(ChartTypePicker, OkInsertsTheTypeItOpenedWith)
{
    tab("Insert");
    click("insert.chart");
    ASSERT_EQ(open_dialog(), "insertChart");
    const std::size_t before = undo_depth();
    click("dialog:chart_types.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1);
    const doc::ChartSpec* chart = selected_chart_spec(app->state.session);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->type, doc::ChartKind::Column);
}

}
}
