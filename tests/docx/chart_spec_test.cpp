/*
 * Pins down the match between a ChartSpec and the chart XML written for it, and the formatting of
 * numbers and dates by format codes. The reader has to return exactly the spec that was written,
 * and has to refuse XML that says anything the writer would not have said. To show this, the tests
 * take the writer's own output, change one thing in it and parse it again; differences of layout,
 * prefix or comment are forgiven, differences of content are not. Further tests cover the size
 * limits, the parsing of number texts and tables of format codes with their results.
 */
#include "docx/drawing/chart_number_format.h"
#include "docx/drawing/chart_spec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using doc::ChartKind;
using doc::ChartSpec;

// The data is chosen to be awkward: an empty category, a missing value, a series without a name,
// an ampersand that needs escaping, and numbers so small and so large that they tempt a writer
// into exponents.
ChartSpec spec_of(ChartKind kind)
{
    ChartSpec spec;
    spec.type = kind;
    spec.categories = {"North", "", "South & East"};
    spec.series = {{"Sales", {1.5, std::nullopt, -2}}, {"", {0.0000001, 1e21, 3}}};
    return spec;
}

XmlNode parsed(const std::string& xml) { return parse_xml(xml).value(); }

TEST(ChartSpec, EveryKindReadsBackAsWritten)
{
    // Relies on Scatter being the last enumerator and on the values running from 0 without gaps. A
    // kind added after it would not be tested.
    for (std::size_t k = 0; k <= static_cast<std::size_t>(ChartKind::Scatter); ++k) {
        ChartSpec spec = spec_of(static_cast<ChartKind>(k));
        // A scatter chart uses its categories as x values, so they are numbers here, with one left
        // empty.
        if (spec.type == ChartKind::Scatter)
            spec.categories = {"1", "2.5", ""};
        // The remainders by 2, 4 and 3 vary title, legend and labels in different rhythms, so they
        // do not all change together: kind 1 has a title and no labels, kind 3 has both.
        spec.title = k % 2 ? std::string("Quarterly \"results\"") : std::string();
        spec.legend = static_cast<doc::LegendPos>(k % 4);
        spec.dataLabels = k % 3 == 0;
        SCOPED_TRACE(k);
        const auto back = read_chart_spec(parsed(write_chart_xml(spec)));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, spec);
    }
    // A spec with neither series nor categories must survive as well, and come back as a spec
    // rather than as a refusal.
    ChartSpec bare = spec_of(ChartKind::Line);
    bare.series.clear();
    bare.categories.clear();
    EXPECT_EQ(read_chart_spec(parsed(write_chart_xml(bare))), bare);
}

TEST(ChartSpec, NumbersAndLiteralsAreWrittenExactly)
{
    ChartSpec spec;
    spec.categories = {"a", "", "c"};
    // Six values stand against three categories, so the lengths need not agree. The negative zero
    // is written as plain 0, and NaN and infinity have no point of their own.
    spec.series = {{"", {-0.0, std::numeric_limits<double>::quiet_NaN(), INFINITY, 2.5, 0.0000001, 1e21}}};
    const std::string xml = write_chart_xml(spec);
    EXPECT_NE(xml.find("<c:pt idx=\"0\"><c:v>0</c:v>"), std::string::npos);
    EXPECT_EQ(xml.find("idx=\"1\"><c:v>nan"), std::string::npos);
    EXPECT_NE(xml.find("<c:v>2.5</c:v>"), std::string::npos);
    EXPECT_NE(xml.find("<c:v>0.0000001</c:v>"), std::string::npos);
    EXPECT_NE(xml.find("<c:v>1000000000000000000000</c:v>"), std::string::npos);
    // The empty category counts but has no point; the unnamed series writes no c:tx.
    EXPECT_NE(xml.find("<c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"2\">"),
              std::string::npos);
    EXPECT_EQ(xml.find("<c:tx>"), std::string::npos);
    const auto back = read_chart_spec(parsed(xml));
    ASSERT_TRUE(back);
    // The two values that are not finite come back as missing, and the ones after them keep their
    // positions.
    const std::vector<std::optional<double>> expected = {0.0, std::nullopt, std::nullopt, 2.5, 0.0000001, 1e21};
    EXPECT_EQ(back->series[0].values, expected);
}

