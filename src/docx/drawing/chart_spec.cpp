/*
 * Converts between the editable chart spec and a DrawingML chart part, in both directions. One set
 * of emit templates describes the part, and a sink decides what becomes of it: TextSink turns the
 * calls into XML text, while TreeMatch follows the same calls through a parsed tree. Reading first
 * gathers a candidate spec leniently, then replays the writer for that spec against the tree and
 * gives nothing at the first difference. A change to what the emit functions produce therefore
 * also changes which existing parts are still read as editable.
 */
#include "docx/drawing/chart_spec.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "docx/drawing/chart_collectors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

using doc::ChartKind;

// The two ids tie the plot to its axes: the chart element lists both, and each axis names itself
// with one and the axis it crosses with the other. They are fixed text, so a part with other ids
// does not match the writer.
constexpr std::string_view kCatAxisId = "500000001";
constexpr std::string_view kValAxisId = "500000002";
// One more than a spec may hold, so a list that is too long still differs from one of exactly
// 4000, while a declared count of a billion allocates no more than 4001 texts.
constexpr std::size_t kMaxLiteralPoints = kMaxSpecPoints + 1;

const XmlNode* first_child(const XmlNode& node, std::string_view name) { return node.child(name); }

// The limit ends the walk early. A caller that needs to notice too many elements passes its
// maximum plus one.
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

bool is_column_or_bar(ChartKind kind)
{
    return kind == ChartKind::Column || kind == ChartKind::ColumnStacked || kind == ChartKind::Bar ||
           kind == ChartKind::BarStacked;
}

// The four column and bar kinds share the default element; c:barDir and c:grouping inside it tell
// them apart, and kind_of reads those two back.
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

// Scatter x values go out as numbers only when every category that is not empty is one.
bool categories_are_numbers(std::span<const std::string> categories, std::vector<std::optional<double>>& numbers)
{
    // On a false return the vector holds only the numbers met before the failing text, so it must
    // not be used then.
    numbers.clear();
    for (const std::string& text : categories) {
        // An empty category keeps its place as a missing number, so later categories stay aligned
        // with their values. A list of nothing but empty texts counts as numeric.
        if (text.empty()) {
            numbers.emplace_back();
            continue;
        }
        double value = 0;
        // The whole text must be one number: "12a" stops after "12" and is refused, and so are a
        // leading space or "+", which from_chars does not skip. It does accept "inf" and "nan",
        // hence the finite check.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return false;
        numbers.emplace_back(value);
    }
    return true;
}

// Leaves details it does not know to the later match: a grouping such as "percentStacked" is read
// as the clustered kind, for which the writer puts out "clustered", so the part is then refused.
std::optional<ChartKind> kind_of(const XmlNode& element)
{
    const std::string_view n = element.name;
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

std::uint64_t read_point_count(std::string_view text)
{
    // from_chars takes no plus sign, so one is removed here. A minus sign is an error for an
    // unsigned value and ends as 0.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the end of the text refuses "12x", which would otherwise count as 12; a number too
    // big for 64 bits comes back as an error.
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

std::optional<double> parse_number_text(std::string_view text)
{
    // Trimming comes first so that the sign is at the front when it is looked for: " +5 " becomes
    // "+5" and then "5".
    text = base::trim_whitespace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return base::parse_finite_number(text);
}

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
    // Negative zero compares equal to zero, so it is written without its sign.
    if (value == 0)
        return "0";
    // Fixed notation of a double stays under 330 characters: the largest value has 309 digits, and
    // the smallest, 5e-324, is "0." followed by 324 decimals.
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(buffer.data(), end);
}

namespace {

// The writer's elements go to a sink: written out as text, or followed through a parsed tree to
// tell whether that tree is the one the text would parse to.
class TextSink {
public:
    // Text is added to the caller's string, which must outlive the sink.
    explicit TextSink(std::string& out) : m_out(out) {}
    void start(std::string_view name, const XmlAttrList& attrs = {}) { xml_start_tag(m_out, name, attrs); }
    void end(std::string_view name) { xml_end_tag(m_out, name); }
    void empty(std::string_view name, const XmlAttrList& attrs = {}) { xml_empty_tag(m_out, name, attrs); }
    void text(std::string_view name, std::string_view text) { xml_text_element(m_out, name, {}, text); }
    // Text output has no reason to give up, so the emit loops run to their end. The method exists
    // because TreeMatch can end them early.
    [[nodiscard]] bool stopped() const { return false; }

private:
    std::string& m_out;
};

// Whether the writer's escaping and a parse give the text back unchanged: they do unless it holds
// characters XML cannot carry, which the escaping drops, or invalid UTF-8, which it replaces.
bool survives_escaping(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes below 0x80 are characters by themselves. Among them, only control characters other
        // than tab, line feed and carriage return fail. Longer sequences must decode as valid
        // UTF-8, and U+FFFE and U+FFFF are excluded because XML does not allow them.
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }
        const auto decoded = base::utf8::decode(text, i);
        if (!decoded.valid || decoded.scalar == 0xFFFE || decoded.scalar == 0xFFFF)
            return false;
        i += decoded.length;
    }
    return true;
}

