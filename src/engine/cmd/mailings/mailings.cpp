// The mailings command list, the commands that write merge fields and rules, Match Fields,
// Highlight Merge Fields, and preview with its navigation.

#include "engine/cmd/mailings/mailings.h"

#include "base/case_map.h"
#include "base/try.h"
#include "doc/edit/edit.h"
#include "engine/cmd/mailings/merge_fields.h"
#include "engine/cmd/routines.h"
#include "engine/command_error.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <array>

namespace calvera::engine {

namespace {

// Holds the table of mailings commands and the handlers that write merge fields and move through
// the records. The writing handlers each build an instruction and a result text and hand both to
// insert_merge_field, which inserts the field, places the caret after it and refreshes the merge
// fields. The preview handlers instead change the current record and the preview flag in
// session.mail_merge and then call refresh_merge_fields, which receives nothing but the session,
// so the state has to be set first. The remaining handlers in the table come from mailings_detail.
[[nodiscard]] Result<json::Value> insert_merge_field(Session& session, std::string instruction, std::string result)
{
    // Read before insertion_point runs, so the field takes the formatting in force at the
    // selection as the user left it, whatever insertion_point does to the session.
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    doc::InlineObject::Field field;
    field.instr = std::move(instruction);
    field.result = std::move(result);
    auto after = doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), props);
    // A failed insert returns here, before the caret is moved or the fields are refreshed.
    if (!after)
        return tl::make_unexpected(command_error_from_doc(after.error()));
    // The caret lands just after the new field, so several inserts in a row come out in the order
    // they were made.
    session.selection = selection_caret(*after);
    refresh_merge_fields(session);
    return selection_to_json(session);
}

// The name appears twice: quoted by quote_field_name in the instruction, and plain between
// guillemets in the result, so City shows as «City». It is not compared with the loaded list, so a
// field can be written before recipients are chosen.
[[nodiscard]] Result<json::Value> insert_field(Session& session, const json::Value& params)
{
    const std::string_view name = TRY(param_str_required(params, "field"));
    return insert_merge_field(session, "MERGEFIELD " + quote_field_name(name), "\u00AB" + std::string(name) + "\u00BB");
}

// The instruction names no list fields, so the inserted field is the same whatever list is loaded.
// How list columns pair with address parts is reported separately by match_fields.
[[nodiscard]] Result<json::Value> address_block(Session& session, const json::Value&)
{
    return insert_merge_field(session, "ADDRESSBLOCK", "\u00ABAddressBlock\u00BB");
}

[[nodiscard]] Result<json::Value> greeting_line(Session& session, const json::Value&)
{
    return insert_merge_field(session, "GREETINGLINE", "\u00ABGreetingLine\u00BB");
}

// Builds one of three instruction shapes: IF with a comparison and two texts, SKIPIF or NEXTIF
// with a comparison alone, and NEXT or MERGEREC as the bare word. The comparison written is always
// equality. Parameters a shape has no place for are ignored without an error, such as "then" given
// with SKIPIF.
[[nodiscard]] Result<json::Value> rules(Session& session, const json::Value& params)
{
    std::string rule = "NEXT";
    if (const auto text = param_str(params, "rule")) {
        std::string upper(*text);
        // Only ASCII letters are raised, which is enough because the accepted names are plain
        // ASCII; "skipIf" becomes SKIPIF.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        // NEXT needs no test of its own, since it is already the value of rule and stays there for
        // an unknown or absent name.
        if (upper == "IF" || upper == "SKIPIF" || upper == "NEXTIF" || upper == "MERGEREC")
            rule = upper;
    }
    const std::string field = quote_field_name(param_str(params, "field").value_or("Field"));
    const std::string value(param_str(params, "value").value_or(""));
    std::string instruction;
    // With field City, value Paris, then "Hi" and else "Hello", and leaving aside any quoting of
    // the field name, this gives IF { MERGEFIELD City } = "Paris" "Hi" "Hello". A missing then or
    // else is still written as an empty pair of quotes, so the else text can't slide into the
    // place of the then text.
    if (rule == "IF")
        instruction = "IF { MERGEFIELD " + field + " } = \"" + value + "\" \"" +
                      std::string(param_str(params, "then").value_or("")) + "\" \"" +
                      std::string(param_str(params, "else").value_or("")) + "\"";
    else if (rule == "SKIPIF" || rule == "NEXTIF")
        instruction = rule + " { MERGEFIELD " + field + " } = \"" + value + "\"";
    else
        instruction = rule;
    // The result is empty, so unlike a merge field or an address block a rule is inserted with no
    // placeholder text.
    return insert_merge_field(session, std::move(instruction), std::string());
}