TEST(ChartSpec, ScatterXValuesAreNumbersOnlyWhenEveryCategoryIsOne)
{
    struct Case {
        std::vector<std::string> categories;
        std::string_view expected;
    };
    // An empty category does not spoil a numeric list: it counts in ptCount, which is 3 here. One
    // text that is not a finite number, such as "x" or "inf", turns the whole list into strings.
    const Case cases[] = {
        {{"1", "2.5", ""}, "<c:xVal><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"},
        {{"1", "x"}, "<c:xVal><c:strLit>"},
        {{"inf"}, "<c:xVal><c:strLit>"},
    };
    for (const Case& c : cases) {
        ChartSpec spec;
        spec.type = ChartKind::Scatter;
        spec.categories = c.categories;
        spec.series = {{"s", {1, 2, 3}}};
        const std::string xml = write_chart_xml(spec);
        SCOPED_TRACE(xml);
        EXPECT_NE(xml.find(c.expected), std::string::npos);
        // The index 2 does occur among the y values, so the search is for a point there with an
        // empty text, which is how a badly written empty category would look.
        EXPECT_EQ(xml.find("<c:pt idx=\"2\"><c:v></c:v>"), std::string::npos);
    }
}

TEST(ChartSpec, PartsThisProgramDidNotWriteAreNotModelled)
{
    const std::string ours = write_chart_xml(spec_of(ChartKind::ColumnStacked));
    struct Case {
        const char* what;
        std::string xml;
    };
    // The text to replace has to occur in the written XML, because replace throws
    // std::out_of_range when find returns npos. A change in the writer's wording therefore shows
    // up here at once.
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string xml = ours;
        xml.replace(xml.find(from), from.size(), to);
        return xml;
    };
    // Several of these are perfectly valid charts, such as the one with a gap width of 90. They
    // are refused all the same, because a spec read from them would be written back with 150 and
    // the difference would be lost.
    const Case cases[] = {
        {"an extra element", replaced("<c:plotVisOnly", "<c:extra/><c:plotVisOnly")},
        {"an extra attribute", replaced("<c:roundedCorners val=\"0\"/>", "<c:roundedCorners val=\"0\" x=\"1\"/>")},
        {"another value", replaced("<c:gapWidth val=\"150\"/>", "<c:gapWidth val=\"90\"/>")},
        {"a cell reference", replaced("<c:strLit>", "<c:strRef><c:f>Sheet1!A1</c:f></c:strRef><c:strLit>")},
        {"a three-dimensional kind", replaced("c:barChart>", "c:bar3DChart>")},
        {"an element left out", replaced("<c:dispBlanksAs val=\"gap\"/>", "")},
        {"an element after the last", replaced("</c:chartSpace>", "<c:extra/></c:chartSpace>")},
        {"an empty point written out", replaced("<c:pt idx=\"2\">", "<c:pt idx=\"1\"><c:v></c:v></c:pt><c:pt idx=\"2\">")},
        {"text between elements", replaced("<c:plotArea>", "<c:plotArea>stray")},
        {"another format code", replaced("<c:formatCode>General<", "<c:formatCode>0.0<")},
        {"text where none is written", replaced("<c:layout/>", "<c:layout>x</c:layout>")},
        {"a character the writer drops", replaced("<c:v>Sales</c:v>", "<c:v>Sa&#1;les</c:v>")},
        {"no plot area", "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart/>"
                         "</c:chartSpace>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = parse_xml(c.xml);
        // The parse has to succeed first, so that the refusal below is the spec reader's own
        // decision.
        ASSERT_TRUE(root);
        EXPECT_FALSE(read_chart_spec(*root));
    }
}

