/*
 * Checks how chart XML becomes a picture: first the axis arithmetic, then the model read from the
 * XML, then the finished list of graphic items. Small builders wrap a fragment in a complete
 * chartSpace and parse it, so a test spells out just the elements it is about. The model tests
 * look at settings, series and categories, while the ReadChart tests give a width and height and
 * sort the resulting items by their variant type. Some of these rely on the order of the items,
 * with the background first. The last tests cover the fitting and wrapping of label text.
 */
#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_spec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using doc::GraphicItem;

// The root element stays open here and is closed by chart_of. It declares the prefixes c and a,
// which the fragments of the tests use.
constexpr std::string_view kOpen =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";

// Puts root_children before the c:chart element, as siblings of it, which is where the chart's own
// background properties go. The value() call expects the parse to succeed, so fragments have to be
// well formed.
XmlNode chart_of(std::string_view chart_children, std::string_view root_children = "")
{
    std::string xml(kOpen);
    xml += root_children;
    xml += "<c:chart>";
    xml += chart_children;
    xml += "</c:chart></c:chartSpace>";
    return parse_xml(xml).value();
}

// An empty name writes no c:tx at all, which makes the series unnamed rather than named with an
// empty text. The extra XML, for instance a c:cat, goes between the name and the values. Every
// value gets a point, so tests that need gaps write their XML by hand.
std::string num_series(std::string_view name, const std::vector<double>& values, std::string_view extra = "")
{
    std::string xml = "<c:ser>";
    if (!name.empty())
        xml += "<c:tx><c:v>" + std::string(name) + "</c:v></c:tx>";
    xml += extra;
    xml += "<c:val><c:numCache><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
    for (std::size_t i = 0; i < values.size(); ++i)
        xml += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + chart_number_text(values[i]) + "</c:v></c:pt>";
    return xml + "</c:numCache></c:val></c:ser>";
}

// The pointers lead into items, so that vector has to outlive the result and must not change
// meanwhile.
std::vector<const GraphicItem::Text*> texts(const std::vector<GraphicItem>& items)
{
    std::vector<const GraphicItem::Text*> out;
    for (const GraphicItem& item : items)
        if (const auto* t = std::get_if<GraphicItem::Text>(&item.value))
            out.push_back(t);
    return out;
}

TEST(NiceAxisScale, ChoosesRoundStepsAndIncludesZeroWhereItMatters)
{
    // The lo and hi are the extent of the data, zero asks for an axis that includes 0, and min and
    // max are bounds fixed by the chart, if there are any.
    struct Case {
        double lo, hi;
        bool zero;
        std::optional<double> min, max;
        AxisScale expected;
    };
    // A top value that falls on a step still gets one step of headroom: 7 with step 1 ends at 8,
    // and 110 with step 2 ends at 112. The bottom gets none, so 100 stays. A fixed maximum of 1 is
    // kept as it is. Data of nothing but zeros gets the axis 0 to 1.2, so the range is never
    // empty, and -5 to 5 with step 2 widens to -6 to 6.
    const Case cases[] = {
        {3, 7, true, {}, {}, {0, 8, 1}},
        {100, 110, false, {}, {}, {100, 112, 2}},
        {0, 0, true, {}, {}, {0, 1.2, 0.2}},
        {0, 1, true, 0, 1, {0, 1, 0.2}},
        {-5, 5, true, {}, {}, {-6, 6, 2}},
        {1, 1, true, 5, 2, {0, 1, 0.2}},  // bounds that cross fall back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        const AxisScale s = nice_axis_scale(c.lo, c.hi, c.zero, c.min, c.max);
        EXPECT_NEAR(s.min, c.expected.min, 1e-9);
        EXPECT_NEAR(s.max, c.expected.max, 1e-9);
        EXPECT_NEAR(s.step, c.expected.step, 1e-9);
    }
    // Three steps of 0.1 give 0.30000000000000004 in floating point, a little above the limit of
    // 0.3. The tick has to survive that rounding, or the axis would lose its last label.
    const std::vector<double> ticks = axis_tick_values(0, 3, 0, 0.1, 0.3);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_DOUBLE_EQ(ticks[3], 0.30000000000000004);
}

