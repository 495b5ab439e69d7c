// The recipient list: its sources (JSON rows, delimited text, workbooks), editing it, and the
// filter and sort that make its active records.

#include "engine/cmd/mailings/mailings.h"

#include "base/base64.h"
#include "base/case_map.h"
#include "base/files.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "engine/cmd/mailings/merge_fields.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/params.h"
#include "engine/session.h"
#include "formats/sheets/sheets.h"
#include "formats/text_decode.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace calvera::engine {

namespace {

constexpr std::string_view kEmptyList = "the recipient list is empty";
// Reported when a file has a workbook extension but its content is text that begins with '<'.
constexpr std::string_view kWebPage =
    "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save it as "
    ".xlsx or .csv and select it again";
// Too many rules or sort keys are refused with an error, whereas surplus rows and columns of a
// list are cut off silently.
constexpr std::size_t kMaxRules = 64;
constexpr std::size_t kMaxSortKeys = 8;
// A recipient file is read whole; a list larger than this is no list of addresses.
constexpr std::uint64_t kMaxRecipientFileBytes = 256ULL << 20;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Lower case, because `start` lowers the given kind before it searches here.
constexpr std::array<std::string_view, 6> kKinds = {"letters", "emails", "envelopes", "labels", "directory", "normal"};

std::string column_name(std::size_t k) { return "Column " + std::to_string(k); }

// Works both ways: a short row gains empty cells and a long one loses its surplus, so each stored
// row has one cell per field.
void pad_row(MergeRow& row, std::size_t count) { row.resize(count); }

// The parsed rows of a text list or sheet become the list: a header row names the fields unless
// `headers` is false.
[[nodiscard]] Result<void> store_table(Session& session, std::vector<MergeRow> rows, bool headers)
{
    // The one failure comes before the session is touched, so a rejected list leaves the old one
    // in place.
    if (rows.empty())
        return tl::make_unexpected(CommandError::failed(std::string(kEmptyList)));
    std::vector<std::string> fields;
    if (!headers) {
        // Without a header the widest row sets the number of columns, so no cell within the limit
        // is lost: rows of 2 and 4 cells give Column 1 to Column 4.
        std::size_t widest = 0;
        for (const auto& row : rows)
            widest = std::max(widest, row.size());
        widest = std::min(widest, kMaxMergeFields);
        for (std::size_t k = 1; k <= widest; ++k)
            fields.push_back(column_name(k));
    } else {
        const MergeRow& header = rows.front();
        // `count` never exceeds the header's own size, so the span built from it stays inside the
        // row.
        const std::size_t count = std::min(header.size(), kMaxMergeFields);
        fields = formats::sheets::unique_header_names(std::span<const std::string>(header.data(), count), count);
        rows.erase(rows.begin());
    }
    // The readers may deliver one row above the limit, to leave room for a header. With a header
    // that row has just been erased; without one, the last row is dropped here.
    if (rows.size() > kMaxMergeRows)
        rows.resize(kMaxMergeRows);
    for (auto& row : rows)
        pad_row(row, fields.size());
    MailMerge& merge = session.mail_merge;
    merge.fields = std::move(fields);
    // Copied before `rows` is moved on the next line; the other way round, the records would be
    // empty. `rows` keeps the whole list and `records` the active part, which is everything at
    // first because the filter and sort are cleared.
    merge.records = rows;
    merge.rows = std::move(rows);
    merge.rules.clear();
    merge.sort.clear();
    merge.current = 0;
    // Comes last, since it reads the fields, records and current position that were just stored.
    refresh_merge_fields(session);
    return {};
}

// Gives none for a name without a dot or with a dot only in front, but an empty extension for a
// name ending in a dot. Dots in directory names don't count: "a.b/list" has no extension.
std::optional<std::string> path_extension_lower(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "..")
        return std::nullopt;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return base::to_ascii_lower(name.substr(dot + 1));
}

// Decoding with a named encoding, a byte-order mark overriding it.
[[nodiscard]] Result<std::string> decode_with_label(std::span<const std::uint8_t> bytes, std::string_view label)
{
    // ucnv_open needs a terminated string, which a view doesn't promise. The copy also serves the
    // error message.
    std::string name(label);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name.c_str(), &status), ucnv_close);
    // ICU warnings don't count as failures, so a name that opens with a warning is accepted. The
    // label is judged before the byte-order mark is looked for, so an unknown name fails even when
    // the mark would have overridden it.
    if (U_FAILURE(status) || !converter)
        return tl::make_unexpected(bad("unknown `encoding` `" + name + "`"));
    const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    // The marks of UTF-8, UTF-16 little-endian and UTF-16 big-endian, in this order.
    if (starts({0xEF, 0xBB, 0xBF}) || starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}))
        return formats::decode_text_bytes(bytes);
    // ICU decodes into UTF-16, which is turned into UTF-8 below, the form the list parser works
    // on.
    const icu::UnicodeString decoded(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<std::int32_t>(bytes.size()), converter.get(), status);
    return base::utf8::from_utf16(
        std::u16string_view(decoded.getBuffer(), static_cast<std::size_t>(decoded.length())));
}

