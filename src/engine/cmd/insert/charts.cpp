/*
 * Inserts charts and edits the selected one, always by building a complete graphic from a chart
 * description. Each handler reads and checks its parameters first; the editing ones then pass a
 * small change to change_selected_chart, which applies it to a copy of the stored description,
 * rebuilds the drawing and puts it back in the document. Both paths go through
 * build_chart_graphic, which normalizes the description before drawing, so the stored data and the
 * picture agree. The handlers share the session's document and selection: insertion leaves the new
 * chart selected, ready for the editing commands.
 */
#include "engine/cmd/insert/charts.h"

#include "base/utf8.h"
#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/drawing/chart_picture.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "doc/inline_object_fields.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

// Used in error messages only. The same names stand in kChartTypes and in the command
// descriptions, while parsing goes by the names of doc::ChartKind, so a new kind has to be added
// in all of these places.
constexpr std::string_view kKindList = "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
constexpr std::string_view kDataSketch =
    R"({"categories": [string], "series": [{"name": string, "values": [number|null]}]})";
// The parameter readers stop at the series and point limits; normalize_chart_spec enforces them
// again together with the limit on total values, which depends on both counts.
constexpr std::size_t kMaxSeries = 255;
constexpr std::size_t kMaxPoints = 4000;
constexpr std::size_t kMaxValues = 100000;
// In points, at a ratio of two to one. The width may still be reduced to the text width on
// insertion, while the height stays, so the ratio can change.
constexpr float kDefaultWidth = 425.19684F;
constexpr float kDefaultHeight = 212.59842F;
constexpr std::uint64_t kAnchorBytes = 3;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// An absent type is a success holding an empty optional, which lets each caller decide what it
// means: insertion may open the picker, while changing the type reports an error. A value that is
// not text, or not a known name, fails here.
[[nodiscard]] Result<std::optional<doc::ChartKind>> parse_chart_type_param(const json::Value& params)
{
    const json::Value* value = param_member(params, "type");
    if (!value)
        return std::optional<doc::ChartKind>{};
    const auto text = value->as_string();
    if (!text)
        return tl::make_unexpected(bad("`type`: " + std::string(kKindList)));
    const auto kind = json::enum_from_name_ignoring_case<doc::ChartKind>(base::trim_whitespace(*text));
    if (!kind)
        return tl::make_unexpected(bad("unknown chart type `" + std::string(*text) + "`: " + std::string(kKindList)));
    return kind;
}

// Labels may come as any JSON value: null becomes an empty label, text is sanitized, and other
// values use their compact JSON form, so the number 2024 becomes "2024".
std::string json_value_label(const json::Value& value)
{
    if (value.is_null())
        return {};
    if (const auto text = value.as_string())
        return doc::sanitize_label_text(*text);
    return doc::sanitize_label_text(value.to_compact());
}

