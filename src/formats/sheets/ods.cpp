// OpenDocument spreadsheets: the names of all sheets and one sheet's rows from "content.xml",
// with repeated rows and cells expanded only as far as the table's limits.

#include "formats/sheets/sheets_internal.h"

#include "base/utf8.h"

#include <charconv>
#include <cmath>

namespace calvera::formats::sheets {

namespace {

// Turns OpenDocument XML into sheet names and, when a position is given, the rows of that one
// table. walk_xml drives three callbacks that share local state: the table depth, the row and cell
// being built, and counters that decide whether text is kept. A start tag opens a row or cell,
// text gathers in the cell, and the end tags settle the cell's text and pass the row to
// push_sheet_row. A typed value that can be formatted wins over the displayed text.
constexpr std::size_t kMaxSpaces = 1'000;
// Longest run of characters kept before a unit letter; one more makes duration_text give up.
constexpr std::size_t kMaxDurationBuffer = 20;

struct OdsCell {
    std::string value_type;
    // Raw typed value, set when a date, time, boolean or float cell carries the matching
    // attribute. Other types leave it unset and show their paragraphs.
    std::optional<std::string> value;
    std::string text;
    std::size_t columns_repeated = 1;
    std::size_t paragraphs = 0;
};

struct OdsRow {
    SheetRow cells;
    // Blank columns since the last filled cell. They become real cells once a filled one follows
    // and are dropped at the row's end.
    std::size_t pending = 0;
    std::size_t repeat = 1;
};

// A missing, malformed or zero count gives 1, so the element itself still counts once.
std::size_t repeat_of(std::span<const XmlAttribute> attributes, std::string_view name)
{
    const auto value = parse_unsigned_text(attribute_value(attributes, name).value_or(""));
    return !value || *value == 0 ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(*value, SIZE_MAX));
}

std::optional<double> parse_double(std::string_view text)
{
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Each unit letter consumes the digits gathered before it: "PT01H30M15.6S" gives 1, 30 and 15.6,
// which rounds to 16 and prints "01:30:16". Seconds that round to zero are left out, so
// "PT12H05M00S" prints "12:05". An empty result makes ods_cell_text fall back to the displayed
// text.
std::optional<std::string> duration_text(std::string_view value)
{
    if (value.size() <= 1 || !value.starts_with("PT"))
        return std::nullopt;
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    double seconds = 0;
    std::string buffer;
    for (const char c : value.substr(2)) {
        if (c == 'H' || c == 'M') {
            const auto number = parse_unsigned_text(buffer);
            if (!number)
                return std::nullopt;
            (c == 'H' ? hours : minutes) = *number;
            buffer.clear();
        } else if (c == 'S') {
            const auto number = parse_double(buffer);
            if (!number)
                return std::nullopt;
            seconds = *number;
            buffer.clear();
        } else if (buffer.size() < kMaxDurationBuffer) {
            buffer += c;
        } else {
            return std::nullopt;
        }
    }
    const double rounded = std::round(seconds);
    const auto whole = rounded < 0 ? 0 : static_cast<std::uint64_t>(rounded);
    char text[96];
    if (whole == 0)
        std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(hours),
                      static_cast<unsigned long long>(minutes));
    else
        std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(hours),
                      static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(whole));
    return std::string(text);
}

// A date, time or float that fails to parse falls through to the paragraphs' text; a boolean with
// a value returns at once.
std::string ods_cell_text(const OdsCell& cell)
{
    if (cell.value) {
        const std::string_view value = base::trim_whitespace(*cell.value);
        if (cell.value_type == "date") {
            if (auto text = format_iso_date_text(value))
                return *text;
        } else if (cell.value_type == "time") {
            if (auto text = duration_text(value))
                return *text;
        } else if (cell.value_type == "boolean") {
            return truth_text(value);
        } else if (cell.value_type == "float") {
            if (const auto number = parse_double(value))
                return format_plain_number(*number);
        }
    }
    return cell.text;
}

}

