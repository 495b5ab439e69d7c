#pragma once

// The switchboard between file bytes and the document model for the text-based exchange formats
// (Markdown, plain text, HTML, RTF, ODT, LaTeX), chosen by the file's extension alone.

#include "doc/document.h"
#include "doc/section.h"
#include "formats/format_error.h"
#include "formats/registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::formats {

// No reader or writer knows the extension; nothing was read or written.
struct Unsupported {
    friend bool operator==(const Unsupported&, const Unsupported&) = default;
};

using ImportOutcome = std::variant<doc::Document, FormatError, Unsupported>;
using ExportOutcome = std::variant<std::vector<std::uint8_t>, FormatError, Unsupported>;

// Every leading "." removed, then ASCII letters lower-cased.
[[nodiscard]] std::string normalize_extension(std::string_view extension);
// The format of an extension after normalisation; none for the empty one and anything unknown.
[[nodiscard]] std::optional<TextFormat> text_format_from_extension(std::string_view extension);

// The import entry of the engine's open dispatcher: documents made from formats without a page
// setup of their own get `page_defaults` as their last section.
[[nodiscard]] ImportOutcome import_document(std::string_view extension, std::span<const std::uint8_t> bytes,
                                            const doc::SectionProps& page_defaults);
// The same dispatch with each reader's own page settings.
[[nodiscard]] ImportOutcome import_by_extension(std::string_view extension, std::span<const std::uint8_t> bytes);

// With `include_comments`, the document's comments are appended in the format's own form.
[[nodiscard]] ExportOutcome export_document(std::string_view extension, const doc::Document& document,
                                            bool include_comments);
[[nodiscard]] ExportOutcome export_by_extension(std::string_view extension, const doc::Document& document);

}
