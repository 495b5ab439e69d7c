/*
 * Checks which page layout parameters are refused and with what message, and how accepted column
 * and break parameters end up in the section properties. Refusals run against small documents,
 * with a new session for each table row. The column and break rows go through the shared command
 * runner, which takes the text, selection and parameters and then applies the row's own check.
 * Where a break or a forward change splits the document, the earlier section is read from
 * paragraph 0 and the later one from the document's last section.
 */
#include "engine/cmd/page/page.h"

#include "page_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace page_fixtures;

// The messages are compared as given, so changing the wording of a refusal means changing this
// table too.
TEST(Page, Refusals)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    // Several values sit close to a limit or a valid word. "Normal" fails only for its capital, as
    // the lower-case preset is known further down. A column of 17.9 pt is just under the 0.25 inch
    // minimum, which is 18 pt. Two columns of 300 pt pass that minimum but add up to 600 pt, more
    // than the 468 pt of text width. A start given as the string "3" is refused like a negative
    // number.
    const Case cases[] = {
        {"layout.margins", json::Value::object({{"preset", "Normal"}}), "bad parameters: unknown preset `Normal`"},
        {"layout.margins", json::Value::object({{"left", 300}, {"right", 300}}),
         "bad parameters: margins leave no room for text"},
        {"layout.size", json::Value::object({{"name", "A9"}}), "bad parameters: unknown paper `A9`"},
        {"layout.size", json::Value::object({{"height", 300}}), "bad parameters: `width` (number) is required"},
        {"layout.size", json::Value::object({{"width", 100}, {"height", 100}}),
         "bad parameters: The margins don't fit on a page this size; make the margins smaller first."},
        {"layout.textDirection", json::Value::object({{"value", "sideways"}}),
         "bad parameters: unknown text direction `sideways`"},
        {"layout.columns", json::Value::object({{"count", 0}}), "bad parameters: columns must be 1–12"},
        {"layout.columns", json::Value::object({{"widths", json::Value::array({json::Value::array({17.9, 0}), json::Value::array({100})})}}),
         "bad parameters: each column must be at least 0.25\" wide, with 0–300 pt after it"},
        {"layout.columns", json::Value::object({{"widths", json::Value::array({json::Value::array({300, 0}), json::Value::array({300})})}}),
         "bad parameters: the columns (600 pt) are wider than the text (468 pt)"},
        {"layout.columns", json::Value::object({{"widths", json::Value::array({"wide"})}}),
         "bad parameters: widths: [[width, space after], …] in points, 1–12 columns"},
        {"layout.columns", json::Value::object({{"apply", "later"}}),
         "bad parameters: unknown apply `later` (section, document or forward)"},
        {"layout.break", json::Value::object({{"kind", "sectionish"}}), "bad parameters: unknown break `sectionish`"},
        {"layout.lineNumbers", json::Value::object({{"value", "everyOther"}}), "bad parameters: unknown value `everyOther`"},
        {"layout.documentGrid", json::Value::object({{"type", "grid"}}), "bad parameters: unknown grid type `grid`"},
        {"layout.pageNumberFormat", json::Value::object({{"start", -1}}),
         "bad parameters: `start` must be a nonnegative number or null (Continue)"},
        {"layout.pageNumberFormat", json::Value::object({{"start", "3"}}),
         "bad parameters: `start` must be a nonnegative number or null (Continue)"},
        {"layout.pageSetup", json::Value::object({{"section", json::Value::object({{"pageW", 1}})}}),
         "bad parameters: margins leave no room for text"},
    };
    for (const auto& c : cases) {
        // A new session for each row keeps one command's effects away from the next.
        auto session = session_new(doc::document_from_plain_text("one"));
        testing::expect_refused(session, c.id, c.params, c.message);
    }
    // Negative margins count as 0 before the check, so they never buy room.
    auto session = session_new(doc::document_from_plain_text("one"));
    ASSERT_TRUE(execute(session, "layout.margins", json::Value::object({{"left", -400}, {"right", 500}})).has_value());
    // The stored margin is the clamped 0, not the -400 that was passed in.
    EXPECT_EQ(session.document.lastSection.marginLeft, 0.0F);
    // Every touched section is checked against its own page.
    auto narrow = doc::document_from_plain_text("one\ntwo");
    doc::SectionProps small;
    small.pageW = 150;
    // Margins of 10 on a page 150 wide leave 130 for text, so this section is valid until the
    // preset brings its own margins.
    small.marginLeft = small.marginRight = 10;
    doc::make_block_mut(narrow.body[0]).paragraph()->edit().section() = small;
    auto two = session_new(std::move(narrow));
    // The selection reaches from paragraph 0 into paragraph 1 and so touches both sections. One
    // section that cannot take the margins is enough to refuse the whole command.
    two.selection = testing::body_selection({0, 0, 1, 0});
    testing::expect_refused(two, "layout.margins", json::Value::object({{"preset", "normal"}}),
                            "bad parameters: margins leave no room for text");
}

