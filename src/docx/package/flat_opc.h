#pragma once

// Flat OPC: a word-processing package as one XML document, each part a pkg:part element holding
// its XML inline or its bytes as Base64.

#include "base/bytes.h"
#include "doc/document.h"
#include "docx/docx_error.h"
#include "docx/package/package.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kFlatOpcNamespace = "http://schemas.microsoft.com/office/2006/xmlPackage";

struct FlatOpcLimits {
    std::uint64_t max_part_bytes = 268'435'456;
    std::uint64_t max_total_bytes = 536'870'912;
    std::size_t max_parts = 20'000;
    std::size_t max_depth = 260;
    std::size_t max_part_elements = 8'000'002;  // the part's own element counted
};

// The package a Flat OPC reader assembles: the first part of each name wins.
struct FlatOpcPackage {
    PartTable parts;
    std::vector<std::pair<std::string, std::string>> content_types;  // in the order parts were filed
    std::uint64_t total = 0;  // of every part offered, the dropped ones included; saturating
};

// Files one decoded part. Errors are LimitExceeded: "part {} is larger than the size limit", "the
// package is larger than the size limit".
[[nodiscard]] Result<void> add_flat_opc_part(FlatOpcPackage& package, std::string_view name, std::string_view content_type,
                                             std::vector<std::uint8_t> bytes, const FlatOpcLimits& limits = {});

// The parts of a Flat OPC file, with a made "[Content_Types].xml" when the file has none. Errors:
// Xml for a reader fault or bad Base64, LimitExceeded for a crossed bound, NotWord for a root
// that is no pkg:package or a package without parts.
[[nodiscard]] Result<PartTable> read_flat_opc_parts(std::span<const std::uint8_t> bytes,
                                                    const FlatOpcLimits& limits = {});
[[nodiscard]] Result<doc::Document> read_flat_opc(std::span<const std::uint8_t> bytes);

// The package write_docx would zip, as one XML file.
[[nodiscard]] Result<std::vector<std::uint8_t>> write_flat_opc(const doc::Document& document);

// UTF-16 with a byte order mark (either order) as UTF-8, a UTF-8 byte order mark dropped; other
// bytes as they are. Unpaired surrogates become U+FFFD, an odd last byte is ignored.
[[nodiscard]] std::vector<std::uint8_t> xml_bytes_as_utf8(std::span<const std::uint8_t> bytes);

}
