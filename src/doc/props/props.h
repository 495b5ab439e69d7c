#pragma once

// The character and paragraph property records. Every field is optional: unset means inherit (from
// the style chain and the document defaults), which is not the same as false or zero; a set field
// wins over what lies beneath it even when it repeats the inherited value. Built-in defaults are
// applied only when formatting is resolved. Field order is the JSON key order and positional order.

#include "base/box.h"
#include "base/cow.h"
#include "base/opt_str.h"
#include "doc/props/prop_types.h"
#include "doc/props/table_props.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::doc {

using base::OptStr;

// `Words` underlines words but not the spaces between them.
enum class UnderlineKind : std::uint8_t {
    None,
    Single,
    Words,
    Double,
    Thick,
    Dotted,
    Dash,
    DotDash,
    DotDotDash,
    Wave,
    DoubleWave,
};

enum class HighlightColor : std::uint8_t {
    None,
    Yellow,
    BrightGreen,
    Turquoise,
    Pink,
    Blue,
    Red,
    DarkBlue,
    Teal,
    Green,
    Violet,
    DarkRed,
    DarkYellow,
    Gray50,
    Gray25,
    Black,
    White,
};

enum class VertAlign : std::uint8_t { Baseline, Superscript, Subscript };

enum class TabAlign : std::uint8_t { Left, Center, Right, Decimal, Bar, Clear };
enum class TabLeader : std::uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };

// The font element of an imported run as it was read, kept only when it named theme fonts, so that a
// writer can put the theme references back while the run's font names still match `font`, `fontCs`
// and `fontEa` recorded here.
struct FontSource {
    std::vector<std::pair<std::string, std::string>> attrs;  // (name, value), in document order
    OptStr font;
    OptStr fontCs;
    OptStr fontEa;

    friend bool operator==(const FontSource&, const FontSource&) = default;
};

struct GradStop {
    float pos = 0;  // percent along the gradient, 0 start .. 100 end
    Rgb color;
    float transparency = 0;  // percent, 0 opaque .. 100 invisible

    friend bool operator==(const GradStop&, const GradStop&) = default;
};

struct NoFill {
    friend bool operator==(const NoFill&, const NoFill&) = default;
};

struct SolidFill {
    Rgb color;
    float transparency = 0;  // percent

    friend bool operator==(const SolidFill&, const SolidFill&) = default;
};

struct GradientFill {
    std::vector<GradStop> stops;
    float angle = 0;  // degrees

    friend bool operator==(const GradientFill&, const GradientFill&) = default;
};

// How glyphs are filled. `NoFill` is hollow text, unlike an unset fill, which keeps the run's colour.
struct TextFill {
    std::variant<NoFill, SolidFill, GradientFill> value;

    friend bool operator==(const TextFill&, const TextFill&) = default;
};

struct TextOutline {
    std::optional<Rgb> color = Rgb{0, 0, 0};  // unset: the outline has no visible line
    float width = 0.75f;                       // points
    float transparency = 0;                    // percent

    friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

// Shapes use the same shadow and glow.
struct Shadow {
    Rgb color{0, 0, 0};
    float transparency = 60;  // percent
    float blur = 4;           // points
    float distance = 3;       // points
    float angle = 45;         // degrees: 0 to the right, 90 downwards
    bool rotWithShape = false;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct Glow {
    Rgb color{21, 96, 130};
    float size = 5;           // points
    float transparency = 60;  // percent

    friend bool operator==(const Glow&, const Glow&) = default;
};

struct Reflection {
    float transparency = 50;  // percent
    float size = 50;          // percent of the text height shown
    float distance = 0;       // points
    float blur = 0.5f;        // points

    friend bool operator==(const Reflection&, const Reflection&) = default;
};

struct TextEffects {
    std::optional<TextFill> fill;
    std::optional<TextOutline> outline;
    std::optional<Shadow> shadow;
    std::optional<Glow> glow;
    std::optional<Reflection> reflection;

