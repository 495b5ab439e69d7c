/*
 * Builds recipient lists in memory as CSV text or as XLSX and ODS packages, all from one Table of
 * strings. The packages are put together as XML strings and handed to zip_entries, which uses
 * libzip to return the archive as bytes without touching the disk. Both XLSX entry points go
 * through xlsx_parts. XLSX and ODS share is_number to choose between a numeric and a text cell,
 * and pass text cells and sheet names through xml_escape. Nothing is kept between calls.
 */
#include "mailings_fixtures.h"

#include <zip.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace calvera::engine::testing {

namespace {

// The whole text has to be consumed, so "12 rue" is text while "-3.5" and "1e3" are numbers; a
// leading plus or blank also makes it text. What passes holds no character that xml_escape would
// change, so callers write it unescaped.
bool is_number(const std::string& text)
{
    if (text.empty())
        return false;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Turns a zero-based column into letters, counting in base 26 without a zero digit, hence the n -
// 1 in both places. Column 25 gives Z; column 26 starts with n = 27, which yields A, then n = 1
// yields a second A, so AA.
std::string column_letters(std::size_t column)
{
    std::string out;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

// xlsx_parts replaces the {} without checking that it was found, so the placeholder has to stay.
// The sheet's rId1 must match the worksheet relationship in workbook_rels.
constexpr const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="{}" sheetId="1" r:id="rId1"/></sheets></workbook>)";

std::string package_rels()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
           R"(</Relationships>)";
}

// Targets resolve against the workbook's own folder, xl, so they lack the xl/ prefix that
// package_rels needs.
std::string workbook_rels()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
           R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
           R"(</Relationships>)";
}

std::vector<std::uint8_t> xlsx_parts(const Table& table, const std::string& sheet, const std::string* shared_override)
{
    std::map<std::string, std::size_t> index;
    std::vector<std::string> strings;
    std::string rows;
    for (std::size_t r = 0; r < table.size(); ++r) {
        rows += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            const std::string& text = table[r][c];
            // An empty cell is left out, yet c still advances, so {"a", "", "b"} becomes A1 and
            // C1.
            if (text.empty())
                continue;
            const std::string ref = column_letters(c) + std::to_string(r + 1);
            if (is_number(text)) {
                rows += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
                continue;
            }
            // The size before the push is the position the new text will take. For a repeated text
            // emplace changes nothing and returns the first entry, so two cells "Ms" share one
            // index.
            auto [at, added] = index.emplace(text, strings.size());
            if (added)
                strings.push_back(text);
            rows += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(at->second) + "</v></c>";
        }
        rows += "</row>";
    }
    std::string shared = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    // Without xml:space a reader may drop leading and trailing blanks of a cell.
    for (const auto& text : strings)
        shared += "<si><t xml:space=\"preserve\">" + xml_escape(text) + "</t></si>";
    shared += "</sst>";
    std::string workbook = kWorkbook;
    workbook.replace(workbook.find("{}"), 2, xml_escape(sheet));
    return zip_entries({
        {"_rels/.rels", package_rels()},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", workbook_rels()},
        {"xl/sharedStrings.xml", shared_override ? *shared_override : shared},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
             rows + "</sheetData></worksheet>"},
    });
}

}

std::vector<std::uint8_t> zip_entries(const std::vector<ZipEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open_from_source");
    // The archive owns the source once opened and releases it in zip_close. This extra reference
    // keeps the buffer alive for reading the result back, and the zip_source_free below gives it
    // up.
    zip_source_keep(buffer);
    for (const auto& entry : entries) {
        // The final 0 leaves ownership with the entry, and libzip reads the bytes during
        // zip_close. The loop must therefore refer to the caller's entries; a copy per round would
        // be gone by then.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    std::vector<std::uint8_t> out;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// Works character by character, so an ampersand it has written is not escaped again. Apostrophes
// stay as they are, so attribute values need double quotes around them.
std::string xml_escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string csv_of(const Table& table)
{
    std::string out;
    for (const auto& row : table) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += ',';
            const std::string& cell = row[c];
            // Quotes a cell when it holds a comma, quote or newline, and doubles inner quotes:
            // Family "1" becomes "Family ""1""".
            if (cell.find_first_of(",\"\n") == std::string::npos) {
                out += cell;
                continue;
            }
            out += '"';
            for (const char ch : cell)
                out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

std::vector<std::uint8_t> xlsx_of(const Table& table, const std::string& sheet)
{
    return xlsx_parts(table, sheet, nullptr);
}

// Cells keep the indexes computed from the table, numbered by first appearance row by row,
// whatever the given XML contains.
std::vector<std::uint8_t> xlsx_with_shared_strings(const Table& table, const std::string& shared)
{
    return xlsx_parts(table, "Recipients", &shared);
}

std::vector<std::uint8_t> ods_of(const Table& table, const std::vector<std::string>& sheets)
{
    std::string body;
    // Each named sheet gets the same table. ODS cells carry no reference and are placed by order,
    // so empty ones must be written too.
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        body += "<table:table table:name=\"" + xml_escape(sheets[s]) + "\">";
        for (const auto& row : table) {
            body += "<table:table-row>";
            for (const auto& cell : row) {
                if (cell.empty())
                    body += "<table:table-cell/>";
                else if (is_number(cell))
                    body += "<table:table-cell office:value-type=\"float\" office:value=\"" + cell + "\"><text:p>" +
                            cell + "</text:p></table:table-cell>";
                else
                    body += "<table:table-cell office:value-type=\"string\"><text:p>" + xml_escape(cell) +
                            "</text:p></table:table-cell>";
            }
            body += "</table:table-row>";
        }
        // The trailing run of empty rows a spreadsheet program writes.
        body += "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
                "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>";
    }
    const std::string content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)" +
        body + "</office:spreadsheet></office:body></office:document-content>";
    return zip_entries({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

}