// A value that can't be read becomes a missing point, not an error, so one bad cell doesn't refuse
// the whole data set. Numbers written as text are accepted.
std::optional<double> read_chart_value(const json::Value& value)
{
    if (value.is_number()) {
        const double number = *value.as_f64();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (const auto text = value.as_string()) {
        const std::string_view trimmed = base::trim_whitespace(*text);
        double number = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
        // The whole text must be consumed: " 12.5 " gives 12.5 after trimming, but "12 kg" stops
        // at the space and gives no value. The finite test is needed because from_chars also
        // accepts "inf" and "nan".
        if (error == std::errc{} && end == trimmed.data() + trimmed.size() && std::isfinite(number) && !trimmed.empty())
            return number;
    }
    return std::nullopt;
}

[[nodiscard]] Result<std::vector<std::string>> read_categories(const json::Value& value)
{
    const auto* list = value.as_array();
    if (!list)
        return tl::make_unexpected(bad("`categories`: an array of strings"));
    std::vector<std::string> out;
    // Entries after the first 4000 are dropped without an error. Null entries still add an empty
    // label, which keeps later categories lined up with their values.
    for (std::size_t i = 0; i < list->size() && i < kMaxPoints; ++i)
        out.push_back(json_value_label((*list)[i]));
    return out;
}

[[nodiscard]] Result<std::vector<doc::ChartSeries>> parse_chart_series_param(const json::Value& value)
{
    const auto* list = value.as_array();
    if (!list)
        return tl::make_unexpected(bad("`series`: " + std::string(kDataSketch)));
    std::vector<doc::ChartSeries> out;
    // An item that is not an object still becomes an unnamed series without values, so the
    // positions of the others hold. Items past the limit are not looked at, and so cannot cause an
    // error either.
    for (std::size_t i = 0; i < list->size() && i < kMaxSeries; ++i) {
        const json::Value& item = (*list)[i];
        doc::ChartSeries series;
        if (item.is_object()) {
            if (const json::Value* name = item.get("name"))
                series.name = json_value_label(*name);
            if (const json::Value* values = item.get("values"); values && !values->is_null()) {
                const auto* numbers = values->as_array();
                if (!numbers)
                    return tl::make_unexpected(bad("`values`: an array of numbers (null for none)"));
                // Each unreadable value keeps its slot as an empty optional: [1, null, 3] stays
                // three points long, with the 3 still under the third category.
                for (std::size_t k = 0; k < numbers->size() && k < kMaxPoints; ++k)
                    series.values.push_back(read_chart_value((*numbers)[k]));
            }
        }
        out.push_back(std::move(series));
    }
    return out;
}

// The starting point of every insertion. When the caller supplies data, the sample categories and
// series are both replaced, and only the type and the bottom legend remain from here.
doc::ChartSpec default_chart_spec(doc::ChartKind kind)
{
    doc::ChartSpec spec;
    spec.type = kind;
    spec.legend = doc::LegendPos::Bottom;
    const auto series = [](std::string name, std::initializer_list<double> values) {
        doc::ChartSeries s;
        s.name = std::move(name);
        for (const double v : values)
            s.values.emplace_back(v);
        return s;
    };
    // Pie and doughnut charts get a single series, whose four shares add up to 100; the other
    // kinds get several series to compare.
    if (kind == doc::ChartKind::Pie || kind == doc::ChartKind::Doughnut) {
        spec.categories = {"North", "East", "South", "West"};
        spec.series = {series("Share", {38, 24, 21, 17})};
    } else if (kind == doc::ChartKind::Scatter) {
        spec.categories = {"1", "2", "3", "4"};
        spec.series = {series("Series 1", {2.1, 3.4, 3.0, 4.6}), series("Series 2", {1.2, 1.9, 2.8, 3.1})};
    } else {
        spec.categories = {"Q1", "Q2", "Q3", "Q4"};
        spec.series = {series("Series 1", {3.2, 4.1, 3.6, 5.0}), series("Series 2", {2.0, 2.7, 3.9, 3.3}),
                       series("Series 3", {1.5, 2.2, 2.4, 3.8})};
    }
    return spec;
}

// Measures the first section only, whichever section the chart goes into. A page 612 points wide
// with margins of 72 and no gutter gives 468, the same as the fallback for a document without
// sections.
float first_text_width(const doc::Document& document)
{
    const auto sections = doc::section_list(document);
    if (sections.empty())
        return 468;
    const doc::SectionProps& s = sections.front().props;
    const float width = s.pageW - s.marginLeft - s.marginRight - s.gutter;
    // The finite test comes first because std::max with a NaN as its first argument would return
    // the NaN. The floor of 36 matches the smallest chart width, so limiting to this width never
    // goes below it.
    return std::isfinite(width) ? std::max(width, 36.0F) : 36.0F;
}

json::Value chart_json(const doc::Graphic& graphic)
{
    return graphic.chart ? json::to_tree(*graphic.chart) : json::Value();
}

// Everything is read and checked before the document is changed, so bad parameters leave no
// partial chart. Giving neither type nor data opens the picker, data alone means a column chart,
// and a type alone inserts the sample data.
[[nodiscard]] Result<json::Value> insert_chart(Session& session, const json::Value& params)
{
    auto kind = TRY(parse_chart_type_param(params));
    const json::Value* data = param_member(params, "data");
    if (!kind) {
        if (!(params.is_object() && params.get("data"))) {
            session.interface_requests.push_back(json::Value::object({{"open", "insertChart"}}));
            return selection_to_json(session);
        }
        kind = doc::ChartKind::Column;
    }
    doc::ChartSpec spec = default_chart_spec(*kind);
    // Tests that "data" is present, whatever its value. If it is null or not an object, no series
    // are read and the check below refuses it instead of falling back to the samples.
    if (params.is_object() && params.get("data")) {
        std::vector<std::string> categories;
        std::vector<doc::ChartSeries> series;
        if (data && data->is_object()) {
            if (const json::Value* given = data->get("categories"))
                categories = TRY(read_categories(*given));
            if (const json::Value* given = data->get("series"))
                series = TRY(parse_chart_series_param(*given));
        }
        if (series.empty())
            return tl::make_unexpected(bad("`data.series` needs at least one series: " + std::string(kDataSketch)));
        // Categories are replaced even when none were given, so the sample labels never end up
        // beside the caller's values; normalization later adds blank labels to match the points.
        spec.categories = std::move(categories);
        spec.series = std::move(series);
    }
    if (const auto title = param_str(params, "title"))
        spec.title = std::string(*title);
    if (const auto legend = param_str(params, "legend")) {
        if (base::equals_ignore_ascii_case(*legend, "none")) {
            spec.legend.reset();
        } else {
            const auto pos = json::enum_from_name_ignoring_case<doc::LegendPos>(base::trim_whitespace(*legend));
            if (!pos)
                return tl::make_unexpected(bad("`legend`: right|left|top|bottom|none"));
            spec.legend = *pos;
        }
    }
    spec.dataLabels = param_bool(params, "dataLabels").value_or(false);
    // The requested width is clamped first and then limited by the text width: asking for 2000
    // where the text is 468 wide gives 468. The height is not limited by the page.
    const float w = std::min(std::clamp(param_f32(params, "width").value_or(kDefaultWidth), 36.0F, 2000.0F),
                             first_text_width(session.document));
    const float h = std::clamp(param_f32(params, "height").value_or(kDefaultHeight), 36.0F, 2000.0F);
    doc::Graphic graphic = build_chart_graphic(std::move(spec), session.document.settings->themeColors, w, h);
    json::Value result = json::Value::object();
    // Read from the built graphic, so the reply shows the normalized description. It has to happen
    // before the graphic is moved into the shared pointer below.
    result.set("chart", chart_json(graphic));
    result.set("width", finite_or_null(w));
    result.set("height", finite_or_null(h));
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    doc::InlineObject::Graphic object;
    object.w = w;
    object.h = h;
    object.graphic = doc::Shared<doc::Graphic>(std::move(graphic));
    if (auto inserted = doc::insert_object_at(session.document, at, doc::InlineObject{std::move(object)}, props);
        !inserted)
        return tl::make_unexpected(command_error_from_doc(std::move(inserted.error())));
    // The selection covers exactly the inserted object, which takes three bytes of the text:
    // inserted at offset 10, it is selected from 10 to 13. The editing commands find their chart
    // through this selection.
    doc::Pos focus = at;
    focus.off += kAnchorBytes;
    session.selection = Selection{at, focus};
    return result;
}

// An empty reason means the command may run. A chart that has a drawing but no stored description
// gets its own message, since there is no data here to edit.
AvailabilityReason need_chart_selected(const Session& session)
{
    const auto selected = first_selected_object(session);
    const auto* object = selected ? std::get_if<doc::InlineObject::Graphic>(&selected->object.value) : nullptr;
    if (!object || !object->graphic)
        return "select a chart first";
    if (object->graphic->chart)
        return std::nullopt;
    if (object->graphic->kind == doc::GraphicKind::Chart)
        return "this chart was made in another program: Norvel Calvera shows it but can't edit it";
    return "select a chart first";
}

// The steps every chart.* command shares once its parameters are read.
[[nodiscard]] Result<json::Value> change_selected_chart(Session& session,
                                                        const std::function<void(doc::ChartSpec&)>& change)
{
    // Repeats the tests of need_chart_selected, so the pointers below are valid even if a handler
    // is called without that check.
    const auto selected = first_selected_object(session);
    const auto* object = selected ? std::get_if<doc::InlineObject::Graphic>(&selected->object.value) : nullptr;
    if (!object)
        return tl::make_unexpected(CommandError::not_available("select a chart first"));
    if (!object->graphic || !object->graphic->chart)
        return tl::make_unexpected(CommandError::not_available("this chart can't be edited"));
    // The change is made on a copy; the graphic in the document stays as it was until the rebuilt
    // one replaces it, even if the update fails.
    doc::ChartSpec spec = *object->graphic->chart;
    change(spec);
    // The object's current size is passed on, so a chart the user has resized keeps its size when
    // its data or layout changes.
    doc::Graphic graphic =
        build_chart_graphic(std::move(spec), session.document.settings->themeColors, object->w, object->h);
    json::Value result = json::Value::object();
    result.set("chart", chart_json(graphic));
    doc::Shared<doc::Graphic> shared(std::move(graphic));
    // The object is looked up again by position, and only its graphic is replaced; the size and
    // other members of the object are left alone.
    TRY(update_object_at(session, selected->pos, [&shared](doc::InlineObject& target) {
        if (auto* chart = std::get_if<doc::InlineObject::Graphic>(&target.value))
            chart->graphic = shared;
    }));
    return result;
}

[[nodiscard]] Result<json::Value> chart_type(Session& session, const json::Value& params)
{
    const auto kind = TRY(parse_chart_type_param(params));
    if (!kind)
        return tl::make_unexpected(bad("`type` is required: " + std::string(kKindList)));
    // Only the type changes: data, title, legend and labels carry over, so switching to pie and
    // back loses nothing here.
    return change_selected_chart(session, [kind](doc::ChartSpec& spec) { spec.type = *kind; });
}

[[nodiscard]] Result<json::Value> chart_edit_data(Session& session, const json::Value& params)
{
    const json::Value* inner = param_member(params, "data");
    // The members may come inside "data" or at the top level; when "data" is found, top-level
    // categories and series are ignored.
    const json::Value& data = inner ? *inner : params;
    if (!data.is_object() || (!data.get("categories") && !data.get("series")))
        return tl::make_unexpected(bad("`data` is required: " + std::string(kDataSketch)));
    // An empty optional keeps the chart's present half, while an empty array replaces it. New
    // categories alone don't shorten a chart: two labels over series of four values are padded
    // back to four by normalization, so both halves must be sent to shrink it.
    std::optional<std::vector<std::string>> categories;
    std::optional<std::vector<doc::ChartSeries>> series;
    if (const json::Value* given = data.get("categories"))
        categories = TRY(read_categories(*given));
    if (const json::Value* given = data.get("series"))
        series = TRY(parse_chart_series_param(*given));
    // The lists are moved into the description, which works because change_selected_chart calls
    // the change only once.
    return change_selected_chart(session, [&](doc::ChartSpec& spec) {
        if (categories)
            spec.categories = std::move(*categories);
        if (series)
            spec.series = std::move(*series);
    });
}

[[nodiscard]] Result<json::Value> chart_title(Session& session, const json::Value& params)
{
    // Absent text and null must stay apart: absent switches the title, null removes it, and a
    // string sets it. Setting an empty string also ends without a title, because normalization
    // clears it.
    enum class Title : std::uint8_t { Toggle, Set, Remove };
    Title what = Title::Toggle;
    std::string text;
    if (const json::Value* value = params.get("text")) {
        if (value->is_null()) {
            what = Title::Remove;
        } else if (const auto given = value->as_string()) {
            what = Title::Set;
            text = *given;
        } else {
            return tl::make_unexpected(bad("`text`: a string, or null for no title"));
        }
    }
    return change_selected_chart(session, [&](doc::ChartSpec& spec) {
        if (what == Title::Set)
            spec.title = text;
        else if (what == Title::Remove || spec.title)
            spec.title = base::OptStr();
        else
            spec.title = std::string("Chart Title");
    });
}

[[nodiscard]] Result<json::Value> chart_legend(Session& session, const json::Value& params)
{
    auto text = param_str(params, "pos");
    if (!text)
        text = param_str(params, "position");
    // Two levels keep three cases apart: an empty outer optional switches the legend, an outer one
    // holding an empty inner one removes it, and a full one gives its place. Assigning a bare
    // nullopt for "none" would empty the outer level and switch instead.
    std::optional<std::optional<doc::LegendPos>> set;
    if (text) {
        if (base::equals_ignore_ascii_case(*text, "none")) {
            set = std::optional<doc::LegendPos>{};
        } else {
            const auto pos = json::enum_from_name_ignoring_case<doc::LegendPos>(base::trim_whitespace(*text));
            if (!pos)
                return tl::make_unexpected(bad("`pos`: right|left|top|bottom|none"));
            set = pos;
        }
    }
    return change_selected_chart(session, [&set](doc::ChartSpec& spec) {
        if (set)
            spec.legend = *set;
        else
            spec.legend = spec.legend ? std::nullopt : std::optional<doc::LegendPos>(doc::LegendPos::Bottom);
    });
}

[[nodiscard]] Result<json::Value> chart_data_labels(Session& session, const json::Value& params)
{
    // "value" is consulted only when "on" yields no boolean, so an explicit false in "on" wins
    // over a true in "value".
    auto on = param_bool(params, "on");
    if (!on)
        on = param_bool(params, "value");
    return change_selected_chart(session, [on](doc::ChartSpec& spec) { spec.dataLabels = on.value_or(!spec.dataLabels); });
}

constexpr std::string_view kChartTypes[] = {"column", "columnStacked", "bar", "barStacked", "line", "area", "pie", "doughnut", "scatter"};
constexpr std::string_view kLegendPositions[] = {"right", "left", "top", "bottom", "none"};
// Names in any case; other texts, and members of other types, are refused.
constexpr ParamSpec kDataParam{
    .name = "data", .type = ParamType::Object, .description = "{\"categories\": [text], \"series\": [{\"name\", \"values\"}]}"};
// The bounds for width and height repeat the clamp in insert_chart and have to change together
// with it.
constexpr ParamSpec kInsertChartParams[] = {
    {.name = "type", .type = ParamType::String, .choices = kChartTypes},
    kDataParam,
    {.name = "title", .type = ParamType::String},
    {.name = "legend", .type = ParamType::String, .choices = kLegendPositions},
    {.name = "dataLabels", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "width", .type = ParamType::Number, .min = 36, .max = 2000, .description = "points"},
    {.name = "height", .type = ParamType::Number, .min = 36, .max = 2000, .description = "points"},
};
constexpr ParamSpec kChartTypeParams[] = {{.name = "type", .type = ParamType::String, .required = true, .choices = kChartTypes}};
// The data's members may also stand at the top level.
constexpr ParamSpec kEditDataParams[] = {
    kDataParam,
    {.name = "categories", .type = ParamType::Array},
    {.name = "series", .type = ParamType::Array},
};
constexpr ParamSpec kChartTitleParams[] = {
    {.name = "text", .type = ParamType::Any, .description = "the title, or null for none; left out, the title switches"}};
constexpr ParamSpec kLegendParams[] = {
    {.name = "pos", .type = ParamType::String, .choices = kLegendPositions, .description = "left out, the legend switches"},
    {.name = "position", .type = ParamType::String, .choices = kLegendPositions, .description = "the same as pos"},
};
constexpr ParamSpec kDataLabelsParams[] = {
    {.name = "on", .type = ParamType::Boolean, .description = "left out, the labels switch"},
    {.name = "value", .type = ParamType::Boolean, .description = "the same as on"},
};

// Only insertion is always available; the other commands depend on need_chart_selected, whose text
// tells the user why they are disabled.
constexpr std::array kChartCommands = {
    CommandSpec{"insert.chart", "Chart", "Insert › Illustrations", "",
                R"({"type"?: "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter", "data"?: {"categories": [string], "series": [{"name": string, "values": [number|null]}]}, "title"?: string, "legend"?: "right|left|top|bottom|none", "dataLabels"?: bool, "width"?: pt, "height"?: pt} (no params: the chart type picker))",
                always_available, insert_chart, true, {}, declare_params(kInsertChartParams)},
    CommandSpec{"chart.type", "Change Chart Type", "Chart Design › Type", "",
                R"({"type": "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter"})", need_chart_selected,
                chart_type, true, {}, declare_params(kChartTypeParams)},
    CommandSpec{"chart.editData", "Edit Data", "Chart Design › Data", "",
                R"({"data": {"categories"?: [string], "series"?: [{"name": string, "values": [number|null]}]}})",
                need_chart_selected, chart_edit_data, true, {}, declare_params(kEditDataParams)},
    CommandSpec{"chart.title", "Chart Title", "Chart Design › Chart Layouts › Add Chart Element", "",
                R"({"text"?: string|null} (no text: switch the title on or off))", need_chart_selected, chart_title, true, {},
                declare_params(kChartTitleParams)},
    CommandSpec{"chart.legend", "Legend", "Chart Design › Chart Layouts › Add Chart Element", "",
                R"({"pos"?: "right|left|top|bottom|none"} (no pos: switch the legend on or off))", need_chart_selected,
                chart_legend, true, {}, declare_params(kLegendParams)},
    CommandSpec{"chart.dataLabels", "Data Labels", "Chart Design › Chart Layouts › Add Chart Element", "",
                R"({"on"?: bool} (no value: switch the data labels on or off))", need_chart_selected, chart_data_labels,
                true, {}, declare_params(kDataLabelsParams)},
};

}

