// Office Open XML workbooks: the workbook part, its worksheets, shared strings and the date kinds
// of the cell styles, and one worksheet's cells as texts.

#include "formats/sheets/sheets_internal.h"

#include "base/utf8.h"

#include <charconv>
#include <map>

namespace calvera::formats::sheets {

namespace {

// Strings past this are dropped, and cells that refer to them come out empty.
constexpr std::size_t kMaxSharedStrings = 2'000'000;
constexpr std::size_t kMaxFormats = 65'536;

bool ends_with(std::string_view text, std::string_view tail) { return text.ends_with(tail); }

// Same rule as for .xls files: the workbook's own format wins over the built-in ranges, even when
// its kind is None.
DateKind builtin_format_kind(std::uint64_t id, const std::map<std::uint32_t, DateKind>& own)
{
    // Without this test the cast would wrap, and the id 4,294,967,310 would be looked up as 14.
    if (id <= UINT32_MAX)
        if (const auto found = own.find(static_cast<std::uint32_t>(id)); found != own.end())
            return found->second;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// Reads the leading letters as a base-26 number with A as 1 and stops at the first other
// character. "AB12" gives 1 * 26 + 2 = 28, so index 27. A reference without letters, such as "12",
// has no column.
std::optional<std::size_t> column_index_from_ref(std::string_view ref)
{
    std::size_t n = 0;
    std::size_t letters = 0;
    for (const char c : ref) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (!upper && !lower)
            break;
        // Three letters reach at most index 18,277, so the sum can't overflow however long the
        // text is.
        if (++letters > 3)
            return std::nullopt;
        n = n * 26 + static_cast<std::size_t>((upper ? c - 'A' : c - 'a') + 1);
    }
    if (letters == 0)
        return std::nullopt;
    return n - 1;
}

// Filled between a cell's start and end tags. Without a `column` the cell can't be placed and is
// dropped at its end tag.
struct XlsxCell {
    std::string type;
    std::string value;
    std::string inline_text;
    std::optional<std::size_t> column;
    std::uint64_t style = 0;
};

std::optional<double> parse_double(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    // from_chars doesn't accept a leading plus sign.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up, so "12abc" is not read as 12.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The `t` attribute decides how the value is read. Unknown types and a missing one are treated as
// numbers. An empty result means that read_xlsx_sheet stores no cell.
std::string xlsx_cell_text(const XlsxCell& cell, const std::vector<std::string>& shared,
                           const std::vector<DateKind>& styles, bool date1904)
{
    const std::string_view v = base::trim_whitespace(cell.value);
    if (cell.type == "inlineStr")
        return cell.inline_text;
    // Returned untrimmed, since spaces can be part of a formula's text; the other types use the
    // trimmed `v`.
    if (cell.type == "str" || cell.type == "e")
        return cell.value;
    if (cell.type == "b")
        return truth_text(v);
    if (cell.type == "d")
        return format_iso_date_text(v).value_or(std::string(v));
    if (cell.type == "s") {
        std::string_view digits = v;
        if (digits.starts_with('+'))
            digits.remove_prefix(1);
        std::uint64_t index = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // An index that is empty, malformed or past the last string gives an empty text instead of
        // failing the sheet.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || index >= shared.size())
            return {};
        return shared[index];
    }
    // Covers a cell that holds inline text but doesn't declare the type for it.
    if (v.empty())
        return cell.inline_text;
    const auto number = parse_double(v);
    if (!number)
        return std::string(v);
    // Style numbers are positions in cellXfs. One past the end, or a value that can't be shown as
    // a date, is written as a plain number.
    if (cell.style < styles.size() && styles[cell.style] != DateKind::None)
        if (auto date = format_serial_date(*number, styles[cell.style], date1904))
            return *date;
    return format_plain_number(*number);
}

// "xl/workbook.xml" gives "xl", and a part at the top level gives an empty folder.
std::string folder_of(std::string_view part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

}

// Follows the package's root relationships first and falls back to the usual path. A target counts
// only if its name contains "workbook" and the entry exists, so packages of other document types
// are not taken for workbooks.
std::optional<std::string> find_workbook_part(SpreadsheetPackage& package)
{
    if (auto rels = package.read_part("_rels/.rels")) {
        for (const Relationship& rel : read_relationships(*rels, "")) {
            // Just the tail is compared, because the address before it differs between the strict
            // and transitional forms of the format.
            if (!ends_with(rel.rel_type, "/officeDocument") || rel.target.empty())
                continue;
            if (base::to_ascii_lower(rel.target).find("workbook") == std::string::npos)
                continue;
            if (package.has_entry(rel.target))
                return rel.target;
        }
    }
    if (package.has_entry("xl/workbook.xml"))
        return std::string("xl/workbook.xml");
    return std::nullopt;
}

// Joins two parts: the workbook part gives sheet names with relationship ids, and its .rels part
// says which file each id stands for.
SheetResult<WorkbookInfo> read_workbook_info(SpreadsheetPackage& package)
{
    const auto part = find_workbook_part(package);
    if (!part)
        return tl::make_unexpected(std::string("the workbook part is missing"));
    auto bytes = package.read_part(*part);
    if (!bytes)
        return tl::make_unexpected(bytes.error());
    const std::size_t slash = part->rfind('/');
    // "xl/workbook.xml" leads to "xl/_rels/workbook.xml.rels".
    const std::string rels_name = slash == std::string::npos
                                      ? "_rels/" + *part + ".rels"
                                      : part->substr(0, slash) + "/_rels/" + part->substr(slash + 1) + ".rels";
    std::vector<Relationship> rels;
    // A missing .rels part is no error here, but no sheet can then be matched to its file and the
    // list stays empty.
    if (auto rel_bytes = package.read_part(rels_name))
        rels = read_relationships(*rel_bytes, folder_of(*part));

    WorkbookInfo info;
    std::vector<std::pair<std::string, std::string>> sheet_elements;
    XmlHandler handler;
    handler.start = [&](std::string_view local, std::span<const XmlAttribute> attributes) {
        if (local == "workbookPr") {
            const std::string_view flag = attribute_value(attributes, "date1904").value_or("");
            info.date1904 = flag == "1" || base::equals_ignore_ascii_case(flag, "true");
        } else if (local == "sheet" && sheet_elements.size() < kMaxSheetNames) {
            sheet_elements.emplace_back(std::string(attribute_value(attributes, "name").value_or("")),
                                        std::string(attribute_value(attributes, "id").value_or("")));
        }
    };
    walk_xml(*bytes, handler);
    // Keeps the workbook's sheet order. An element whose id has no worksheet relationship, such as
    // a chart sheet, is left out.
    for (const auto& [name, id] : sheet_elements)
        for (const Relationship& rel : rels)
            if (rel.id == id && ends_with(rel.rel_type, "/worksheet")) {
                info.sheets.push_back({name, rel.target});
                break;
            }
    for (const Relationship& rel : rels) {
        if (!info.shared_strings_part && ends_with(rel.rel_type, "/sharedStrings"))
            info.shared_strings_part = rel.target;
        if (!info.styles_part && ends_with(rel.rel_type, "/styles"))
            info.styles_part = rel.target;
    }
    return info;
}

// The shared strings and styles are read before the worksheet, because each cell's text is made at
// its end tag and needs both. Either part may be absent, but one that is present and can't be read
// fails the sheet.
SheetResult<std::vector<SheetRow>> read_xlsx_sheet(SpreadsheetPackage& package, std::string_view sheet_part)
{
    auto info = read_workbook_info(package);
    if (!info)
        return tl::make_unexpected(info.error());

    std::vector<std::string> shared;
    std::optional<std::string> shared_part = info->shared_strings_part;
    if (!shared_part && package.has_entry("xl/sharedStrings.xml"))
        shared_part = "xl/sharedStrings.xml";
    if (shared_part) {
        auto bytes = package.read_part(*shared_part);
        if (!bytes)
            return tl::make_unexpected(bytes.error());
        // Set only inside an `si` element, so text elsewhere in the part is ignored.
        std::optional<std::string> building;
        bool in_t = false;
        std::size_t phonetic = 0;
        XmlHandler handler;
        handler.start = [&](std::string_view local, std::span<const XmlAttribute>) {
            if (local == "si")
                building = std::string();
            else if (local == "t")
                in_t = true;
            else if (local == "rPh")
                ++phonetic;
        };
        handler.end = [&](std::string_view local) {
            if (local == "t") {
                in_t = false;
            } else if (local == "rPh") {
                // Kept at 0 on a stray end tag; an unsigned wrap would make all later text look
                // phonetic.
                phonetic = phonetic > 0 ? phonetic - 1 : 0;
            } else if (local == "si") {
                // An empty `si` is added as well, because cells refer to strings by position.
                if (building && shared.size() < kMaxSharedStrings)
                    shared.push_back(std::move(*building));
                building.reset();
            }
        };
        handler.text = [&](std::string_view text) {
            // Text is appended, so a string split into runs such as "Jan" and "uary" comes out as
            // "January". Reading aids inside `rPh` are left out.
            if (building && in_t && phonetic == 0)
                append_capped_text(*building, text);
        };
        walk_xml(*bytes, handler);
    }

    std::vector<DateKind> styles;
    std::optional<std::string> styles_part = info->styles_part;
    if (!styles_part && package.has_entry("xl/styles.xml"))
        styles_part = "xl/styles.xml";
    if (styles_part) {
        auto bytes = package.read_part(*styles_part);
        if (!bytes)
            return tl::make_unexpected(bytes.error());
        std::map<std::uint32_t, DateKind> own;
        std::vector<std::uint64_t> xf_formats;
        // `xf` elements also occur under cellStyleXfs; counting those would shift the positions
        // that a cell's `s` refers to.
        bool in_xfs = false;
        XmlHandler handler;
        handler.start = [&](std::string_view local, std::span<const XmlAttribute> attributes) {
            if (local == "cellXfs") {
                in_xfs = true;
            } else if (local == "numFmt" && own.size() < kMaxFormats) {
                const auto id = parse_unsigned_text(attribute_value(attributes, "numFmtId").value_or(""));
                if (id && *id <= UINT32_MAX)
                    own[static_cast<std::uint32_t>(*id)] =
                        number_format_kind(attribute_value(attributes, "formatCode").value_or(""));
            } else if (local == "xf" && in_xfs && xf_formats.size() < kMaxFormats) {
                // A missing or malformed id becomes 0 instead of being skipped, which keeps later
                // styles in place.
                xf_formats.push_back(parse_unsigned_text(attribute_value(attributes, "numFmtId").value_or("")).value_or(0));
            }
        };
        handler.end = [&](std::string_view local) {
            if (local == "cellXfs")
                in_xfs = false;
        };
        walk_xml(*bytes, handler);
        // Resolved after the walk, when every custom format kept from the part is known.
        for (const std::uint64_t id : xf_formats)
            styles.push_back(builtin_format_kind(id, own));
    }

    auto bytes = package.read_part(sheet_part);
    if (!bytes)
        return tl::make_unexpected(bytes.error());
    // Keyed by row number, so rows come out in order and a number that occurs twice adds to the
    // same row.
    std::map<std::uint64_t, SheetRow> store;
    // Sum of the row lengths, gaps included, since a lone cell far to the right costs as much
    // memory as a full row.
    std::size_t slots = 0;
    bool in_data = false;
    std::uint64_t row_number = 0;
    // Column for the next cell without a reference. It is empty after an unusable reference, so
    // such cells are dropped until a good reference or a new row sets it again.
    std::optional<std::size_t> column_counter = 0;
    std::optional<XlsxCell> cell;
    bool in_v = false;
    bool in_t = false;
    std::size_t phonetic = 0;
    XmlHandler handler;
    handler.start = [&](std::string_view local, std::span<const XmlAttribute> attributes) {
        if (local == "sheetData") {
            in_data = true;
        } else if (local == "row" && in_data) {
            const auto r = parse_unsigned_text(attribute_value(attributes, "r").value_or(""));
            // A row without a number follows the one before it, and the first such row is 1.
            row_number = r ? *r : row_number + 1;
            column_counter = 0;
        } else if (local == "c" && in_data) {
            XlsxCell next;
            if (const auto ref = attribute_value(attributes, "r"))
                next.column = column_index_from_ref(base::trim_whitespace(*ref));
            else
                next.column = column_counter;
            // After a cell at B2, index 1, a cell without a reference goes to index 2.
            column_counter = next.column ? std::optional<std::size_t>(*next.column + 1) : std::nullopt;
            next.style = parse_unsigned_text(attribute_value(attributes, "s").value_or("")).value_or(0);
            next.type = std::string(attribute_value(attributes, "t").value_or(""));
            cell = std::move(next);
        } else if (local == "v") {
            in_v = cell.has_value();
        } else if (local == "t") {
            in_t = cell.has_value();
        } else if (local == "rPh") {
            ++phonetic;
        }
    };
    handler.end = [&](std::string_view local) {
        if (local == "sheetData") {
            in_data = false;
        } else if (local == "v") {
            in_v = false;
        } else if (local == "t") {
            in_t = false;
        } else if (local == "rPh") {
            phonetic = phonetic > 0 ? phonetic - 1 : 0;
        } else if (local == "c" && cell) {
            const std::string text = xlsx_cell_text(*cell, shared, styles, info->date1904);
            const std::optional<std::size_t> column = cell->column;
            // Cleared before the early returns below, so that text after the end tag can't be
            // added to a finished cell.
            cell.reset();
            if (!column || *column >= kMaxRowCells || text.empty())
                return;
            auto found = store.find(row_number);
            if (found == store.end()) {
                // At the row limit no new row is opened, but cells of rows already stored are
                // still taken.
                if (store.size() > kMaxSheetRows - 1)
                    return;
                found = store.emplace(row_number, SheetRow{}).first;
            }
            SheetRow& row = found->second;
            if (*column >= row.size()) {
                // A row of 2 entries that gets a cell at index 5 grows by 4. The limit is tested
                // before the resize, so a refused cell allocates no space.
                const std::size_t grow = *column + 1 - row.size();
                if (slots + grow > kMaxSheetCells)
                    return;
                slots += grow;
                row.resize(*column + 1);
            }
            row[*column] = text;
        }
    };
    handler.text = [&](std::string_view text) {
        if (!cell)
            return;
        // A cell's value and its inline text are kept apart, because xlsx_cell_text chooses
        // between them by type.
        if (in_v)
            append_capped_text(cell->value, text);
        else if (in_t && phonetic == 0)
            append_capped_text(cell->inline_text, text);
    };
    walk_xml(*bytes, handler);
    RowStore rows;
    for (auto& [number, row] : store)
        push_sheet_row(rows, std::move(row), 1);
    // Without the move the rows would be copied, since a member of a local object is not moved on
    // return by itself.
    return std::move(rows.rows);
}

}