// The writer declares its prefixes on the root element. They are left out of the attribute count
// there, so the root matches only a tree that does not list them as attributes.
bool is_namespace_declaration(std::string_view key) { return key == "xmlns" || key.starts_with("xmlns:"); }

// XmlNode::attr's lookup over a written attribute list: the exact key, failing that its local part.
std::optional<std::string_view> written_attr(const XmlAttrList& attrs, std::string_view key)
{
    for (std::size_t i = 0; i < attrs.size(); ++i)
        if (attrs[i].first == key)
            return attrs[i].second;
    // A key "c:val" from the tree thus finds a written "val" when no exact "c:val" was written.
    const std::size_t colon = key.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view local = key.substr(colon + 1);
    for (std::size_t i = 0; i < attrs.size(); ++i)
        if (attrs[i].first == local)
            return attrs[i].second;
    return std::nullopt;
}

// The element tree xml_equal compares, met element by element as the writer goes: the part is the
// writer's own exactly when every element matches in turn and nothing is left over, and no text
// or tree is made for it.
class TreeMatch {
public:
    // The tree is held by reference and the levels point into it, so it must stay alive and
    // unchanged during the match.
    explicit TreeMatch(const XmlNode& root) : m_root(root) {}
    void start(std::string_view name, const XmlAttrList& attrs = {}) { open(name, attrs); }
    void end(std::string_view) { close(); }
    void empty(std::string_view name, const XmlAttrList& attrs = {})
    {
        open(name, attrs);
        close();
    }
    void text(std::string_view name, std::string_view text)
    {
        open(name, {});
        if (m_failed)
            return;
        // The part holds this text as it is, and the written part would hold it changed; only
        // when both are white space do they still compare equal.
        if (!survives_escaping(text) && !base::trim_whitespace(text).empty())
            return fail();
        // The view may point at a temporary, such as a formatted number. That works because close
        // compares it before this call returns.
        m_levels.back().text = text;
        close();
    }
    // Nothing written later can make the trees equal.
    [[nodiscard]] bool stopped() const { return m_failed; }
    // Not having failed is not enough: the root must also have been closed, or a tree that was
    // only partly followed would count as equal.
    [[nodiscard]] bool matched() const { return !m_failed && m_done; }

private:
    struct Level {
        const XmlNode* node = nullptr;
        std::size_t next = 0;   // the first child not yet matched
        std::string_view text;  // the element's written text
    };

    void fail() { m_failed = true; }

    // Moves one step into the tree: the first call takes the root, later ones the next unmatched
    // child element of the innermost open level. Text children are passed over here and compared
    // in close.
    void open(std::string_view name, const XmlAttrList& attrs)
    {
        if (m_failed)
            return;
        const XmlNode* node = nullptr;
        if (m_levels.empty()) {
            // The root was already closed, so a second top-level element has no counterpart.
            if (m_done)
                return fail();
            node = &m_root;
        } else {
            Level& parent = m_levels.back();
            const auto& children = parent.node->children;
            while (parent.next < children.size() && !children[parent.next].element())
                ++parent.next;
            // The writer has an element more than the tree. The opposite case, children left over
            // in the tree, shows up in close.
            if (parent.next == children.size())
                return fail();
            node = children[parent.next++].element();
        }
        if (node->name != name)
            return fail();
        // The written values are plain ASCII, which the escaping gives back unchanged.
        std::size_t count = 0;
        for (std::size_t i = 0; i < attrs.size(); ++i)
            if (!is_namespace_declaration(attrs[i].first))
                ++count;
        // With equal counts it is enough to look up each of the node's attributes among the
        // written ones, and their order does not matter.
        if (count != node->attrs.size())
            return fail();
        for (const auto& [key, value] : node->attrs) {
            const auto other = written_attr(attrs, key);
            if (!other || *other != value)
                return fail();
        }
        m_levels.push_back({node, 0, {}});
    }

