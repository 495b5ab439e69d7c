#pragma once

// Word 97-2003 binary documents (".doc", ".dot").

#include "docbin/doc_error.h"
#include "doc/document.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::docbin {

// The document, or why it cannot be opened. A password given for a document that is not
// encrypted is ignored.
[[nodiscard]] Result<doc::Document> read_doc(std::span<const std::uint8_t> bytes,
                                             std::optional<std::string_view> password);
// The document with whether the file was encrypted (the flag is_doc_encrypted reads), from one
// opening of the compound file.
struct DocRead {
    doc::Document document;
    bool encrypted = false;
};
[[nodiscard]] Result<DocRead> read_doc_noting_encryption(std::span<const std::uint8_t> bytes,
                                                         std::optional<std::string_view> password);
// The reading that follows the compound file: the main, table and data streams as stored (still
// encrypted when the document is) and the summary information stream when there is one.
[[nodiscard]] Result<doc::Document> read_doc_streams(std::vector<std::uint8_t> main, std::vector<std::uint8_t> table,
                                                     std::vector<std::uint8_t> data,
                                                     const std::optional<std::vector<std::uint8_t>>& summary,
                                                     std::optional<std::string_view> password);
// Whether the file information block says the document is encrypted; false when anything fails.
[[nodiscard]] bool is_doc_encrypted(std::span<const std::uint8_t> bytes);

}
