#pragma once

// The description of a view that every caller of layout_document builds: which view, which marks,
// markup and proofing show, and how digits are shaped.

#include "layout/para/para_build.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace calvera::layout {

// The commands "view.printLayout", "view.webLayout", "view.draft", "view.readMode",
// "view.outline" and "view.plainView", in this order.
enum class ViewMode : std::uint8_t { PrintLayout, WebLayout, Draft, ReadMode, Outline, PlainView };

// The names "arabic", "hindi", "context", "system", "stored", in any case; no trimming.
[[nodiscard]] std::optional<NumeralMode> parse_numeral_mode(std::string_view text);
// System becomes Hindi for a locale whose language writes Arabic-Indic digits, else Arabic; the
// other modes stay as they are.
[[nodiscard]] NumeralMode resolve_numeral_mode(NumeralMode mode, std::optional<std::string_view> locale_name);

// What outline view shows.
struct OutlineView {
    std::set<std::uint64_t> collapsed;  // top-level body block indices of collapsed headings
    std::uint8_t shown_levels = 0;      // 1 to 9: headings down to that level; else all
    bool show_formatting = true;
    bool first_line_only = false;

    friend bool operator==(const OutlineView&, const OutlineView&) = default;
};

struct LayoutOptions {
    std::optional<float> read_line_spacing;  // read mode only; none: the document's own spacing
    std::optional<OutlineView> outline;      // outline view only
    std::array<std::uint8_t, 4> proof_kinds{1, 1, 1, 1};
    float page_width = 0;    // the screen page of read mode, outline view and plain view
    float plain_margin = 0;  // plain view: the largest side margin
    float page_height = 0;   // read mode: height of a reading page
    std::uint8_t plain_view = 0;
    std::uint8_t show_marks = 0;
    std::uint8_t final_view = 1;  // shown without markup
    std::uint8_t final_body = 0;  // print layout: markup shown, the body in its final text
    std::uint8_t show_proofing = 0;
    std::uint8_t markup_balloons = 0;
    std::uint8_t field_codes = 0;
    NumeralMode numeral_mode = NumeralMode::Arabic;
    ViewMode view_mode = ViewMode::PrintLayout;

    friend bool operator==(const LayoutOptions&, const LayoutOptions&) = default;
};

// Print preview, printing and thumbnails: the final text, no marks, no proofing.
[[nodiscard]] LayoutOptions print_layout_options(NumeralMode numeral_mode);

}
