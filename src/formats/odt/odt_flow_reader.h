#pragma once

// OpenDocument Text packages into flow blocks: the passes of the ODT reader without the flow
// builder, so that the units of the passes need not see the document model's blocks.

#include "doc/section.h"
#include "formats/flow/flow_model.h"
#include "formats/format_error.h"
#include "formats/odt/odt_styles.h"

#include <tl/expected.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
    // The font files the package carries for its text (the manifest's "Fonts/" entries).
    std::vector<std::vector<std::uint8_t>> embedded_fonts;
    OdtMeta meta;
    doc::SectionProps final_section;
    std::optional<bool> track_changes;  // none when the body does not say
    // The document's own look of body text (its default style with "Standard") and of headings 1
    // to 6 (the styles named so), for the model's styles of those names.
    OdtLook normal_look;
    std::array<std::optional<OdtLook>, 6> heading_looks;
};

[[nodiscard]] tl::expected<OdtReadResult, FormatError> read_odt_package(std::span<const std::uint8_t> bytes);

// The metadata pass alone, over the bytes of meta.xml.
[[nodiscard]] OdtMeta read_odt_meta(std::span<const std::uint8_t> xml);

}
