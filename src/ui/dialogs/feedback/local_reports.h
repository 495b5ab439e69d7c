#pragma once

// Local problem reports: a feature that got a result wrong lets the user report it without
// anything leaving the computer. The report is shown as JSON that the user may edit, and only an
// explicit confirmation writes it, as one new file, into a local folder. Two kinds:
//   - a JSON object a feature queues (`local_report_write`), edited as text in the confirmation
//     window and saved byte for byte;
//   - an answer of the grammar rule engine (`AnswerReport`), of which the user edits the reported
//     text and the answer and sees the exact file before saving it.
// Both windows are titled "Report a problem" and live as the one dialog of the dialog host, so a
// new report replaces the one on show.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kLocalReportDialog = "localReport";
inline constexpr std::string_view kAnswerReportDialog = "answerReport";
inline constexpr std::size_t kMaxReportTextBytes = 65536;
inline constexpr std::size_t kMaxAnswerReportBytes = 262144;
inline constexpr std::size_t kMaxAnswerFieldBytes = 32768;
inline constexpr int kReportNameAttempts = 8;
inline constexpr int kAnswerNameAttempts = 32;
// The grammar rule engine whose answers the i'rab role view shows, and its build.
inline constexpr std::string_view kRuleEngineName = "Engines grammar rules (engine-orq)";
inline constexpr std::string_view kRuleEngineVersion = "0.1.0";
inline constexpr std::string_view kEngineBuildTag = "engines-cv-tester-20261118c";

// The confirmation window's record: the text on show, where it goes, and how the last save went.
enum class ReportStatus : std::uint8_t { Failed = 0, Saved = 1, NotTried = 2 };
struct LocalReportConfirmation {
    std::string json_text;
    std::string folder;
    ReportStatus status = ReportStatus::NotTried;
    friend bool operator==(const LocalReportConfirmation&, const LocalReportConfirmation&) = default;
};

struct AnswerReport {
    std::string text;
    std::string engine_name;
    std::string engine_version;
    std::string provenance;
    std::string answer;
    bool confirmed = false;
    bool failed = false;
    bool saved = false;
    friend bool operator==(const AnswerReport&, const AnswerReport&) = default;
};

// The value in the JSON writer's pretty form: two spaces a level, members ordered by key bytes.
[[nodiscard]] std::string report_json_text(const json::Value& report);
// At most 65,536 bytes and a JSON object (not an array, string, number or literal).
[[nodiscard]] bool is_valid_report_text(std::string_view text);
// The five texts in the file's order (text, engine_name, engine_version, provenance, answer),
// pretty with two spaces, non-ASCII kept as UTF-8, no trailing newline.
[[nodiscard]] tl::expected<std::string, std::string> answer_report_to_json(const AnswerReport& report);
// The engine's name, version and build tag joined by spaces, through the "{provenance}" template.
[[nodiscard]] std::string irab_answer_provenance(std::string_view engine_name, std::string_view engine_version);
// Where answer reports go: "grammar-reports" in the program's data folder; none without one.
[[nodiscard]] std::optional<std::string> grammar_reports_folder();

// Nanoseconds since 1970 now; none for a clock before it.
[[nodiscard]] std::optional<std::uint64_t> report_clock_nanos();
// Writes the text as "report-{nanos}-{attempt}.json" in the folder (made with its parents), taking
// the first of eight names not yet there; the path written, or none with nothing left behind.
[[nodiscard]] std::optional<std::string> save_report_text(std::string_view text, const std::string& folder,
                                                          std::uint64_t nanos);
// Writes the answer report as "tester-{nanos}-{pid}-{counter}.json", the counter shared by the
// whole process and moved on every attempt, in up to 32 attempts; the path written, or none.
[[nodiscard]] std::optional<std::string> save_answer_report(const AnswerReport& report, const std::string& folder,
                                                            std::uint64_t nanos);

// Shows the report (normally an object) for confirmation, to be saved into `folder`.
void local_report_write(AppState& state, const json::Value& report, std::string folder);
// Shows an answer report for editing and saving.
void show_answer_report(AppState& state, const AnswerReport& report);
// Closes the answer report on show; true when there was one.
bool dismiss_answer_report(AppState& state);

// The records as the dialog forms hold them, and back.
[[nodiscard]] json::Value confirmation_form(const LocalReportConfirmation& record);
[[nodiscard]] LocalReportConfirmation confirmation_of_form(const json::Value& form);
[[nodiscard]] json::Value answer_report_form(const AnswerReport& record);
[[nodiscard]] AnswerReport answer_report_of_form(const json::Value& form);

// JSON as it will be written, left to right whatever the interface, one line at a time.
void report_json_preview(const AppState& state, std::string_view text);

bool local_report_dialog_body(AppState& state, Dialog& dialog);
bool answer_report_dialog_body(AppState& state, Dialog& dialog);

}