// Count and spacing are brought into range here rather than refused, unlike the count of 0 in the
// refusals. A break without a kind puts a form feed inside the paragraph, while a section break
// splits the paragraph in two. The split falls at the start of the selected text whichever way the
// selection runs: offsets 12 and 6 in "first second" become 6 and 0 in the new paragraph.
TEST(Page, ColumnsAndBreaks)
{
    const CommandCase cases[] = {
        {.name = "a fractional count is truncated", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"count", 2.9}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.columns.count, 2U); }},
        {.name = "a negative count counts as none, so a preset gives two", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"count", -3}, {"preset", "left"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& columns = s.document.lastSection.columns;
             EXPECT_EQ(columns.count, 2U);
             // The size has to be asserted before the entries are read, or a short list would be
             // indexed past its end.
             ASSERT_EQ(columns.widths.size(), 2U);
             // Text width 468 less the 36 gap: a third, then two thirds.
             EXPECT_FLOAT_EQ(columns.widths[0].first, 144.0F);
             // Each entry pairs a width with the space after it, so the gap belongs to the first
             // column: 144 + 36 + 288 = 468.
             EXPECT_FLOAT_EQ(columns.widths[0].second, 36.0F);
             EXPECT_FLOAT_EQ(columns.widths[1].first, 288.0F);
         }},
        {.name = "one explicit width is one plain column with the given space", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"widths", json::Value::array({json::Value::array({200})})}, {"space", 999}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& columns = s.document.lastSection.columns;
             EXPECT_EQ(columns.count, 1U);
             // A single column stores no list of widths, so the 200 that was passed in is not kept
             // there.
             EXPECT_TRUE(columns.widths.empty());
             // The space of 999 is capped at 300, the same upper limit the refusal message gives
             // for the space after a column.
             EXPECT_EQ(columns.space, 300.0F);
         }},
        {.name = "the last column's space is ignored", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"widths", json::Value::array({json::Value::array({100, 20}),
                                                                        json::Value::array({100, 500})})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& columns = s.document.lastSection.columns;
             EXPECT_EQ(columns.count, 2U);
             // The general spacing is taken from the first column's 20.
             EXPECT_EQ(columns.space, 20.0F);
             // The 500 after the last column is over the 300 limit, yet it is not refused, because
             // nothing follows that column; it is stored as 0.
             EXPECT_EQ(columns.widths[1].second, 0.0F);
         }},
        {.name = "null widths are no widths, and a negative space is 0", .text = "one", .id = "layout.columns",
         .params = json::Value::object({{"widths", json::Value()}, {"space", -4}, {"count", 3}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.columns.count, 3U);
             EXPECT_EQ(s.document.lastSection.columns.space, 0.0F);
         }},
        {.name = "columns from here on start a continuous section", .text = "one two", .selection = caret_at(0, 4),
         .id = "layout.columns", .params = json::Value::object({{"count", 2}, {"apply", "forward"}}),
         .paragraphs = {"one ", "two"},
         .check = [](const Session& s) {
             // Text before the caret keeps its single column. Only the section that starts at
             // "two" gets two columns, and it starts on the same page because it is continuous.
             EXPECT_EQ(first_section(s).columns.count, 1U);
             EXPECT_EQ(s.document.lastSection.columns.count, 2U);
             EXPECT_EQ(s.document.lastSection.start, doc::SectionStart::Continuous);
         }},
        {.name = "no kind is a page break", .text = "ab", .selection = caret_at(0, 1), .id = "layout.break",
         .paragraphs = {"a\fb"}},
        {.name = "an odd-page section break splits the paragraph", .text = "first second",
         .selection = {0, 6, 0, 12}, .id = "layout.break", .params = json::Value::object({{"kind", "oddPage"}}),
         .paragraphs = {"first ", "second"}, .after = testing::BodyRange{1, 0, 1, 6},
         .check = [](const Session& s) {
             // A section's start says how that section itself begins, so the odd-page kind goes on
             // the later section and the first keeps its own.
             EXPECT_EQ(first_section(s).start, doc::SectionStart::NextPage);
             EXPECT_EQ(s.document.lastSection.start, doc::SectionStart::OddPage);
         }},
        {.name = "a backwards selection stays backwards", .text = "first second", .selection = {0, 12, 0, 6},
         .id = "layout.break", .params = json::Value::object({{"kind", "continuous"}}),
         .paragraphs = {"first ", "second"}, .after = testing::BodyRange{1, 6, 1, 0}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