// Reports without changing anything: the field names in list order, and the address matching
// worked out afresh from those names at each call. With no list loaded the names come back as an
// empty array.
[[nodiscard]] Result<json::Value> match_fields(Session& session, const json::Value&)
{
    json::Array fields;
    for (const auto& field : session.mail_merge.fields)
        fields.emplace_back(field);
    return json::Value::object(
        {{"fields", json::Value(std::move(fields))}, {"address", match_address_fields(session.mail_merge.fields)}});
}

[[nodiscard]] Result<json::Value> highlight_fields(Session& session, const json::Value& params)
{
    // A reference into the session, so the assignment below is what stores the switch. The
    // fallback reads the old value before it is overwritten, which makes a call without "value" a
    // toggle.
    bool& highlight = session.mail_merge.highlight;
    highlight = param_bool(params, "value").value_or(!highlight);
    return json::Value::object({{"value", json::Value(highlight)}});
}

// Switches the preview but leaves the current record where it was, so turning it off and on again
// returns to the same record. The record is counted from 0 in the session and from 1 in the
// answer.
[[nodiscard]] Result<json::Value> preview(Session& session, const json::Value& params)
{
    MailMerge& merge = session.mail_merge;
    merge.preview = param_bool(params, "value").value_or(!merge.preview);
    refresh_merge_fields(session);
    return json::Value::object({{"preview", json::Value(merge.preview)}, {"record", json::Value(merge.current + 1)}});
}

// One body serves both directions, so that each instance has the plain handler signature the
// command table needs. Only the sign of Step counts: the move is one record whatever its size.
template <int Step>
[[nodiscard]] Result<json::Value> step_record(Session& session, const json::Value&)
{
    MailMerge& merge = session.mail_merge;
    // The empty case is split off because size() - 1 on an unsigned zero would wrap to a huge
    // index.
    const std::size_t last = merge.records.empty() ? 0 : merge.records.size() - 1;
    // Stepping stops at the ends rather than wrapping round: with 5 records, next from index 4
    // gives min(5, 4) = 4. The zero test keeps the subtraction from wrapping. Taking the minimum
    // in both directions also pulls in an index left beyond a shortened list, so previous from
    // index 9 of 5 records gives min(8, 4) = 4.
    if (Step > 0)
        merge.current = std::min(merge.current + 1, last);
    else
        merge.current = merge.current == 0 ? 0 : std::min(merge.current - 1, last);
    // Stepping turns the preview on even if it was off, and it does so before the refresh.
    merge.preview = true;
    refresh_merge_fields(session);
    return json::Value::object({{"record", json::Value(merge.current + 1)},
                                {"of", json::Value(std::max<std::size_t>(merge.records.size(), 1))}});
}

// Looks through the active records only, in their sorted order, so a row the filter hides is not
// found. Each search starts at the first record rather than after the current one, so repeating
// the same text gives the same record again. When nothing matches, the current record and the
// preview switch keep their values.
[[nodiscard]] Result<json::Value> find_recipient(Session& session, const json::Value& params)
{
    const std::string needle = base::unicode_lower(TRY(param_str_required(params, "text")));
    MailMerge& merge = session.mail_merge;
    for (std::size_t i = 0; i < merge.records.size(); ++i) {
        for (const auto& value : merge.records[i]) {
            // A match may lie anywhere inside a field, so "par" finds "Paris", but each field is
            // searched by itself and text running across two fields does not match.
            if (base::unicode_lower(value).find(needle) == std::string::npos)
                continue;
            merge.current = i;
            merge.preview = true;
            refresh_merge_fields(session);
            return json::Value::object({{"record", json::Value(i + 1)}});
        }
    }
    return tl::make_unexpected(CommandError::failed("no matching recipient"));
}

