// Workbook tables: the text of stored values, the choice of a sheet and the row store's limits,
// and the XLSX and ODS readers on packages written here.

#include "formats/sheets/sheets.h"

#include "odt_test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::sheets {
namespace {

using odt::testing::zip_entries;

// Packs an XLSX workbook around the given rows. It has three sheets: First holds sheet_xml, Chart
// is a chart sheet, and Second holds the single cell "two". The other arguments are the inner XML
// of the shared strings and styles parts and whatever should stand before the sheet list.
std::vector<std::uint8_t> xlsx(const std::string& sheet_xml, const std::string& shared = "",
                               const std::string& styles = "", const std::string& workbook_extra = "")
{
    const std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://x/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    // The targets are spelled in three ways on purpose: relative to xl/, absolute from the package
    // root, and with a leading ./. Shared strings and styles are named here even when their parts
    // are not added below.
    const std::string workbook_rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://x/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://x/chartsheet" Target="chartsheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://x/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
        R"(<Relationship Id="rId4" Type="http://x/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(<Relationship Id="rId5" Type="http://x/styles" Target="./styles.xml"/></Relationships>)";
    const std::string workbook =
        R"(<workbook xmlns:r="r">)" + workbook_extra +
        R"(<sheets><sheet name="First" r:id="rId1"/><sheet name="Chart" r:id="rId2"/>)"
        R"(<sheet name="Second" r:id="rId3"/></sheets></workbook>)";
    std::vector<odt::testing::PackageEntry> entries = {
        {"_rels/.rels", rels},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", workbook_rels},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet_xml + "</sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml", R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>two</t></is></c></row>)"
                                     "</sheetData></worksheet>"},
    };
    // With an empty argument the part is left out while its relationship stays, which gives a
    // package that names a missing part. A test that wants to read rows has to pass some shared
    // strings.
    if (!shared.empty())
        entries.push_back({"xl/sharedStrings.xml", "<sst>" + shared + "</sst>"});
    if (!styles.empty())
        entries.push_back({"xl/styles.xml", "<styleSheet>" + styles + "</styleSheet>"});
    return zip_entries(entries);
}

// Reads one sheet, the first by default. A failure is recorded with the reader's message and gives
// an empty list, so callers that index the rows should assert their count first.
std::vector<SheetRow> rows_of(const std::vector<std::uint8_t>& bytes, SheetSelector selector = SheetSelector::by_index(0))
{
    auto table = read_spreadsheet_sheet(bytes, selector);
    EXPECT_TRUE(table.has_value()) << (table ? "" : table.error());
    return table ? table->rows : std::vector<SheetRow>{};
}

