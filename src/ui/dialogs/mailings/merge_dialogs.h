#pragma once

// The small mail merge dialogs: Insert Merge Field (a field of the recipient list, or one typed),
// Find Recipient, the rules Skip Record If and If…Then…Else, Match Fields (which recipient field
// fills each part of an address) and Check for Errors (the merge fields the list lacks). Each reads
// the list when it opens and runs at most one command.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog insert_merge_field_dialog_open(AppState& state);
[[nodiscard]] Dialog find_recipient_dialog_open();
// "SKIPIF" for Skip Record If; anything else gives If…Then…Else.
[[nodiscard]] Dialog merge_rule_dialog_open(AppState& state, std::string_view rule);
[[nodiscard]] Dialog match_fields_dialog_open(AppState& state);
[[nodiscard]] Dialog check_errors_dialog_open(AppState& state);

// The parameters of "mailings.rules" for a rule form: {"rule": "SKIPIF", "field", "value"} or
// {"rule": "IF", "field", "value", "then", "else"}; none while the trimmed field name is empty.
[[nodiscard]] std::optional<json::Value> merge_rule_params(const json::Value& form);

bool insert_merge_field_dialog_body(AppState& state, Dialog& dialog);
bool find_recipient_dialog_body(AppState& state, Dialog& dialog);
bool merge_rule_dialog_body(AppState& state, Dialog& dialog);
[[nodiscard]] std::string_view merge_rule_dialog_title(const Dialog& dialog);
bool match_fields_dialog_body(AppState& state, Dialog& dialog);
bool check_errors_dialog_body(AppState& state, Dialog& dialog);

}
