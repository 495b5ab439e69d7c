#pragma once

// Choosing the reader or writer of a file by its extension. The extension comes without its dot
// and already ASCII lower-cased; these dispatchers compare it exactly and never touch the disk.

#include "doc/document.h"
#include "doc/section.h"
#include "engine/command_error.h"
#include "formats/exchange_dispatch.h"
#include "layout/layout_options.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace calvera::engine {

// What a save asks of the writers beyond the document.
struct SaveOptions {
    bool markup = false;       // tracked changes and comments shown in page output
    bool comments = false;     // comments shown; only meaningful with markup
    bool wordml2003 = false;   // "xml" as Word 2003 XML instead of Flat OPC
    bool compact_pdf = false;  // the PDF writer's compact mode
    layout::NumeralMode numerals = layout::NumeralMode::Arabic;  // digits of page output
};

// A document, the reader's error (its message and kind), or Unsupported: no reader knows the
// extension.
using OpenOutcome = std::variant<doc::Document, CommandError, formats::Unsupported>;
// The file's bytes, the writer's error, or Unsupported: no writer knows the extension.
using SaveOutcome = std::variant<std::vector<std::uint8_t>, CommandError, formats::Unsupported>;

// "docx", "docm", "dotx" and "dotm" go to the package reader, every extension this module has no
// reader of its own for to the import dispatch of the text formats with `import_settings` as
// their page defaults.
[[nodiscard]] OpenOutcome open_by_extension(std::string_view extension, std::span<const std::uint8_t> bytes,
                                            const doc::SectionProps& import_settings);
[[nodiscard]] SaveOutcome save_by_extension(std::string_view extension, const doc::Document& document,
                                            const SaveOptions& options);

// The first call stores the text for the rest of the process; later calls do nothing.
void set_system_locale(std::string_view text);
// Empty until set.
[[nodiscard]] std::string_view system_locale();

// Failed with the error's display text.
[[nodiscard]] CommandError error_from_io(const std::error_code& error);

}