// A blank `encoding` counts as not given, so the bytes are then decoded without a label.
[[nodiscard]] Result<std::string> decode_recipient_text(std::span<const std::uint8_t> bytes, const json::Value& params)
{
    if (const auto label = param_str(params, "encoding")) {
        const std::string_view trimmed = base::trim_whitespace(*label);
        if (!trimmed.empty())
            return decode_with_label(bytes, trimmed);
    }
    return formats::decode_text_bytes(bytes);
}

struct SheetChoice {
    std::optional<formats::sheets::SheetSelector> selector;  // none: choose
};

// Separates three cases: no `sheet` gives an empty choice, a usable one a selector, and anything
// else an error. Callers whose input has no sheets still call it, just for the error.
[[nodiscard]] Result<SheetChoice> sheet_choice(const json::Value& params)
{
    const json::Value* sheet = param_member(params, "sheet");
    if (!sheet)
        return SheetChoice{};
    // Strings are always names, so "2" asks for a sheet called 2, not for the second sheet.
    if (const auto name = sheet->as_string())
        return SheetChoice{formats::sheets::SheetSelector::by_name(std::string(*name))};
    // Sheets count from 1 in the parameters and from 0 in the selector: 2 becomes index 1, and 0
    // is refused, which also keeps the subtraction from wrapping.
    if (const auto n = sheet->as_u64(); n && sheet->is_u64() && *n >= 1)
        return SheetChoice{formats::sheets::SheetSelector::by_index(static_cast<std::size_t>(*n - 1))};
    return tl::make_unexpected(bad("`sheet` must be a sheet name or number"));
}

// An exact match anywhere in the workbook goes before a loose one: with sheets "data" and "Data",
// asking for "Data" gives the second. Only then are the outer spaces of the request and ASCII case
// ignored. The workbook's own spelling is returned.
std::optional<std::string> chosen_sheet_name(const std::vector<std::string>& names,
                                             const formats::sheets::SheetSelector& selector)
{
    if (selector.kind == formats::sheets::SheetSelector::Kind::Index)
        return selector.index < names.size() ? std::optional<std::string>(names[selector.index]) : std::nullopt;
    for (const auto& name : names)
        if (name == selector.name)
            return name;
    const std::string_view trimmed = base::trim_whitespace(selector.name);
    for (const auto& name : names)
        if (base::equals_ignore_ascii_case(name, trimmed))
            return name;
    return std::nullopt;
}

// `records` counts the active records, so after an edit under a filter it can be lower than the
// number of rows.
json::Value loaded_result(const Session& session)
{
    json::Array fields;
    for (const auto& field : session.mail_merge.fields)
        fields.emplace_back(field);
    return json::Value::object({{"fields", json::Value(std::move(fields))},
                                {"records", json::Value(session.mail_merge.records.size())}});
}

// Documents whose first table can serve as a recipient list, as word processors let one keep it.
bool is_document_extension(std::string_view extension)
{
    // The comparison is exact, so the extension has to be in lower case already, as
    // path_extension_lower returns it.
    constexpr std::array<std::string_view, 7> kDocuments = {"docx", "docm", "dotx", "odt", "rtf", "doc", "fodt"};
    return std::find(kDocuments.begin(), kDocuments.end(), extension) != kDocuments.end();
}

// Takes the paragraphs directly in the cell and passes over nested tables. Empty paragraphs before
// the first text add no line break, later ones do, and a cell of empty paragraphs gives an empty
// string.
std::string cell_text(const doc::Cell& cell)
{
    std::string out;
    for (const auto& block : cell.blocks) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        if (!out.empty())
            out += '\n';
        out += doc::visible_text(*paragraph);
    }
    return out;
}

// The rows of the document's first table in the body, one text per cell.
[[nodiscard]] Result<std::vector<MergeRow>> document_table_rows(std::string_view name,
                                                                std::span<const std::uint8_t> bytes)
{
    // `opened` owns the document that the table pointer below refers to, so it has to live until
    // the rows are copied out.
    const OpenedDocument opened = TRY(open_document_bytes(name, bytes));
    for (const auto& block : opened.document.body) {
        const doc::Table* table = block->table();
        if (!table)
            continue;
        std::vector<MergeRow> rows;
        for (const auto& row : table->rows) {
            // Stops one row above the limit, leaving room for a header that store_table takes off.
            if (rows.size() > kMaxMergeRows)
                break;
            MergeRow texts;
            for (const auto& cell : row.cells)
                if (texts.size() < kMaxMergeFields)
                    texts.push_back(cell_text(cell));
            // Rows without any text are dropped, as parse_delimited_text does with blank lines.
            // Nothing may remain; store_table then reports the empty list.
            if (std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return !t.empty(); }))
                rows.push_back(std::move(texts));
        }
        // Returns from inside the loop, so later tables are never read, even when the first has no
        // usable rows.
        return rows;
    }
    return tl::make_unexpected(CommandError::failed("the document holds no table to take the recipients from"));
}

