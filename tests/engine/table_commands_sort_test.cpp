/*
 * Runs the sort, conversion and formula code on small tables built in memory and compares cell
 * texts, paragraphs, the caret or the exact error message. Commands expected to succeed are
 * described as a case and handed to run_command_case, while refused ones go straight to execute so
 * that the error can be read. Formulas need no session: table_formula_eval gets the table, styles,
 * a locale and the position of the formula's cell.
 */
#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

// Numbers come first by value, then texts without regard to case, so apple sorts before Banana. A
// blank cell counts as the smallest text, and NaN is a word, not a number.
TEST(TableSort, NumbersBeforeTextsStableBothWays)
{
    // U+2212 is the Unicode minus sign and must read like a hyphen, which puts -4 before -3. The
    // key of 12% is 12: as 0.12 it would land before 2.5, and as text it would follow the blank
    // cell.
    const Texts column = {{"Head"}, {"10"}, {"9"}, {"apple"}, {"Banana"}, {"2.5"}, {"-3"}, {"\u22124"}, {"12%"},
                          {"NaN"}, {""}};
    auto first_column = [](const Session& s) {
        std::vector<std::string> out;
        for (const auto& row : texts_of(table_in(s)))
            out.push_back(row.empty() ? "<none>" : row[0]);
        return out;
    };
    run_command_case(table_case("ascending with the first row as header", column, in_cell(0, 0), "table.sort",
                                obj({{"header", true}}), [&](const Session& s) {
                                    EXPECT_EQ(first_column(s),
                                              (std::vector<std::string>{"Head", "\u22124", "-3", "2.5", "9", "10",
                                                                        "12%", "", "apple", "Banana", "NaN"}));
                                }));
    // No header parameter is given; the flag on row 0 is enough to hold it in place. All keys
    // differ, so the other rows come out exactly reversed.
    run_command_case(table_case("descending, the header flag keeps the first row", column, in_cell(1, 0),
                                "table.sort", obj({{"descending", true}}),
                                [&](const Session& s) {
                                    EXPECT_EQ(first_column(s),
                                              (std::vector<std::string>{"Head", "NaN", "Banana", "apple", "", "12%",
                                                                        "10", "9", "2.5", "-3", "\u22124"}));
                                },
                                [](doc::Table& t) { t.rows[0].props.header = true; }));
    // Columns count from 0 and the fraction is cut off; rounding 1.9 would give column 2, which
    // these rows lack. Keys 1, 1, 0 bring z to the front and leave x before y.
    run_command_case(table_case("equal keys keep their order; column 1.9 is column 1", {{"x", "1"}, {"y", "1"}, {"z", "0"}},
                                in_cell(0, 0), "table.sort", obj({{"column", 1.9}}), [](const Session& s) {
                                    EXPECT_EQ(texts_of(table_in(s)), (Texts{{"z", "0"}, {"x", "1"}, {"y", "1"}}));
                                }));
    EXPECT_EQ(parse_cell_number("2,5", "de-DE"), 2.5);
    EXPECT_EQ(parse_cell_number("1 234", "fr-FR"), 1234);
    EXPECT_EQ(parse_cell_number("1,234.5", "en-US"), 1234.5);
    // A C library parser such as strtod would accept inf as infinity; here it must not become a
    // number.
    EXPECT_FALSE(parse_cell_number("inf", "en-US"));
}


