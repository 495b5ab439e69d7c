#pragma once

// HTML into flow documents: the HTML reader without the flow builder, so that the units of its
// parser need not see the document model's blocks.

#include "base/bytes.h"
#include "formats/flow/flow_model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::formats::html {

inline constexpr std::size_t kMaxHtmlTokens = 50'000'000;
inline constexpr std::size_t kMaxOpenElements = 256;
inline constexpr std::size_t kMaxOpenTables = 8;
inline constexpr std::size_t kMaxMathTokens = 80'000;
inline constexpr std::size_t kMaxMathDepth = 65;
inline constexpr std::uint32_t kMaxHtmlRowSpan = 1000;
// The bytes searched for a declared legacy character set.
inline constexpr std::size_t kCharsetSniffBytes = 2048;

// Gives the bytes of an "img" source that is not a data URL (the trimmed "src" text), or null.
// Called at most once per image, in document order, on the reading thread.
using ResourceLoader = std::function<base::Bytes(std::string_view source)>;

// Bytes of an HTML file as text: a byte-order mark, a declared Windows-1252 or ISO-8859-1
// character set, or invalid UTF-8 sends them through the text decoder; valid UTF-8 stays as it is.
[[nodiscard]] std::string decode_html_bytes(std::span<const std::uint8_t> bytes);
// The same, refused (none) when the bytes or the decoded text pass `max_bytes`: the bytes are
// judged before any decoding, the text after, since a legacy encoding can grow it.
[[nodiscard]] std::optional<std::string> decode_html_bytes_within(std::span<const std::uint8_t> bytes,
                                                                  std::uint64_t max_bytes);

// The text of HTML as a flow document; pictures other than data URLs come from `loader`. Tokens
// past `max_tokens` are not read.
[[nodiscard]] flow::FlowDoc parse_html(std::string_view html, const ResourceLoader& loader,
                                       std::size_t max_tokens = kMaxHtmlTokens);

}