    // Finishes the innermost element: no child element may be left unmatched, and its text must
    // equal what the writer gave.
    void close()
    {
        if (m_failed)
            return;
        const Level& level = m_levels.back();
        const auto& children = level.node->children;
        for (std::size_t i = level.next; i < children.size(); ++i)
            if (children[i].element())
                return fail();
        // Text that is only white space counts for neither side.
        std::string_view want = base::trim_whitespace(level.text).empty() ? std::string_view() : level.text;
        // The parsed text may come in several pieces, each of which must be the next part of the
        // wanted text: "Sal" and "es" together use up "Sales". Anything left at the end is a
        // difference.
        for (const XmlChild& c : children) {
            const std::string* text = c.text();
            if (!text || base::trim_whitespace(*text).empty())
                continue;
            if (!want.starts_with(*text))
                return fail();
            want.remove_prefix(text->size());
        }
        if (!want.empty())
            return fail();
        m_levels.pop_back();
        m_done = m_levels.empty();
    }

    const XmlNode& m_root;
    // The path from the root to the element now open. It is empty both before the root is opened
    // and after it is closed, and m_done tells these two states apart.
    std::vector<Level> m_levels;
    bool m_done = false;
    bool m_failed = false;
};

// Most settings of a chart are an empty element with a single "val". The value must be plain
// ASCII, since TreeMatch compares it without regard to escaping.
template <class Sink>
void val_element(Sink& out, std::string_view name, std::string_view value)
{
    out.empty(name, {{"val", value}});
}

// Both ids must belong to axes written after the chart element; in a scatter chart both of those
// are value axes.
template <class Sink>
void emit_axis_ids(Sink& out)
{
    val_element(out, "c:axId", kCatAxisId);
    val_element(out, "c:axId", kValAxisId);
}

// An "a:ln" that draws nothing inside a "c:spPr".
template <class Sink>
void emit_no_line(Sink& out, const XmlAttrList& line_attrs = {})
{
    out.start("c:spPr");
    out.start("a:ln", line_attrs);
    out.empty("a:noFill");
    out.end("a:ln");
    out.end("c:spPr");
}

template <class Sink>
void emit_scaling(Sink& out)
{
    out.start("c:scaling");
    out.empty("c:orientation", {{"val", "minMax"}});
    out.end("c:scaling");
}

// The count covers every text, but empty ones get no point; the index keeps the rest in place.
// {"A", "", "C"} gives a count of 3 with points 0 and 2, and read_literal_points restores the
// empty middle one.
template <class Sink>
void emit_str_lit(Sink& out, std::span<const std::string> texts)
{
    out.start("c:strLit");
    val_element(out, "c:ptCount", std::to_string(texts.size()));
    // Once a tree match has failed, nothing more is formatted. The end calls that still follow do
    // nothing in a failed TreeMatch.
    for (std::size_t k = 0; k < texts.size() && !out.stopped(); ++k) {
        if (texts[k].empty())
            continue;
        const std::string idx = std::to_string(k);
        out.start("c:pt", {{"idx", idx}});
        out.text("c:v", texts[k]);
        out.end("c:pt");
    }
    out.end("c:strLit");
}

template <class Sink>
void emit_num_lit(Sink& out, std::span<const std::optional<double>> values)
{
    out.start("c:numLit");
    out.text("c:formatCode", "General");
    val_element(out, "c:ptCount", std::to_string(values.size()));
    for (std::size_t k = 0; k < values.size() && !out.stopped(); ++k) {
        // A missing or non-finite value leaves a hole in the indexes, so chart_number_text gets
        // only finite numbers from here.
        if (!values[k] || !std::isfinite(*values[k]))
            continue;
        const std::string idx = std::to_string(k);
        out.start("c:pt", {{"idx", idx}});
        // A part matches only if its number is spelled this way: "1.50" reads as 1.5, is written
        // as "1.5", and so makes the part foreign.
        out.text("c:v", chart_number_text(*values[k]));
        out.end("c:pt");
    }
    out.end("c:numLit");
}

