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
struct Record<doc::FontSource> {
    static constexpr std::string_view name = "FontSource";
    static constexpr auto fields = json::make_fields(
        field("attrs", &doc::FontSource::attrs, Presence::Defaulted, Omit::Never),
        field("font", &doc::FontSource::font, Presence::Optional, Omit::NullWhenUnset),
        field("fontCs", &doc::FontSource::fontCs, Presence::Optional, Omit::NullWhenUnset),
        field("fontEa", &doc::FontSource::fontEa, Presence::Optional, Omit::NullWhenUnset));
};

template <>
struct Record<doc::GradStop> {
    static constexpr std::string_view name = "GradStop";
    static constexpr auto fields = json::make_fields(
        field("pos", &doc::GradStop::pos, Presence::Required, Omit::Never),
        field<doc::RgbTripleCodec>("color", &doc::GradStop::color, Presence::Required, Omit::Never),
        field("transparency", &doc::GradStop::transparency, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::NoFill> {
    static constexpr std::string_view name = "TextFill::None";
    static constexpr auto fields = json::make_fields();
};

template <>
struct Record<doc::SolidFill> {
    static constexpr std::string_view name = "TextFill::Solid";
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::SolidFill::color, Presence::Required, Omit::Never),
        field("transparency", &doc::SolidFill::transparency, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::GradientFill> {
    static constexpr std::string_view name = "TextFill::Gradient";
    static constexpr auto fields = json::make_fields(
        field("stops", &doc::GradientFill::stops, Presence::Required, Omit::Never),
        field("angle", &doc::GradientFill::angle, Presence::Defaulted, Omit::Never));
};

template <>
struct Variant<doc::TextFill> {
    static constexpr std::string_view name = "TextFill";
    static constexpr auto member = &doc::TextFill::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 3> names = {"none", "solid", "gradient"};
};

template <>
struct Record<doc::TextOutline> {
    static constexpr std::string_view name = "TextOutline";
    // A missing colour reads as black, an explicit null as no colour.
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::TextOutline::color, Presence::Defaulted, Omit::NullWhenUnset),
        field("width", &doc::TextOutline::width, Presence::Defaulted, Omit::Never),
        field("transparency", &doc::TextOutline::transparency, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Shadow> {
    static constexpr std::string_view name = "Shadow";
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::Shadow::color, Presence::Defaulted, Omit::Never),
        field("transparency", &doc::Shadow::transparency, Presence::Defaulted, Omit::Never),
        field("blur", &doc::Shadow::blur, Presence::Defaulted, Omit::Never),
        field("distance", &doc::Shadow::distance, Presence::Defaulted, Omit::Never),
        field("angle", &doc::Shadow::angle, Presence::Defaulted, Omit::Never),
        field("rotWithShape", &doc::Shadow::rotWithShape, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Glow> {
    static constexpr std::string_view name = "Glow";
    static constexpr auto fields = json::make_fields(
        field<doc::RgbTripleCodec>("color", &doc::Glow::color, Presence::Defaulted, Omit::Never),
        field("size", &doc::Glow::size, Presence::Defaulted, Omit::Never),
        field("transparency", &doc::Glow::transparency, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::Reflection> {
    static constexpr std::string_view name = "Reflection";
    static constexpr auto fields = json::make_fields(
        field("transparency", &doc::Reflection::transparency, Presence::Defaulted, Omit::Never),
        field("size", &doc::Reflection::size, Presence::Defaulted, Omit::Never),
        field("distance", &doc::Reflection::distance, Presence::Defaulted, Omit::Never),
        field("blur", &doc::Reflection::blur, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::TextEffects> {
    static constexpr std::string_view name = "TextEffects";
    static constexpr auto fields = json::make_fields(
        field("fill", &doc::TextEffects::fill),
        field("outline", &doc::TextEffects::outline),
        field("shadow", &doc::TextEffects::shadow),
        field("glow", &doc::TextEffects::glow),
        field("reflection", &doc::TextEffects::reflection));
};

template <>
struct Record<doc::CharProps> {
    using P = doc::CharProps;
    static constexpr std::string_view name = "CharProps";
    // Every key optional and left out when unset; null reads as unset.
    static constexpr auto fields = json::make_fields(
        field("style", &P::style),
        field("font", &P::font),
        field("fontSource", &P::fontSource),
        field("size", &P::size),
        field("bold", &P::bold),
        field("italic", &P::italic),
        field("underline", &P::underline),
        field<doc::RgbTripleCodec>("underlineColor", &P::underlineColor),
        field("strike", &P::strike),
        field("doubleStrike", &P::doubleStrike),
        field<doc::ColorCodec>("color", &P::color),
        field("highlight", &P::highlight),
        field<doc::RgbTripleCodec>("shading", &P::shading),
        field("border", &P::border),
        field("vertAlign", &P::vertAlign),
        field("caps", &P::caps),
        field("smallCaps", &P::smallCaps),
        field("hidden", &P::hidden),
        field("spacing", &P::spacing),
        field("scale", &P::scale),
        field("position", &P::position),
        field("kern", &P::kern),
        field("outline", &P::outline),
        field("shadow", &P::shadow),
        field("emboss", &P::emboss),
        field("engrave", &P::engrave),
        field("textEffects", &P::textEffects),
        field("lang", &P::lang),
        field("noProof", &P::noProof),
        field("rtl", &P::rtl),
        field("cs", &P::cs),
        field("fontCs", &P::fontCs),
        field("fontEa", &P::fontEa),
        field("sizeCs", &P::sizeCs),
        field("boldCs", &P::boldCs),
        field("italicCs", &P::italicCs),
        field("langBidi", &P::langBidi),
        field("link", &P::link),
        field("ins", &P::ins),
        field("del", &P::del),
        field("fmtChange", &P::fmtChange));
};

template <>
struct Record<doc::TabStop> {
    static constexpr std::string_view name = "TabStop";
    static constexpr auto fields = json::make_fields(
        field("pos", &doc::TabStop::pos, Presence::Required, Omit::Never),
        field("align", &doc::TabStop::align, Presence::Defaulted, Omit::Never),
        field("leader", &doc::TabStop::leader, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::NumRef> {
    static constexpr std::string_view name = "NumRef";
    static constexpr auto fields = json::make_fields(
        field("num", &doc::NumRef::num, Presence::Required, Omit::Never),
        field("level", &doc::NumRef::level, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::LineSpacing> {
    // Written as {"rule": ..., "value": ...} through LineSpacingCodec; the table gives the keys.
    static constexpr std::string_view name = "LineSpacing";
    static constexpr auto fields = json::make_fields(
        field("rule", &doc::LineSpacing::rule, Presence::Required, Omit::Never),
        field("value", &doc::LineSpacing::value, Presence::Required, Omit::Never));
};

template <>
struct Record<doc::TextFrame> {
    using F = doc::TextFrame;
    static constexpr std::string_view name = "TextFrame";
    static constexpr auto fields = json::make_fields(
        field("w", &F::w, Presence::Optional, Omit::NullWhenUnset),
        field("h", &F::h, Presence::Optional, Omit::NullWhenUnset),
        field("hExact", &F::hExact, Presence::Defaulted, Omit::Never),
        field("x", &F::x, Presence::Defaulted, Omit::Never),
        field("y", &F::y, Presence::Defaulted, Omit::Never),
        field("xAlign", &F::xAlign, Presence::Optional, Omit::NullWhenUnset),
        field("yAlign", &F::yAlign, Presence::Optional, Omit::NullWhenUnset),
        field("hAnchor", &F::hAnchor, Presence::Defaulted, Omit::Never),
        field("vAnchor", &F::vAnchor, Presence::Defaulted, Omit::Never),
        field("wrap", &F::wrap, Presence::Defaulted, Omit::Never),
        field("hSpace", &F::hSpace, Presence::Defaulted, Omit::Never),
        field("vSpace", &F::vSpace, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::NumChange> {
    static constexpr std::string_view name = "NumChange";
    static constexpr auto fields = json::make_fields(
        field("rev", &doc::NumChange::rev, Presence::Defaulted, Omit::Never),
        field("original", &doc::NumChange::original, Presence::Defaulted, Omit::Never));
};

template <>
struct Record<doc::ParaProps> {
    using P = doc::ParaProps;
    static constexpr std::string_view name = "ParaProps";
    // Every key optional and left out when unset; null reads as unset.
    static constexpr auto fields = json::make_fields(
        field("style", &P::style),
        field("align", &P::align),
        field("indentLeft", &P::indentLeft),
        field("indentRight", &P::indentRight),
        field("indentFirst", &P::indentFirst),
        field("indentLeftChars", &P::indentLeftChars),
        field("indentRightChars", &P::indentRightChars),
        field("indentFirstChars", &P::indentFirstChars),
        field("spaceBefore", &P::spaceBefore),
        field("spaceAfter", &P::spaceAfter),
        field("spaceBeforeAuto", &P::spaceBeforeAuto),
        field("spaceAfterAuto", &P::spaceAfterAuto),
        field<doc::LineSpacingCodec>("lineSpacing", &P::lineSpacing),
        field("contextualSpacing", &P::contextualSpacing),
        field("mirrorIndents", &P::mirrorIndents),
        field("keepNext", &P::keepNext),
        field("keepLines", &P::keepLines),
        field("pageBreakBefore", &P::pageBreakBefore),
        field("widowControl", &P::widowControl),
        field("outlineLevel", &P::outlineLevel),
        field("numbering", &P::numbering),
        field("tabs", &P::tabs),
        field<doc::RgbTripleCodec>("shading", &P::shading),
        field("borders", &P::borders),
        field("suppressHyphens", &P::suppressHyphens),
        field("suppressLineNumbers", &P::suppressLineNumbers),
        field("bidi", &P::bidi),
        field("dropCap", &P::dropCap),
        field("frame", &P::frame),
        field("kinsoku", &P::kinsoku),
        field("wordWrap", &P::wordWrap),
        field("overflowPunct", &P::overflowPunct),
        field("topLinePunct", &P::topLinePunct),
        field("autoSpaceDE", &P::autoSpaceDE),
        field("autoSpaceDN", &P::autoSpaceDN),
        field("numChange", &P::numChange),
        field("fmtChange", &P::fmtChange),
        field("snapToGrid", &P::snapToGrid));
};

}

namespace calvera::doc {

// Each property added to these records must be declared in its field table too; the counts catch
// a field left out of one of them, the sizes catch growth of records held by every run and paragraph.
static_assert(json::field_count<CharProps>() == 41);
static_assert(json::field_count<ParaProps>() == 38);
static_assert(sizeof(CharProps) == 216);
static_assert(sizeof(ParaProps) == 224);

// Deep copies: strings, lists and boxed sub-records are copied, so changing either record afterwards
// never shows in the other. The copy constructors do the same; these name the intent at call sites.
[[nodiscard]] CharProps clone_char_props(const CharProps& props);
[[nodiscard]] ParaProps clone_para_props(const ParaProps& props);

}
