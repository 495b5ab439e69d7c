#pragma once

// Saving a document as a word-processing package: write_story builds the ordered part set,
// write_docx packs it into a ZIP archive, save_docx writes that archive over a file without ever
// leaving a damaged file behind.

#include "docx/docx_error.h"
#include "docx/package/write_archive.h"

#include "base/files.h"
#include "doc/document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// The flavour of a package; the macro flavours have bit 0 set.
enum class DocxKind : std::uint8_t { Document, MacroDocument, Template, MacroTemplate };

// "Document", "MacroDocument", "Template" or "MacroTemplate".
[[nodiscard]] std::string_view docx_kind_debug_text(DocxKind kind);

// The whole part set, "[Content_Types].xml" first. The document is only read.
[[nodiscard]] Result<DocxParts> write_story(const doc::Document& document, DocxKind kind = DocxKind::Document);

[[nodiscard]] Result<std::vector<std::uint8_t>> write_docx(const doc::Document& document,
                                                           DocxKind kind = DocxKind::Document);

// Writes the package to a temporary file beside `path` and renames it over `path`; a failure leaves
// the previous file as it was. A package that cannot be built is reported as an error of kind Other
// with the package error's message.
[[nodiscard]] base::FileResult<void> save_docx(const doc::Document& document, std::string_view path,
                                     DocxKind kind = DocxKind::Document);

}
