#pragma once

// What the close flow's units share: its refusal texts and the helpers that read a close dialog's
// parameters, keep its rows and answer with its state.

#include "ui/frame/close_flow.h"
#include "ui/dialogs/file_dialogs.h"

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui::close_flow_detail {

inline constexpr std::string_view kLog = "scribova_ui::workspace";
inline constexpr std::string_view kNotInReview = "document is not part of this close dialog";
inline constexpr std::string_view kNoSuchTab = "no such document tab";
inline constexpr std::string_view kNoReview = "no close dialog is open";

[[nodiscard]] CloseReply failure(std::string_view text);
[[nodiscard]] json::Value pending(std::string_view what);
[[nodiscard]] json::Value done(bool value);
[[nodiscard]] CloseReply started_dialog_reply(const FileDialogOutcome& outcome);
[[nodiscard]] bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id);
[[nodiscard]] std::optional<std::uint64_t> param_id(const json::Value& params, std::string_view key);
[[nodiscard]] std::optional<std::string_view> param_text(const json::Value& params, std::string_view key);
[[nodiscard]] std::optional<bool> param_flag(const json::Value& params, std::string_view key);
// Why the tab's document cannot be left for later, or none once its recovery copy is written and
// confirmed (which waits for the recovery worker).
[[nodiscard]] std::optional<std::string> recovery_notice(AppState& state, std::uint64_t tab);
// Drops the recovery copy of a document closed without saving.
void forget_recovery(AppState& state, std::uint64_t tab);
[[nodiscard]] engine::Session* tab_session(AppState& state, std::uint64_t tab);
// The answer of the "Discard recovery copy" prompt: {"answer": "discard" or "cancel", "id": the copy}.
[[nodiscard]] CloseReply recovery_discard_answer(AppState& state, const json::Value& params);
[[nodiscard]] std::optional<std::uint64_t> tab_generation(const AppState& state, std::uint64_t tab);
[[nodiscard]] CloseRow* find_row(CloseReview& review, std::uint64_t tab);
[[nodiscard]] std::vector<CloseRow> tab_summaries(const AppState& state, const std::vector<std::uint64_t>& ids);
[[nodiscard]] std::string suggested_row_name(const CloseRow& row);
void remove_review_if_empty(AppState& state);
void run_queue_save(AppState& state, const CloseSaveEntry& entry);
[[nodiscard]] CloseReply queue_saves(AppState& state, std::vector<CloseSaveEntry> entries);
[[nodiscard]] CloseReply close_review_tabs(AppState& state, const std::vector<std::uint64_t>& tabs, bool discard);
[[nodiscard]] json::Value row_json(const CloseRow& row);
[[nodiscard]] json::Value review_json(const AppState& state);
[[nodiscard]] CloseReply edit_close_row(AppState& state, const json::Value& params);

}