// Content goes before the file name: bytes recognised as a spreadsheet are read as one whatever
// the extension says. Otherwise a document extension leads to its first table, and text, or a file
// without a workbook extension, to the delimited parser. A workbook extension on unrecognised
// binary content still goes to the spreadsheet reader, which reports the error.
[[nodiscard]] Result<json::Value> load_file_bytes(Session& session, std::span<const std::uint8_t> bytes,
                                    std::optional<std::string_view> path, const json::Value& params)
{
    const bool headers = param_bool(params, "headers").value_or(true);
    const std::optional<std::string> extension = path ? path_extension_lower(*path) : std::nullopt;
    const bool workbook_extension = extension && formats::sheets::is_spreadsheet_extension(*extension);
    const bool sniffed = formats::sheets::detect_spreadsheet_format(bytes).has_value();
    if (!sniffed && extension && is_document_extension(*extension)) {
        // Called for its error alone; a document has no sheets to choose from.
        TRY(sheet_choice(params));
        TRY(store_table(session, TRY(document_table_rows(*path, bytes)), headers));
        return loaded_result(session);
    }
    const bool textual = formats::looks_like_text(bytes);
    if (!sniffed && (textual || !workbook_extension)) {
        // Every parameter is judged before the list is read, so a bad sheet fails here too.
        TRY(sheet_choice(params));
        const std::string text = TRY(decode_recipient_text(bytes, params));
        // Some programs export a web page under a workbook extension. Parsed as delimited text,
        // its markup would become the recipients, so it is refused before the list changes.
        if (workbook_extension && base::trim_whitespace(text).starts_with('<'))
            return tl::make_unexpected(CommandError::failed(std::string(kWebPage)));
        TRY(store_table(session, parse_delimited_text(text), headers));
        return loaded_result(session);
    }
    SheetChoice choice = TRY(sheet_choice(params));
    // With several sheets and none chosen, the names are returned and the list stays as it was;
    // the caller is expected to ask again with `sheet`. With a single sheet there is nothing to
    // choose, so index 0 is taken.
    if (!choice.selector) {
        auto names = formats::sheets::spreadsheet_sheet_names(bytes);
        if (!names)
            return tl::make_unexpected(CommandError::failed(names.error()));
        if (names->size() > 1) {
            json::Array list;
            for (auto& name : *names)
                list.emplace_back(name);
            return json::Value::object({{"sheets", json::Value(std::move(list))}, {"chooseSheet", json::Value(true)}});
        }
        choice.selector = formats::sheets::SheetSelector::by_index(0);
    }
    auto table = formats::sheets::read_spreadsheet_sheet(bytes, *choice.selector);
    if (!table)
        return tl::make_unexpected(CommandError::failed(table.error()));
    // Moves the rows only; `sheet_names` is still intact for the lookup below.
    TRY(store_table(session, std::move(table->rows), headers));
    json::Value result = loaded_result(session);
    if (auto name = chosen_sheet_name(table->sheet_names, *choice.selector))
        result.set("sheet", json::Value(*name));
    return result;
}

// --- Filter and sort --------------------------------------------------------------------------------

struct OpName {
    FilterOp op;
    // The spelling used in results and in the error message. Its lower-case form also has to be
    // among `texts`, so that a reported rule can be sent back.
    std::string_view json;
    // Accepted spellings, in lower case and without spaces, the form parse_filter_op reduces its
    // input to. Unused places are empty and are skipped there.
    std::array<std::string_view, 6> texts;
};

constexpr std::array kOps = {
    OpName{FilterOp::Equal, "equal", {"=", "==", "eq", "equal", "equals", "equalto"}},
    OpName{FilterOp::NotEqual, "notEqual", {"<>", "!=", "ne", "notequal", "notequalto"}},
    OpName{FilterOp::Less, "less", {"<", "lt", "less", "lessthan"}},
    OpName{FilterOp::Greater, "greater", {">", "gt", "greater", "greaterthan"}},
    OpName{FilterOp::LessOrEqual, "lessOrEqual", {"<=", "le", "lessorequal", "lessthanorequal"}},
    OpName{FilterOp::GreaterOrEqual, "greaterOrEqual", {">=", "ge", "greaterorequal", "greaterthanorequal"}},
    OpName{FilterOp::Blank, "blank", {"blank", "empty", "isblank"}},
    OpName{FilterOp::NotBlank, "notBlank", {"notblank", "notempty", "isnotblank"}},
    OpName{FilterOp::Contains, "contains", {"contains"}},
    OpName{FilterOp::NotContains, "notContains", {"notcontains", "doesnotcontain"}},
};

