#pragma once

// Documents as RTF text. The body is written first, from the flow form of the document, and the
// header after it: the body registers every font, colour, list and revision author it refers to,
// and the header's tables are printed from those registries. The output is 7-bit ASCII.

#include "doc/document.h"
#include "formats/flow/flow_model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::rtf {

struct RtfWriter {
    std::vector<std::string> fonts;                      // position is the "\f" number
    std::vector<std::array<std::uint8_t, 3>> colours;    // position + 1 is the "\cf" number
    std::vector<std::array<std::uint8_t, 9>> lists;      // level kinds, 1 numbered; position + 1 is "\ls"
    std::optional<std::vector<std::string>> authors;     // position + 1 is the author number
    // "\\plain" resets text to 12 pt; a document whose body text has another size gets it back
    // after every reset ("\\fs" and its half points), or readers show all of it at 12 pt.
    std::string body_size;
};

[[nodiscard]] std::string write_rtf(const doc::Document& document);

// Tabs, line and page breaks as their words, the three special characters escaped, other controls
// dropped, and everything from U+0080 as "\u" with one "?" fallback per UTF-16 unit.
[[nodiscard]] std::string rtf_escape(std::string_view text);

// Registry look-ups; each appends what is missing and never reorders.
[[nodiscard]] std::uint32_t rtf_font_index(RtfWriter& writer, std::string_view family);
[[nodiscard]] std::uint32_t rtf_color_index(RtfWriter& writer, doc::Rgb colour);
[[nodiscard]] std::uint32_t rtf_author_index(RtfWriter& writer, std::string_view author);

// A cell's blocks as the writer writes them: a header cell's own paragraphs in bold (RTF has no
// header-cell mark that readers show), tables nested in it as they are.
[[nodiscard]] std::vector<flow::FlowBlock> rtf_cell_blocks(const flow::FlowCell& cell);

// The body writer, for the frame and for tests of single blocks.
void write_rtf_blocks(RtfWriter& writer, std::span<const flow::FlowBlock> blocks, bool in_table,
                      std::string_view terminator, std::size_t depth, std::string& out);

}
