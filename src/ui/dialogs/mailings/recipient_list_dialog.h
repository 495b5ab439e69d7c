#pragma once

// The mail merge recipient dialogs. Recipient List types or edits a small table of fields and
// records and the filter and sort that decide who is merged; OK checks the table, loads it with
// "mailings.recipients" and, when a filter is set, applies it with "mailings.filterRecipients".
// Select Table asks which sheet of a workbook holds the recipients and repeats the load with it.

#include "json/value.h"
#include "ui/dialogs/dialog.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/i18n.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct RecipientRule {
    std::string field;
    std::string op = "equal";  // a comparison of kRecipientComparisons
    std::string value;
    bool or_join = false;  // joins the rule above with Or instead of And
    friend bool operator==(const RecipientRule&, const RecipientRule&) = default;
};

struct RecipientSortLevel {
    std::string field;  // empty: the level is unused
    bool descending = false;
    friend bool operator==(const RecipientSortLevel&, const RecipientSortLevel&) = default;
};

struct RecipientListForm {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
    std::string message;
    bool filter_open = false;
    std::vector<RecipientRule> rules;
    std::array<RecipientSortLevel, 3> sort;
    friend bool operator==(const RecipientListForm&, const RecipientListForm&) = default;
};

struct RecipientComparison {
    std::string_view op;     // the command's name
    std::string_view label;  // English
    bool takes_value = true;
};
inline constexpr RecipientComparison kRecipientComparisons[] = {
    {"equal", tr_noop("Equal to")},
    {"notEqual", tr_noop("Not equal to")},
    {"less", tr_noop("Less than")},
    {"greater", tr_noop("Greater than")},
    {"lessOrEqual", tr_noop("Less than or equal")},
    {"greaterOrEqual", tr_noop("Greater than or equal")},
    {"blank", tr_noop("Is blank"), false},
    {"notBlank", tr_noop("Is not blank"), false},
    {"contains", tr_noop("Contains")},
    {"notContains", tr_noop("Does not contain")},
};
inline constexpr std::size_t kMaxRecipientRules = 64;

[[nodiscard]] RecipientListForm recipient_list_form(const Dialog& dialog);
void store_recipient_list_form(Dialog& dialog, const RecipientListForm& form);

// The typed table as the parameters of "mailings.recipients" ({"fields", "rows"}: names trimmed,
// rows of only blank cells dropped), or the English reason it cannot be loaded.
struct TypedRecipients {
    std::optional<json::Value> params;
    std::string error;
};
[[nodiscard]] TypedRecipients typed_recipients_params(const std::vector<std::string>& fields,
                                                      const std::vector<std::vector<std::string>>& rows);

// Whether a rule or a sort level names a field.
[[nodiscard]] bool recipient_filter_set(const RecipientListForm& form);
// {"rules": [...], "sort": [...]} of "mailings.filterRecipients", without the unnamed rules and levels.
[[nodiscard]] json::Value recipient_filter_params(const RecipientListForm& form);
// The rows the filter keeps, in merge order (indices into `rows`).
[[nodiscard]] std::vector<std::size_t> recipient_filter_order(const RecipientListForm& form);

// Editing a row: a new record of empty cells, a new field with an empty cell in every record, a
// field or a record removed (a field only while two or more remain; an index past the end is ignored).
void recipient_new_entry(RecipientListForm& form);
void recipient_add_field(RecipientListForm& form);
void recipient_remove_field(RecipientListForm& form, std::size_t index);
void recipient_remove_row(RecipientListForm& form, std::size_t index);
// "Add Condition" (up to 64 rules) and "Clear All".
void recipient_add_rule(RecipientListForm& form);
void recipient_clear_filter(RecipientListForm& form);

// The list loaded now, with its filter ("mailings.editRecipients" without parameters); a starter
// table of four fields and one empty record when nothing is loaded, or when `fresh`.
[[nodiscard]] Dialog recipient_list_dialog_open(AppState& state, bool fresh);
// Select Table for a workbook of several sheets; `request` is the load to repeat with the sheet.
[[nodiscard]] Dialog select_table_dialog_open(std::vector<std::string> sheets, json::Value request);
// The load of "mailings.recipients", asking for the sheet when the workbook has several: the
// command's answer, or {"chooseSheet": true} with Select Table stored in the slot.
[[nodiscard]] TabResult apply_recipients(AppState& state, const json::Value& params);

// The dialog's content width for `fields` columns with the interface's item spacing: the table's
// own width, held between 340 and 720 points.
[[nodiscard]] float recipient_table_width(std::size_t fields, float spacing);
[[nodiscard]] float recipient_list_width(std::size_t fields, float spacing);

bool recipient_list_dialog_body(AppState& state, Dialog& dialog);
bool select_table_dialog_body(AppState& state, Dialog& dialog);

}