    friend bool operator==(const TextEffects&, const TextEffects&) = default;
};

struct CharProps {
    OptStr style;  // id of a character style
    OptStr font;   // Latin and other non-complex, non-East-Asian text
    Box<FontSource> fontSource;
    std::optional<float> size;  // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<UnderlineKind> underline;
    std::optional<Rgb> underlineColor;
    std::optional<bool> strike;
    std::optional<bool> doubleStrike;
    std::optional<Color> color;
    std::optional<HighlightColor> highlight;
    std::optional<Rgb> shading;
    Box<Border> border;
    std::optional<VertAlign> vertAlign;
    std::optional<bool> caps;
    std::optional<bool> smallCaps;
    std::optional<bool> hidden;
    std::optional<float> spacing;   // points between characters; negative condenses
    std::optional<float> scale;     // percent, horizontal
    std::optional<float> position;  // points of baseline raise (negative lowers)
    std::optional<float> kern;      // kerning applies from this font size upward, points
    std::optional<bool> outline;
    std::optional<bool> shadow;
    std::optional<bool> emboss;
    std::optional<bool> engrave;
    Box<TextEffects> textEffects;
    OptStr lang;  // language tag, such as "en-US"
    std::optional<bool> noProof;
    std::optional<bool> rtl;
    std::optional<bool> cs;  // format with the complex-script fields
    OptStr fontCs;
    OptStr fontEa;
    std::optional<float> sizeCs;
    std::optional<bool> boldCs;
    std::optional<bool> italicCs;
    OptStr langBidi;
    OptStr link;  // an address, or "#" and a bookmark name
    std::optional<std::uint32_t> ins;  // revision id that inserted the run
    std::optional<std::uint32_t> del;  // revision id that deleted the run
    Box<PropChange<CharProps>> fmtChange;

    friend bool operator==(const CharProps&, const CharProps&) = default;
};

struct TabStop {
    float pos = 0;  // points
    TabAlign align = TabAlign::Left;
    TabLeader leader = TabLeader::None;

    friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct NumRef {
    std::uint32_t num = 0;   // id of the list instance
    std::uint8_t level = 0;  // list level, 0 first

    friend bool operator==(const NumRef&, const NumRef&) = default;
};

enum class LineRule : std::uint8_t {
    Multiple,  // a factor of single spacing; 1.0 is single
    AtLeast,   // points
    Exactly,   // points
};

struct LineSpacing {
    LineRule rule = LineRule::Multiple;
    float value = 1;

    friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};

// The words of the anchors, alignments and wrap are the OOXML frame attribute values, kept as read.
struct TextFrame {
    std::optional<float> w;
    std::optional<float> h;
    bool hExact = false;  // h is exact rather than at least
    float x = 0;
    float y = 0;
    OptStr xAlign;
    OptStr yAlign;
    std::string hAnchor;
    std::string vAnchor;
    std::string wrap;
    float hSpace = 0;
    float vSpace = 0;

    friend bool operator==(const TextFrame&, const TextFrame&) = default;
};

struct NumChange {
    std::uint32_t rev = 0;
    std::string original;  // the number text shown before the change