TEST(TableConversion, TablesAndTextBothWays)
{
    CommandCase to_text = table_case("rows become tab-separated paragraphs", {{"a", "b"}, {"c", "d"}}, in_cell(1, 1),
                                     "table.toText", obj({}), {});
    to_text.paragraphs = {"before", "a\tb", "c\td", "after"};
    // The caret was in the second row but ends at the start of the first new paragraph, which
    // takes over the table's block index 1.
    to_text.after = testing::caret_at(1, 0);
    run_command_case(to_text);

    CommandCase by_paragraph = to_text;
    by_paragraph.name = "every cell a paragraph";
    by_paragraph.params = obj({{"separator", "paragraph"}});
    by_paragraph.paragraphs = {"before", "a", "b", "c", "d", "after"};
    run_command_case(by_paragraph);

    CommandCase from_text;
    from_text.name = "three paragraphs make a 3 x 3 table, pieces trimmed";
    // The longest paragraph has three pieces and sets the column count; shorter rows are filled up
    // with empty cells. With no separator given, tabs split the text.
    from_text.text = "1\n2 \t 3\n4\t5\t6\nend";
    from_text.selection = {0, 0, 2, 1};
    from_text.id = "table.fromText";
    // The new table shows up in this list as one empty string.
    from_text.paragraphs = {"", "end"};
    from_text.check = [](const Session& s) {
        EXPECT_EQ(texts_of(table_in(s, {0})), (Texts{{"1", "", ""}, {"2", "3", ""}, {"4", "5", "6"}}));
        EXPECT_EQ(s.selection, selection_caret(doc::Pos{doc::StoryRef::body(), {0, 0, 0, 0}, 0}));
    };
    run_command_case(from_text);

    // 64 commas cut the text into 65 pieces, two over the limit.
    auto session = session_new(doc::document_from_plain_text(std::string(64, ',')));
    auto wide = execute(session, "table.fromText", obj({{"separator", "comma"}}));
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().message(), "a table can have at most 63 columns");
    // More paragraphs than a table can have rows are refused rather than cut off.
    std::string many;
    // The loop runs 32768 times, one paragraph more than the row limit.
    for (int i = 0; i <= 32767; ++i)
        many += "p\n";
    auto tall = session_new(doc::document_from_plain_text(many));
    tall.selection = Selection{doc::body_pos(0, 0), doc::body_pos(32767, 1)};
    auto refused = execute(tall, "table.fromText", obj({}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "a table can have at most 32767 rows");

    auto mixed = table_session({{"a"}}, Selection{doc::body_pos(0, 0), cell_pos(0, 0)});
    auto across = execute(mixed, "table.fromText", obj({}));
    ASSERT_FALSE(across);
    EXPECT_EQ(across.error().message(), "select paragraphs to convert");
}


struct FormulaCase {
    Texts cells;
    // Zero-based place of the formula's own cell, from which ABOVE and LEFT start.
    std::size_t row;
    std::size_t cell;
    std::string formula;
    std::string expected;  // the result, or the error text
};