// Brings any description into a rectangular shape within the limits: each series ends with exactly
// as many values as there are categories. Data beyond the limits is cut from the end without an
// error.
doc::ChartSpec normalize_chart_spec(doc::ChartSpec spec)
{
    if (spec.series.size() > kMaxSeries)
        spec.series.resize(kMaxSeries);
    // The longest list decides the point count, so shorter ones are padded instead of longer ones
    // being cut: 3 categories and a series of 5 values give 5 points.
    std::size_t points = spec.categories.size();
    for (const auto& series : spec.series)
        points = std::max(points, series.values.size());
    points = std::min(points, kMaxPoints);
    // Caps the total number of values: at 4000 points 25 series remain, at 400 points 250, and at
    // 392 or fewer the limit of 255 applies. Zero points is handled apart to avoid dividing by
    // zero.
    const std::size_t keep = points == 0 ? kMaxSeries : std::min(kMaxValues / points, kMaxSeries);
    if (spec.series.size() > keep)
        spec.series.resize(keep);
    spec.categories.resize(points);
    for (std::string& category : spec.categories)
        category = doc::sanitize_label_text(category);
    for (auto& series : spec.series) {
        series.name = doc::sanitize_label_text(series.name);
        // Added slots are empty optionals, meaning no value, not zero. Values that are not finite
        // are turned into the same empty state.
        series.values.resize(points);
        for (auto& value : series.values)
            if (value && !std::isfinite(*value))
                value.reset();
    }
    if (spec.title) {
        // A title with nothing left after sanitizing becomes no title at all.
        const std::string title = doc::sanitize_label_text(*spec.title);
        spec.title = title.empty() ? base::OptStr() : base::OptStr(title);
    }
    return spec;
}

