/*
 * Turns a chart spec into chart markup and reads markup back into a spec, accepting only markup
 * that the writer would reproduce. Reading takes the chart's kind, series, categories, title,
 * legend and label switch from the tree, writes the resulting spec out again and compares the two
 * trees; a difference in an element, attribute or text means no spec. The two directions therefore
 * depend on each other, and a change to the written markup also changes which charts can be read.
 * Points that have no value are left out of the markup but keep their index, so categories and
 * values stay aligned by position.
 */
#include "docx/chart_spec.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "docx/chart_collectors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

using doc::ChartKind;

// The ids are fixed because a chart written here has at most one pair of axes. The plot element
// lists both, and each axis names the other as the one it crosses, so the three places have to
// agree.
constexpr std::string_view kCatAxisId = "500000001";
constexpr std::string_view kValAxisId = "500000002";
// One above the limit of a spec, so an overlong list is cut to a length that still counts as too
// long instead of one that looks valid.
constexpr std::size_t kMaxLiteralPoints = kMaxSpecPoints + 1;

const XmlNode* first_child(const XmlNode& node, std::string_view name) { return node.child(name); }

// Matches come in document order and the search stops at the limit, so a result of exactly that
// size may have been cut. In read_chart_spec a cut list cannot pass, since the rewritten markup
// would hold fewer series than the source.
std::vector<const XmlNode*> children_named(const XmlNode& node, std::string_view name, std::size_t limit)
{
    std::vector<const XmlNode*> out;
    for (const XmlChild& c : node.children) {
        if (out.size() >= limit)
            break;
        if (const XmlNode* el = c.element(); el && el->name == name)
            out.push_back(el);
    }
    return out;
}

void val_element(std::string& out, std::string_view name, std::string_view value)
{
    xml_empty_tag(out, name, {{"val", value}});
}

// These four kinds share the element c:barChart and differ only in its c:barDir and c:grouping
// children, so writing treats them as one group.
bool is_column_or_bar(ChartKind kind)
{
    return kind == ChartKind::Column || kind == ChartKind::ColumnStacked || kind == ChartKind::Bar ||
           kind == ChartKind::BarStacked;
}

// The default covers the four column and bar kinds. A kind added to the enum without a case here
// would also be written as a bar chart, and kind_of has to learn its element too.
std::string_view kind_element(ChartKind kind)
{
    switch (kind) {
    case ChartKind::Line:
        return "c:lineChart";
    case ChartKind::Area:
        return "c:areaChart";
    case ChartKind::Pie:
        return "c:pieChart";
    case ChartKind::Doughnut:
        return "c:doughnutChart";
    case ChartKind::Scatter:
        return "c:scatterChart";
    default:
        return "c:barChart";
    }
}

// The category id goes first for scatter charts as well, where it belongs to the horizontal value
// axis. xml_equal compares children in order, so swapping the two would make the reader refuse
// charts written the other way round.
void write_axis_ids(std::string& out)
{
    val_element(out, "c:axId", kCatAxisId);
    val_element(out, "c:axId", kValAxisId);
}

// Scatter x values go out as numbers only when every category that is not empty is one.
bool categories_are_numbers(std::span<const std::string> categories, std::vector<std::optional<double>>& numbers)
{
    // On a false result the vector holds only the numbers before the failing text, so it may be
    // used only after true. An empty list, or one of empty texts alone, counts as numeric.
    numbers.clear();
    for (const std::string& text : categories) {
        // An empty category keeps its place as a missing number: "1", "", "3" become 1, none, 3,
        // and are written as points 0 and 2 of 3.
        if (text.empty()) {
            numbers.emplace_back();
            continue;
        }
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text has to be consumed, so "12a" fails, as does "1e999" for its range. The
        // parser accepts "inf" and "nan", which is why finiteness is tested separately.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return false;
        numbers.emplace_back(value);
    }
    return true;
}