// These four variants say the same as the written XML in other words, so each must give back the
// very same spec.
TEST(ChartSpec, ReindentedAndRenamedPrefixesStillCompareEqual)
{
    const std::string ours = write_chart_xml(spec_of(ChartKind::Pie));
    std::string indented;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        indented += ours[i];
        // Breaks go only where one tag directly follows another, so a text like North is not
        // touched.
        if (ours[i] == '>' && i + 1 < ours.size() && ours[i + 1] == '<')
            indented += "\n  ";
    }
    std::string renamed = ours;
    // Steps over the three characters just inserted. The namespace declaration has "c=" and not
    // "c:", so this loop does not reach it and it is renamed separately.
    for (std::size_t at = 0; (at = renamed.find("c:", at)) != std::string::npos; at += 3)
        renamed.replace(at, 2, "ch:");
    renamed.replace(renamed.find("xmlns:c="), 8, "xmlns:ch=");
    // An attribute may carry the element's prefix, and a text may come in pieces around a comment.
    std::string prefixed = ours;
    prefixed.replace(prefixed.find("<c:firstSliceAng val="), 21, "<c:firstSliceAng c:val=");
    std::string pieces = ours;
    pieces.replace(pieces.find("<c:v>North</c:v>"), 16, "<c:v>No<!-- x -->rth</c:v>");
    for (const std::string* xml : {&indented, &renamed, &prefixed, &pieces}) {
        auto root = parse_xml(*xml);
        ASSERT_TRUE(root);
        EXPECT_EQ(read_chart_spec(*root), spec_of(ChartKind::Pie));
    }
}

// The three refusals have different grounds: too many series, too many points in one series, and
// too many points together. The last one stays below both of the other numbers, but 26 series of
// 4000 points make 104000.
TEST(ChartSpec, LimitsAreCheckedBeforeTheRegeneration)
{
    // The series only claim their points through ptCount and contain none, so the limits must work
    // on the claimed count.
    const auto series_part = [](std::size_t series, std::uint64_t points) {
        std::string xml = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart>"
                          "<c:plotArea><c:barChart>";
        for (std::size_t i = 0; i < series; ++i)
            xml += "<c:ser><c:val><c:numLit><c:ptCount val=\"" + std::to_string(points) + "\"/></c:numLit></c:val></c:ser>";
        return xml + "</c:barChart></c:plotArea></c:chart></c:chartSpace>";
    };
    EXPECT_FALSE(read_chart_spec(parse_xml(series_part(256, 1)).value()));
    EXPECT_FALSE(read_chart_spec(parse_xml(series_part(1, 4001)).value()));
    EXPECT_FALSE(read_chart_spec(parse_xml(series_part(26, 4000)).value()));
    // A claimed count far beyond the cap allocates only the cap.
    auto literal = parse_xml("<c:cat xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:strLit>"
                             "<c:ptCount val=\"999999999999\"/><c:pt idx=\"5\"><c:v>x</c:v></c:pt>"
                             "<c:pt idx=\"+1\"><c:v>y</c:v></c:pt><c:pt idx=\"-1\"><c:v>z</c:v></c:pt>"
                             "<c:pt idx=\"\"><c:v>w</c:v></c:pt></c:strLit></c:cat>")
                       .value();
    const auto points = read_literal_points(literal);
    // A claim of nearly a trillion points yields 4001 entries. That is the length refused above
    // for a single series, so a list cut short here still counts as too long.
    ASSERT_EQ(points.size(), 4001u);
    // An index with a plus sign is accepted, so "+1" means 1.
    EXPECT_EQ(points[1], "y");
    EXPECT_EQ(points[5], "x");
    // This is 2 to the power of 64, one more than 64 bits can hold; it reads as zero and does not
    // wrap or stick at the maximum.
    EXPECT_EQ(read_point_count("18446744073709551616"), 0u);
}

TEST(ParseNumberTexts, TrimsAndRefusesWhatIsNotAFiniteNumber)
{
    // A leading blank or plus sign is accepted. The words inf and nan are refused, and so is
    // 1e400, which is too large for a double. Each text keeps its place in the result, with an
    // empty entry where it was refused.
    const std::vector<std::string> texts = {"1.5", " 2", "abc", "inf", "1e400", "-3e2", "", "nan", "+4"};
    const std::vector<std::optional<double>> expected = {1.5, 2.0, std::nullopt, std::nullopt, std::nullopt,
                                                         -300.0, std::nullopt, std::nullopt, 4.0};
    EXPECT_EQ(parse_number_texts(texts), expected);
}

