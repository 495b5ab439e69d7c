// The ODT writer's exact XML: escaping, spaces, tabs and line breaks.

#include "odt_test_package.h"

#include "odt_writer_fixtures.h"

#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_writer_fixtures;

TEST(odt_escape, characters_and_lengths)
{
    EXPECT_EQ(escape_xml_text("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // Tab and line feed pass through here, and the writer test below shows them become elements.
    // Carriage return, the other control characters and U+FFFE and U+FFFF are dropped without a
    // replacement.
    EXPECT_EQ(escape_xml_text(std::string("t\tl\nr\rx\x01\x7F") + "\xC2\x85" + "\xEF\xBF\xBE" + "\xEF\xBF\xBF" + "é"),
              "t\tl\nrx\xC3\xA9");
    // Sequences at the edges of the dropped characters and of well-formed UTF-8.
    const struct {
        std::string in;
        std::string out;
    } sequences[] = {
        {"a\xC2\x9F" "b", "ab"},                                   // the last C1 control
        {"\xC2\xA0\xDF\xBF", "\xC2\xA0\xDF\xBF"},                  // no-break space, U+07FF
        {"\xC2", "\xEF\xBF\xBD"},                                  // cut at the end
        {"\xC3(", "\xEF\xBF\xBD("},                                // not followed by a continuation
        {"\xE0\xA0\x80\xEE\x80\x80", "\xE0\xA0\x80\xEE\x80\x80"},  // U+0800, U+E000
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},    // a surrogate
        {"\xE1\x80", "\xEF\xBF\xBD"},                              // cut at the end
        {"\xE1\x80" "A", "\xEF\xBF\xBD" "A"},
        {"\xEF\xBF\xBD\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD"},    // U+FFFD stays, U+FFFE and U+FFFF go
        {"\xF0\x9F\x98\x80<", "\xF0\x9F\x98\x80&lt;"},
        {"\xD8\xB3\xD9\x84&\xD8\xA7", "\xD8\xB3\xD9\x84&amp;\xD8\xA7"},
    };
    // How many U+FFFD come out depends on where a sequence breaks. E1 80 is a good beginning cut
    // short and gives one; in E0 80 80 the second byte is not allowed after E0, so each of the
    // three bytes gives its own.
    for (const auto& c : sequences)
        EXPECT_EQ(escape_xml_text(c.in), c.out) << c.in;
    struct Length {
        float points;
        const char* text;
    };
    // Lengths are rounded to at most two decimals and lose trailing zeros: 595.2756 gives 595.28pt
    // and 36 gives 36pt.
    for (const Length& l : {Length{36, "36pt"}, Length{0.5f, "0.5pt"}, Length{12.25f, "12.25pt"}, Length{0, "0pt"},
                            Length{612.25f, "612.25pt"}, Length{595.2756f, "595.28pt"}})
        EXPECT_EQ(format_odt_points(l.points), l.text);
    EXPECT_EQ(format_utc_time(1700000000), "2023-11-14T22:13:20Z");
    // A time before 1970 is raised to the epoch.
    EXPECT_EQ(format_utc_time(-5), "1970-01-01T00:00:00Z");
}

// ODF readers collapse runs of white space, so only the first space of a run is written as it is
// and the rest are counted in text:s. At the start of a paragraph the first one is counted too,
// which is why two leading spaces give a count of 2.
TEST(odt_writer_runs, spaces_tabs_and_line_breaks)
{
    struct Case {
        const char* name;
        std::vector<FlowInline> runs;
        const char* xml;
    };
    // The run of spaces is followed across spans: in the third case the space that begins the bold
    // text comes after a written space, so it becomes a text:s inside the bold span.
    const std::vector<Case> cases = {
        {"two spaces inside", {text("a  b")}, R"(<text:p text:style-name="Standard">a <text:s text:c="1"/>b</text:p>)"},
        {"two spaces first", {text("  a")}, R"(<text:p text:style-name="Standard"><text:s text:c="2"/>a</text:p>)"},
        {"space across runs", {text("a "), text(" b", SpanStyle{.bold = true})},
         R"(<text:p text:style-name="Standard">a <text:span text:style-name="T1"><text:s text:c="1"/>b</text:span></text:p>)"},
        {"tab, line feed, carriage return", {text("a\tb\nc\rd")},
         R"(<text:p text:style-name="Standard">a<text:tab/>b<text:line-break/>cd</text:p>)"},
        {"empty paragraph", {}, R"(<text:p text:style-name="Standard"></text:p>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_of({para(c.runs)}), std::string(c.xml) + "\n");
    }
}

}
}