// The order of the children follows the chart schema, which differs by kind: c:marker stands
// before the categories, c:smooth after the values.
void write_series(std::string& out, const doc::ChartSpec& spec, std::size_t index)
{
    const doc::ChartSeries& series = spec.series[index];
    const std::string i = std::to_string(index);
    xml_start_tag(out, "c:ser");
    val_element(out, "c:idx", i);
    val_element(out, "c:order", i);
    // An unnamed series gets no c:tx at all, and reading a series without one gives the empty name
    // back. Markup with a c:tx whose text is empty does not survive that round trip and is refused
    // by the reader.
    if (!series.name.empty()) {
        xml_start_tag(out, "c:tx");
        xml_text_element(out, "c:v", {}, series.name);
        xml_end_tag(out, "c:tx");
    }
    const auto cat_and_val = [&] {
        xml_start_tag(out, "c:cat");
        write_str_lit(out, spec.categories);
        xml_end_tag(out, "c:cat");
        xml_start_tag(out, "c:val");
        write_num_lit(out, series.values);
        xml_end_tag(out, "c:val");
    };
    if (is_column_or_bar(spec.type)) {
        val_element(out, "c:invertIfNegative", "0");
        cat_and_val();
    } else if (spec.type == ChartKind::Line) {
        xml_start_tag(out, "c:marker");
        val_element(out, "c:symbol", "none");
        xml_end_tag(out, "c:marker");
        cat_and_val();
        val_element(out, "c:smooth", "0");
    } else if (spec.type == ChartKind::Scatter) {
        // The line is switched off so that a scatter series shows its points without a stroke
        // joining them.
        out += "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>";
        xml_start_tag(out, "c:xVal");
        std::vector<std::optional<double>> numbers;
        if (categories_are_numbers(spec.categories, numbers))
            write_num_lit(out, numbers);
        else
            write_str_lit(out, spec.categories);
        xml_end_tag(out, "c:xVal");
        xml_start_tag(out, "c:yVal");
        write_num_lit(out, series.values);
        xml_end_tag(out, "c:yVal");
        val_element(out, "c:smooth", "0");
    } else {
        cat_and_val();
    }
    xml_end_tag(out, "c:ser");
}

// The inverse of kind_element. A missing or different c:barDir or c:grouping falls back to a plain
// column chart here; "percentStacked", for example, reads as Column. The comparison in
// read_chart_spec then refuses it, because the writer puts "clustered" in its place.
std::optional<ChartKind> kind_of(const XmlNode& element)
{
    const std::string& n = element.name;
    if (n == "c:barChart") {
        const XmlNode* dir = element.child("c:barDir");
        const XmlNode* grouping = element.child("c:grouping");
        const bool bar = dir && dir->attr("val") == std::optional<std::string_view>("bar");
        const bool stacked = grouping && grouping->attr("val") == std::optional<std::string_view>("stacked");
        if (bar)
            return stacked ? ChartKind::BarStacked : ChartKind::Bar;
        return stacked ? ChartKind::ColumnStacked : ChartKind::Column;
    }
    if (n == "c:lineChart")
        return ChartKind::Line;
    if (n == "c:areaChart")
        return ChartKind::Area;
    if (n == "c:pieChart")
        return ChartKind::Pie;
    if (n == "c:doughnutChart")
        return ChartKind::Doughnut;
    if (n == "c:scatterChart")
        return ChartKind::Scatter;
    return std::nullopt;
}


}  // namespace