// The same names are spelled out in the parameter text of mailings.start below, so a change to the
// list belongs in both places.
constexpr std::string_view kMergeKinds[] = {"letters", "emails", "envelopes", "labels", "directory", "normal"};
// Any case, spaces trimmed; other kinds are refused.
constexpr ParamSpec kStartParams[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"letters\"", .choices = kMergeKinds}};
// None of these is marked required, because csv, path, data and rows are alternative ways of
// giving the list.
constexpr ParamSpec kRecipientsParams[] = {
    {.name = "csv", .type = ParamType::String, .description = "the list as text"},
    {.name = "path", .type = ParamType::String, .description = "a .csv, .tsv or .txt list, or a workbook"},
    {.name = "data", .type = ParamType::String, .description = "a file's bytes in base64, as for path"},
    {.name = "encoding", .type = ParamType::String, .description = "a text list's encoding; left out, detected"},
    {.name = "sheet", .type = ParamType::Any, .description = "a workbook's sheet: its name or number (1 = first)"},
    {.name = "headers", .type = ParamType::Boolean, .fallback = "true", .description = "the first row names the fields"},
    {.name = "rows", .type = ParamType::Array, .description = "records as objects or as lists of values"},
    {.name = "fields", .type = ParamType::Array, .description = "the column order; needed with rows of lists"},
};
constexpr ParamSpec kEditRecipientsParams[] = {
    {.name = "rows", .type = ParamType::Array, .description = "records as objects or as lists of values"},
    {.name = "fields", .type = ParamType::Array, .description = "the column order"},
};
constexpr ParamSpec kFilterParams[] = {
    {.name = "rules", .type = ParamType::Array, .description = "[{field, op, value?, join?}]; replaces the filter"},
    {.name = "sort", .type = ParamType::Array, .description = "[{field, descending?}]"},
};
constexpr ParamSpec kSortParams[] = {
    {.name = "sort", .type = ParamType::Array, .description = "[{field, descending?}]"},
    {.name = "field", .type = ParamType::Any, .description = "one field to sort by, instead of sort"},
    {.name = "descending", .type = ParamType::Boolean, .fallback = "false"},
};
// Marked required here, and insert_field asks for it with param_str_required as well.
constexpr ParamSpec kInsertFieldParams[] = {{.name = "field", .type = ParamType::String, .required = true}};
// The names other than NEXT are also compared one by one in rules(). A name added only here would
// be offered as a choice and still be written as NEXT.
constexpr std::string_view kRuleNames[] = {"IF", "SKIPIF", "NEXTIF", "NEXT", "MERGEREC"};
// Any case; another name is NEXT.
constexpr ParamSpec kRulesParams[] = {
    {.name = "rule", .type = ParamType::String, .fallback = "\"NEXT\"", .choices = kRuleNames},
    {.name = "field", .type = ParamType::String, .fallback = "\"Field\""},
    {.name = "value", .type = ParamType::String, .fallback = "\"\""},
    {.name = "then", .type = ParamType::String, .fallback = "\"\""},
    {.name = "else", .type = ParamType::String, .fallback = "\"\""},
};
// Shared by the highlight and preview commands. No fallback is declared because the value used
// when it is left out depends on the current state of the switch.
constexpr ParamSpec kToggleParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};
constexpr ParamSpec kFindParams[] = {
    {.name = "text", .type = ParamType::String, .required = true, .description = "found in any field, any case"}};