// Inner spaces go as well as outer ones, so "Greater Than" becomes greaterthan and "< =" becomes
// <=. Blank input gives none, which parse_rules reports as an unknown operator.
std::optional<FilterOp> parse_filter_op(std::string_view text)
{
    std::string squeezed;
    for (const char c : base::trim_whitespace(text))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            squeezed += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (squeezed.empty())
        return std::nullopt;
    for (const OpName& entry : kOps)
        for (const std::string_view accepted : entry.texts)
            if (!accepted.empty() && accepted == squeezed)
                return entry.op;
    return std::nullopt;
}

std::string op_names()
{
    std::string out;
    for (const OpName& entry : kOps) {
        if (!out.empty())
            out += ", ";
        out += entry.json;
    }
    return out;
}

// Only the requested name is trimmed, the headers are compared as stored. Among headers that
// differ only in ASCII case, the first wins.
std::optional<std::size_t> field_column(const std::vector<std::string>& fields, std::string_view name)
{
    const std::string_view trimmed = base::trim_whitespace(name);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (base::equals_ignore_ascii_case(fields[i], trimmed))
            return i;
    return std::nullopt;
}

// Returns the list's own spelling, so a rule given for " city " is stored and reported with the
// header City.
[[nodiscard]] Result<std::string> resolve_recipient_field(const std::vector<std::string>& fields, std::string_view name)
{
    if (auto column = field_column(fields, name))
        return fields[*column];
    return tl::make_unexpected(bad("no field named `" + std::string(name) + "` in the recipient list"));
}

[[nodiscard]] Result<std::vector<FilterRule>> parse_rules(const std::vector<std::string>& fields, const json::Value* value)
{
    std::vector<FilterRule> rules;
    // No rules is a valid answer, not an error: an empty list lets every row through.
    if (!value || value->is_null())
        return rules;
    const json::Array* items = value->as_array();
    if (!items)
        return tl::make_unexpected(bad("`rules` must be an array of {field, op, value, join}"));
    if (items->size() > kMaxRules)
        return tl::make_unexpected(bad("at most " + std::to_string(kMaxRules) + " filter rules"));
    for (const json::Value& item : *items) {
        const json::Value* field = item.get("field");
        if (!field || !field->is_string())
            return tl::make_unexpected(bad("each rule needs a `field`"));
        FilterRule rule;
        const json::Value* op = item.get("op");
        // `comparison` is an alternative name for `op`, looked at when `op` is missing or isn't a
        // string. With neither, the rule keeps the default operator of FilterRule.
        if (!op || !op->is_string())
            op = item.get("comparison");
        if (op && op->is_string()) {
            const std::string_view text = *op->as_string();
            const auto parsed = parse_filter_op(text);
            if (!parsed)
                return tl::make_unexpected(bad("unknown `op` `" + std::string(text) + "`; one of " + op_names()));
            rule.op = *parsed;
        }
        // Says how the rule is tied to the one before it; on the first rule it has no effect. A
        // join that isn't a string is passed over, while an unknown word is an error.
        if (const json::Value* join = item.get("join"); join && join->is_string()) {
            const std::string_view text = base::trim_whitespace(*join->as_string());
            if (base::equals_ignore_ascii_case(text, "or"))
                rule.join = RuleJoin::Or;
            else if (!base::equals_ignore_ascii_case(text, "and"))
                return tl::make_unexpected(bad("`join` must be \"and\" or \"or\""));
        }
        // Numbers and booleans become text, so 5 and "5" make the same rule.
        if (const json::Value* v = item.get("value"))
            rule.value = value_text(*v);
        rule.field = TRY(resolve_recipient_field(fields, *field->as_string()));
        rules.push_back(std::move(rule));
    }
    return rules;
}

