#pragma once

// Local feedback: the reports a user files about the program's language data and wording, and
// counts of how often items were accepted or dismissed, kept only on this machine in one file. Only
// short identifiers, one reported word and a short note ever enter it, and texts that look like an
// address, a link with a query or a phone number are refused. The only way out is a batch file the
// user writes to a path of their own choosing, after seeing its text. Every change is written
// through at once, and a change whose save fails is undone, so memory and file always agree.

#include "json/error.h"

#include <tl/expected.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// The file names the store and an export take.
inline constexpr std::string_view kFeedbackFileName = "feedback.json";
inline constexpr std::string_view kFeedbackBatchFormat = "nvlex-community-batch-v1";

// Reports plus counter keys: no new one is accepted at this many.
inline constexpr std::size_t kFeedbackEntryCap = 100;
inline constexpr std::size_t kMaxIdentifierBytes = 120;
inline constexpr std::size_t kMaxShareableChars = 500;
inline constexpr int kMaxDigitRun = 7;
inline constexpr std::uint32_t kMaxCount = 1000;
// A store of kFeedbackEntryCap entries of the longest texts stays well below this.
inline constexpr std::uint64_t kMaxFeedbackFileBytes = 4'194'304;

enum class ReportKind : std::uint8_t {
    ReadingWrong,
    ReadingMissing,
    ReadingChosenCounter,
    SpellFalseFlag,
    SpellWrongSuggestion,
    GrammarUseful,
    GrammarWrong,
    TemplateWording,
    UiString,
};
inline constexpr std::array<std::string_view, 9> kReportKindNames = {
    "reading-wrong", "reading-missing",  "reading-chosen-counter", "spell-false-flag", "spell-wrong-suggestion",
    "grammar-useful", "grammar-wrong", "template-wording",       "ui-string",
};
[[nodiscard]] std::string_view report_kind_name(ReportKind kind);
[[nodiscard]] std::optional<ReportKind> report_kind_from_name(std::string_view name);

struct Report {
    ReportKind kind = ReportKind::ReadingWrong;
    std::optional<std::string> target_table;
    std::optional<std::string> target_id;
    std::optional<std::string> text_key;
    std::string proposed_value;
    std::string source_version;
    std::string privacy_class;  // "word" with a reported word, "wording" without
    std::string lang;
    friend bool operator==(const Report&, const Report&) = default;
};

struct Counts {
    std::uint32_t accepted = 0;
    std::uint32_t dismissed = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

struct FeedbackState {
    std::string path;  // of the store's file; not written into it
    bool enabled = false;
    // Keyed by target table, TAB, target id; std::string orders by bytes, as the file does.
    std::map<std::string, Counts> counters;
    std::vector<Report> reports;
};

enum class FeedbackErrorKind : std::uint8_t { Io, Json, Invalid };

class FeedbackError {
public:
    FeedbackError(FeedbackErrorKind kind, std::string detail) : m_kind(kind), m_detail(std::move(detail)) {}
    static FeedbackError invalid(std::string_view text) { return {FeedbackErrorKind::Invalid, std::string(text)}; }
    FeedbackError(const json::Error& e) : FeedbackError(FeedbackErrorKind::Json, e.message()) {}

    [[nodiscard]] FeedbackErrorKind kind() const { return m_kind; }
    // The fixed text of an Invalid error, the system's or the reader's message otherwise.
    [[nodiscard]] const std::string& detail() const { return m_detail; }
    // "feedback I/O: …", "feedback JSON: …" (with its position) or "invalid feedback: …".
    [[nodiscard]] std::string message() const;

private:
    FeedbackErrorKind m_kind;
    std::string m_detail;
};

template <typename T>
using FeedbackResult = tl::expected<T, FeedbackError>;

// The store's file as written: members in the file's order, pretty-printed, no final newline.
[[nodiscard]] FeedbackResult<std::string> feedback_file_text(const FeedbackState& state);
// The same members without white space: what a preview's fingerprint compares.
[[nodiscard]] FeedbackResult<std::string> feedback_fingerprint(const FeedbackState& state);
[[nodiscard]] FeedbackResult<FeedbackState> parse_feedback_file(std::string_view text);
// A missing file is an empty store with feedback off.
[[nodiscard]] FeedbackResult<FeedbackState> load_feedback_state(const std::string& path);

[[nodiscard]] FeedbackResult<void> save_feedback_state(const FeedbackState& state);

// The parts of the store a change may touch, copied before it.
struct FeedbackBackup {
    bool enabled = false;
    std::map<std::string, Counts> counters;
    std::vector<Report> reports;
};
[[nodiscard]] FeedbackBackup feedback_backup(const FeedbackState& state);
// Saves after a change; when the save fails the backup is put back and the save's error returned.
[[nodiscard]] FeedbackResult<void> commit_feedback_change(FeedbackState& state, FeedbackBackup backup);
[[nodiscard]] FeedbackResult<void> set_feedback_enabled(FeedbackState& state, bool enabled);

[[nodiscard]] bool is_report_identifier(std::string_view text);
[[nodiscard]] bool is_shareable_text(std::string_view text);

struct ReportInput {
    ReportKind kind = ReportKind::ReadingWrong;
    std::optional<std::string> target_table;
    std::optional<std::string> target_id;
    std::optional<std::string> text_key;
    std::optional<std::string> proposed_value;
    std::string lang;
    std::string source_version;
};
// Records nothing and succeeds while feedback is off.
[[nodiscard]] FeedbackResult<void> add_feedback_report(FeedbackState& state, const ReportInput& input);
[[nodiscard]] FeedbackResult<void> bump_feedback_counter(FeedbackState& state, std::string_view target_table,
                                                         std::string_view target_id, bool accepted);

// A batch as the user is shown it, and the store as it was when it was built.
struct ExportPreview {
    std::string bytes;
    std::string fingerprint;
};
// "batch." and 32 lowercase hexadecimal digits from the system's random source.
[[nodiscard]] FeedbackResult<std::string> feedback_batch_token();
[[nodiscard]] FeedbackResult<ExportPreview> export_feedback_batch(const FeedbackState& state);
// Writes the previewed bytes to `path` when the store is unchanged since, then empties it.
[[nodiscard]] FeedbackResult<void> write_feedback_export(FeedbackState& state, const ExportPreview& preview,
                                                         const std::string& path);

}