TEST(ChartModel, ReadsKindSettingsTitleAndLegend)
{
    // All three percentages lie outside their range and are pulled back to its edge, then held as
    // fractions: 900 becomes 5.0, -150 becomes -1.0 and 5 becomes 0.1.
    const std::string bar = "<c:plotArea><c:barChart><c:barDir val=\"bar\"/><c:gapWidth val=\"900\"/>"
                            "<c:overlap val=\"-150\"/><c:holeSize val=\"5\"/>" +
                            num_series("Sales", {1, 2}) + "</c:barChart></c:plotArea>";
    struct Case {
        std::string chart;
        std::optional<std::string> title;
        std::optional<ChartLegendPos> legend;
    };
    // An empty title element takes the name of the only series, unless autoTitleDeleted is set.
    // The runs of a written title are joined and trimmed, so " Big " and "title" give "Big title".
    // The legend position tr counts as top, while an unknown or absent position means right;
    // without a legend element there is no position at all.
    const Case cases[] = {
        {"<c:title/>" + bar + "<c:legend><c:legendPos val=\"tr\"/></c:legend>", "Sales", ChartLegendPos::Top},
        {"<c:title/><c:autoTitleDeleted val=\"1\"/>" + bar + "<c:legend><c:legendPos val=\"x\"/></c:legend>",
         std::nullopt, ChartLegendPos::Right},
        {bar, std::nullopt, std::nullopt},
        {"<c:title><c:tx><c:rich><a:p><a:r><a:t> Big </a:t></a:r><a:r><a:t>title</a:t></a:r></a:p></c:rich></c:tx>"
         "</c:title>" + bar + "<c:legend/>",
         "Big title", ChartLegendPos::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart);
        const auto m = read_chart_model(chart_of(c.chart), {});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->title, c.title);
        EXPECT_EQ(m->legend_position, c.legend);
        EXPECT_TRUE(m->horizontal);
        EXPECT_DOUBLE_EQ(m->gap_width, 5.0);
        EXPECT_DOUBLE_EQ(m->overlap, -1.0);
        EXPECT_DOUBLE_EQ(m->doughnut_hole, 0.1);
    }
    // A plot whose chart element has no series yields no model, rather than an empty one.
    EXPECT_FALSE(read_chart_model(chart_of("<c:plotArea><c:barChart/></c:plotArea>"), {}));
    // A gap width that is not a number is ignored and the default of 150 percent applies, not
    // zero.
    const auto nan_gap = read_chart_model(
        chart_of("<c:plotArea><c:barChart><c:gapWidth val=\"wide\"/>" + num_series("", {1}) + "</c:barChart></c:plotArea>"), {});
    ASSERT_TRUE(nan_gap);
    EXPECT_DOUBLE_EQ(nan_gap->gap_width, 1.5);
}