// Text that is empty, negative, too large or followed by other characters gives 0, so an
// unreadable count means no points. One leading plus is removed because from_chars does not accept
// it: "+5" gives 5 and "5x" gives 0.
std::uint64_t read_point_count(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

// White space goes before the plus is looked for, so " +2.5 " is parsed as "2.5".
std::optional<double> parse_number_text(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return base::parse_finite_number(text);
}

// Each text yields one entry, empty when it is no number, so value k still belongs to category k.
std::vector<std::optional<double>> parse_number_texts(std::span<const std::string> texts)
{
    std::vector<std::optional<double>> out;
    out.reserve(texts.size());
    for (const std::string& text : texts)
        out.push_back(parse_number_text(text));
    return out;
}

std::string chart_number_text(double value)
{
    // This also catches negative zero, which would otherwise be written as "-0".
    if (value == 0)
        return "0";
    // Fixed notation writes no exponent, so the text can be long: the largest double has 309
    // digits and the smallest need well over 300 decimals. Both stay under 330 characters with the
    // sign, so the buffer is large enough for a finite value.
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(buffer.data(), end);
}

// The count covers the empty texts although no point is written for them. "A", "", "C" give a
// count of 3 with points 0 and 2, and read_literal_points fills the hole with an empty text again.
void write_str_lit(std::string& out, std::span<const std::string> texts)
{
    xml_start_tag(out, "c:strLit");
    val_element(out, "c:ptCount", std::to_string(texts.size()));
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (texts[k].empty())
            continue;
        xml_start_tag(out, "c:pt", {{"idx", std::to_string(k)}});
        xml_text_element(out, "c:v", {}, texts[k]);
        xml_end_tag(out, "c:pt");
    }
    xml_end_tag(out, "c:strLit");
}

// Missing and non-finite values are skipped in the same way, leaving holes in the index;
// write_chart_xml asks for such blanks to be shown as gaps.
void write_num_lit(std::string& out, std::span<const std::optional<double>> values)
{
    xml_start_tag(out, "c:numLit");
    xml_text_element(out, "c:formatCode", {}, "General");
    val_element(out, "c:ptCount", std::to_string(values.size()));
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!values[k] || !std::isfinite(*values[k]))
            continue;
        xml_start_tag(out, "c:pt", {{"idx", std::to_string(k)}});
        xml_text_element(out, "c:v", {}, chart_number_text(*values[k]));
        xml_end_tag(out, "c:pt");
    }
    xml_end_tag(out, "c:numLit");
}

// The position is the side of the plot: "l" for horizontal bars, whose categories run up the left
// edge, and "b" for the other kinds with categories.
void write_cat_axis(std::string& out, std::string_view position)
{
    xml_start_tag(out, "c:catAx");
    val_element(out, "c:axId", kCatAxisId);
    out += "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>";
    val_element(out, "c:delete", "0");
    val_element(out, "c:axPos", position);
    val_element(out, "c:majorTickMark", "none");
    val_element(out, "c:minorTickMark", "none");
    val_element(out, "c:tickLblPos", "nextTo");
    val_element(out, "c:crossAx", kValAxisId);
    val_element(out, "c:crosses", "autoZero");
    val_element(out, "c:auto", "1");
    val_element(out, "c:lblAlgn", "ctr");
    val_element(out, "c:lblOffset", "100");
    val_element(out, "c:noMultiLvlLbl", "0");
    xml_end_tag(out, "c:catAx");
}

// The id and the crossing id are arguments because a scatter chart has two value axes, and its
// horizontal one takes the id that otherwise belongs to the category axis. With "between" the axis
// crosses between two categories, so columns have room on both sides; with "midCat" it crosses at
// the points themselves.
void write_val_axis(std::string& out, std::string_view id, std::string_view crossing, std::string_view position,
                    bool gridlines, std::string_view between)
{
    xml_start_tag(out, "c:valAx");
    val_element(out, "c:axId", id);
    out += "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>";
    val_element(out, "c:delete", "0");
    val_element(out, "c:axPos", position);
    if (gridlines)
        xml_empty_tag(out, "c:majorGridlines");
    val_element(out, "c:majorTickMark", "none");
    val_element(out, "c:minorTickMark", "none");
    val_element(out, "c:tickLblPos", "nextTo");
    // The axis line is hidden where gridlines show.
    if (gridlines)
        out += "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>";
    val_element(out, "c:crossAx", crossing);
    val_element(out, "c:crosses", "autoZero");
    val_element(out, "c:crossBetween", between);
    xml_end_tag(out, "c:valAx");
}

