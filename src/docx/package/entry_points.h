#pragma once

// How the rest of the program reaches the word-processing formats by name and content: the package
// flavour of an extension, and the single-file XML forms (Flat OPC, Word 2003 XML).

#include "doc/document.h"
#include "docx/docx_error.h"
#include "docx/package/word2003_namespaces.h"
#include "docx/write/write_docx.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::docx {

// "docx", "docm", "dotx", "dotm" in any ASCII case, without the dot; none for anything else.
[[nodiscard]] std::optional<DocxKind> docx_kind_from_extension(std::string_view extension);

enum class WordXmlKind : std::uint8_t { None, FlatOpc, WordMl2003 };

inline constexpr std::uint64_t kMaxSingleXmlBytes = 1'073'741'824;
// Comments, instructions and text the kind check reads past before it gives up on finding an element.
inline constexpr std::size_t kMaxEventsBeforeRoot = 10'000;

// Decided by the first element alone: its local name and the namespace its prefix is bound to.
[[nodiscard]] WordXmlKind detect_word_xml_kind(std::span<const std::uint8_t> bytes);

// True when the bytes begin a Word 2003 XML document; a file's first few kilobytes are enough.
[[nodiscard]] bool is_wordml2003(std::span<const std::uint8_t> bytes);

// A Flat OPC package or a Word 2003 XML document. Errors: LimitExceeded for a file over
// kMaxSingleXmlBytes, NotWordXml when it is neither form, and the reader's own errors.
[[nodiscard]] Result<doc::Document> read_single_xml(std::span<const std::uint8_t> bytes);

}