// The schema fixes the order of an axis's children, and TreeMatch compares them in turn, so
// neither this list nor the one in emit_val_axis can be reordered freely.
template <class Sink>
void emit_cat_axis(Sink& out, std::string_view position)
{
    out.start("c:catAx");
    val_element(out, "c:axId", kCatAxisId);
    emit_scaling(out);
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
    out.end("c:catAx");
}

// Id and crossing are parameters because a scatter chart writes two of these axes, with the ids
// swapped.
template <class Sink>
void emit_val_axis(Sink& out, std::string_view id, std::string_view crossing, std::string_view position,
                   bool gridlines, std::string_view between)
{
    out.start("c:valAx");
    val_element(out, "c:axId", id);
    emit_scaling(out);
    val_element(out, "c:delete", "0");
    val_element(out, "c:axPos", position);
    if (gridlines)
        out.empty("c:majorGridlines");
    val_element(out, "c:majorTickMark", "none");
    val_element(out, "c:minorTickMark", "none");
    val_element(out, "c:tickLblPos", "nextTo");
    // The axis line is hidden where gridlines show.
    if (gridlines)
        emit_no_line(out);
    val_element(out, "c:crossAx", crossing);
    val_element(out, "c:crosses", "autoZero");
    val_element(out, "c:crossBetween", between);
    out.end("c:valAx");
}

template <class Sink>
void emit_series(Sink& out, const doc::ChartSpec& spec, std::size_t index)
{
    const doc::ChartSeries& series = spec.series[index];
    const std::string i = std::to_string(index);
    out.start("c:ser");
    val_element(out, "c:idx", i);
    val_element(out, "c:order", i);
    // An unnamed series gets no c:tx at all. The reader leaves the name empty in that case, so the
    // two sides agree.
    if (!series.name.empty()) {
        out.start("c:tx");
        out.text("c:v", series.name);
        out.end("c:tx");
    }
    // The spec holds the categories once, but they are repeated in every series. The reader takes
    // them from the first series, and the match then requires the others to carry the same ones.
    const auto cat_and_val = [&] {
        out.start("c:cat");
        emit_str_lit(out, spec.categories);
        out.end("c:cat");
        out.start("c:val");
        emit_num_lit(out, series.values);
        out.end("c:val");
    };
    if (is_column_or_bar(spec.type)) {
        val_element(out, "c:invertIfNegative", "0");
        cat_and_val();
    } else if (spec.type == ChartKind::Line) {
        out.start("c:marker");
        val_element(out, "c:symbol", "none");
        out.end("c:marker");
        cat_and_val();
        val_element(out, "c:smooth", "0");
    } else if (spec.type == ChartKind::Scatter) {
        // Hides the connecting line, so a scatter chart shows its points only.
        emit_no_line(out, {{"w", "19050"}});
        out.start("c:xVal");
        std::vector<std::optional<double>> numbers;
        // Numeric categories place the points at their real x positions; otherwise they go out as
        // texts.
        if (categories_are_numbers(spec.categories, numbers))
            emit_num_lit(out, numbers);
        else
            emit_str_lit(out, spec.categories);
        out.end("c:xVal");
        out.start("c:yVal");
        emit_num_lit(out, series.values);
        out.end("c:yVal");
        val_element(out, "c:smooth", "0");
    } else {
        cat_and_val();
    }
    out.end("c:ser");
}