// In the first category 1 and 3 add up to 4, so the values become 0.25 and 0.75. The second adds
// up to zero, and its values have to be 0 instead of the result of a division by zero.
TEST(ChartModel, PercentStackingKeepsRawLabels)
{
    const std::string plot = "<c:plotArea><c:barChart><c:grouping val=\"percentStacked\"/>"
                             "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>" +
                             num_series("a", {1, 0}) + num_series("b", {3, 0}) + "</c:barChart></c:plotArea>";
    const auto m = read_chart_model(chart_of(plot), {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value_format, "0%");
    EXPECT_EQ(m->series[0].values, (std::vector<std::optional<double>>{0.25, 0.0}));
    EXPECT_EQ(m->series[1].values, (std::vector<std::optional<double>>{0.75, 0.0}));
    // The label shows the 3 from before the division, not the share of 0.75 that is drawn.
    EXPECT_EQ(point_label_text(m->series[1], 0), "3");
}

// Counts in the XML are claims that cost a few bytes to make, so the model limits what it holds.
// Of 300 series with 1000 points each, 100 remain, which is 100000 points together.
TEST(ChartModel, HostileSizesAreCut)
{
    std::string plot = "<c:plotArea><c:lineChart>";
    // Only the last point is present; the other 999 are known solely from ptCount and still count
    // towards the size.
    const std::string values = [] {
        std::string v = "<c:val><c:numLit><c:ptCount val=\"1000\"/><c:pt idx=\"999\"><c:v>1</c:v></c:pt></c:numLit></c:val>";
        return v;
    }();
    for (int i = 0; i < 300; ++i)
        plot += "<c:ser>" + values + "</c:ser>";
    plot += "</c:lineChart></c:plotArea>";
    const auto m = read_chart_model(chart_of(plot), {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->count, 1000u);
    EXPECT_EQ(m->series.size(), 100u);

    // One series claims far more points than a series may hold.
    const auto big = read_chart_model(
        chart_of("<c:plotArea><c:lineChart><c:ser><c:val><c:numLit><c:ptCount val=\"99999999\"/>"
                 "<c:pt idx=\"50000\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart></c:plotArea>"),
        {});
    ASSERT_TRUE(big);
    // The excessive count is cut to the limit and the series is kept, not refused.
    EXPECT_EQ(big->count, kMaxChartSeriesPoints);
}

// Without x values the points are numbered from 1. The middle point has no y value but uses up its
// number, so the last one stays at 3.
TEST(ChartModel, ScatterWithoutXValuesCountsFromOne)
{
    const auto m = read_chart_model(
        chart_of("<c:plotArea><c:scatterChart><c:ser><c:yVal><c:numLit><c:ptCount val=\"3\"/>"
                 "<c:pt idx=\"0\"><c:v>4</c:v></c:pt><c:pt idx=\"2\"><c:v>6</c:v></c:pt></c:numLit></c:yVal></c:ser>"
                 "</c:scatterChart></c:plotArea>"),
        {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->series[0].x_values, (std::vector<std::optional<double>>{1.0, 2.0, 3.0}));
}

// The number 45292 is the serial day of 1 January 2024, which d-mmm shows as "1-Jan". A category
// that is not a number passes through unchanged, even though it stands in a number cache.
TEST(ChartModel, CategoriesGoThroughTheirFormatCode)
{
    const std::string cat = "<c:cat><c:numRef><c:numCache><c:formatCode>d-mmm</c:formatCode><c:ptCount val=\"2\"/>"
                            "<c:pt idx=\"0\"><c:v>45292</c:v></c:pt><c:pt idx=\"1\"><c:v>North</c:v></c:pt>"
                            "</c:numCache></c:numRef></c:cat>";
    const auto m = read_chart_model(
        chart_of("<c:plotArea><c:barChart>" + num_series("", {1, 2}, cat) + "</c:barChart></c:plotArea>"), {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->categories, (std::vector<std::string>{"1-Jan", "North"}));
}

TEST(PointLabelText, GeneralFormWithoutAFormatCode)
{
    // Only the label values are filled in, so the text must come from them and not from the
    // plotted values. No format code is set, which selects the general form: six significant
    // decimals for 0.1234567, large numbers without an exponent, and no minus sign on zero.
    ChartSeriesData s;
    s.show_values = true;
    s.label_values = {2.5, 3, 0.1234567, 1e16, -0.0};
    const char* expected[] = {"2.5", "3", "0.123457", "10000000000000000", "0"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(point_label_text(s, i), expected[i]);
    s.show_values = false;
    // With the labels switched off there is no text at all, which differs from an empty one.
    EXPECT_FALSE(point_label_text(s, 0));
}

TEST(ReadChart, PlaceholdersAndEmptyResults)
{
    struct Case {
        std::string plot;
        std::optional<std::string> text;  // none: no items at all
    };
    // A supported kind without series draws nothing. A kind that is recognised but not drawn gets
    // a placeholder with its name, and an unknown element gets the general wording.
    const Case cases[] = {
        {"<c:barChart/>", std::nullopt},
        {"<c:bubbleChart/>", "Bubble chart (not supported yet)"},
        {"<c:surface3DChart/>", "Surface chart (not supported yet)"},
        {"<c:fooChart/>", "Chart (not supported yet)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot);
        const auto items = read_chart(chart_of("<c:plotArea>" + c.plot + "</c:plotArea>"), {}, 400, 300);
        if (!c.text) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        // A placeholder has three items; the grey border is the second and the message is the only
        // text among them.
        ASSERT_EQ(items.size(), 3u);
        const auto* border = std::get_if<GraphicItem::Shape>(&items[1].value);
        ASSERT_TRUE(border);
        EXPECT_EQ(border->stroke, (doc::Rgb{0xBF, 0xBF, 0xBF}));
        EXPECT_EQ(texts(items).at(0)->text, *c.text);
    }
    EXPECT_TRUE(read_chart(chart_of("<c:plotArea>" + num_series("", {1}) + "</c:plotArea>"), {}, 0, 300).empty());
}

// Pins the layout in numbers. The title box is inset by 6 on each side, so its width is 400 - 12 =
// 388. Its height of 18.2 and another gap of 6 put the rest at 30.2, and 300 - 6 - 30.2 leaves
// 263.8. The legend's three rows take 35.1 of that, so the first starts at 30.2 + 114.35 = 144.55.
TEST(ReadChart, BackgroundTitleAndLegendBoxes)
{
    const std::string plot = "<c:title><c:tx><c:rich><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></c:tx></c:title>"
                             "<c:plotArea><c:barChart>" +
                             num_series("A", {1}) + num_series("B", {2}) + num_series("C", {3}) +
                             "</c:barChart></c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend>";
    const auto items = read_chart(chart_of(plot), {}, 400, 300);
    ASSERT_FALSE(items.empty());
    const auto* background = std::get_if<GraphicItem::Shape>(&items[0].value);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->fill, (doc::Rgb{255, 255, 255}));
    EXPECT_FALSE(background->stroke);
    const auto all = texts(items);
    EXPECT_EQ(all[0]->text, "T");
    EXPECT_EQ(all[0]->rect, (std::array<float, 4>{6, 6, 388, 18.2f}));
    // Three rows of 11.7 centred on the 263.8 points below the title.
    EXPECT_EQ(all[1]->text, "A");
    EXPECT_NEAR(all[1]->rect[1], 30.2f + (263.8f - 3 * 11.7f) / 2, 1e-3);
    EXPECT_NEAR(all[1]->rect[3], 11.7f, 1e-4);

    // With a:noFill on the root the background shape is still the first item, just without a fill,
    // so the position of the later items does not shift.
    const auto no_fill = read_chart(chart_of("<c:plotArea><c:barChart>" + num_series("", {1}) + "</c:barChart></c:plotArea>",
                                             "<c:spPr><a:noFill/></c:spPr>"),
                                    {}, 400, 300);
    EXPECT_FALSE(std::get<GraphicItem::Shape>(no_fill[0].value).fill);
}

// Four categories hold 2, -1, nothing and 2, and only the first and last can be drawn as slices.
// The colour follows the category's index and not the count of drawn slices, so the second slice
// takes accent 3 and not accent 1.
TEST(ReadChart, PieSlicesKeepTheirCategoryColours)
{
    const std::string plot = "<c:plotArea><c:pieChart><c:varyColors val=\"1\"/><c:ser><c:val><c:numLit>"
                             "<c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt><c:pt idx=\"1\"><c:v>-1</c:v></c:pt>"
                             "<c:pt idx=\"3\"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser></c:pieChart></c:plotArea>";
    // The accents start at the fifth entry, so this theme supplies two of them, {10, 0, 0} and
    // {20, 0, 0}.
    const std::vector<doc::Rgb> theme = {{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {10, 0, 0}, {20, 0, 0}};
    const auto items = read_chart(chart_of(plot), theme, 300, 300);
    std::vector<doc::Rgb> fills;
    for (const GraphicItem& item : items)
        if (const auto* path = std::get_if<GraphicItem::Path>(&item.value))
            fills.push_back(*path->fill);
    // Accents 0 and 3; accent 3 is past the short theme and comes from the built-in one.
    EXPECT_EQ(fills, (std::vector<doc::Rgb>{{10, 0, 0}, {0x0F, 0x9E, 0xD5}}));
}

TEST(ReadChart, AxisChartsDrawTheirSeries)
{
    // Goes from a ChartSpec straight to items for kinds that are drawn quite differently. The
    // missing value in the second series makes each of them cope with a gap.
    for (doc::ChartKind kind : {doc::ChartKind::Column, doc::ChartKind::BarStacked, doc::ChartKind::Line,
                                doc::ChartKind::Area, doc::ChartKind::Scatter, doc::ChartKind::Doughnut}) {
        doc::ChartSpec spec;
        spec.type = kind;
        spec.categories = {"1", "2", "3"};
        spec.series = {{"a", {3, 5, 7}}, {"b", {1, std::nullopt, 2}}};
        spec.dataLabels = true;
        SCOPED_TRACE(static_cast<int>(kind));
        const auto items = chart_graphic_from_spec(spec, {}, 400, 300);
        // Counts free paths and ellipses alike, because a kind may draw its data as either. At
        // least two are expected, as many as there are series.
        std::size_t paths = 0;
        for (const GraphicItem& item : items)
            paths += std::holds_alternative<GraphicItem::Path>(item.value) ||
                     (std::holds_alternative<GraphicItem::Shape>(item.value) &&
                      std::get<GraphicItem::Shape>(item.value).kind == doc::ShapeKind::Ellipse);
        EXPECT_GE(paths, 2u);
        bool label = false;
        for (const auto* t : texts(items))
            label |= t->text == "7";
        EXPECT_TRUE(label);
    }
}

TEST(FitText, CutsWithAnEllipsis)
{
    const std::string thirty(30, 'x');
    // The width is exactly ten characters at 0.55 of the font size, 55 in all. Thirty characters
    // do not fit, so nine remain and the ellipsis takes the tenth place; the three bytes are its
    // UTF-8 form.
    EXPECT_EQ(fit_text(thirty, 10 * 10 * 0.55f, 10), std::string(9, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(fit_text("short", 100, 10), "short");
    // Even with no room at all the result is the ellipsis and not an empty text.
    EXPECT_EQ(fit_text("ab", 0, 10), "\xE2\x80\xA6");
}

// An empty label still gives one line, so callers get at least one entry. A word wider than the
// limit is not broken but takes a line of its own, and words beyond the third line are dropped: of
// "a b c d e" at width 1, d and e are lost.
TEST(WrapLabel, AtMostThreeLines)
{
    EXPECT_EQ(wrap_label("", 10, 10), std::vector<std::string>{""});
    EXPECT_EQ(wrap_label("aa bb", 20, 10), (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(wrap_label("a b c d e", 1, 10), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(wrap_label("ab cd", 100, 10), std::vector<std::string>{"ab cd"});
}

}
}