doc::Graphic build_chart_graphic(doc::ChartSpec spec, std::span<const doc::Rgb> theme, float w, float h)
{
    doc::Graphic graphic;
    graphic.kind = doc::GraphicKind::Chart;
    // Must come before the drawing is made, so that the items and the stored description use the
    // same data. The description is moved into the graphic last, since drawing still reads it.
    spec = normalize_chart_spec(std::move(spec));
    graphic.items = docx::chart_graphic_from_spec(spec, theme, w, h);
    graphic.w = w;
    graphic.h = h;
    graphic.chart = std::move(spec);
    return graphic;
}

// Redraws a chart from its stored description with the given theme colours at the object's own
// size. Other objects, and charts without a description, are left untouched because there is
// nothing to rebuild them from.
void refresh_chart_graphic(doc::InlineObject& object, std::span<const doc::Rgb> theme)
{
    auto* chart = std::get_if<doc::InlineObject::Graphic>(&object.value);
    if (!chart || !chart->graphic || !chart->graphic->chart)
        return;
    // The description is passed by value, so it is copied out before the old graphic holding it is
    // replaced.
    chart->graphic = doc::Shared<doc::Graphic>(build_chart_graphic(*chart->graphic->chart, theme, chart->w, chart->h));
}

std::span<const CommandSpec> chart_commands() { return kChartCommands; }

}