TEST(FormatCode, NumbersDatesAndTimes)
{
    struct Case {
        std::string_view code;
        // For date codes the whole part counts days and the fraction is the time of day: 0.75 is
        // 6:00 PM, and 0.0125 is 18 minutes, where mm beside ss means minutes and not months.
        double value;
        // Selects the day count that starts in 1904. It runs 1462 days behind the other, so 43830
        // here and 45292 there are both 1 January 2024.
        bool date1904;
        // The distance between axis ticks, which decides the decimals of General: none for 1, one
        // for 0.5, two for 0.25 and no more than six for very small steps.
        double step;
        std::string_view expected;
    };
    // A second section formats the bare amount, so -1234.5 in brackets has no minus. A value that
    // rounds to zero loses its sign, unless the section itself writes one, as "0;-0" does. A
    // percent sign multiplies by 100 even when escaped. Serial 60 is the 29 February 1900 that
    // spreadsheets count although it never existed, so 61 is 1 March, and serial 0 is day 00 of
    // January. A negative number has no date and is shown as a plain number.
    const Case cases[] = {
        {"0.00", 1234.5, false, 1, "1234.50"},
        {"#,##0.00", 1234.5, false, 1, "1,234.50"},
        {"#,##0.00", -1234.5, false, 1, "-1,234.50"},
        {"#,##0.00;(#,##0.00)", -1234.5, false, 1, "(1,234.50)"},
        {"0.0", -0.04, false, 1, "0.0"},
        {"0;-0", -0.4, false, 1, "-0"},
        {"0%", 0.256, false, 1, "26%"},
        {"0.0\\%", 0.256, false, 1, "25.6%"},
        {"$#,##0", -5, false, 1, "-$5"},
        {"$0.00E+00", -5, false, 1, "$-5.00E+00"},
        {"0.00E+00", 12345, false, 1, "1.23E+04"},
        {"0.00E+00", 0.00012345, false, 1, "1.23E-04"},
        {"0.0E-0", 12345, false, 1, "1.2E4"},
        {"0.00E+00", 0, false, 1, "0.00E+00"},
        // Zero placeholders pad, optional ones drop their zeros, elapsed hours count past a day.
        {"00000", 42, false, 1, "00042"},
        {"0.##", 1.5, false, 1, "1.5"},
        {"0.##", 2, false, 1, "2"},
        {"[h]:mm", 1.5, false, 1, "36:00"},
        {"General", 2.5, false, 1, "2"},
        {"General", 2.5, false, 0.5, "2.5"},
        {"General", 2.5, false, 0.0000001, "2.500000"},
        {"General", 1, false, 0.25, "1.00"},
        {"0.00", 0.000000000003, false, 1, "0.00"},
        {"[$\xE2\x82\xAC-407]#,##0", 1000, false, 1, "\xE2\x82\xAC" "1,000"},
        {"d/m/yyyy", 45292, false, 1, "1/1/2024"},
        {"d/m/yyyy", 43830, true, 1, "1/1/2024"},
        {"h:mm AM/PM", 0.75, false, 1, "6:00 PM"},
        {"hh:mm:ss", 0.5, false, 1, "12:00:00"},
        {"mm:ss", 0.0125, false, 1, "18:00"},
        {"mmm d", 61, false, 1, "Mar 1"},
        {"d mmmm yyyy", 60, false, 1, "29 February 1900"},
        {"yyyy-mm-dd", 0, false, 1, "1900-01-00"},
        {"dddd", 1, false, 1, "Sunday"},
        {"ddd d mmmmm", 45292, false, 1, "Mon 1 J"},
        {"d/m/yyyy", -1, false, 1, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " of " + std::to_string(c.value));
        EXPECT_EQ(format_with_code(c.code, c.value, c.date1904, c.step), c.expected);
    }
}

TEST(FormatCode, SectionsSplitOutsideQuotesAndEscapes)
{
    // Semicolons inside quotes or after a backslash belong to their section, and quotes and
    // backslashes are kept for the formatter. The last semicolon opens a fourth, empty section.
    EXPECT_EQ(split_format_sections("0;\"a;b\";\\;x;"), (std::vector<std::string>{"0", "\"a;b\"", "\\;x", ""}));
    // An empty code still has one section, so there is a first one to use.
    EXPECT_EQ(split_format_sections(""), std::vector<std::string>{""});
    const std::vector<std::string> labels = {"2024", "North", std::string(300, 'x')};
    // Labels that parse as numbers go through the code, so "2024" becomes "2024.0", and other text
    // stays as it is. A label of 300 characters is cut to 200.
    const auto formatted = format_category_labels(labels, std::string("0.0"), false);
    EXPECT_EQ(formatted[0], "2024.0");
    EXPECT_EQ(formatted[1], "North");
    EXPECT_EQ(formatted[2].size(), 200u);
}

}
}
