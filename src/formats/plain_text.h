#pragma once

// Plain-text files in and out of the document model: reading any supported encoding into one
// paragraph per line, writing the body as UTF-8 with CR LF line ends, and the direction fix-up that
// a text file needs because it carries no direction of its own.

#include "base/read_limits.h"
#include "doc/block.h"
#include "doc/document.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_model.h"
#include "formats/format_error.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace calvera::formats {

// Decodes the bytes (decode_text_bytes), folds CR LF and lone CR to LF, drops control characters
// other than tab, line feed and form feed, and makes one paragraph per line.
[[nodiscard]] doc::Document read_plain_text(std::span<const std::uint8_t> bytes);

// Every line becomes a paragraph, a record many times the size of its line end, so a file of
// nothing but line ends would take memory far out of proportion to its size: past this many lines
// the import fails instead.
inline constexpr std::size_t kMaxPlainTextLines = 1'000'000;

struct PlainTextLimits {
    std::size_t max_lines = kMaxPlainTextLines;
    // The file and its text once decoded: the bound on the text of any read.
    std::uint64_t max_text_bytes = base::kMaxReadTextBytes;
};

// "limit exceeded: the text has more than N bytes", the error of every text file past its bound.
[[nodiscard]] FormatError text_bound_error(std::uint64_t max_text_bytes);

// read_plain_text for files from outside, failing with an Unreadable error past a limit: "limit
// exceeded: the text has more than 1000000 lines" or "... more than 268435456 bytes".
[[nodiscard]] std::variant<doc::Document, FormatError> read_plain_text_bounded(std::span<const std::uint8_t> bytes,
                                                                               const PlainTextLimits& limits = {});

// The body as lines joined by CR LF, without a final line end, from its flattened form: tracked
// deletions and hidden text are left out, field results, equations and ruby bases appear, and
// symbol-font text is mapped. Tables give one line per row with the cells separated by tabs; list
// items are indented by tabs and carry their marker.
[[nodiscard]] std::string write_plain_text(const doc::Document& document);
// The same text as bytes, for a caller that writes them out: no copy of a long text is made.
[[nodiscard]] std::vector<std::uint8_t> write_plain_text_bytes(const doc::Document& document);

// Appends the lines of the flattened blocks, advancing the list state; every table cell starts a
// state of its own, and cells of tables nested 9 deep come out empty.
void plain_text_lines(std::span<const flow::FlowBlock> blocks, std::vector<std::string>& lines,
                      flow::ListMarkerState& state, std::size_t depth);

struct LetterCounts {
    std::uint64_t letters = 0;
    std::uint64_t rtl_letters = 0;
};

// The letters of every body paragraph, cells at any depth included, and those of right-to-left
// scripts among them.
[[nodiscard]] LetterCounts count_text_direction_letters(const doc::Document& document);

// Paragraphs without a direction become right to left when the text is mostly right to left
// (strictly more than half its letters) or when their own first strong character is; nothing
// changes when no letter is right to left.
void detect_plain_text_direction(doc::Document& document);

}
