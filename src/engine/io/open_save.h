#pragma once

// Turning a file name and its bytes into a document and a document into the bytes of the format a
// file name asks for: the format from the name's extension, checked against the data's first
// bytes, and the steps every opened document goes through before anyone edits it.

#include "doc/document.h"
#include "doc/section.h"
#include "engine/command_error.h"
#include "engine/locale.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

// The page a document made from text, HTML or Markdown gets: the locale's paper, 72-point margins,
// 36-point header and footer distances, no gutter, one column.
[[nodiscard]] doc::SectionProps import_section_defaults(const Locale& locale);

struct OpenedDocument {
    doc::Document document;
    bool encrypted = false;  // the source was password-protected
    // What the reader left out or repaired (a damaged part, a repeated attribute), one sentence
    // each, for the user to see beside the opened document.
    std::vector<std::string> warnings;
};

struct ExportOptions {
    bool markup = false;
    std::uint8_t markup_mode = 0;  // comments are added only when not zero
    bool wordml2003 = false;
    bool compact_pdf = false;
};

// The text after the last "." of the file name (after the last "/" or "\"), ASCII lower-cased;
// empty when the name has no "." or ends with one.
[[nodiscard]] std::string path_extension(std::string_view name);
[[nodiscard]] bool is_docx_family_path(std::string_view path);

// The largest file opened from a path: 2 GiB exactly is still accepted.
inline constexpr std::uint64_t kMaxOpenBytes = 2'147'483'648;

// Every failure is Failed with a text ready to show (see the open path's messages).
[[nodiscard]] Result<OpenedDocument> open_document_path(std::string_view path);
[[nodiscard]] Result<OpenedDocument> open_document_bytes(std::string_view name, std::span<const std::uint8_t> bytes);
// How the open path holds a regular file's bytes. Mapped spares the copy (and, for a large file,
// the fresh memory it fills: most of that cost on a short run), but a file cut short by another
// program while it is read ends the process with SIGBUS: for a one-shot program that writes its
// output only on success, never for one that holds other work.
enum class InputBytes { Copied, Mapped };

// Asks the automation read policy first, then reads the whole file.
[[nodiscard]] Result<OpenedDocument> open_path_with_locale(std::string_view path,
                                                           std::optional<std::string_view> password,
                                                           const Locale& locale,
                                                           InputBytes input = InputBytes::Copied);
// `name` chooses the format and is quoted in messages; nothing is read from disk.
[[nodiscard]] Result<OpenedDocument> open_bytes_with_locale(std::string_view name, std::span<const std::uint8_t> bytes,
                                                            std::optional<std::string_view> password,
                                                            const Locale& locale);
// For data whose extension is missing, unknown or contradicted by the data.
[[nodiscard]] Result<OpenedDocument> open_by_content(std::string_view name, std::string_view extension,
                                                     std::span<const std::uint8_t> bytes,
                                                     std::optional<std::string_view> password,
                                                     const doc::SectionProps& section_defaults);
[[nodiscard]] Result<OpenedDocument> read_doc_bytes(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::string_view> password);

// The bytes of the format the path's extension names; "{path}: can't save as `.{ext}`" when none.
[[nodiscard]] Result<std::vector<std::uint8_t>> encode_document(std::string_view path, const doc::Document& document,
                                                                const ExportOptions& options);
// encode_document, then encryption with the password for the Word package flavours.
[[nodiscard]] Result<std::vector<std::uint8_t>> encode_for_save(std::string_view path, const doc::Document& document,
                                                                std::optional<std::string_view> password,
                                                                const ExportOptions& options);

}