    friend bool operator==(const NumChange&, const NumChange&) = default;
};

struct ParaProps {
    OptStr style;  // id of a paragraph style
    std::optional<ParaAlign> align;
    std::optional<float> indentLeft;        // points, start side
    std::optional<float> indentRight;       // points, end side
    std::optional<float> indentFirst;       // points; negative is a hanging indent of that size
    std::optional<float> indentLeftChars;   // characters
    std::optional<float> indentRightChars;  // characters
    std::optional<float> indentFirstChars;  // characters; negative is hanging
    std::optional<float> spaceBefore;
    std::optional<float> spaceAfter;
    std::optional<bool> spaceBeforeAuto;
    std::optional<bool> spaceAfterAuto;
    std::optional<LineSpacing> lineSpacing;
    std::optional<bool> contextualSpacing;
    std::optional<bool> mirrorIndents;
    std::optional<bool> keepNext;
    std::optional<bool> keepLines;
    std::optional<bool> pageBreakBefore;
    std::optional<bool> widowControl;
    std::optional<std::uint8_t> outlineLevel;  // 0 is level 1
    std::optional<NumRef> numbering;
    // A set empty list differs from an unset one: it leaves no custom stops.
    std::optional<std::vector<TabStop>> tabs;
    std::optional<Rgb> shading;
    Box<Borders> borders;
    std::optional<bool> suppressHyphens;
    std::optional<bool> suppressLineNumbers;
    std::optional<bool> bidi;
    std::optional<std::uint8_t> dropCap;  // lines spanned; 0 none
    Box<TextFrame> frame;
    std::optional<bool> kinsoku;
    std::optional<bool> wordWrap;
    std::optional<bool> overflowPunct;
    std::optional<bool> topLinePunct;
    std::optional<bool> autoSpaceDE;
    std::optional<bool> autoSpaceDN;
    Box<NumChange> numChange;
    Box<PropChange<ParaProps>> fmtChange;
    std::optional<bool> snapToGrid;

    friend bool operator==(const ParaProps&, const ParaProps&) = default;
};

}

// Runs and paragraphs hold these behind shared handles, and the records hold their rarely set
// parts in boxes; the handles and boxes make, copy, destroy and compare them in props.cpp, once,
// rather than in every file that copies or compares properties.
namespace calvera::base {

extern template class Cow<doc::CharProps>;
extern template class Cow<doc::ParaProps>;
extern template class Box<doc::FontSource>;
extern template class Box<doc::TextEffects>;
extern template class Box<doc::PropChange<doc::CharProps>>;
extern template class Box<doc::TextFrame>;
extern template class Box<doc::NumChange>;
extern template class Box<doc::PropChange<doc::ParaProps>>;

}

namespace calvera::json {

template <>
struct Enum<doc::UnderlineKind> {
    static constexpr std::array<std::string_view, 11> names = {
        "none", "single", "words", "double", "thick", "dotted", "dash", "dotDash", "dotDotDash", "wave", "doubleWave"};
};

template <>
struct Enum<doc::HighlightColor> {
    static constexpr std::array<std::string_view, 17> names = {
        "none",  "yellow", "brightGreen", "turquoise", "pink",   "blue",   "red",   "darkBlue", "teal",
        "green", "violet", "darkRed",     "darkYellow", "gray50", "gray25", "black", "white"};
};

template <>
struct Enum<doc::VertAlign> {
    static constexpr std::array<std::string_view, 3> names = {"baseline", "superscript", "subscript"};
};

template <>
struct Enum<doc::TabAlign> {
    static constexpr std::array<std::string_view, 6> names = {"left", "center", "right", "decimal", "bar", "clear"};
};

template <>
struct Enum<doc::TabLeader> {
    static constexpr std::array<std::string_view, 5> names = {"none", "dot", "hyphen", "underscore", "middleDot"};
};

template <>
struct Enum<doc::LineRule> {
    static constexpr std::array<std::string_view, 3> names = {"multiple", "atLeast", "exactly"};
};

template <>
struct Variant<doc::TextFill> {
    static constexpr std::string_view name = "TextFill";
    static constexpr auto member = &doc::TextFill::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 3> names = {"none", "solid", "gradient"};
};

}

namespace calvera::doc {

// Each property added to these records must be declared in its field table too; the counts catch
// a field left out of one of them, the sizes catch growth of records held by every run and paragraph.
static_assert(sizeof(CharProps) == 216);
static_assert(sizeof(ParaProps) == 224);

// Deep copies: strings, lists and boxed sub-records are copied, so changing either record afterwards
// never shows in the other. The copy constructors do the same; these name the intent at call sites.
[[nodiscard]] CharProps clone_char_props(const CharProps& props);
[[nodiscard]] ParaProps clone_para_props(const ParaProps& props);

}