constexpr ParamSpec kFinishParams[] = {
    {.name = "path", .type = ParamType::String, .description = "save the merged document there"},
    {.name = "from", .type = ParamType::Count, .description = "the first record, from 1"},
    {.name = "to", .type = ParamType::Count, .description = "the last record"},
};
constexpr ParamSpec kEnvelopeParams[] = {
    {.name = "delivery", .type = ParamType::String, .description = "left out: the current recipient's address"},
    {.name = "return", .type = ParamType::String},
    {.name = "size", .type = ParamType::String, .description = "Envelope #10, #9, Monarch, DL, C4, C5, C6 or B5"},
    {.name = "width", .type = ParamType::Number, .description = "points, with height instead of size"},
    {.name = "height", .type = ParamType::Number, .description = "points, with width instead of size"},
    {.name = "add", .type = ParamType::Boolean, .fallback = "false", .description = "add to this document"},
};
constexpr ParamSpec kLabelParams[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "product", .type = ParamType::String, .description = "letter-3x10, a4-3x7, …; others are refused"},
    {.name = "rows", .type = ParamType::Count, .min = 1, .max = 40},
    {.name = "cols", .type = ParamType::Count, .min = 1, .max = 10},
    {.name = "fromRecipients", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "single", .type = ParamType::Object, .description = "{\"row\": n, \"col\": n}: one label only"},
};

constexpr std::string_view kStart = "Mailings \u203a Start Mail Merge";
constexpr std::string_view kEditList = "Mailings \u203a Start Mail Merge \u203a Edit Recipient List";
constexpr std::string_view kWrite = "Mailings \u203a Write & Insert Fields";
constexpr std::string_view kPreview = "Mailings \u203a Preview Results";
constexpr std::string_view kFinish = "Mailings \u203a Finish";
constexpr std::string_view kCreate = "Mailings \u203a Create";

using namespace mailings_detail;