// Writes the whole part in the order the schema requires. The branches on the kind must stay in
// step with kind_of and read_chart_spec, which recover the spec from the same elements.
template <class Sink>
void emit_chart(Sink& out, const doc::ChartSpec& spec)
{
    out.start("c:chartSpace", {{"xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
                               {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
                               {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}});
    val_element(out, "c:roundedCorners", "0");
    out.start("c:chart");
    // A title that is set but empty still writes its elements, so it stays distinct from no title
    // when read back.
    if (spec.title) {
        out.start("c:title");
        out.start("c:tx");
        out.start("c:rich");
        out.empty("a:bodyPr");
        out.empty("a:lstStyle");
        out.start("a:p");
        out.start("a:r");
        out.text("a:t", *spec.title);
        out.end("a:r");
        out.end("a:p");
        out.end("c:rich");
        out.end("c:tx");
        val_element(out, "c:overlay", "0");
        out.end("c:title");
    }
    // Without a title this is "1", which keeps an application from making up one, for instance
    // from the name of a single series.
    val_element(out, "c:autoTitleDeleted", spec.title ? "0" : "1");
    out.start("c:plotArea");
    out.empty("c:layout");

    const ChartKind type = spec.type;
    const std::string_view element = kind_element(type);
    out.start(element);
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
    // In round charts each slice gets its own color; in the others the color belongs to the
    // series.
    val_element(out, "c:varyColors", round ? "1" : "0");
    for (std::size_t i = 0; i < spec.series.size() && !out.stopped(); ++i)
        emit_series(out, spec, i);
    if (spec.dataLabels) {
        out.start("c:dLbls");
        val_element(out, "c:showLegendKey", "0");
        val_element(out, "c:showVal", "1");
        val_element(out, "c:showCatName", "0");
        val_element(out, "c:showSerName", "0");
        val_element(out, "c:showPercent", "0");
        val_element(out, "c:showBubbleSize", "0");
        out.end("c:dLbls");
    }
    if (is_column_or_bar(type)) {
        val_element(out, "c:gapWidth", "150");
        // Full overlap puts the stacked pieces in one column; without it they would be drawn side
        // by side.
        if (stacked)
            val_element(out, "c:overlap", "100");
        emit_axis_ids(out);
        // The axes are siblings of the chart element inside the plot area, so each branch closes
        // that element before writing them.
        out.end(element);
        // Horizontal bars exchange the sides: categories go to the left and values to the bottom.
        emit_cat_axis(out, bar ? "l" : "b");
        emit_val_axis(out, kValAxisId, kCatAxisId, bar ? "b" : "l", true, "between");
    } else if (type == ChartKind::Line || type == ChartKind::Area) {
        if (type == ChartKind::Line)
            val_element(out, "c:marker", "1");
        emit_axis_ids(out);
        out.end(element);
        emit_cat_axis(out, "b");
        emit_val_axis(out, kValAxisId, kCatAxisId, "l", true, "between");
    } else if (type == ChartKind::Pie) {
        val_element(out, "c:firstSliceAng", "0");
        out.end(element);
    } else if (type == ChartKind::Doughnut) {
        val_element(out, "c:firstSliceAng", "0");
        val_element(out, "c:holeSize", "50");
        out.end(element);
    } else {
        emit_axis_ids(out);
        out.end(element);
        // In a scatter chart the category id goes to a second value axis at the bottom, without
        // gridlines, so that x is a numeric scale.
        emit_val_axis(out, kCatAxisId, kValAxisId, "b", false, "midCat");
        emit_val_axis(out, kValAxisId, kCatAxisId, "l", true, "midCat");
    }
    out.end("c:plotArea");
    if (spec.legend) {
        static constexpr std::array<std::string_view, 4> kPositions = {"r", "l", "t", "b"};
        out.start("c:legend");
        // The enum value is the index, so LegendPos must number Right, Left, Top and Bottom from 0
        // in that order.
        val_element(out, "c:legendPos", kPositions[static_cast<std::size_t>(*spec.legend)]);
        val_element(out, "c:overlay", "0");
        out.end("c:legend");
    }
    val_element(out, "c:plotVisOnly", "1");
    // Points that emit_num_lit left out appear as breaks, not as zeros.
    val_element(out, "c:dispBlanksAs", "gap");
    out.end("c:chart");
    out.start("c:spPr");
    out.start("a:solidFill");
    out.empty("a:schemeClr", {{"val", "bg1"}});
    out.end("a:solidFill");
    out.start("a:ln");
    out.empty("a:noFill");
    out.end("a:ln");
    out.end("c:spPr");
    out.end("c:chartSpace");
}

}  // namespace

// The public building blocks run the same templates as write_chart_xml, so their text is the same
// as in a full part.
void write_str_lit(std::string& out, std::span<const std::string> texts)
{
    TextSink sink(out);
    emit_str_lit(sink, texts);
}

void write_num_lit(std::string& out, std::span<const std::optional<double>> values)
{
    TextSink sink(out);
    emit_num_lit(sink, values);
}

void write_cat_axis(std::string& out, std::string_view position)
{
    TextSink sink(out);
    emit_cat_axis(sink, position);
}

void write_val_axis(std::string& out, std::string_view id, std::string_view crossing, std::string_view position,
                    bool gridlines, std::string_view between)
{
    TextSink sink(out);
    emit_val_axis(sink, id, crossing, position, gridlines, between);
}

std::string write_chart_xml(const doc::ChartSpec& spec)
{
    // The declaration is added here and not in emit_chart, because a parsed tree has no element
    // for it to match.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    TextSink sink(out);
    emit_chart(sink, spec);
    return out;
}

bool xml_equal(const XmlNode& a, const XmlNode& b, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return false;
    if (a.name != b.name || a.attrs.size() != b.attrs.size())
        return false;
    // With equal attribute counts, checking one direction is enough.
    for (const auto& [key, value] : a.attrs) {
        const auto other = b.attr(key);
        if (!other || *other != value)
            return false;
    }
    // Text is compared for the element as a whole, so the loop below looks at child elements only.
    if (non_blank_text(a.children) != non_blank_text(b.children))
        return false;
    auto ia = a.children.begin();
    auto ib = b.children.begin();
    while (true) {
        while (ia != a.children.end() && !ia->element())
            ++ia;
        while (ib != b.children.end() && !ib->element())
            ++ib;
        // Both lists must run out together; an extra element on either side makes the trees
        // unequal.
        if (ia == a.children.end() || ib == b.children.end())
            return ia == a.children.end() && ib == b.children.end();
        if (!xml_equal(*ia->element(), *ib->element(), depth + 1))
            return false;
        ++ia;
        ++ib;
    }
}

// Uses the first literal among the children. An element that holds none, such as one with only a
// cell reference, gives an empty list.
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
    // The cap comes before the allocation, because the count is whatever the part claims.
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
        // A bad index skips the point. Reading it with read_point_count would give 0 and overwrite
        // the first point.
        if (idx_text.empty() || ec != std::errc() || end != idx_text.data() + idx_text.size())
            continue;
        // The declared count decides: with a count of 3, a point with index 3 is dropped. A count
        // that is missing or unreadable is 0 and drops them all.
        if (idx >= count)
            continue;
        const XmlNode* v = pt->child("c:v");
        // When an index appears twice, the later point wins.
        out[static_cast<std::size_t>(idx)] = v ? v->text() : std::string();
    }
    return out;
}