// Takes a field name, one object or an array of either. A bare name sorts ascending.
[[nodiscard]] Result<std::vector<MergeSortKey>> parse_sort_keys(const std::vector<std::string>& fields, const json::Value* value)
{
    std::vector<MergeSortKey> keys;
    if (!value || value->is_null())
        return keys;
    const auto one = [&](const json::Value& item) -> Result<MergeSortKey> {
        if (const auto name = item.as_string())
            return MergeSortKey{TRY(resolve_recipient_field(fields, *name)), false};
        const json::Value* field = item.get("field");
        if (!field || !field->is_string())
            return tl::make_unexpected(bad("each sort key needs a `field`"));
        const json::Value* descending = item.get("descending");
        // Only a JSON true sorts descending; a missing value or one of another type, such as
        // "true" in quotes, means ascending.
        return MergeSortKey{TRY(resolve_recipient_field(fields, *field->as_string())),
                       descending && descending->is_bool() && descending->boolean()};
    };
    // The single-object form also lets sort_recipients hand over its whole parameter object when
    // `field` stands at the top level.
    if (value->is_string() || value->is_object()) {
        keys.push_back(TRY(one(*value)));
        return keys;
    }
    const json::Array* items = value->as_array();
    if (!items)
        return tl::make_unexpected(bad("`sort` must be an array of {field, descending}"));
    if (items->size() > kMaxSortKeys)
        return tl::make_unexpected(bad("at most " + std::to_string(kMaxSortKeys) + " sort keys"));
    for (const json::Value& item : *items)
        keys.push_back(TRY(one(item)));
    return keys;
}

// kOps has an entry for each operator that rule_test handles; the last return serves a value
// outside the table.
std::string_view op_json(FilterOp op)
{
    for (const OpName& entry : kOps)
        if (entry.op == op)
            return entry.json;
    return "equal";
}

// Writes the member names that parse_rules reads, so a client can change the returned rules and
// send them back.
json::Value rules_to_json(const std::vector<FilterRule>& rules)
{
    json::Array out;
    for (const FilterRule& rule : rules)
        out.push_back(json::Value::object({{"field", json::Value(rule.field)},
                                           {"op", json::Value(op_json(rule.op))},
                                           {"value", json::Value(rule.value)},
                                           {"join", json::Value(rule.join == RuleJoin::Or ? "or" : "and")}}));
    return json::Value(std::move(out));
}

json::Value sort_keys_to_json(const std::vector<MergeSortKey>& keys)
{
    json::Array out;
    for (const MergeSortKey& key : keys)
        out.push_back(json::Value::object({{"field", json::Value(key.field)}, {"descending", json::Value(key.descending)}}));
    return json::Value(std::move(out));
}

// `of` counts all rows and `records` those that pass the filter, as in "12 of 40".
json::Value recipient_view_result(const Session& session)
{
    const MailMerge& merge = session.mail_merge;
    return json::Value::object({{"records", json::Value(merge.records.size())},
                                {"of", json::Value(merge.rows.size())},
                                {"rules", rules_to_json(merge.rules)},
                                {"sort", sort_keys_to_json(merge.sort)}});
}

// The value is trimmed and the cell isn't. An empty value is found in any cell, so `contains` then
// holds for every row and `notContains` for none.
bool contains_lower(std::string_view cell, std::string_view value)
{
    return base::unicode_lower(cell).find(base::unicode_lower(base::trim_whitespace(value))) != std::string::npos;
}

bool rule_test(const FilterRule& rule, std::string_view cell)
{
    // Numbers compare by value and come before texts, which carries over to the ordering
    // operators: a blank cell is text, so it passes "greater than 10" and fails "less than 10".
    // The blank and contains tests don't use this result.
    const auto c = compare_field_values(cell, rule.value);
    switch (rule.op) {
        case FilterOp::Equal: return c == 0;
        case FilterOp::NotEqual: return c != 0;
        case FilterOp::Less: return c < 0;
        case FilterOp::Greater: return c > 0;
        case FilterOp::LessOrEqual: return c <= 0;
        case FilterOp::GreaterOrEqual: return c >= 0;
        case FilterOp::Blank: return base::trim_whitespace(cell).empty();
        case FilterOp::NotBlank: return !base::trim_whitespace(cell).empty();
        case FilterOp::Contains: return contains_lower(cell, rule.value);
        case FilterOp::NotContains: return !contains_lower(cell, rule.value);
    }
    return false;
}

// "And" binds tighter than "or": A and B or C means (A and B) or C. `group` is the state of the
// current run of "and" rules, `result` whether an earlier run held. With A true, B false and C
// true, the first run ends false, C opens a new one, and the row matches. `columns` runs parallel
// to `rules`.
bool rule_matches(const std::vector<FilterRule>& rules, const std::vector<std::size_t>& columns, const MergeRow& row)
{
    if (rules.empty())
        return true;
    bool result = false;
    bool group = true;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Has to come before the skip below, or a failed group would also swallow the "or" that
        // starts the next one.
        if (i > 0 && rules[i].join == RuleJoin::Or) {
            result = result || group;
            group = true;
        }
        if (!group)
            continue;
        // A row too short for the column is tested as if the cell were empty.
        const std::string_view cell = columns[i] < row.size() ? std::string_view(row[columns[i]]) : std::string_view();
        group = rule_test(rules[i], cell);
    }
    return result || group;
}

}

