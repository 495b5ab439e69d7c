/*
 * Checks how numbers given to the page setup commands are clamped, truncated or defaulted, and
 * what the commands answer. The first test is a table of single commands, each followed by a look
 * at the section or document settings. The second keeps one session and reads the answers
 * themselves, including those given when a command gets no parameters. The grid figures depend on
 * the text size, so the tests that count lines or characters first set the default to 11 pt.
 */
#include "engine/cmd/page/page.h"

#include "page_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace page_fixtures;

// The Normal style at 11 pt, the size the grid examples count from.
void eleven_point_text(doc::Document& d) { d.styles.make_mut().defaultChr.size = 11.0F; }

// Two kinds of input are told apart throughout: a value left out keeps or defaults its setting,
// while an out-of-range value is moved to the nearest limit. The line number rows show the
// defaulting side: a row that gives only a restart word does not keep the old interval, start or
// distance.
TEST(Page, SetupNumbersAndGrid)
{
    // The page setup command expects its record under a "section" key; this wraps it so the row
    // lists only the fields it changes.
    const auto setup = [](json::Value section) { return json::Value::object({{"section", std::move(section)}}); };
    const CommandCase cases[] = {
        {.name = "a wide page becomes landscape and over-long distances are clamped", .text = "one",
         .id = "layout.pageSetup",
         .params = setup(json::Value::object({{"pageW", 900}, {"pageH", 600}, {"header", 900},
                                               {"lineNumbers", json::Value::object({{"countBy", 0}, {"start", 40000}, {"distance", -3}})}})),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& section = s.document.lastSection;
             // Landscape is not passed in; it follows from a width of 900 against a height of 600.
             EXPECT_TRUE(section.landscape);
             // The header distance of 900 comes down to 600, the same figure as the page height
             // given here.
             EXPECT_EQ(section.header, 600.0F);
             ASSERT_TRUE(section.lineNumbers);
             // An interval of 0 would number no line at all, so it is raised to 1.
             EXPECT_EQ(section.lineNumbers->countBy, 1U);
             // 32767 is the largest signed 16-bit value; the start of 40000 is cut to it.
             EXPECT_EQ(section.lineNumbers->start, 32767U);
             EXPECT_EQ(section.lineNumbers->distance, 0.0F);
         }},
        {.name = "line numbers every five lines on a section without them", .text = "one", .id = "layout.lineNumbers",
         .params = json::Value::object({{"countBy", 5}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Only the interval was given; the start of 1, the distance of 0 and continuous
             // numbering are the defaults.
             EXPECT_EQ(s.document.lastSection.lineNumbers,
                       (doc::LineNumbers{5, 1, 0, doc::LineNumberRestart::Continuous}));
         }},
        {.name = "a restart word alone starts the numbering afresh", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.lineNumbers = doc::LineNumbers{5, 10, 3, doc::LineNumberRestart::Section}; },
         .id = "layout.lineNumbers", .params = json::Value::object({{"value", "restartPage"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The earlier interval of 5, start of 10 and distance of 3 are all dropped, not
             // merged.
             EXPECT_EQ(s.document.lastSection.lineNumbers, (doc::LineNumbers{1, 1, 0, doc::LineNumberRestart::Page}));
         }},
        {.name = "none removes the numbering and ignores the rest", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.lineNumbers = doc::LineNumbers{}; }, .id = "layout.lineNumbers",
         .params = json::Value::object({{"value", "none"}, {"start", 3}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(s.document.lastSection.lineNumbers); }},
        {.name = "hyphenation settings leave the automatic switch alone", .text = "one", .id = "layout.hyphenation",
         .params = json::Value::object({{"caps", false}, {"zone", -10}, {"limit", 99999}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Automatic hyphenation changes only through its own value or a call without
             // parameters, so setting the other three leaves it off.
             EXPECT_FALSE(s.document.settings->autoHyphenation);
             EXPECT_FALSE(s.document.settings->hyphenateCaps);
             EXPECT_EQ(s.document.settings->hyphenationZone, 0.0F);
             EXPECT_EQ(s.document.settings->consecutiveHyphenLimit, 32767U);
         }},
        {.name = "hyphenation without parameters toggles", .text = "one", .id = "layout.hyphenation",
         .paragraphs = {"one"}, .check = [](const Session& s) { EXPECT_TRUE(s.document.settings->autoHyphenation); }},
        {.name = "forty lines a page set the pitch", .text = "one", .prepare = eleven_point_text,
         .id = "layout.documentGrid", .params = json::Value::object({{"type", "lines"}, {"linesPerPage", 40}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             ASSERT_TRUE(s.document.lastSection.docGrid);
             // The text area is 648 pt high, as the 36 lines of 18 pt in the next test show, and
             // 648 / 40 = 16.2.
             EXPECT_FLOAT_EQ(s.document.lastSection.docGrid->linePitch, 16.2F);
             EXPECT_EQ(s.document.lastSection.docGrid->type, doc::DocGridType::Lines);
         }},
        {.name = "forty-two characters a line set the character space", .text = "one", .prepare = eleven_point_text,
         .id = "layout.documentGrid", .params = json::Value::object({{"charsPerLine", 42}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.docGrid->charSpace, 585); }},
        {.name = "page numbers in capital Roman numerals keep their restart", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.pageNumStart = 4; }, .id = "layout.pageNumberFormat",
         .params = json::Value::object({{"format", "upperRoman"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.pageNumFormat, doc::NumFormat::UpperRoman);
             // Only the format was passed, so the restart at 4 has to survive.
             EXPECT_EQ(s.document.lastSection.pageNumStart, 4U);
         }},
        {.name = "a fractional start truncates and a huge one is capped", .text = "one\ntwo", .prepare = two_sections,
         .selection = {0, 0, 1, 0}, .id = "layout.pageNumberFormat",
         .params = json::Value::object({{"start", 250000.5}, {"format", "noSuchFormat"}}), .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // The selection covers both sections, so each gets the capped start of 100000.
             EXPECT_EQ(first_section(s).pageNumStart, 100000U);
             EXPECT_EQ(s.document.lastSection.pageNumStart, 100000U);
             // An unknown format word is not refused here; the format stays decimal while the
             // start in the same call is still applied.
             EXPECT_EQ(s.document.lastSection.pageNumFormat, doc::NumFormat::Decimal);
         }},
        {.name = "a null start continues", .text = "one", .prepare = [](doc::Document& d) { d.lastSection.pageNumStart = 4; },
         .id = "layout.pageNumberFormat", .params = json::Value::object({{"start", json::Value()}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(s.document.lastSection.pageNumStart); }},
        {.name = "text direction without a value walks to the next", .text = "سطر",
         .prepare = [](doc::Document& d) { d.lastSection.textDirection = doc::TextDirection::Up; },
         .id = "layout.textDirection", .paragraphs = {"سطر"},
         .check = [](const Session& s) {
             // Up is the last direction in the cycle, so the next step wraps round to horizontal.
             EXPECT_EQ(s.document.lastSection.textDirection, doc::TextDirection::Horizontal);
         }},
        {.name = "text direction by its OOXML word", .text = "one", .id = "layout.textDirection",
         .params = json::Value::object({{"value", "tbRl"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.textDirection, doc::TextDirection::Down); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// The steps share one session, so the order matters: the grid is read before anything has stored
// one, and the borders are checked on the same last section.
TEST(Page, SetupAndGridAnswers)
{
    auto session = session_new(doc::document_from_plain_text("one"));
    eleven_point_text(session.document);
    // With no record the dialog is asked for and nothing changes.
    ASSERT_TRUE(execute(session, "layout.pageSetup", json::Value::object()).has_value());
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0], json::Value::object({{"open", "pageSetup"}}));

    // Without parameters the command only reports. A pitch of 18 gives 648 / 18 = 36 lines, and
    // 468 / 11 = 42.5 is cut to 42 characters.
    const auto grid = execute(session, "layout.documentGrid", json::Value::object());
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->get("type")->as_string(), "none");
    EXPECT_EQ(grid->get("linePitch")->as_f64(), 18.0);
    EXPECT_EQ(grid->get("linesPerPage")->as_u64(), 36U);
    EXPECT_EQ(grid->get("charsPerLine")->as_u64(), 42U);
    // Asking must not create a grid; the figures above are computed for a section that has none.
    EXPECT_FALSE(session.document.lastSection.docGrid);

    // The answer carries the whole set of hyphenation settings, not just the one that was changed.
    const auto hyphenation = execute(session, "layout.hyphenation", json::Value::object({{"value", true}}));
    ASSERT_TRUE(hyphenation.has_value());
    // Objects keep their members in key order.
    EXPECT_EQ(hyphenation->to_compact(), R"({"caps":true,"limit":0,"value":true,"zone":18.0})");

    // Fifteen explicit columns keep twelve; page border widths come into their range.
    auto borders = json::Value::object({{"top", json::Value::object({{"style", "single"}, {"width", 0.1}, {"space", 40}})}});
    json::Array widths;
    // Twelve columns of 20 with eleven gaps of 2 take 262 pt, well inside the 468 pt text width,
    // so only the number of columns is put to the test.
    for (int i = 0; i < 15; ++i)
        widths.push_back(json::Value::array({20, 2}));
    ASSERT_TRUE(execute(session, "layout.pageSetup",
                        json::Value::object({{"section", json::Value::object({{"columns", json::Value::object({{"widths", widths}})},
                                                                              {"pageBorders", borders}})}}))
                    .has_value());
    const auto& section = session.document.lastSection;
    EXPECT_EQ(section.columns.count, 12U);
    EXPECT_EQ(section.columns.widths.size(), 12U);
    ASSERT_TRUE(section.pageBorders && section.pageBorders->top);
    // The width of 0.1 is raised to the minimum of 0.25, and the space of 40 is lowered to the
    // maximum of 31.
    EXPECT_EQ(section.pageBorders->top->width, 0.25F);
    EXPECT_EQ(section.pageBorders->top->space, 31.0F);
    // Only the top border was given, so the left side stays unset rather than getting a default
    // line.
    EXPECT_FALSE(section.pageBorders->left);
}

}
}