// Elements are written in the sequence the chart schema requires: series, labels, settings of the
// kind, then axis ids inside the plot element, with the axes after it. The reader compares against
// this exact output, so even an added default makes charts without it unreadable as a spec.
std::string write_chart_xml(const doc::ChartSpec& spec)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    xml_start_tag(out, "c:chartSpace",
                  {{"xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
                   {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
                   {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}});
    val_element(out, "c:roundedCorners", "0");
    xml_start_tag(out, "c:chart");
    if (spec.title) {
        // The title is a single run of text. The reader takes the first a:t it finds, so a title
        // split into several runs or carrying formatting fails the later comparison.
        out += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r>";
        xml_text_element(out, "a:t", {}, *spec.title);
        out += "</a:r></a:p></c:rich></c:tx>";
        val_element(out, "c:overlay", "0");
        xml_end_tag(out, "c:title");
    }
    // Without a title this has to be 1, or an application may show the name of a single series as
    // an automatic title.
    val_element(out, "c:autoTitleDeleted", spec.title ? "0" : "1");
    xml_start_tag(out, "c:plotArea");
    xml_empty_tag(out, "c:layout");

    const ChartKind type = spec.type;
    const std::string_view element = kind_element(type);
    xml_start_tag(out, element);
    const bool stacked = type == ChartKind::ColumnStacked || type == ChartKind::BarStacked;
    const bool bar = type == ChartKind::Bar || type == ChartKind::BarStacked;
    if (is_column_or_bar(type)) {
        val_element(out, "c:barDir", bar ? "bar" : "col");
        val_element(out, "c:grouping", stacked ? "stacked" : "clustered");
    } else if (type == ChartKind::Line || type == ChartKind::Area) {
        val_element(out, "c:grouping", "standard");
    } else if (type == ChartKind::Scatter) {
        val_element(out, "c:scatterStyle", "lineMarker");
    }
    const bool round = type == ChartKind::Pie || type == ChartKind::Doughnut;
    // Pies and doughnuts give each slice its own colour; the other kinds use one colour per
    // series.
    val_element(out, "c:varyColors", round ? "1" : "0");
    for (std::size_t i = 0; i < spec.series.size(); ++i)
        write_series(out, spec, i);
    if (spec.dataLabels) {
        out += "<c:dLbls>";
        val_element(out, "c:showLegendKey", "0");
        val_element(out, "c:showVal", "1");
        val_element(out, "c:showCatName", "0");
        val_element(out, "c:showSerName", "0");
        val_element(out, "c:showPercent", "0");
        val_element(out, "c:showBubbleSize", "0");
        out += "</c:dLbls>";
    }
    if (is_column_or_bar(type)) {
        val_element(out, "c:gapWidth", "150");
        // Full overlap puts the parts of a stack on top of each other; without it they would be
        // drawn shifted sideways.
        if (stacked)
            val_element(out, "c:overlap", "100");
        write_axis_ids(out);
        xml_end_tag(out, element);
        write_cat_axis(out, bar ? "l" : "b");
        write_val_axis(out, kValAxisId, kCatAxisId, bar ? "b" : "l", true, "between");
    } else if (type == ChartKind::Line || type == ChartKind::Area) {
        if (type == ChartKind::Line)
            val_element(out, "c:marker", "1");
        write_axis_ids(out);
        xml_end_tag(out, element);
        write_cat_axis(out, "b");
        write_val_axis(out, kValAxisId, kCatAxisId, "l", true, "between");
    } else if (type == ChartKind::Pie) {
        val_element(out, "c:firstSliceAng", "0");
        xml_end_tag(out, element);
    } else if (type == ChartKind::Doughnut) {
        val_element(out, "c:firstSliceAng", "0");
        val_element(out, "c:holeSize", "50");
        xml_end_tag(out, element);
    } else {
        // Both axes of a scatter chart are value axes. The horizontal one is given the category
        // id, so the ids written just above still match, and it has no gridlines.
        write_axis_ids(out);
        xml_end_tag(out, element);
        write_val_axis(out, kCatAxisId, kValAxisId, "b", false, "midCat");
        write_val_axis(out, kValAxisId, kCatAxisId, "l", true, "midCat");
    }
    xml_end_tag(out, "c:plotArea");
    if (spec.legend) {
        // Indexed by the numeric value of the legend position, so the order here must follow the
        // enum, and a new position needs an entry as well.
        static constexpr std::array<std::string_view, 4> kPositions = {"r", "l", "t", "b"};
        out += "<c:legend>";
        val_element(out, "c:legendPos", kPositions[static_cast<std::size_t>(*spec.legend)]);
        val_element(out, "c:overlay", "0");
        out += "</c:legend>";
    }
    val_element(out, "c:plotVisOnly", "1");
    val_element(out, "c:dispBlanksAs", "gap");
    xml_end_tag(out, "c:chart");
    out += "<c:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>";
    xml_end_tag(out, "c:chartSpace");
    return out;
}

// Attributes may come in any order, but child elements have to match in sequence. A tree deeper
// than the walk limit counts as different, which bounds the recursion and leads the reader to
// refuse the chart.
bool xml_equal(const XmlNode& a, const XmlNode& b, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return false;
    // With equal counts, finding each attribute of one node in the other with the same value is
    // enough to show that both sets are equal.
    if (a.name != b.name || a.attrs.size() != b.attrs.size())
        return false;
    for (const auto& [key, value] : a.attrs) {
        const auto other = b.attr(key);
        if (!other || *other != value)
            return false;
    }
    if (non_blank_text(a.children) != non_blank_text(b.children))
        return false;
    auto ia = a.children.begin();
    auto ib = b.children.begin();
    // Each side skips its own text nodes, so indentation in one tree does not shift the pairing of
    // elements. The nodes are equal only if both sides run out together.
    while (true) {
        while (ia != a.children.end() && !ia->element())
            ++ia;
        while (ib != b.children.end() && !ib->element())
            ++ib;
        if (ia == a.children.end() || ib == b.children.end())
            return ia == a.children.end() && ib == b.children.end();
        if (!xml_equal(*ia->element(), *ib->element(), depth + 1))
            return false;
        ++ia;
        ++ib;
    }
}

// Only literals directly below the element are read; one that refers to cells through c:numRef or
// c:strRef gives an empty list. The result has the length stated by c:ptCount, with empty texts
// where no point was given, and a later point with the same index replaces an earlier one.
std::vector<std::string> read_literal_points(const XmlNode& element)
{
    const XmlNode* lit = nullptr;
    for (const XmlChild& c : element.children) {
        if (const XmlNode* el = c.element(); el && (el->name == "c:strLit" || el->name == "c:numLit")) {
            lit = el;
            break;
        }
    }
    if (!lit)
        return {};
    std::uint64_t count = 0;
    if (const XmlNode* pt_count = lit->child("c:ptCount"))
        count = read_point_count(pt_count->attr("val").value_or(""));
    // The count comes from the file and sizes the vector, so it is capped before anything is
    // allocated.
    count = std::min<std::uint64_t>(count, kMaxLiteralPoints);
    std::vector<std::string> out(static_cast<std::size_t>(count));
    for (const XmlChild& c : lit->children) {
        const XmlNode* pt = c.element();
        if (!pt || pt->name != "c:pt")
            continue;
        std::string_view idx_text = pt->attr("idx").value_or("");
        if (!idx_text.empty() && idx_text.front() == '+')
            idx_text.remove_prefix(1);
        std::uint64_t idx = 0;
        const auto [end, ec] = std::from_chars(idx_text.data(), idx_text.data() + idx_text.size(), idx);
        // A bad index skips the point. Reading it as 0, as read_point_count would, could overwrite
        // the real first point.
        if (idx_text.empty() || ec != std::errc() || end != idx_text.data() + idx_text.size())
            continue;
        if (idx >= count)
            continue;
        const XmlNode* v = pt->child("c:v");
        out[static_cast<std::size_t>(idx)] = v ? v->text() : std::string();
    }
    return out;
}

// One record comes out per element, in order, even when the name or the values are missing, so
// series are never shifted. The pointers must not be null.
std::vector<doc::ChartSeries> read_chart_series(std::span<const XmlNode* const> series, bool scatter)
{
    std::vector<doc::ChartSeries> out;
    out.reserve(series.size());
    for (const XmlNode* ser : series) {
        doc::ChartSeries s;
        if (const XmlNode* tx = ser->child("c:tx"))
            if (const XmlNode* v = tx->child("c:v"))
                s.name = v->text();
        if (const XmlNode* values = ser->child(scatter ? "c:yVal" : "c:val"))
            s.values = parse_number_texts(read_literal_points(*values));
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<doc::ChartSpec> read_chart_spec(const XmlNode& root)
{
    const XmlNode* chart = first_child(root, "c:chart");
    if (!chart)
        return std::nullopt;
    const XmlNode* plot = first_child(*chart, "c:plotArea");
    if (!plot)
        return std::nullopt;
    const XmlNode* kind_el = nullptr;
    // Only the first chart element is used. A plot combining two, such as columns with a line, is
    // refused by the final comparison, because the writer puts out just one.
    for (const XmlChild& c : plot->children) {
        const XmlNode* el = c.element();
        if (el && el->name.size() > 4 && el->name.ends_with("Chart")) {
            kind_el = el;
            break;
        }
    }
    if (!kind_el)
        return std::nullopt;
    const auto kind = kind_of(*kind_el);
    if (!kind)
        return std::nullopt;

    const std::vector<const XmlNode*> series = children_named(*kind_el, "c:ser", 256);
    const std::uint64_t points = max_pt_count(series, 0);
    // The sizes are checked before any points are read, and the product is formed only after both
    // factors have passed their own limits.
    if (series.size() > kMaxSpecSeries || points > kMaxSpecPoints || series.size() * points > kMaxSpecValues)
        return std::nullopt;

    doc::ChartSpec spec;
    spec.type = *kind;
    const bool scatter = *kind == ChartKind::Scatter;
    // Categories come from the first series and the writer repeats them for each one, so a chart
    // whose series have differing categories is refused below. Without series the list stays
    // empty.
    if (!series.empty())
        if (const XmlNode* cat = series.front()->child(scatter ? "c:xVal" : "c:cat"))
            spec.categories = read_literal_points(*cat);
    spec.series = read_chart_series(series, scatter);
    if (const XmlNode* title = chart->child("c:title"))
        if (const XmlNode* t = title->find("a:t"))
            spec.title = t->text();
    if (const XmlNode* legend = chart->child("c:legend")) {
        const XmlNode* pos = legend->child("c:legendPos");
        const std::string_view val = pos ? pos->attr("val").value_or("") : std::string_view();
        // A missing or other position, such as "tr", becomes Right here, but the writer then puts
        // "r" and the comparison fails.
        spec.legend = val == "b"   ? doc::LegendPos::Bottom
                      : val == "l" ? doc::LegendPos::Left
                      : val == "t" ? doc::LegendPos::Top
                                   : doc::LegendPos::Right;
    }
    if (const XmlNode* labels = kind_el->child("c:dLbls"))
        if (const XmlNode* show = labels->child("c:showVal"))
            spec.dataLabels = show->attr("val") == std::optional<std::string_view>("1");

    // This is the real test of whether the spec holds everything in the chart. A coloured series
    // is refused because its colour is not in the spec, and a value stored as "1.50" because it is
    // written back as "1.5".
    auto written = parse_xml(write_chart_xml(spec));
    if (!written || !xml_equal(root, *written))
        return std::nullopt;
    return spec;
}

}
