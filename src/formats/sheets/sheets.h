#pragma once

// Spreadsheet workbooks (XLSX, XLSM, ODS, XLS) read as plain tables of cell texts: the format
// test, the list of sheets, one sheet's rows, and field names made from a header row. Every
// function is pure; every failure is a message ready to show, never a partial table.

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::sheets {

enum class SpreadsheetFormat : std::uint8_t { Xlsx = 0, Xls = 1, Ods = 2 };

inline constexpr std::size_t kMaxSheetRows = 100'000;
inline constexpr std::size_t kMaxRowCells = 1'000;
inline constexpr std::size_t kMaxSheetCells = 2'000'000;
inline constexpr std::size_t kCellTextMaxChars = 32'767;
inline constexpr std::size_t kMaxSheetNames = 4'096;

struct SheetSelector {
    enum class Kind : std::uint8_t { Index, Name };
    Kind kind = Kind::Index;
    std::size_t index = 0;
    std::string name;

    static SheetSelector by_index(std::size_t index) { return {Kind::Index, index, {}}; }
    static SheetSelector by_name(std::string name) { return {Kind::Name, 0, std::move(name)}; }
};

using SheetRow = std::vector<std::string>;

struct SheetTable {
    std::vector<std::string> sheet_names;
    // No row is empty or ends with an empty text; the limits above hold.
    std::vector<SheetRow> rows;
};

template <typename T>
using SheetResult = tl::expected<T, std::string>;

// "xls", "ods", "xlsx" or "xlsm" in any ASCII case, leading dots skipped.
[[nodiscard]] bool is_spreadsheet_extension(std::string_view extension);
[[nodiscard]] std::optional<SpreadsheetFormat> detect_spreadsheet_format(std::span<const std::uint8_t> bytes);
[[nodiscard]] SheetResult<std::vector<std::string>> spreadsheet_sheet_names(std::span<const std::uint8_t> bytes);
[[nodiscard]] SheetResult<SheetTable> read_spreadsheet_sheet(std::span<const std::uint8_t> bytes,
                                                             const SheetSelector& selector);
// `count` names: trimmed cells, "Column {k}" for empty ones, " 2", " 3"… after a name already
// taken (ASCII case-insensitively).
[[nodiscard]] std::vector<std::string> unique_header_names(std::span<const std::string> cells, std::size_t count);

// --- Shared by the readers --------------------------------------------------------------------

enum class DateKind : std::uint8_t { Date = 0, Time = 1, DateTime = 2, None = 255 };

[[nodiscard]] std::string format_plain_number(double value);
[[nodiscard]] std::optional<std::string> format_serial_date(double serial, DateKind kind, bool date1904);
[[nodiscard]] std::optional<std::string> format_iso_date_text(std::string_view text);
[[nodiscard]] DateKind number_format_kind(std::string_view code);
// Appends within kCellTextMaxChars characters, never part of one.
void append_capped_text(std::string& target, std::string_view text);
[[nodiscard]] std::string truth_text(std::string_view value);

[[nodiscard]] SheetResult<std::size_t> select_sheet(std::span<const std::string> names, const SheetSelector& selector);

// The rows being built, with the count of cells stored in them.
struct RowStore {
    std::vector<SheetRow> rows;
    std::size_t cells = 0;
};
void push_sheet_row(RowStore& store, SheetRow row, std::size_t repeat);

}
