// The entry points: which workbook format the bytes hold, its sheet names, one sheet's table, and
// field names from a header row; with the choice of a sheet and the row store's limits.

#include "formats/sheets/sheets_internal.h"

#include "base/utf8.h"

#include <algorithm>

namespace calvera::formats::sheets {

namespace {

// Routes workbook bytes to the right reader and shapes what comes back. Bytes with the compound
// signature go straight to the XLS functions; others are opened as a ZIP package, and package_kind
// tells XLSX from ODS by the parts inside. Reading a sheet first gathers the names, then lets
// select_sheet turn the selector into a position, and then reads the rows at that position.
// push_sheet_row enforces the row and cell limits, and unique_header_names works on its own.
constexpr std::string_view kNotSpreadsheet = "not an Excel or OpenDocument spreadsheet";
constexpr std::string_view kOdsType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::array<std::uint8_t, 8> kCompoundSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The length test comes first, so a short input is not read past its end.
bool has_compound_signature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kCompoundSignature.size() &&
           std::equal(kCompoundSignature.begin(), kCompoundSignature.end(), bytes.begin());
}

// XLSX is tried first. A readable "mimetype" then decides alone; without one, "content.xml" is
// enough unless "word/document.xml" marks a text document. Reading the part counts towards the
// package's byte total.
std::optional<SpreadsheetFormat> package_kind(SpreadsheetPackage& package)
{
    if (find_workbook_part(package))
        return SpreadsheetFormat::Xlsx;
    if (!package.has_entry("content.xml"))
        return std::nullopt;
    if (auto mimetype = package.read_part("mimetype")) {
        // A prefix test, so longer types such as the spreadsheet template also pass.
        if (base::trim_whitespace(*mimetype).starts_with(kOdsType))
            return SpreadsheetFormat::Ods;
        return std::nullopt;
    }
    if (package.has_entry("word/document.xml"))
        return std::nullopt;
    return SpreadsheetFormat::Ods;
}

}

bool is_spreadsheet_extension(std::string_view extension)
{
    while (extension.starts_with('.'))
        extension.remove_prefix(1);
    if (extension.empty())
        return false;
    const std::string lower = base::to_ascii_lower(extension);
    return lower == "xls" || lower == "ods" || lower == "xlsx" || lower == "xlsm";
}

// Asks is_xls_workbook rather than testing the signature alone, so a compound file that it turns
// down is not reported as XLS. The two letters spare other input the cost of opening an archive.
std::optional<SpreadsheetFormat> detect_spreadsheet_format(std::span<const std::uint8_t> bytes)
{
    if (is_xls_workbook(bytes))
        return SpreadsheetFormat::Xls;
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != 'K')
        return std::nullopt;
    auto package = SpreadsheetPackage::open(bytes);
    if (!package)
        return std::nullopt;
    return package_kind(*package);
}

SheetResult<std::vector<std::string>> spreadsheet_sheet_names(std::span<const std::uint8_t> bytes)
{
    if (has_compound_signature(bytes))
        return xls_sheet_names(bytes);
    auto package = SpreadsheetPackage::open(bytes);
    if (!package)
        return tl::make_unexpected(package.error());
    const auto kind = package_kind(*package);
    // An empty kind equals neither format, so it falls through to the final error.
    if (kind == SpreadsheetFormat::Xlsx) {
        auto info = read_workbook_info(*package);
        if (!info)
            return tl::make_unexpected(info.error());
        std::vector<std::string> names;
        for (auto& sheet : info->sheets)
            names.push_back(std::move(sheet.name));
        return names;
    }
    if (kind == SpreadsheetFormat::Ods) {
        auto content = package->read_part("content.xml");
        if (!content)
            return tl::make_unexpected(content.error());
        // Without a position no table is chosen, so the walk collects names and builds no rows.
        auto read = read_ods_content(*content, std::nullopt);
        if (!read)
            return tl::make_unexpected(read.error());
        return std::move(read->names);
    }
    return tl::make_unexpected(std::string(kNotSpreadsheet));
}