// Availability comes in three degrees. Commands that need no list are always available. Editing,
// filtering and sorting need a list but not an active record, so a filter that hides every row can
// still be loosened. Preview, navigation, search and finishing need at least one active record.
// The array takes its size from its entries, so a new command needs no count changed.
constexpr std::array kMailingsCommands = {
    CommandSpec{"mailings.start", "Start Mail Merge", kStart, "",
                R"({"kind"?: "letters|emails|envelopes|labels|directory|normal" (default letters)})", always_available, start, false, {},
                declare_params(kStartParams)},
    CommandSpec{"mailings.recipients", "Select Recipients", kStart, "",
                R"({"csv"?: string, "path"?: string (.csv/.tsv/.txt, or a .xlsx/.xlsm/.xls/.ods workbook), "data"?: base64 (a file's bytes, as for path), "encoding"?: string (a text list's encoding, e.g. "gbk", "big5", "shift_jis", "utf-16le"; default: detected), "sheet"?: name | number (1 = first; a workbook with several sheets and no sheet answers {"sheets": [...], "chooseSheet": true} and loads nothing), "headers"?: bool (default true: the first non-blank row names the fields; false: fields are Column 1…N), "rows"?: [{field: value}] | [[value]], "fields"?: [string] (column order; required with array rows)})",
                always_available, recipients, false, {}, declare_params(kRecipientsParams)},
    CommandSpec{"mailings.editRecipients", "Edit Recipient List", kStart, "Alt+Shift+E",
                R"({"rows"?: [{field: value}] | [[value]], "fields"?: [string]} (no params: the list as {headers, rows (every record), records (how many merge), rules, sort}))",
                recipient_list_available, edit_recipients, false, {}, declare_params(kEditRecipientsParams)},
    CommandSpec{"mailings.filterRecipients", "Filter Recipients", kEditList, "",
                R"({"rules"?: [{"field": string, "op": "equal|notEqual|less|greater|lessOrEqual|greaterOrEqual|blank|notBlank|contains|notContains", "value"?: string, "join"?: "and|or" (with the rule before; And binds tighter)}], "sort"?: [{"field": string, "descending"?: bool}]} (replaces the filter; `sort` too when given; {} clears both). Preview, Finish & Merge and labels use only the matching records, in sort order)",
                recipient_list_available, filter_recipients, false, {}, declare_params(kFilterParams)},
    CommandSpec{"mailings.sortRecipients", "Sort Recipients", kEditList, "",
                R"({"sort"?: [{"field": string, "descending"?: bool}]} | {"field": string, "descending"?: bool} (no params: the list's own order))",
                recipient_list_available, sort_recipients, false, {}, declare_params(kSortParams)},
    CommandSpec{"mailings.insertField", "Insert Merge Field", kWrite, "Alt+Shift+F", R"({"field": string})",
                always_available, insert_field, true, {}, declare_params(kInsertFieldParams)},
    CommandSpec{"mailings.addressBlock", "Address Block", kWrite, "", "{}", always_available, address_block, true, {},
                kNoParams},
    CommandSpec{"mailings.greetingLine", "Greeting Line", kWrite, "", "{}", always_available, greeting_line, true, {},
                kNoParams},
    CommandSpec{"mailings.rules", "Rules", kWrite, "",
                R"({"rule"?: "IF|SKIPIF|NEXTIF|NEXT|MERGEREC" (default NEXT), "field"?, "value"?, "then"?, "else"?})",
                always_available, rules, true, {}, declare_params(kRulesParams)},
    CommandSpec{"mailings.matchFields", "Match Fields", kWrite, "", "{}", always_available, match_fields, false, {},
                kNoParams},
    CommandSpec{"mailings.highlightFields", "Highlight Merge Fields", kWrite, "", R"({"value"?: bool})", always_available,
                highlight_fields, false, {}, declare_params(kToggleParams)},
    CommandSpec{"mailings.preview", "Preview Results", kPreview, "Alt+Shift+K", R"({"value"?: bool})", mail_merge_available,
                preview, true, {}, declare_params(kToggleParams)},
    CommandSpec{"mailings.next", "Next Record", kPreview, "", "{}", mail_merge_available, step_record<1>, true, {},
                kNoParams},
    CommandSpec{"mailings.previous", "Previous Record", kPreview, "", "{}", mail_merge_available, step_record<-1>,
                true, {}, kNoParams},
    CommandSpec{"mailings.findRecipient", "Find Recipient", kPreview, "", R"({"text": string})", mail_merge_available,
                find_recipient, true, {}, declare_params(kFindParams)},
    CommandSpec{"mailings.checkErrors", "Check for Errors", kFinish, "", "{}", always_available, check_errors, false, {},
                kNoParams},
    CommandSpec{"mailings.finish", "Finish & Merge", kFinish, "Alt+Shift+N",
                R"({"path"?: string (save the merged document), "from"?: n, "to"?: n})", mail_merge_available, finish,
                true, {}, declare_params(kFinishParams)},
    CommandSpec{"mailings.envelopes", "Envelopes", kCreate, "",
                R"({"delivery": string, "return"?: string, "size"?: "Envelope #10|#9|Monarch|DL|C4|C5|C6|B5", "width"?: pt, "height"?: pt, "add"?: bool (add to this document instead of a new one)})",
                always_available, envelopes, true, {}, declare_params(kEnvelopeParams)},
    CommandSpec{"mailings.labels", "Labels", kCreate, "",
                R"({"text"?: string, "product"?: "letter-3x10|letter-2x10|letter-2x7|letter-2x5|letter-4x20|a4-3x7|a4-2x7|a4-3x8|a4-2x4", "rows"?: n, "cols"?: n, "fromRecipients"?: bool, "single"?: {"row": n, "col": n}})",
                always_available, labels, true, {}, declare_params(kLabelParams)},
};

}

// The span refers to the constant array itself, so nothing is copied and it stays valid for as
// long as the program runs.
std::span<const CommandSpec> mailings_commands() { return kMailingsCommands; }

}
