// The XLS reader on workbooks whose BIFF8 records are written here, record by record, into a
// compound file: shared strings across CONTINUE records, RK numbers, dates by custom formats,
// formulas with text results, error and truth values, and the refusals.

#include "formats/sheets/sheets.h"

#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace calvera::formats::sheets {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits, low byte first, as BIFF stores them; higher bits are dropped without
// notice, so callers keep values within 0xFFFF.
void put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Copies the double's bits through memcpy, since reading them through a cast pointer would break
// the aliasing rule, then writes the low half first.
void put_f64(Bytes& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, static_cast<std::uint32_t>(bits));
    put32(out, static_cast<std::uint32_t>(bits >> 32));
}

// Frames the data as a BIFF record: type, length, payload. The length field has 16 bits and
// nothing is split here, so data too long for one record must be divided by the caller, as
// workbook() does with the shared strings.
void record(Bytes& stream, unsigned type, const Bytes& data)
{
    put16(stream, type);
    put16(stream, static_cast<unsigned>(data.size()));
    stream.insert(stream.end(), data.begin(), data.end());
}

Bytes bof(unsigned version, unsigned kind)
{
    Bytes data;
    put16(data, version);
    put16(data, kind);
    data.resize(16, 0);
    return data;
}

// An XLUnicodeString of 8-bit characters.
Bytes short_string(const std::string& text)
{
    Bytes data;
    put16(data, static_cast<unsigned>(text.size()));
    // Flag byte zero means one byte per character, which also makes the byte count written above
    // the character count.
    data.push_back(0);
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

// The six bytes that open a cell record: row, column and the index of an XF record, counted in the
// order in which workbook() writes them.
Bytes cell(unsigned row, unsigned column, unsigned xf)
{
    Bytes data;
    put16(data, row);
    put16(data, column);
    put16(data, xf);
    return data;
}

Bytes compound_file(const Bytes& stream, const char* name = "Workbook")
{
    gsf_init();
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(root, name, FALSE);
    gsf_output_write(child, stream.size(), stream.data());
    // The child must be closed before its container, and the container before the sink is read,
    // because closing the container completes the compound file.
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    // The bytes belong to the sink, so they are copied out before the last reference to it goes.
    Bytes out(bytes, bytes + gsf_output_size(sink));
    g_object_unref(sink);
    return out;
}

// The globals: a 1904 date system, a custom date format, two worksheets around a chart sheet, and
// shared strings whose second one continues in 16-bit characters after a CONTINUE record.
Bytes workbook(bool date1904 = false, bool password = false)
{
    Bytes globals;
    record(globals, 0x0809, bof(0x0600, 0x0005));
    if (password)
        record(globals, 0x002F, Bytes(6, 0));
    Bytes mode;
    put16(mode, date1904 ? 1 : 0);
    record(globals, 0x0022, mode);
    Bytes format;
    put16(format, 164);
    const Bytes code = short_string("yyyy-mm-dd");
    format.insert(format.end(), code.begin(), code.end());
    record(globals, 0x041E, format);
    // Cells name these by position: 0 has the general format, 1 the custom date format 164 written
    // above, 2 the built-in date format 14.
    for (const unsigned id : {0u, 164u, 14u}) {
        Bytes xf;
        put16(xf, 0);
        put16(xf, id);
        xf.resize(20, 0);
        record(globals, 0x00E0, xf);
    }
    std::vector<std::size_t> sheet_offsets;
    const auto boundsheet = [&](const std::string& name, std::uint8_t type) {
        Bytes data;
        // Remembers where the four-byte offset field will lie, behind the record's four-byte
        // header. The sheet's position isn't known yet, so zero is written and patched at the end.
        sheet_offsets.push_back(globals.size() + 4);
        put32(data, 0);
        data.push_back(0);
        data.push_back(type);
        data.push_back(static_cast<std::uint8_t>(name.size()));
        data.push_back(0);
        data.insert(data.end(), name.begin(), name.end());
        record(globals, 0x0085, data);
    };
    boundsheet("People", 0);
    boundsheet("Chart", 2);
    boundsheet("Hidden", 0);
    Bytes sst;
    put32(sst, 3);
    put32(sst, 3);
    const Bytes first = short_string("alpha");
    sst.insert(sst.end(), first.begin(), first.end());
    // The string claims six characters but this record holds only three, so the reader must take
    // the other three from the CONTINUE record, whose first byte gives a new character width.
    put16(sst, 6);
    sst.push_back(0);
    sst.insert(sst.end(), {'c', 'a', 'f'});
    record(globals, 0x00FC, sst);
    Bytes rest;
    rest.push_back(1);  // the rest of the string in 16-bit characters
    for (const char16_t c : std::u16string(u"\u00e9 \u0628"))
        put16(rest, c);
    const Bytes third = short_string("third");
    rest.insert(rest.end(), third.begin(), third.end());
    record(globals, 0x003C, rest);
    record(globals, 0x000A, {});

    Bytes sheet;
    const std::size_t people = globals.size();
    record(sheet, 0x0809, bof(0x0600, 0x0010));
    Bytes labelsst = cell(0, 0, 0);
    put32(labelsst, 0);
    record(sheet, 0x00FD, labelsst);
    labelsst = cell(0, 3, 0);
    put32(labelsst, 1);
    record(sheet, 0x00FD, labelsst);
    labelsst = cell(0, 4, 0);
    put32(labelsst, 9);  // past the table: no cell
    record(sheet, 0x00FD, labelsst);
    Bytes rk = cell(1, 0, 0);
    put32(rk, 6);  // the integer 1
    record(sheet, 0x027E, rk);
    Bytes mulrk = cell(1, 1, 0);
    // cell() wrote an XF index too, but in this record each value brings its own, so only the row
    // and first column are kept.
    mulrk.resize(4);
    put16(mulrk, 0);
    // Bit 0 divides by 100, bit 1 marks an integer, and the value starts at bit 2: 7 is 1 with
    // both bits set, hence 0.01, while the 6 above is plain 1.
    put32(mulrk, 7);  // 1 / 100
    put16(mulrk, 1);
    put32(mulrk, (45000u << 2) | 2);
    put16(mulrk, 2);
    rk.clear();
    put32(rk, 0);
    mulrk.insert(mulrk.end(), rk.begin(), rk.end());
    put16(mulrk, 2);  // the last column
    record(sheet, 0x00BD, mulrk);
    Bytes number = cell(2, 0, 0);
    put_f64(number, 1234.5);
    record(sheet, 0x0203, number);
    Bytes error = cell(2, 1, 0);
    error.push_back(0x07);
    error.push_back(1);
    record(sheet, 0x0205, error);
    Bytes truth = cell(2, 2, 0);
    truth.push_back(1);
    truth.push_back(0);
    record(sheet, 0x0205, truth);
    Bytes formula = cell(3, 0, 0);
    // A result whose last two bytes are 0xFF is no number, and a first byte of zero says that the
    // text follows in a STRING record, which therefore has to come next.
    formula.insert(formula.end(), {0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
    formula.resize(20, 0);
    record(sheet, 0x0006, formula);
    record(sheet, 0x0207, short_string("from formula"));
    Bytes label = cell(9, 1, 0);
    const Bytes text = short_string("label");
    label.insert(label.end(), text.begin(), text.end());
    record(sheet, 0x0204, label);
    // Column 1000 lies past the 256 columns of a BIFF8 sheet; the test expects the row to end at
    // its label.
    Bytes far = cell(9, 1000, 0);
    far.insert(far.end(), text.begin(), text.end());
    record(sheet, 0x0204, far);
    record(sheet, 0x000A, {});

    const std::size_t hidden = globals.size() + sheet.size();
    record(sheet, 0x0809, bof(0x0600, 0x0010));
    record(sheet, 0x0204, [&] {
        Bytes data = cell(0, 0, 0);
        const Bytes s = short_string("second");
        data.insert(data.end(), s.begin(), s.end());
        return data;
    }());
    record(sheet, 0x000A, {});

    Bytes stream = globals;
    // Fills in the offsets now that the lengths are known, low byte first. The chart's entry,
    // index 1, keeps its zero.
    for (const auto& [at, offset] : {std::pair{sheet_offsets[0], people}, std::pair{sheet_offsets[2], hidden}})
        for (int i = 0; i < 4; ++i)
            stream[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    stream.insert(stream.end(), sheet.begin(), sheet.end());
    return stream;
}

TEST(XlsSheet, RecordsOfEveryKind)
{
    const Bytes file = compound_file(workbook());
    EXPECT_EQ(detect_spreadsheet_format(file), SpreadsheetFormat::Xls);
    EXPECT_EQ(spreadsheet_sheet_names(file), (std::vector<std::string>{"People", "Hidden"}));
    const auto table = read_spreadsheet_sheet(file, SheetSelector::by_index(0));
    ASSERT_TRUE(table.has_value()) << table.error();
    // Rows 4 to 8 hold no cells and get no entry, so sheet row 9 is the fifth row of the table.
    ASSERT_EQ(table->rows.size(), 5U);
    EXPECT_EQ(table->rows[0], (SheetRow{"alpha", "", "", "caf\u00e9 \u0628"}));
    EXPECT_EQ(table->rows[1], (SheetRow{"1", "0.01", "2023-03-15", "1899-12-31"}));
    EXPECT_EQ(table->rows[2], (SheetRow{"1234.5", "#DIV/0!", "TRUE"}));
    EXPECT_EQ(table->rows[3], (SheetRow{"from formula"}));
    EXPECT_EQ(table->rows[4], (SheetRow{"", "label"}));
    const auto hidden = read_spreadsheet_sheet(file, SheetSelector::by_name("hidden"));
    ASSERT_TRUE(hidden.has_value()) << hidden.error();
    EXPECT_EQ(hidden->rows, (std::vector<SheetRow>{{"second"}}));

    const auto dated = read_spreadsheet_sheet(compound_file(workbook(true)), SheetSelector::by_index(0));
    ASSERT_TRUE(dated.has_value());
    // The same serial 45000, counted in the 1904 system, falls 1462 days after 2023-03-15.
    EXPECT_EQ(dated->rows[1][2], "2027-03-16");
}

TEST(XlsSheet, Refusals)
{
    // Gives the error text, or a marker that no expectation below matches when the file is read
    // after all.
    const auto message = [](const Bytes& file) {
        const auto table = read_spreadsheet_sheet(file, SheetSelector::by_index(0));
        return table ? std::string("(read)") : table.error();
    };
    EXPECT_EQ(message(compound_file(workbook(false, true))),
              "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select it "
              "again");
    EXPECT_EQ(message(compound_file(workbook(), "Book")),
              "this is an Excel 5.0/95 workbook, which isn't supported; save it as .xlsx (Excel Workbook) and select "
              "it again");
    EXPECT_EQ(message(compound_file(workbook(), "Other")), "not an Excel workbook (no Workbook stream)");
    Bytes biff5;
    record(biff5, 0x0809, bof(0x0500, 0x0005));
    EXPECT_EQ(message(compound_file(biff5)),
              "this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it again");
    EXPECT_EQ(message(compound_file(Bytes{1, 2, 3, 4})), "not an Excel 97\u20132003 workbook (no BIFF8 BOF record)");
    Bytes broken = compound_file(workbook());
    // Cuts the file shortly behind its 512-byte header, so the header still refers to sectors that
    // are gone.
    broken.resize(600);
    EXPECT_TRUE(message(broken).starts_with("not a valid Excel 97\u20132003 workbook (")) << message(broken);
    EXPECT_FALSE(detect_spreadsheet_format(Bytes{0xD0, 0xCF, 0x11}).has_value());
}

}
}