TEST(SheetCellText, NumbersDatesAndTruth)
{
    // Numbers are shown with up to 15 significant digits: 0.1 + 0.2 loses its rounding tail, and
    // 123456789.123456789 keeps six decimals after its nine leading digits. Very large and very
    // small values switch to an exponent, here at 1e15 and 1e-10, while 0.000001 is still written
    // out.
    const std::pair<double, std::string_view> numbers[] = {
        {3, "3"}, {-2.5, "-2.5"}, {1e15, "1E15"}, {0.1 + 0.2, "0.3"}, {1e-10, "1E-10"},
        {123456789.123456789, "123456789.123457"}, {1234.5, "1234.5"}, {0.000001, "0.000001"},
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(format_plain_number(value), text) << value;
    // The whole part of a serial counts days and the fraction is the time of day, so .5 is noon.
    EXPECT_EQ(format_serial_date(45000.5, DateKind::DateTime, false), "2023-03-15 12:00");
    EXPECT_EQ(format_serial_date(45000.5, DateKind::Date, false), "2023-03-15");
    EXPECT_EQ(format_serial_date(45000.5, DateKind::Time, false), "12:00");
    // 0.999999 of a day is less than a second before midnight and rounds up to it. A time alone
    // wraps to 00:00, and with a date the day moves on too, from serial 0 to serial 1, which is
    // 1900-01-01.
    EXPECT_EQ(format_serial_date(0.999999, DateKind::Time, false), "00:00");
    EXPECT_EQ(format_serial_date(0.999999, DateKind::DateTime, false), "1900-01-01 00:00");
    // The 1900 system counts a 29 February 1900 that never existed. Serial 60 stands for that day
    // and is shown as the 28th; from 61 on the dates are true.
    EXPECT_EQ(format_serial_date(60, DateKind::Date, false), "1900-02-28");
    EXPECT_EQ(format_serial_date(61, DateKind::Date, false), "1900-03-01");
    // The last argument selects the 1904 date system, in which the same serial falls 1462 days
    // later.
    EXPECT_EQ(format_serial_date(45000, DateKind::Date, true), "2027-03-16");
    EXPECT_EQ(format_serial_date(-1, DateKind::Date, false), std::nullopt);
    // 2958465 is 9999-12-31, so this is the first serial past the range.
    EXPECT_EQ(format_serial_date(2'958'466, DateKind::Date, false), std::nullopt);
    // The zone letter is dropped without any conversion. Seconds show only when they aren't zero,
    // fractions of a second are cut, and midnight leaves just the date.
    EXPECT_EQ(format_iso_date_text("2024-03-05T14:30:00Z"), "2024-03-05 14:30");
    EXPECT_EQ(format_iso_date_text("2024-03-05T14:30:15.250"), "2024-03-05 14:30:15");
    EXPECT_EQ(format_iso_date_text("2024-03-05T00:00:00"), "2024-03-05");
    EXPECT_EQ(format_iso_date_text("2024-03"), std::nullopt);
    EXPECT_EQ(format_iso_date_text("2024-13-01"), std::nullopt);
    // The letter m means month or minute depending on its neighbours: alone in "mmm" it makes a
    // date, after h it makes a time. Inside quotes it is literal text, so the format with "m" as a
    // unit stays a number.
    const std::pair<std::string_view, DateKind> codes[] = {
        {"yyyy-mm-dd", DateKind::Date}, {"mmm", DateKind::Date},           {"h:mm AM/PM", DateKind::Time},
        {"[h]:mm:ss", DateKind::Time},  {"d/m/yy h:mm", DateKind::DateTime}, {"0.00%", DateKind::None},
        {"#,##0.00\"m\"", DateKind::None}, {"General", DateKind::None},    {"", DateKind::None},
    };
    for (const auto& [code, kind] : codes)
        EXPECT_EQ(number_format_kind(code), kind) << code;
    EXPECT_EQ(truth_text(" TRUE "), "TRUE");
    EXPECT_EQ(truth_text("1"), "TRUE");
    EXPECT_EQ(truth_text("0"), "FALSE");
    // The cap is 32767 characters, not bytes. Seven of the nine appended letters fit, and each
    // takes two bytes in UTF-8.
    std::string text(32'760, 'x');
    append_capped_text(text, "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9");
    EXPECT_EQ(text.size(), 32'760U + 7 * 2);
}

TEST(SheetTable, SelectionAndRowLimits)
{
    // The names differ only in case. An exact match wins even when it comes later; otherwise the
    // name is trimmed and the first match without regard to case is taken.
    const std::vector<std::string> names{"Sales", "sales"};
    EXPECT_EQ(select_sheet(names, SheetSelector::by_name("sales")), 1U);
    EXPECT_EQ(select_sheet(names, SheetSelector::by_name(" SALES ")), 0U);
    EXPECT_EQ(select_sheet(names, SheetSelector::by_name("x")).error(), "no sheet named \"x\"");
    // Indexes count from zero but the message counts from one, so index 3 is reported as sheet 4.
    EXPECT_EQ(select_sheet(names, SheetSelector::by_index(3)).error(), "the workbook has 2 sheets; there is no sheet 4");
    EXPECT_EQ(select_sheet({}, SheetSelector::by_index(0)).error(), "the workbook has no sheets");

    RowStore store;
    // The last argument is how often the row repeats. Empty cells at the end are cut, and those
    // between values stay to keep the columns in place.
    push_sheet_row(store, {"a", "", "b", "", ""}, 1);
    EXPECT_EQ(store.rows.front(), (SheetRow{"a", "", "b"}));
    // A row with nothing in it is not stored, however often it repeats.
    push_sheet_row(store, {"", ""}, 5);
    EXPECT_EQ(store.rows.size(), 1U);
    // Fills the store directly to just below its limit of 100,000 rows. Of the 500 repeats, only
    // 200 still fit.
    store.rows.resize(99'800, SheetRow{"x"});
    push_sheet_row(store, {"y"}, 500);
    EXPECT_EQ(store.rows.size(), 100'000U);

    // Names are trimmed, and a blank one is named after its position. Duplicates are found without
    // regard to case and numbered, each keeping its own spelling.
    EXPECT_EQ(unique_header_names(std::vector<std::string>{" Name ", "", "name", "Name"}, 4),
              (std::vector<std::string>{"Name", "Column 2", "name 2", "Name 3"}));
    EXPECT_TRUE(is_spreadsheet_extension(".XLSM"));
    EXPECT_FALSE(is_spreadsheet_extension("csv"));
}

TEST(XlsxSheet, CellsOfEveryKind)
{
    // The runs of a rich string are joined, and the phonetic text in rPh is left out. In the last
    // string &amp;lt; must be decoded once, to &lt; and no further.
    const std::string shared = R"(<si><t>zero</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>ルビ</t></rPh></si>)"
                               R"(<si><t>two &amp;lt;</t></si>)";
    // A cell's s attribute is an index into cellXfs, which leads to a number format. Format 14 is
    // normally a built-in date, but the file redefines it as 0.00, and the file's own definition
    // wins. Format 22 isn't defined here and is known as a built-in date with time.
    const std::string styles = R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/><numFmt numFmtId="14" )"
                               R"(formatCode="0.00"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/>)"
                               R"(<xf numFmtId="14"/><xf numFmtId="22"/></cellXfs>)";
    // A1 is followed by C1, so B1 has to be filled with an empty cell. The first cell of row 2 has
    // no reference and takes the next free column, and its shared string index 7 is out of range,
    // which reads as empty. The last row gives A6 twice, and the later value stands.
    const std::string sheet =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c><c r="D1" t="s"><v>2</v></c></row>)"
        R"(<row r="2"><c t="s"><v>7</v></c><c r="B2" s="1"><v>45000</v></c><c r="C2" s="2"><v>45000</v></c>)"
        R"(<c r="D2" s="3"><v>45000.25</v></c><c r="E2" t="b"><v>1</v></c><c r="F2" t="e"><v>#DIV/0!</v></c></row>)"
        R"(<row r="5"><c r="AAA5" t="str"><v> padded </v></c><c r="ALM5"><v>9</v></c></row>)"
        R"(<row><c r="A6" t="d"><v>2024-03-05T10:15:00</v></c><c r="A6"><v>later</v></c></row>)";
    const auto bytes = xlsx(sheet, shared, styles);
    EXPECT_EQ(detect_spreadsheet_format(bytes), SpreadsheetFormat::Xlsx);
    // The chart sheet is not listed, so index 1 below means Second and not Chart.
    EXPECT_EQ(spreadsheet_sheet_names(bytes), (std::vector<std::string>{"First", "Second"}));
    const auto rows = rows_of(bytes);
    // Four rows, not six: rows 3 and 4 are absent from the sheet and nothing is put in their
    // place.
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], (SheetRow{"zero", "", "rich", "two &lt;"}));
    EXPECT_EQ(rows[1], (SheetRow{"", "2023-03-15", "45000", "2023-03-15 06:00", "TRUE", "#DIV/0!"}));
    // AAA is column 26 * 26 + 26 + 1 = 703. ALM is column 676 + 12 * 26 + 13 = 1001, past the
    // limit of 1000, so its 9 is dropped and doesn't widen the row.
    ASSERT_EQ(rows[2].size(), 703U);
    EXPECT_EQ(rows[2][702], " padded ");
    EXPECT_EQ(rows[3], (SheetRow{"later"}));
    EXPECT_EQ(rows_of(bytes, SheetSelector::by_index(1)), (std::vector<SheetRow>{{"two"}}));
}

TEST(XlsxSheet, DateSystemAndHostileParts)
{
    // The shared string is not used by a cell; passing one makes sure that the part exists.
    const auto dated = xlsx(R"(<row><c s="1"><v>45000</v></c></row>)", "<si><t>unused</t></si>",
                            R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)",
                            R"(<workbookPr date1904="true"/>)");
    EXPECT_EQ(rows_of(dated), (std::vector<SheetRow>{{"2027-03-16"}}));
    // A part the workbook's relationships name but the package lacks is the reader's message.
    EXPECT_EQ(read_spreadsheet_sheet(xlsx("<row/>"), SheetSelector::by_index(0)).error(),
              "xl/sharedStrings.xml is missing");

    // Nested entities in the shared strings: the walk stops at the declarations, nothing expands.
    std::string laughs = R"(<!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa">)";
    for (char level = 'b'; level <= 'j'; ++level)
        laughs += "<!ENTITY " + std::string(1, level) + " \"" + std::string(10, ' ') + "\">";
    const auto hostile = zip_entries({
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" id="r1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="s.xml"/></Relationships>)"},
        {"xl/sharedStrings.xml", laughs + R"(]><sst><si><t>&j;</t></si></sst>)"},
        {"xl/s.xml", R"(<worksheet><sheetData><row><c t="s"><v>0</v></c><c><v>1</v></c></row></sheetData></worksheet>)"},
    });
    // The shared string comes out empty, but the row and its plain number are still read.
    EXPECT_EQ(rows_of(hostile), (std::vector<SheetRow>{{"", "1"}}));

    // A proper zip package, but with the parts of a text document.
    EXPECT_EQ(read_spreadsheet_sheet(zip_entries({{"word/document.xml", "<w/>"}}), SheetSelector::by_index(0)).error(),
              "not an Excel or OpenDocument spreadsheet");
    // Starts with the zip letters but isn't an archive. Detection just finds no format, while
    // reading the names reports an error.
    EXPECT_EQ(detect_spreadsheet_format(std::vector<std::uint8_t>{'P', 'K', 1, 2}), std::nullopt);
    EXPECT_TRUE(spreadsheet_sheet_names(std::vector<std::uint8_t>{'P', 'K', 1, 2}).error().starts_with(
        "not a valid spreadsheet package ("));
}