SheetResult<SheetTable> read_spreadsheet_sheet(std::span<const std::uint8_t> bytes, const SheetSelector& selector)
{
    if (has_compound_signature(bytes))
        return read_xls_sheet(bytes, selector);
    auto package = SpreadsheetPackage::open(bytes);
    if (!package)
        return tl::make_unexpected(package.error());
    const auto kind = package_kind(*package);
    SheetTable table;
    if (kind == SpreadsheetFormat::Xlsx) {
        auto info = read_workbook_info(*package);
        if (!info)
            return tl::make_unexpected(info.error());
        for (const auto& sheet : info->sheets)
            table.sheet_names.push_back(sheet.name);
        // The names were copied in the order of info->sheets, so the chosen position is valid for
        // both lists.
        const auto chosen = select_sheet(table.sheet_names, selector);
        if (!chosen)
            return tl::make_unexpected(chosen.error());
        auto rows = read_xlsx_sheet(*package, info->sheets[*chosen].part);
        if (!rows)
            return tl::make_unexpected(rows.error());
        table.rows = std::move(*rows);
        return table;
    }
    if (kind == SpreadsheetFormat::Ods) {
        auto content = package->read_part("content.xml");
        if (!content)
            return tl::make_unexpected(content.error());
        // The content is unpacked once but walked twice: the selector can be resolved only when
        // the names are known, and the second walk then stores rows for that table alone. Both
        // walks number tables alike, so the position carries over.
        auto names = read_ods_content(*content, std::nullopt);
        if (!names)
            return tl::make_unexpected(names.error());
        const auto chosen = select_sheet(names->names, selector);
        if (!chosen)
            return tl::make_unexpected(chosen.error());
        auto read = read_ods_content(*content, *chosen);
        if (!read)
            return tl::make_unexpected(read.error());
        table.sheet_names = std::move(names->names);
        table.rows = std::move(read->rows);
        return table;
    }
    return tl::make_unexpected(std::string(kNotSpreadsheet));
}

// Cells beyond count are ignored and missing ones count as empty. "Id", "id" and "" give "Id", "id
// 2" and "Column 3".
std::vector<std::string> unique_header_names(std::span<const std::string> cells, std::size_t count)
{
    std::vector<std::string> out;
    out.reserve(count);
    const auto taken = [&](std::string_view candidate) {
        return std::any_of(out.begin(), out.end(),
                           [&](const std::string& name) { return base::equals_ignore_ascii_case(name, candidate); });
    };
    for (std::size_t k = 1; k <= count; ++k) {
        std::string base_name =
            k <= cells.size() ? std::string(base::trim_whitespace(cells[k - 1])) : std::string();
        if (base_name.empty())
            base_name = "Column " + std::to_string(k);
        std::string candidate = base_name;
        // Each numbered candidate is tested too, since a cell may already hold such a name: "A",
        // "A 2", "A" ends with "A 3".
        for (std::size_t j = 2; taken(candidate); ++j)
            candidate = base_name + " " + std::to_string(j);
        out.push_back(std::move(candidate));
    }
    return out;
}

SheetResult<std::size_t> select_sheet(std::span<const std::string> names, const SheetSelector& selector)
{
    if (names.empty())
        return tl::make_unexpected(std::string("the workbook has no sheets"));
    if (selector.kind == SheetSelector::Kind::Name) {
        // The exact pass covers all names before the loose one starts. With sheets "data" and
        // "Data", the selector "Data" finds the second, while " DATA " finds the first.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == selector.name)
                return i;
        const std::string_view trimmed = base::trim_whitespace(selector.name);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (base::equals_ignore_ascii_case(names[i], trimmed))
                return i;
        return tl::make_unexpected("no sheet named \"" + selector.name + "\"");
    }
    if (selector.index < names.size())
        return selector.index;
    // Positions start at 0 but the message counts from 1: index 3 in a workbook of three sheets
    // reports no sheet 4.
    return tl::make_unexpected("the workbook has " + std::to_string(names.size()) + " sheets; there is no sheet " +
                               std::to_string(selector.index + 1));
}

// Blank rows are dropped, so a position in the store is not the row number in the sheet.
void push_sheet_row(RowStore& store, SheetRow row, std::size_t repeat)
{
    while (!row.empty() && row.back().empty())
        row.pop_back();
    if (row.empty())
        return;
    // A repeat of 0 still stores the row once. Huge repeats end at the limits: a row of 40 cells
    // repeated a million times stops after 50,000 copies, at 2,000,000 cells.
    for (std::size_t i = 0; i < std::max<std::size_t>(repeat, 1); ++i) {
        if (store.rows.size() >= kMaxSheetRows || store.cells >= kMaxSheetCells)
            return;
        SheetRow copy = row;
        // The test above ensures at least one cell is left, so the subtraction cannot wrap. With 5
        // left, a row of 8 is cut to 5.
        if (copy.size() > kMaxSheetCells - store.cells)
            copy.resize(kMaxSheetCells - store.cells);
        store.cells += copy.size();
        store.rows.push_back(std::move(copy));
    }
}

}