// Null becomes an empty cell and strings lose their quotes; other values keep their compact JSON
// form, so true gives "true" and a nested array its JSON text.
std::string value_text(const json::Value& value)
{
    if (value.is_null())
        return {};
    if (const auto text = value.as_string())
        return std::string(*text);
    return value.to_compact();
}

std::vector<MergeRow> parse_delimited_text(std::string_view text)
{
    // The first line alone chooses the delimiter, so delimiters in later data can't sway it.
    const std::size_t line_end = text.find('\n');
    std::string_view first = text.substr(0, line_end);
    if (line_end != std::string_view::npos && first.ends_with('\r'))
        first.remove_suffix(1);
    char delimiter = ',';
    std::size_t best = 0;
    bool any = false;
    for (const char candidate : {',', ';', '\t'}) {
        const auto count = static_cast<std::size_t>(std::count(first.begin(), first.end(), candidate));
        // A tie goes to the later candidate. A first line with no delimiter at all therefore
        // selects the tab, and a one-column list headed "Name" keeps the commas of its later lines
        // inside the text.
        if (!any || count >= best) {
            best = count;
            delimiter = candidate;
            any = true;
        }
    }
    std::vector<MergeRow> rows;
    MergeRow row;
    std::string field;
    bool quoted = false;
    // Closes the current field and row and reports whether to stop. Rows with no text at all, such
    // as blank lines or lines of bare delimiters, are dropped. Reading stops one row above the
    // limit, which leaves the full number of records once the header is taken off.
    const auto end_record = [&] {
        row.push_back(std::move(field));
        // `field` was moved from, so it is cleared to be surely empty for the next one; the same
        // goes for `row` below.
        field.clear();
        if (std::any_of(row.begin(), row.end(), [](const std::string& f) { return !f.empty(); }))
            rows.push_back(std::move(row));
        row.clear();
        return rows.size() > kMaxMergeRows;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, delimiters and line breaks are ordinary text. A doubled quote stands for
        // one: "a ""b""" in the input gives a "b".
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // A carriage return with a line feed is one line end; either of them alone ends the
            // record too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (end_record())
                return rows;
        } else {
            field += c;
        }
    }
    // Stores a last line that has no line break after it. After a final line break both are empty
    // and nothing is added.
    if (!field.empty() || !row.empty())
        end_record();
    return rows;
}

// Needs only a list, not active records, so a filter that leaves nobody can still be changed or
// removed.
AvailabilityReason recipient_list_available(const Session& session)
{
    if (session.mail_merge.fields.empty() && session.mail_merge.records.empty())
        return "select recipients first";
    return std::nullopt;
}

// Stricter than recipient_list_available: at least one record has to pass the filter.
AvailabilityReason mail_merge_available(const Session& session)
{
    if (session.mail_merge.records.empty())
        return "select recipients first";
    return std::nullopt;
}

[[nodiscard]] Result<void> load_json_rows(Session& session, const json::Value& rows_value, const json::Value* fields_value)
{
    // The caller must have checked that `rows_value` is an array, because the pointer is used
    // unchecked.
    const json::Array& rows = *rows_value.as_array();
    std::vector<std::string> fields;
    if (fields_value && fields_value->is_array()) {
        for (const json::Value& entry : *fields_value->as_array()) {
            if (fields.size() == kMaxMergeFields)
                break;
            fields.emplace_back(base::trim_whitespace(value_text(entry)));
        }
    } else {
        // Arrays carry no names to take the fields from. The check runs before anything is stored,
        // so the old list survives the error.
        if (std::any_of(rows.begin(), rows.end(), [](const json::Value& row) { return row.is_array(); }))
            return tl::make_unexpected(bad("`fields` is required when `rows` are arrays"));
        // The fields are the keys of all objects in order of first appearance: {a, b} followed by
        // {b, c} gives a, b, c.
        for (const json::Value& row : rows) {
            const json::Object* object = row.as_object();
            if (!object)
                continue;
            for (const json::Member& member : object->members()) {
                if (fields.size() == kMaxMergeFields)
                    break;
                if (std::find(fields.begin(), fields.end(), member.key) == fields.end())
                    fields.push_back(member.key);
            }
        }
    }
    std::vector<MergeRow> out;
    const std::size_t visited = std::min(rows.size(), kMaxMergeRows);
    for (std::size_t r = 0; r < visited; ++r) {
        const json::Value& row = rows[r];
        // Sized to the fields beforehand, so a missing key or a short array leaves empty cells and
        // each row has the full width.
        MergeRow texts(fields.size());
        if (const json::Object* object = row.as_object()) {
            for (std::size_t f = 0; f < fields.size(); ++f)
                if (const json::Value* value = object->get(fields[f]))
                    texts[f] = value_text(*value);
        } else if (const json::Array* array = row.as_array()) {
            for (std::size_t f = 0; f < fields.size() && f < array->size(); ++f)
                texts[f] = value_text((*array)[f]);
        } else {
            // A row that is neither an object nor an array is dropped, but still counts towards
            // the limit of rows looked at.
            continue;
        }
        out.push_back(std::move(texts));
    }
    MailMerge& merge = session.mail_merge;
    merge.fields = std::move(fields);
    // Copied first and moved on the next line, in this order, as both lists start out with the
    // same rows.
    merge.records = out;
    merge.rows = std::move(out);
    merge.rules.clear();
    merge.sort.clear();
    merge.current = 0;
    refresh_merge_fields(session);
    return {};
}

