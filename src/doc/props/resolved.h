#pragma once

// Resolved formats: the effective property records with every value concrete and in range, ready for
// layout. The built-in defaults of all formatting live here: text that nothing describes is 11-point
// "Aptos" with single line spacing and widow control. A default-constructed record is what an
// all-unset property record resolves to.

#include "base/box.h"
#include "base/opt_str.h"
#include "doc/props/props.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::doc {

inline constexpr std::string_view kDefaultFont = "Aptos";
inline constexpr float kDefaultFontSize = 11;

struct ResolvedRunFormat {
    std::string font{kDefaultFont};  // family for Latin text
    float size = kDefaultFontSize;   // points
    bool bold = false;
    bool italic = false;
    UnderlineKind underline = UnderlineKind::None;
    std::optional<Rgb> underlineColor;
    bool strike = false;
    bool doubleStrike = false;
    Color color = Color::automatic();
    std::optional<Rgb> highlight;  // the marker colour itself, not its name
    std::optional<Rgb> shading;
    std::optional<Border> border;  // only a visible one
    VertAlign vertAlign = VertAlign::Baseline;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    float spacing = 0;   // points
    float scale = 100;   // percent
    float position = 0;  // points
    float kern = 0;      // points
    bool outline = false;
    bool shadow = false;
    bool emboss = false;
    bool engrave = false;
    Box<TextEffects> textEffects;
    OptStr link;
    std::optional<std::uint32_t> ins;  // revision ids
    std::optional<std::uint32_t> del;
    std::optional<std::uint32_t> fmt;  // the revision of the run's tracked formatting change
    bool noProof = false;
    OptStr lang;
    bool rtl = false;
    bool cs = false;
    std::string fontCs{kDefaultFont};  // family for complex-script text
    OptStr fontEa;                     // family for East Asian text
    float sizeCs = kDefaultFontSize;
    bool boldCs = false;
    bool italicCs = false;

    friend bool operator==(const ResolvedRunFormat&, const ResolvedRunFormat&) = default;
};

struct ResolvedParaFormat {
    std::string style;  // the paragraph style id it was resolved for
    ParaAlign align = ParaAlign::Left;
    float indentLeft = 0;  // points
    float indentRight = 0;
    float indentFirst = 0;
    float spaceBefore = 0;
    float spaceAfter = 0;
    bool beforeAuto = false;
    bool afterAuto = false;
    LineSpacing lineSpacing;
    bool contextualSpacing = false;
    bool mirrorIndents = false;
    bool keepNext = false;
    bool keepLines = false;
    bool pageBreakBefore = false;
    bool widowControl = true;
    std::optional<std::uint8_t> outlineLevel;  // 0 .. 8
    std::optional<NumRef> numbering;
    std::vector<TabStop> tabs;  // sorted by position
    std::optional<Rgb> shading;
    Box<Borders> borders;  // only when some border is visible
    bool bidi = false;
    std::uint8_t dropCap = 0;  // lines, 0 none
    Box<TextFrame> frame;
    bool suppressHyphens = false;
    bool suppressLineNumbers = false;
    bool kinsoku = true;
    bool wordWrap = true;
    bool overflowPunct = true;
    bool topLinePunct = false;
    bool autoSpaceDe = true;
    bool autoSpaceDn = true;
    bool snapToGrid = true;
    std::array<float, 3> indentChars{};  // characters: left, right, first

    friend bool operator==(const ResolvedParaFormat&, const ResolvedParaFormat&) = default;
};

// The RGB value a highlight marker stands for; none for HighlightColor::None.
[[nodiscard]] std::optional<Rgb> highlight_rgb(HighlightColor highlight);

// The last step of character style resolution. `style`, `fontSource` and `langBidi` do not reach the
// resolved format. A value that is not finite takes the field's default.
[[nodiscard]] ResolvedRunFormat resolve_run_format(const CharProps& effective);

// The resolved format of `top` overlaid on `base` (overlay_char_props), without building the
// overlaid record.
[[nodiscard]] ResolvedRunFormat resolve_run_format_over(const CharProps& base, const CharProps& top);

// The variant layout uses for complex-script text: the complex-script font, size, bold and italic
// take the place of the Latin ones.
[[nodiscard]] ResolvedRunFormat complex_script_run_format(const ResolvedRunFormat& format);

// The last step of paragraph style resolution; `style_id` is recorded as given. The change records
// `numChange` and `fmtChange` do not reach the resolved format.
[[nodiscard]] ResolvedParaFormat resolve_para_format(const ParaProps& effective, std::string_view style_id);

// The resolved format of `top` overlaid on `base` (overlay_para_props), without building the
// overlaid record. A set tab list of `top` replaces that of `base`: callers merge tab stops first.
[[nodiscard]] ResolvedParaFormat resolve_para_format_over(const ParaProps& base, const ParaProps& top,
                                                          std::string_view style_id);

}

namespace calvera::doc {

// The counts catch a field left out of a table; the sizes catch growth of records made for every run
// and paragraph laid out.
static_assert(sizeof(ResolvedRunFormat) == 216);
static_assert(sizeof(ResolvedParaFormat) == 168);

}
