#pragma once

// RTF files into the document model. One forward pass over the bytes builds a flow document with
// the sections, headers and footers the flow model cannot carry; the builder then makes the
// document. The reader is tolerant: apart from a missing "{\rtf" signature nothing is an error, and
// fixed limits bound what hostile input can make it keep.

#include "doc/document.h"
#include "doc/section.h"
#include "formats/flow/flow_model.h"
#include "formats/format_error.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::rtf {

inline constexpr std::string_view kNotRtfMessage = "not an RTF document (it doesn't start with {\\rtf)";

enum class StoryKind : std::uint8_t { Header, Footer };
enum class PageSet : std::uint8_t { Default, First, Even };

struct HeaderStory {
    StoryKind kind = StoryKind::Header;
    PageSet pages = PageSet::Default;
    std::vector<flow::FlowBlock> blocks;
};

struct RtfParse {
    flow::FlowDoc flow;
    doc::SectionProps last_section;
    // One list per section, in section order.
    std::vector<std::vector<HeaderStory>> headers;
    // The "\deff" font's name; none when unknown or monospace.
    std::optional<std::string> default_font;
};

[[nodiscard]] tl::expected<RtfParse, FormatError> parse_rtf(std::span<const std::uint8_t> bytes);
[[nodiscard]] tl::expected<doc::Document, FormatError> read_rtf(std::span<const std::uint8_t> bytes);

// The link target of a HYPERLINK field instruction; none for other fields.
[[nodiscard]] std::optional<std::string> rtf_hyperlink_target(std::string_view instruction);

}