// Keeps one entry per element, in order, with an empty name or no values where these are absent.
// The pointers must not be null.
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
    // The first chart element decides the kind. In a combined chart the second one meets the
    // writer's axis during the match, and the part is refused.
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

    // 256 is one more than the allowed 255, so too many series are noticed without collecting them
    // all.
    const std::vector<const XmlNode*> series = children_named(*kind_el, "c:ser", 256);
    const std::uint64_t points = max_pt_count(series, 0);
    // The sizes are checked before any value is read. 25 series of 4000 points just reach the
    // limit of 100,000, while 255 of 4000 pass the first two tests and fail the third. The product
    // is formed last, when both factors are known to be small.
    if (series.size() > kMaxSpecSeries || points > kMaxSpecPoints || series.size() * points > kMaxSpecValues)
        return std::nullopt;

    doc::ChartSpec spec;
    spec.type = *kind;
    const bool scatter = *kind == ChartKind::Scatter;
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
        // A missing or unknown position becomes Right here, and the match then refuses the part
        // unless it really says "r".
        spec.legend = val == "b"   ? doc::LegendPos::Bottom
                      : val == "l" ? doc::LegendPos::Left
                      : val == "t" ? doc::LegendPos::Top
                                   : doc::LegendPos::Right;
    }
    // Only showVal is taken over. A label block with another mix of flags is refused by the match,
    // as is one with showVal "0", since the writer then leaves out the block.
    if (const XmlNode* labels = kind_el->child("c:dLbls"))
        if (const XmlNode* show = labels->child("c:showVal"))
            spec.dataLabels = show->attr("val") == std::optional<std::string_view>("1");

    // Everything above may overlook what it does not understand; this replay makes the result
    // exact. Any element, attribute or text the spec cannot express ends in no spec, so editing
    // never loses it silently.
    TreeMatch match(root);
    emit_chart(match, spec);
    if (!match.matched())
        return std::nullopt;
    return spec;
}

}
