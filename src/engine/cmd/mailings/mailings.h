#pragma once

// The Mailings area: starting a merge, the recipient list and its filter and sort, merge fields
// and rules, preview, Finish & Merge, envelopes and labels.

#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/cmd/mailings/mail_merge_state.h"
#include "json/value.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

// Comma, semicolon or tab (whichever the first line holds most of; the later one on a tie), with
// double-quote quoting. Rows of only empty fields are dropped; reading stops after 100,001 rows.
[[nodiscard]] std::vector<MergeRow> parse_delimited_text(std::string_view text);

// The text of a JSON value as a merge list holds it: null empty, a string itself, anything else
// its compact JSON.
[[nodiscard]] std::string value_text(const json::Value& value);

// "select recipients first" while the list has neither fields nor active records.
[[nodiscard]] AvailabilityReason recipient_list_available(const Session& session);
// "select recipients first" while there is no active record.
[[nodiscard]] AvailabilityReason mail_merge_available(const Session& session);

// Loads the list from JSON rows, keeping nothing of the earlier list; errors change nothing.
[[nodiscard]] Result<void> load_json_rows(Session& session, const json::Value& rows, const json::Value* fields);
// The rows that pass the rules, in the order of the sort keys (indices into `rows`); rules and keys
// naming no field of `fields` are left out. The recipient list dialog counts with it as it edits.
[[nodiscard]] std::vector<std::size_t> recipient_view(const std::vector<std::string>& fields, const std::vector<MergeRow>& rows,
                                                      const std::vector<FilterRule>& rules,
                                                      const std::vector<MergeSortKey>& sort);
// Rebuilds the active records from the rows under the filter and sort.
void apply_recipient_view(Session& session);

[[nodiscard]] std::span<const CommandSpec> mailings_commands();
// Insert › Spreadsheet Table, which builds its table from a text list as the recipient list does.
[[nodiscard]] std::span<const CommandSpec> insert_spreadsheet_commands();
// Insert › Cover Page.
[[nodiscard]] std::span<const CommandSpec> cover_page_commands();

namespace mailings_detail {
// The handlers, for the command list.
[[nodiscard]] Result<json::Value> start(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> recipients(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> edit_recipients(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> filter_recipients(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> sort_recipients(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> finish(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> check_errors(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> envelopes(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> labels(Session& session, const json::Value& params);
}

}
