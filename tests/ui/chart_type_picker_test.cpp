// The chart type picker's data: its cards in grid order, the miniatures' colours from the theme,
// and the type it opens on for inserting and for changing a chart.

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/chart_type_picker.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvera::ui {
namespace {

// Gives an empty view when the form has no type or holds something other than a string. The view
// does not own its text, so the dialog must outlive it.
std::string_view form_type(const Dialog& dialog)
{
    const json::Value* v = dialog.form.get("type");
    return v && v->is_string() ? v->str() : std::string_view();
}

TEST(ChartTypePicker, CardsStandInGridOrder)
{
    std::vector<std::string_view> types;
    for (const ChartTypeCard& card : chart_type_cards())
        types.push_back(card.type);
    // The whole list is compared, so adding, removing or reordering a card means changing this
    // expectation too.
    EXPECT_EQ(types, (std::vector<std::string_view>{"column", "columnStacked", "bar", "barStacked", "line", "area",
                                                    "pie", "doughnut", "scatter"}));
}

TEST(ChartTypePicker, SeriesTakeTheThemesAccentsWhereItHasThem)
{
    const doc::Rgb defaults[] = {{0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32}, {0x19, 0x6B, 0x24}};
    // Each theme colour's channels equal its index, so a result shows which entry it was read
    // from.
    std::vector<doc::Rgb> theme;
    for (std::uint8_t i = 0; i < 10; ++i)
        theme.push_back(doc::Rgb{i, i, i});
    struct Case {
        std::size_t colours;
        std::array<doc::Rgb, 3> expected;
    };
    // The three series read entries 4, 5 and 6. With six colours, only 4 and 5 exist and the third
    // series falls back to its default; with four or none, all three do.
    const Case cases[] = {
        {10, {doc::Rgb{4, 4, 4}, doc::Rgb{5, 5, 5}, doc::Rgb{6, 6, 6}}},
        {6, {doc::Rgb{4, 4, 4}, doc::Rgb{5, 5, 5}, defaults[2]}},  // each accent taken on its own
        {4, {defaults[0], defaults[1], defaults[2]}},
        {0, {defaults[0], defaults[1], defaults[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        EXPECT_EQ(chart_series_colours(std::span(theme).first(c.colours)), c.expected);
    }
}

TEST(ChartTypePicker, OpensOnTheSelectedChartsType)
{
    AppState state{engine::session_new(doc::new_document())};
    // With no chart selected, inserting starts on the column type.
    const auto insert = chart_type_dialog_open(state, false);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->kind, "insertChart");
    EXPECT_EQ(form_type(*insert), "column");
    EXPECT_FALSE(chart_type_dialog_open(state, true)) << "nothing to change without a chart";

    ASSERT_TRUE(engine::execute(state.session, "insert.chart", json::Value::object({{"type", "barStacked"}})));
    // Once the inserted chart is there, both modes open on its type, so inserting no longer falls
    // back to column; only the dialog's kind differs.
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        const auto dialog = chart_type_dialog_open(state, change);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->kind, change ? "changeChartType" : "insertChart");
        EXPECT_EQ(form_type(*dialog), "barStacked");
    }
}

}
}