// Wraps table markup in the smallest ODS package: the mimetype entry first, then the content. The
// namespace prefixes are bound to short made-up names, so the reader must not insist on the
// official ones.
std::vector<std::uint8_t> ods(const std::string& tables)
{
    return zip_entries({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                        {"content.xml", "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" "
                                        "xmlns:text=\"x\"><office:body><office:spreadsheet>" +
                                            tables + "</office:spreadsheet></office:body></office:document-content>"}});
}

TEST(OdsSheet, RepeatsCoveredCellsAndValues)
{
    // The typed value wins over the displayed text: 1234.5 instead of "1,234.50". The time of 3.6
    // seconds rounds to 4. A covered cell holds its column but loses its text. The million repeats
    // of a blank row store nothing, so the next row follows directly. In the last cell, text:s
    // stands for two spaces, paragraphs are joined by a newline, and the annotation and the inner
    // table are left out.
    const std::string first =
        R"(<table:table table:name="One"><table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="3"/><table:table-cell><text:p>b</text:p></table:table-cell>)"
        R"(</table:table-row><table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" )"
        R"(office:value="1234.5"><text:p>1,234.50</text:p></table:table-cell><table:table-cell office:value-type="time" )"
        R"(office:time-value="PT01H02M03.6S"><text:p>x</text:p></table:table-cell><table:table-cell )"
        R"(office:value-type="date" office:date-value="2024-03-05T10:15:00"/><table:covered-table-cell><text:p>hid)"
        R"(</text:p></table:covered-table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"/>)"
        R"(</table:table-row><table:table-row table:number-rows-repeated="1048576"><table:table-cell/></table:table-row>)"
        R"(<table:table-row><table:table-cell><text:p>p1<text:s text:c="2"/>x</text:p><office:annotation><text:p>note)"
        R"(</text:p></office:annotation><text:p>p2</text:p><table:table><table:table-row><table:table-cell><text:p>in)"
        R"(</text:p></table:table-cell></table:table-row></table:table></table:table-cell></table:table-row></table:table>)";
    const std::string second = R"(<table:table><table:table-row><table:table-cell table:number-columns-repeated="2000">)"
                               R"(<text:p>x</text:p></table:table-cell></table:table-row></table:table>)";
    // Tables without a name are called after their position, and an empty one still counts. They
    // can be selected by that name, as Sheet3 is below.
    const auto bytes = ods(first + "<table:table/>" + second);
    EXPECT_EQ(detect_spreadsheet_format(bytes), SpreadsheetFormat::Ods);
    EXPECT_EQ(spreadsheet_sheet_names(bytes), (std::vector<std::string>{"One", "Sheet2", "Sheet3"}));
    const auto rows = rows_of(bytes);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], (SheetRow{"a", "", "", "", "b"}));
    EXPECT_EQ(rows[1], (SheetRow{"1234.5", "01:02:04", "2024-03-05 10:15", "", "TRUE"}));
    EXPECT_EQ(rows[2], rows[1]);
    EXPECT_EQ(rows[3], (SheetRow{"p1  x\np2"}));
    const auto wide = rows_of(bytes, SheetSelector::by_name("Sheet3"));
    ASSERT_EQ(wide.size(), 1U);
    // The cell repeats 2000 times but a row ends at 1000 columns.
    EXPECT_EQ(wide[0].size(), 1000U);
    EXPECT_EQ(read_spreadsheet_sheet(ods(""), SheetSelector::by_index(0)).error(), "the spreadsheet has no sheets");
}

}
}