// Returns indexes into `rows` in display order and changes nothing. Rules and sort keys whose
// field isn't in the list are left out, and each remaining one has its column at the same position
// in a parallel vector.
std::vector<std::size_t> recipient_view(const std::vector<std::string>& fields, const std::vector<MergeRow>& rows,
                                        const std::vector<FilterRule>& rules, const std::vector<MergeSortKey>& sort)
{
    std::vector<FilterRule> live_rules;
    std::vector<std::size_t> rule_columns;
    for (const FilterRule& rule : rules) {
        if (const auto column = field_column(fields, rule.field)) {
            live_rules.push_back(rule);
            rule_columns.push_back(*column);
        }
    }
    std::vector<bool> descending;
    std::vector<std::size_t> sort_columns;
    for (const MergeSortKey& key : sort) {
        if (const auto column = field_column(fields, key.field)) {
            descending.push_back(key.descending);
            sort_columns.push_back(*column);
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rule_matches(live_rules, rule_columns, rows[i]))
            kept.push_back(i);
    if (!sort_columns.empty() && kept.size() > 1) {
        // Earlier keys go first, and a later one is asked only on a tie. Rows equal in all keys
        // keep their order in the list. Descending turns the comparison round instead of reversing
        // the result, so ties keep list order there too.
        std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < sort_columns.size(); ++k) {
                const std::size_t column = sort_columns[k];
                const MergeRow& ra = rows[a];
                const MergeRow& rb = rows[b];
                const auto c = compare_field_values(column < ra.size() ? std::string_view(ra[column]) : "",
                                                    column < rb.size() ? std::string_view(rb[column]) : "");
                if (c != 0)
                    return descending[k] ? c > 0 : c < 0;
            }
            // Equal rows have to compare as not less; std::stable_sort requires a strict ordering.
            return false;
        });
    }
    return kept;
}

// Rebuilds `records` from the untouched `rows`, so it can be run again after any change of rules,
// sort or list, and removing a filter brings the rows back.
void apply_recipient_view(Session& session)
{
    MailMerge& merge = session.mail_merge;
    // Rules and keys for fields that no longer exist are removed for good, so the reported
    // settings are the ones applied.
    std::erase_if(merge.rules, [&](const FilterRule& rule) { return !field_column(merge.fields, rule.field); });
    std::erase_if(merge.sort, [&](const MergeSortKey& key) { return !field_column(merge.fields, key.field); });
    const std::vector<std::size_t> kept = recipient_view(merge.fields, merge.rows, merge.rules, merge.sort);
    merge.records.clear();
    merge.records.reserve(kept.size());
    for (const std::size_t i : kept)
        merge.records.push_back(merge.rows[i]);
    // The old position may point at another person or past the end, so the view goes back to its
    // first record. Preview is turned off when no record is left to show.
    merge.current = 0;
    if (merge.records.empty())
        merge.preview = false;
    refresh_merge_fields(session);
}

