#pragma once

// The font picker's list in groups rather than one alphabetical run: the fonts used recently, then
// (for Arabic text) the known Arabic families, then the families whose fonts cover the script of
// the text at hand, then the rest. Which family covers which script takes reading its font files,
// so a background scan finds it and keeps it in a process-wide cache; until it has covered every
// listed family the picker goes without the coverage group.

#include "ui/shell/window_fit.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::fonts {
class FontDb;
}

namespace calvera::ui {

// What kind of group a row starts. Recent and Other carry a label, Arabic one only for Arabic text;
// an unnamed continuation shows just its rule.
enum class FontGroupKind : std::uint8_t { Recent, Arabic, Continuation, Other };

// The families of the Arabic script every picker offers first for Arabic text, whole names without
// regard to ASCII case.
[[nodiscard]] bool is_arabic_font_family(std::string_view family);

struct FontCoverage {
    bool covers_arabic = false;
    bool covers_latin = false;
    friend bool operator==(const FontCoverage&, const FontCoverage&) = default;
};

// None for a family the scan has not reached.
using FontCoverageLookup = std::function<std::optional<FontCoverage>(std::string_view family)>;

struct FontGroups {
    std::vector<std::string> families;  // in the order the list shows them
    // The first family of each group and the group's kind; the list's first row gets no rule.
    std::map<std::string, FontGroupKind> headers;
    friend bool operator==(const FontGroups&, const FontGroups&) = default;
};

// At most this many recent families lead the list.
inline constexpr std::size_t kMaxRecentShown = 8;

// `installed` in the caller's order; `recent` most recent first. Names compare lower-cased and a
// family taken into one group is left out of the later ones; recent names show the installed
// spelling. Without `scan_complete` there is no coverage group, and the rest follows without a label.
[[nodiscard]] FontGroups group_font_families(std::span<const std::string> installed, std::span<const std::string> recent,
                                             const FontCoverageLookup& coverage, bool arabic, bool scan_complete);

// The scan's results: lower-cased family name to its coverage. Replaced whole, never edited, so a
// snapshot stays as it was taken.
using FontCoverageMap = std::map<std::string, FontCoverage>;

struct FontScanStatus {
    bool complete = false;  // every name asked about has a result (an empty list counts as complete)
    std::shared_ptr<const FontCoverageMap> results;
};

// For the font database generation: a new generation empties the cache first (the set of fonts
// changed).
[[nodiscard]] FontScanStatus font_scan_status(std::uint64_t generation, std::span<const std::string> families);
[[nodiscard]] std::optional<FontCoverage> font_scan_lookup(const FontCoverageMap& results, std::string_view family);
// Starts the background scan ("font-order-scan") of the names without a result, unless one runs;
// names asked for meanwhile are taken by the next call after it ends.
void start_font_scan(std::span<const std::string> families, std::uint64_t generation);

// A scan is under way: the window polls for its end.
[[nodiscard]] bool font_scan_running();

// Whether the family's regular face maps the Arabic and the Latin script's letters. A family without
// a face, or whose face cannot be read, counts as Latin only; a face that maps no script's letters
// (a symbol font) counts as neither.
[[nodiscard]] FontCoverage scan_font_family(fonts::FontDb& db, std::string_view family);

// The label of a group ("Recent", "Arabic" for Arabic text, "Other"), in English, or empty.
[[nodiscard]] std::string_view font_group_label(FontGroupKind kind, bool arabic);

struct FontGroupColours {
    std::uint32_t border = 0;
    std::uint32_t text_muted = 0;
    std::uint32_t window_fill = 0;
};

// Over a row of the list: a rule along its top unless it is the list's first row, and the group's
// label in a small box at the row's trailing end (the left one when `rtl`).
void draw_font_group_header(ImDrawList* list, const Rect& row, FontGroupKind kind, bool first, bool arabic, bool rtl,
                            const FontGroupColours& colours);

}
