#pragma once

// File names the interface proposes and accepts when documents are saved under a new name: the
// portable file-name rule, and the numbered revisions "report-2.docx", "report-3.docx" beside a
// file, so that saving a new revision never replaces the file it came from.

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::ui {

enum class RevisionErrorKind : std::uint8_t { InvalidName, NumberTooLarge, TooManyEntries, Unreadable };

struct RevisionError {
    RevisionErrorKind kind = RevisionErrorKind::InvalidName;
    std::string detail;  // the system's text for Unreadable
};

// Bounds the scan of a folder, so that a huge folder cannot stall the interface thread.
inline constexpr std::size_t kMaxRevisionScanEntries = 10000;

[[nodiscard]] std::string revision_error_text(const RevisionError& error);

// Names that every file system the documents travel to accepts: not empty, not "." or "..", no
// trailing space or dot, no control characters or " * / : < > ? \ |, at most 255 UTF-16 units and
// no device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9) before the first dot.
[[nodiscard]] tl::expected<void, RevisionError> file_name_is_valid(std::string_view name);

// The name the next revision of `name` takes: a name that carries no revision number is its own
// first revision; "report-4.docx" becomes "report-5.docx".
[[nodiscard]] tl::expected<std::string, RevisionError> next_revision_name(std::string_view name);

// The first free "stem-N.ext" (N from 2, or after the number the file already carries) in the
// folder of `path`.
[[nodiscard]] tl::expected<std::string, RevisionError> next_revision_path(std::string_view path);

// The text after the last '.' of the last path component; empty for "..", a name whose only dot is
// its first character, and a name without a dot.
[[nodiscard]] std::string_view path_extension(std::string_view path);

// docx, docm, dotx, dotm, json, odt, rtf and xml, ASCII case ignored: the formats a document can
// be reopened from without losing what it holds.
[[nodiscard]] bool is_editable_document_path(std::string_view path);

}