SheetResult<OdsContent> read_ods_content(std::string_view content, std::optional<std::size_t> position)
{
    OdsContent out;
    RowStore store;
    std::size_t table_depth = 0;
    bool chosen = false;
    std::optional<OdsRow> row;
    std::optional<OdsCell> cell;
    std::size_t skip = 0;
    std::size_t paragraph_depth = 0;
    // Depth must be exactly 1: a table nested in a cell raises it to 2, which shuts out the inner
    // rows and text until that table closes.
    const auto in_sheet = [&] { return chosen && table_depth == 1; };
    const auto can_write = [&] { return paragraph_depth > 0 && skip == 0 && cell.has_value(); };

    XmlHandler handler;
    handler.start = [&](std::string_view local, std::span<const XmlAttribute> attributes) {
        if (local == "table") {
            if (table_depth == 0 && out.names.size() < kMaxSheetNames) {
                // The number of names so far is this table's position, so the test must come
                // before the push. An unnamed third table becomes "Sheet3".
                chosen = position && *position == out.names.size();
                const auto name = attribute_value(attributes, "name");
                out.names.push_back(name ? std::string(*name) : "Sheet" + std::to_string(out.names.size() + 1));
            }
            ++table_depth;
            return;
        }
        if (!in_sheet())
            return;
        if (local == "table-row") {
            row = OdsRow{{}, 0, repeat_of(attributes, "number-rows-repeated")};
        } else if ((local == "table-cell" || local == "covered-table-cell") && row) {
            OdsCell next;
            next.columns_repeated = repeat_of(attributes, "number-columns-repeated");
            if (local == "table-cell") {
                next.value_type = std::string(attribute_value(attributes, "value-type").value_or(""));
                std::string_view key;
                if (next.value_type == "date")
                    key = "date-value";
                else if (next.value_type == "time")
                    key = "time-value";
                else if (next.value_type == "boolean")
                    key = "boolean-value";
                else if (next.value_type == "float")
                    key = "value";
                if (!key.empty())
                    if (const auto value = attribute_value(attributes, key))
                        next.value = std::string(*value);
            } else {
                // A covered cell lies under a merged one. Its text is suppressed, yet it still
                // counts as blank columns so that later cells keep their place.
                ++skip;
            }
            cell = std::move(next);
        } else if (local == "annotation" && cell) {
            ++skip;
        } else if ((local == "p" || local == "h") && cell) {
            // Paragraphs inside an annotation raise the depth but add neither a line break nor a
            // count, so a note leaves the cell's text unchanged.
            if (skip == 0) {
                if (cell->paragraphs > 0)
                    append_capped_text(cell->text, "\n");
                ++cell->paragraphs;
            }
            ++paragraph_depth;
        } else if (local == "s" && can_write()) {
            auto count = parse_unsigned_text(attribute_value(attributes, "c").value_or("")).value_or(1);
            // The count comes from the file, so it is bounded before a string of that length is
            // built; 0 becomes 1.
            count = std::clamp<std::uint64_t>(count, 1, kMaxSpaces);
            append_capped_text(cell->text, std::string(static_cast<std::size_t>(count), ' '));
        } else if (local == "tab" && can_write()) {
            append_capped_text(cell->text, "\t");
        } else if (local == "line-break" && can_write()) {
            append_capped_text(cell->text, "\n");
        }
    };
    handler.end = [&](std::string_view local) {
        if (local == "table") {
            const std::size_t was = table_depth;
            table_depth = table_depth > 0 ? table_depth - 1 : 0;
            // Closing a nested table (depth 2 to 1) keeps the sheet chosen, so the rest of its
            // outer row is still read.
            if (was <= 1)
                chosen = false;
            return;
        }
        if (!in_sheet())
            return;
        if (local == "table-row") {
            if (row) {
                push_sheet_row(store, std::move(row->cells), row->repeat);
                row.reset();
            }
        } else if (local == "table-cell" || local == "covered-table-cell") {
            if (local == "covered-table-cell")
                skip = skip > 0 ? skip - 1 : 0;
            if (!cell)
                return;
            // The cell is taken and cleared before the row is tested, so it cannot leak into a
            // later element.
            OdsCell done = std::move(*cell);
            cell.reset();
            if (!row)
                return;
            const std::string text = ods_cell_text(done);
            if (text.empty()) {
                // The sum saturates at SIZE_MAX instead of wrapping to a small count, which would
                // shift later cells left.
                row->pending = row->pending + done.columns_repeated < row->pending ? SIZE_MAX
                                                                                   : row->pending + done.columns_repeated;
                return;
            }
            // Blanks are written out now that a filled cell follows. Two pending blanks and then
            // "x" give "", "", "x"; the row limit stops the fill however large the count.
            while (row->pending > 0 && row->cells.size() < kMaxRowCells) {
                row->cells.emplace_back();
                --row->pending;
            }
            row->pending = 0;
            // A row with 990 cells and a repeat of 50 takes 10 copies and stops at kMaxRowCells.
            for (std::size_t i = 0; i < done.columns_repeated && row->cells.size() < kMaxRowCells; ++i)
                row->cells.push_back(text);
        } else if (local == "annotation") {
            skip = skip > 0 ? skip - 1 : 0;
        } else if (local == "p" || local == "h") {
            paragraph_depth = paragraph_depth > 0 ? paragraph_depth - 1 : 0;
        }
    };
    handler.text = [&](std::string_view text) {
        if (in_sheet() && can_write())
            append_capped_text(cell->text, text);
    };
    walk_xml(content, handler);
    // walk_xml reports no errors, so XML that breaks before its first table also ends here.
    if (out.names.empty())
        return tl::make_unexpected(std::string("the spreadsheet has no sheets"));
    out.rows = std::move(store.rows);
    return out;
}

}