TEST(TableFormula, EvaluatesAndRefuses)
{
    // From row 4, SUM(ABOVE) adds 4 and stops at the x, so 1 and 2 stay out. In the Total column
    // it passes over the blank cell, adds 6 and 5 and stops at the heading.
    const Texts column = {{"1"}, {"2"}, {"x"}, {"4"}, {""}};
    // (12) is read as -12 and $1,234 as 1234, hence A3+B3 = 1222. C3 is empty, which a direct
    // reference reports as an error.
    const Texts grid = {{"1", "2", "3"}, {"4", "5", "6"}, {"(12)", "$1,234", ""}};
    // Powers group from the right, 2^(3^2) = 2^9 = 512, and a leading minus binds tighter than a
    // power, (-2)^2 = 4. INT rounds down, and MOD takes the divisor's sign: -7 + 3*3 = 2. IF
    // doesn't report the error in the branch it leaves out. BK is column 63, the last one a table
    // can have, so BL1 isn't a cell.
    const FormulaCase cases[] = {
        {column, 4, 0, "=SUM(ABOVE)", "4"},
        {{{"Total"}, {"5"}, {"6"}, {""}, {""}}, 4, 0, "=SUM(ABOVE)", "11"},
        {grid, 2, 2, "=sum(a1:b2)", "12"},
        {grid, 2, 2, "=A3+B3", "1222"},
        {grid, 1, 2, "=SUM(LEFT)", "9"},
        {grid, 0, 0, "=10/3", "3.33"},
        {grid, 0, 0, "=2*3", "6"},
        {grid, 0, 0, "=2^3^2", "512"},
        {grid, 0, 0, "=-2^2", "4"},
        {grid, 0, 0, "=SIGN(0)", "1"},
        {grid, 0, 0, "=INT(-2.5)", "-3"},
        {grid, 0, 0, "=ROUND(2.5,0)", "3"},
        {grid, 0, 0, "=ROUND(1234.5678,-2)", "1200"},
        {grid, 0, 0, "=IF(1<2, 7, 1/0)", "7"},
        {grid, 0, 0, "=DEFINED(Z9)", "0"},
        {grid, 0, 0, "=MOD(-7,3)", "2"},
        {grid, 0, 0, "=10/3 \\# 0.0", "3.3"},
        {grid, 0, 0, "=1234567.891 \\# #,##0.00", "1,234,567.89"},
        {grid, 0, 0, "=0.25 \\# 0%", "25%"},
        {grid, 0, 0, "=0.5 \\# #.##", ".5"},
        {grid, 0, 0, "=-1234.5 \\# \"$#,##0.00;($#,##0.00)\"", "($1,234.50)"},
        {grid, 0, 0, "=A1:B2", "syntax error: a range or ABOVE/LEFT/RIGHT/BELOW needs a function, such as SUM"},
        {grid, 0, 0, "=A1:B2+1", "syntax error: a range can only be used inside a function"},
        {grid, 0, 0, "=B0", "syntax error: `B0` isn't a cell reference or a function"},
        {grid, 0, 0, "=BL1", "syntax error: `BL1` isn't a cell reference or a function"},
        {grid, 0, 0, "=1<2<3", "syntax error: unexpected text after the formula"},
        {grid, 0, 0, "=1.2.3", "syntax error: `1.2.3` isn't a number"},
        {grid, 0, 0, "=1 & 2", "syntax error: `&` isn't part of a formula"},
        {grid, 0, 0, "=(1", "syntax error: a `(` is missing its `)`"},
        {grid, 0, 0, "=1/0", "division by zero"},
        {grid, 0, 0, "=MOD(5,0)", "division by zero"},
        {grid, 0, 0, "=(-8)^(1/3)", "the result is not a number"},
        {grid, 0, 0, "=SUM()", "syntax error: SUM() needs an argument"},
        {grid, 0, 0, "=TRUE(1)", "TRUE takes no arguments"},
        {grid, 0, 0, "=FOO(1)", "unknown formula function `FOO`"},
        {grid, 0, 0, "=C3", "C3 doesn't hold a number"},
        {grid, 0, 0, "=" + std::string(600, '1'), "syntax error: the formula is longer than 512 characters"},
        {grid, 0, 0, "=" + std::string(33, '(') + "1" + std::string(33, ')'),
         "syntax error: the formula is nested too deeply"},
    };
    const auto styles = doc::empty_style_sheet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.substr(0, 40));
        const auto result = table_formula_eval(make_table(c.cells), styles, "en-US", c.row, c.cell, c.formula);
        EXPECT_EQ(result ? *result : result.error().message(), c.expected);
    }

    // A merged cell inside a range counts once per grid column it covers.
    doc::Table merged = make_table({{"5", ""}, {"", ""}});
    // One cell of span 2 now fills the whole first row, so A1 and B1 both read its 5 and the sum
    // is 10.
    merged.rows[0].cells.resize(1);
    merged.rows[0].cells[0].props.span = 2;
    EXPECT_EQ(*table_formula_eval(merged, styles, std::nullopt, 1, 0, "=SUM(A1:B1)"), "10");

    // Ranges over a large table run out of lookups instead of time.
    Texts large(100, std::vector<std::string>(63, "1"));
    // 17 ranges of 6300 cells ask for 107100 lookups in a formula of just 158 characters, so the
    // length limit can't be what refuses it.
    std::string heavy = "=SUM(A1:BK100";
    for (int i = 0; i < 16; ++i)
        heavy += ",A1:BK100";
    heavy += ")";
    const auto budget = table_formula_eval(make_table(large), styles, std::nullopt, 0, 0, heavy);
    ASSERT_FALSE(budget);
    EXPECT_EQ(budget.error().message(),
              "Formula too complex");
}

}
}
