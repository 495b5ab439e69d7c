#pragma once

// OpenDocument Text packages into the document model. Three passes over the package's XML parts
// (styles, page layouts, body; the metadata beside them) build a flow document, and the flow
// builder makes the document. Passes over one part share its parse where the result is the same. The reader is tolerant: only a package that is no ZIP archive, that
// says it holds something other than text, that has no body or whose body is encrypted is an
// error; everything else is read as far as it goes, within fixed bounds.

#include "doc/document.h"
#include "doc/section.h"
#include "formats/flow/flow_model.h"
#include "formats/format_error.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace calvera::formats::odt {

// Every use of a picture counts against this, repeated uses of one entry too.
inline constexpr std::uint64_t kPictureBudget = 268435456;

struct OdtMeta {
    std::string title;
    std::string creator;
    std::string subject;
    std::string keywords;
    std::string description;
    std::string created;
};

struct OdtReadResult {
    std::vector<flow::FlowBlock> blocks;  // never empty
    OdtMeta meta;
    doc::SectionProps final_section;
    std::optional<bool> track_changes;  // none when the body does not say
};

[[nodiscard]] tl::expected<OdtReadResult, FormatError> read_odt_package(std::span<const std::uint8_t> bytes);
[[nodiscard]] tl::expected<doc::Document, FormatError> read_odt(std::span<const std::uint8_t> bytes);

// The metadata pass alone, over the bytes of meta.xml.
[[nodiscard]] OdtMeta read_odt_meta(std::span<const std::uint8_t> xml);

}
