#pragma once

// Word 97-2003 binary documents (".doc", ".dot").

#include "docbin/doc_error.h"
#include "doc/document.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::docbin {

// The document, or why it cannot be opened. A password given for a document that is not
// encrypted is ignored.
[[nodiscard]] Result<doc::Document> read_doc(std::span<const std::uint8_t> bytes,
                                             std::optional<std::string_view> password);
// Whether the file information block says the document is encrypted; false when anything fails.
[[nodiscard]] bool is_doc_encrypted(std::span<const std::uint8_t> bytes);

}
