#pragma once

// Documents as OpenDocument Text packages. The body comes from the flow form of the document with
// tracked changes kept; while it is written, everything it refers to (automatic text, paragraph,
// list, table and cell styles, change regions, pictures) is registered in the writer, and the
// package's other parts are printed from those registries. Every text from the document is escaped,
// so the package is well-formed whatever the document holds.

#include "formats/flow/flow_model.h"
#include "formats/format_error.h"

#include <tl/expected.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Declared only: the model's document header is large, and the body writer and its tests never
// touch a whole document.
namespace calvera::doc {
struct Document;
}

namespace calvera::formats::odt {

struct OdtPicture {
    std::string path;
    std::string media_type;
    base::Bytes bytes;
};

struct OdtPendingChange {
    flow::FlowRevision revision;
    std::string id;
};

struct OdtWriter {
    struct TextStyle {
        std::string attributes;
        std::string name;
    };
    struct ParagraphStyle {
        std::string parent;
        std::string attributes;
        std::string name;
    };
    struct Table {
        std::vector<float> widths;
        bool rtl = false;
    };
    std::vector<TextStyle> text_styles;
    std::vector<ParagraphStyle> paragraph_styles;
    std::vector<std::array<flow::ListKind, 9>> list_styles;
    std::vector<Table> tables;
    std::vector<std::optional<doc::Rgb>> cell_styles;
    std::vector<std::string> changes;
    std::vector<OdtPicture> pictures;
    bool rtl = false;  // the document's direction
    std::optional<OdtPendingChange> pending;
    // The date of a revision that has none.
    std::int64_t now_unix_seconds = 0;
    // Lengths already printed, most recent last.
    std::vector<std::pair<float, std::string>> points_memo;
};

// With the clock of the undated revisions given, so that a document always writes the same bytes.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, FormatError> write_odt(const doc::Document& document,
                                                                             std::int64_t now_unix_seconds);
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, FormatError> write_odt(const doc::Document& document);

// The body writer, for the package and for tests of single blocks.
void write_odt_blocks(OdtWriter& writer, std::span<const flow::FlowBlock> blocks, std::size_t depth,
                      std::string& out);
// Closes the insertion range still open at the end of the body.
void close_odt_change(std::optional<OdtPendingChange>& slot, std::string& out);

// "&", "<", ">", '"' and "'" as references; the characters XML cannot hold dropped (C0 controls
// but tab and line feed, DEL, C1 controls, U+FFFE and U+FFFF), invalid UTF-8 as U+FFFD.
[[nodiscard]] std::string escape_xml_text(std::string_view text);
// The same, appended to `out`.
void append_escaped_xml_text(std::string& out, std::string_view text);
// Two decimals at most, trailing zeros dropped, then "pt": 36pt, 0.5pt, 12.25pt.
[[nodiscard]] std::string format_odt_points(float points);
// The colour as six lowercase hex digits, without the mark.
[[nodiscard]] std::string hex_colour(const doc::Rgb& rgb);
// "YYYY-MM-DDTHH:MM:SSZ"; a time before 1970 gives 1970-01-01T00:00:00Z.
[[nodiscard]] std::string format_utc_time(std::int64_t unix_seconds);

}