namespace mailings_detail {

[[nodiscard]] Result<json::Value> start(Session& session, const json::Value& params)
{
    std::string kind = "letters";
    if (const auto text = param_str(params, "kind"))
        kind = base::to_ascii_lower(base::trim_whitespace(*text));
    // Judged before it is stored, so an unknown kind leaves the session's kind as it was. Without
    // `kind` it is letters.
    if (std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end()) {
        std::string list;
        for (const auto name : kKinds) {
            if (!list.empty())
                list += ", ";
            list += name;
        }
        return tl::make_unexpected(bad("`kind` must be one of " + list));
    }
    session.mail_merge.kind = kind;
    return json::Value::object({{"kind", json::Value(kind)}});
}

// The sources are tried in a fixed order: `rows`, `csv`, `data`, then `path`, and the first one
// present is used. `rows` that isn't an array is passed over in favour of the others.
[[nodiscard]] Result<json::Value> recipients(Session& session, const json::Value& params)
{
    if (const json::Value* rows = param_member(params, "rows"); rows && rows->is_array()) {
        TRY(load_json_rows(session, *rows, param_member(params, "fields")));
        return loaded_result(session);
    }
    if (const auto csv = param_str(params, "csv")) {
        // The text is judged whole, as a file's would be, before the list changes.
        TRY(sheet_choice(params));
        TRY(store_table(session, parse_delimited_text(*csv), param_bool(params, "headers").value_or(true)));
        return loaded_result(session);
    }
    const auto path = param_str(params, "path");
    // When `data` is given, `path` isn't read; its extension just helps to tell the format of the
    // bytes.
    if (const auto data = param_str(params, "data")) {
        auto bytes = base::base64_decode(base::trim_whitespace(*data), base::Base64Padding::Optional);
        if (!bytes)
            return tl::make_unexpected(bad("`data` isn't valid base64"));
        return load_file_bytes(session, *bytes, path, params);
    }
    if (path) {
        // Has to pass before the file is opened; an error here leaves the list unchanged.
        TRY(automation_read_path(*path));
        auto bytes = base::read_file_limited(*path, kMaxRecipientFileBytes, "recipient list");
        if (!bytes)
            return tl::make_unexpected(CommandError::failed(bytes.error().message(), bytes.error().kind()));
        return load_file_bytes(session, *bytes, path, params);
    }
    return tl::make_unexpected(bad("`csv`, `path`, `data` or `rows` required"));
}

// Without `rows` this is a query: it returns all rows, including those the filter hides, together
// with the rules and sort. With `rows` it replaces the list and applies the existing filter and
// sort to it again.
[[nodiscard]] Result<json::Value> edit_recipients(Session& session, const json::Value& params)
{
    MailMerge& merge = session.mail_merge;
    const json::Value* rows = param_member(params, "rows");
    if (!rows || !rows->is_array()) {
        json::Array headers;
        for (const auto& field : merge.fields)
            headers.emplace_back(field);
        json::Array list;
        for (const auto& row : merge.rows) {
            json::Array texts;
            for (const auto& text : row)
                texts.emplace_back(text);
            list.emplace_back(std::move(texts));
        }
        return json::Value::object({{"headers", json::Value(std::move(headers))},
                                    {"rows", json::Value(std::move(list))},
                                    {"records", json::Value(merge.records.size())},
                                    {"rules", rules_to_json(merge.rules)},
                                    {"sort", sort_keys_to_json(merge.sort)}});
    }
    // Copied because load_json_rows clears both. If it fails, it does so before storing anything,
    // and the originals are still in place.
    std::vector<FilterRule> rules = merge.rules;
    std::vector<MergeSortKey> sort = merge.sort;
    TRY(load_json_rows(session, *rows, param_member(params, "fields")));
    merge.rules = std::move(rules);
    merge.sort = std::move(sort);
    // Needed after the rules are put back, because loading made every row active. It also removes
    // rules whose field the edited list no longer has.
    apply_recipient_view(session);
    json::Value result = loaded_result(session);
    result.set("of", json::Value(merge.rows.size()));
    return result;
}

// `rules` alone keeps the present sort, `sort` alone clears the filter, and with neither both are
// cleared, which shows the whole list in its own order.
[[nodiscard]] Result<json::Value> filter_recipients(Session& session, const json::Value& params)
{
    MailMerge& merge = session.mail_merge;
    const json::Value* rules_value = param_member(params, "rules");
    auto rules = TRY(parse_rules(merge.fields, rules_value));
    const json::Value* sort_value = param_member(params, "sort");
    std::vector<MergeSortKey> sort;
    if (sort_value)
        sort = TRY(parse_sort_keys(merge.fields, sort_value));
    else if (rules_value)
        sort = merge.sort;
    // Assigned only after both parameters have been parsed, so an error in `sort` can't leave a
    // half-changed view.
    merge.rules = std::move(rules);
    merge.sort = std::move(sort);
    apply_recipient_view(session);
    return recipient_view_result(session);
}

// Takes `sort`, or `field` and `descending` directly among the parameters. With neither, the sort
// is removed and the list order returns. The filter stays as it is.
[[nodiscard]] Result<json::Value> sort_recipients(Session& session, const json::Value& params)
{
    MailMerge& merge = session.mail_merge;
    std::vector<MergeSortKey> sort;
    if (const json::Value* value = param_member(params, "sort"))
        sort = TRY(parse_sort_keys(merge.fields, value));
    else if (param_member(params, "field"))
        sort = TRY(parse_sort_keys(merge.fields, &params));
    merge.sort = std::move(sort);
    apply_recipient_view(session);
    return recipient_view_result(session);
}

}

}
