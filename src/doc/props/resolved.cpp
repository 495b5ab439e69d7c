/*
 * Turns layered records with optional fields into resolved formats whose values are filled in and
 * held within range. Two field-by-field resolvers do the work, and both read through a small
 * accessor: OneRecord for a record already flattened, Overlaid for a top record over a base. The
 * public functions pick the accessor and deal with what it cannot merge. Fields that fall back on
 * other fields, such as the complex-script ones, are computed after those they depend on, so the
 * order of assignments matters there.
 */
#include "doc/props/resolved.h"

#include "doc/props/bounds.h"
#include "doc/props/overlay.h"

#include <algorithm>
#include <cmath>

namespace calvera::doc {

std::optional<Rgb> highlight_rgb(HighlightColor highlight)
{
    // Without a default label a compiler can point out an enumerator that has no case. A value
    // outside the enumeration ends at the return below and gives no colour.
    switch (highlight) {
    case HighlightColor::None: return std::nullopt;
    case HighlightColor::Yellow: return Rgb{255, 255, 0};
    case HighlightColor::BrightGreen: return Rgb{0, 255, 0};
    case HighlightColor::Turquoise: return Rgb{0, 255, 255};
    case HighlightColor::Pink: return Rgb{255, 0, 255};
    case HighlightColor::Blue: return Rgb{0, 0, 255};
    case HighlightColor::Red: return Rgb{255, 0, 0};
    case HighlightColor::DarkBlue: return Rgb{0, 0, 128};
    case HighlightColor::Teal: return Rgb{0, 128, 128};
    case HighlightColor::Green: return Rgb{0, 128, 0};
    case HighlightColor::Violet: return Rgb{128, 0, 128};
    case HighlightColor::DarkRed: return Rgb{128, 0, 0};
    case HighlightColor::DarkYellow: return Rgb{128, 128, 0};
    case HighlightColor::Gray50: return Rgb{128, 128, 128};
    case HighlightColor::Gray25: return Rgb{192, 192, 192};
    case HighlightColor::Black: return Rgb{0, 0, 0};
    case HighlightColor::White: return Rgb{255, 255, 255};
    }
    return std::nullopt;
}

namespace {

// Font sizes as DOCX can express them (half-points up to 3276); lengths within 22 inches.
constexpr float kAutoSpacing = 14;  // what automatic space before and after amounts to
// Outline levels 0 to 8 are kept; 9 and above resolve to no level.
constexpr std::uint8_t kBodyTextLevel = 9;
// A larger count is cut down to this, not rejected.
constexpr std::uint8_t kMaxDropCapLines = 10;

// An unset value takes `fallback`; so does one that is not finite, which no range can place.
float limited(std::optional<float> value, float fallback, float lo, float hi)
{
    // The finite test must come before the clamp, which would hand a NaN straight back. With a
    // fallback of 100 and a range of 1 to 600, 1000 gives 600 but infinity gives 100.
    if (!value || !std::isfinite(*value))
        return fallback;
    return std::clamp(*value, lo, hi);
}

bool flag(std::optional<bool> value, bool fallback) { return value.value_or(fallback); }

// Each rule has its own fallback and range, because the value is a factor under Multiple and a
// length otherwise. A value of 0 becomes 0.06 under Multiple and 0.7 under Exactly, so a line
// never collapses, but stays 0 under AtLeast, where it sets no minimum. No spacing at all means
// single.
LineSpacing limited_line_spacing(const std::optional<LineSpacing>& spacing)
{
    if (!spacing)
        return LineSpacing{LineRule::Multiple, 1};
    switch (spacing->rule) {
    case LineRule::Multiple:
        return LineSpacing{LineRule::Multiple, limited(spacing->value, 1, 0.06f, 132)};
    case LineRule::AtLeast:
        return LineSpacing{LineRule::AtLeast, limited(spacing->value, 0, 0, kMaxLength)};
    case LineRule::Exactly:
        return LineSpacing{LineRule::Exactly, limited(spacing->value, 12, 0.7f, kMaxLength)};
    }
    // Reached only by a rule outside the enumeration.
    return LineSpacing{LineRule::Multiple, 1};
}

// A NaN width fails the comparison and so counts as invisible.
bool border_visible(const Border& border) { return border.style != BorderStyle::None && border.width > 0; }

// The fields of one record, or of a record overlaid on another without building the overlaid copy:
// layout resolves every run over its paragraph's text base and every paragraph over what its style
// gives it, and the copy would cost more than the resolution. For every field that reaches a resolved
// format the rule is that of the overlays: a set field of the top record wins. (Text effects, which
// merge part by part, and tab lists, which merge by position, are left to the callers.)
template <typename R>
struct OneRecord {
    // The accessors hold references and hand references out, so they must not outlive the records;
    // here they last for one call.
    const R& p;
    template <typename M>
    const M& operator()(M R::*member) const { return p.*member; }
};

template <typename R>
struct Overlaid {
    const R& base;
    const R& top;
    template <typename M>
    const M& operator()(M R::*member) const
    {
        // What counts is whether the top value is set, not what it is: bold set to false over a
        // bold base gives false.
        const M& value = top.*member;
        return value.has_value() ? value : base.*member;
    }
};

// The effects come as a separate argument because `get` would pick the top record's effects whole,
// where the two layers have to be merged. Null means there are none.
template <typename Get>
ResolvedRunFormat resolve_run_fields(const Get& get, const TextEffects* effects)
{
    ResolvedRunFormat r;
    if (const OptStr& font = get(&CharProps::font))
        r.font = font.view();
    r.size = limited(get(&CharProps::size), kDefaultFontSize, kMinFontSize, kMaxFontSize);
    r.bold = flag(get(&CharProps::bold), false);
    r.italic = flag(get(&CharProps::italic), false);
    r.underline = get(&CharProps::underline).value_or(UnderlineKind::None);
    r.underlineColor = get(&CharProps::underlineColor);
    r.strike = flag(get(&CharProps::strike), false);
    r.doubleStrike = flag(get(&CharProps::doubleStrike), false);
    r.color = get(&CharProps::color).value_or(Color::automatic());
    // A highlight of None that is set still wins over the base and then yields no colour, which is
    // how a run removes its style's highlight.
    if (const auto& highlight = get(&CharProps::highlight))
        r.highlight = highlight_rgb(*highlight);
    r.shading = get(&CharProps::shading);
    // An invisible border on top hides the base's border in the same way: it is the one chosen,
    // and then it is dropped.
    if (const Box<Border>& border = get(&CharProps::border); border && border_visible(*border))
        r.border = *border;
    r.vertAlign = get(&CharProps::vertAlign).value_or(VertAlign::Baseline);
    r.caps = flag(get(&CharProps::caps), false);
    r.smallCaps = flag(get(&CharProps::smallCaps), false);
    r.hidden = flag(get(&CharProps::hidden), false);
    r.spacing = limited(get(&CharProps::spacing), 0, -100, 100);
    r.scale = limited(get(&CharProps::scale), 100, 1, 600);
    r.position = limited(get(&CharProps::position), 0, -800, 800);
    r.kern = limited(get(&CharProps::kern), 0, 0, kMaxFontSize);
    r.outline = flag(get(&CharProps::outline), false);
    r.shadow = flag(get(&CharProps::shadow), false);
    r.emboss = flag(get(&CharProps::emboss), false);
    r.engrave = flag(get(&CharProps::engrave), false);
    // Effects with no part set are treated as absent, so the result does not tell an empty record
    // from a missing one.
    if (effects && *effects != TextEffects{})
        r.textEffects = *effects;
    r.link = get(&CharProps::link);
    r.ins = get(&CharProps::ins);
    r.del = get(&CharProps::del);
    // Only the revision of a formatting change is carried over, not the rest of the change.
    if (const auto& change = get(&CharProps::fmtChange))
        r.fmt = change->rev;
    r.noProof = flag(get(&CharProps::noProof), false);
    r.lang = get(&CharProps::lang);
    r.rtl = flag(get(&CharProps::rtl), false);
    r.cs = flag(get(&CharProps::cs), false);
    // Needs r.font, so it has to stay below the assignment of the Latin font.
    if (const OptStr& font_cs = get(&CharProps::fontCs))
        r.fontCs = font_cs.view();
    else
        r.fontCs = r.font;
    // Passed on as it is, unset included, with no fallback to the Latin font.
    r.fontEa = get(&CharProps::fontEa);
    // The complex-script size falls back to the Latin one before the built-in default.
    const auto& size_cs = get(&CharProps::sizeCs);
    // A size that is not finite falls back just like an unset one. With size 14 and no sizeCs the
    // result is 14, already limited.
    r.sizeCs = size_cs && std::isfinite(*size_cs) ? std::clamp(*size_cs, kMinFontSize, kMaxFontSize) : r.size;
    // Bold text is bold in complex script too unless boldCs says otherwise; an explicit false
    // wins.
    r.boldCs = flag(get(&CharProps::boldCs), r.bold);
    r.italicCs = flag(get(&CharProps::italicCs), r.italic);
    return r;
}

template <typename Get>
ResolvedParaFormat resolve_para_fields(const Get& get, std::string_view style_id)
{
    ResolvedParaFormat r;
    r.style = style_id;
    r.align = get(&ParaProps::align).value_or(ParaAlign::Left);
    r.indentLeft = limited(get(&ParaProps::indentLeft), 0, -kMaxLength, kMaxLength);
    r.indentRight = limited(get(&ParaProps::indentRight), 0, -kMaxLength, kMaxLength);
    r.indentFirst = limited(get(&ParaProps::indentFirst), 0, -kMaxLength, kMaxLength);
    // Still counts of characters here. They become points in resolve.cpp, where the text size of
    // the paragraph's style can be found.
    r.indentChars = {limited(get(&ParaProps::indentLeftChars), 0, -kMaxLength, kMaxLength),
                     limited(get(&ParaProps::indentRightChars), 0, -kMaxLength, kMaxLength),
                     limited(get(&ParaProps::indentFirstChars), 0, -kMaxLength, kMaxLength)};
    r.beforeAuto = flag(get(&ParaProps::spaceBeforeAuto), false);
    r.afterAuto = flag(get(&ParaProps::spaceAfterAuto), false);
    // Automatic space wins over a given length: 6 pt with the automatic flag set resolves to 14.
    r.spaceBefore = r.beforeAuto ? kAutoSpacing : limited(get(&ParaProps::spaceBefore), 0, 0, kMaxLength);
    r.spaceAfter = r.afterAuto ? kAutoSpacing : limited(get(&ParaProps::spaceAfter), 0, 0, kMaxLength);
    r.lineSpacing = limited_line_spacing(get(&ParaProps::lineSpacing));
    r.contextualSpacing = flag(get(&ParaProps::contextualSpacing), false);
    r.mirrorIndents = flag(get(&ParaProps::mirrorIndents), false);
    r.keepNext = flag(get(&ParaProps::keepNext), false);
    r.keepLines = flag(get(&ParaProps::keepLines), false);
    r.pageBreakBefore = flag(get(&ParaProps::pageBreakBefore), false);
    // On unless switched off, as are several of the line-breaking and spacing flags below; the
    // other flags start off.
    r.widowControl = flag(get(&ParaProps::widowControl), true);
    if (const auto& level = get(&ParaProps::outlineLevel); level && *level < kBodyTextLevel)
        r.outlineLevel = level;
    // A num of 0 takes the paragraph out of its style's list: it hides the base's numbering and is
    // then dropped itself.
    if (const auto& numbering = get(&ParaProps::numbering); numbering && numbering->num != 0)
        r.numbering = numbering;
    if (const auto& tabs = get(&ParaProps::tabs)) {
        r.tabs.reserve(tabs->size());
        for (const TabStop& stop : *tabs) {
            // Clear stops have done their work once the lists are merged and are no positions to
            // stop at. A NaN position has to go as well, since it would defeat the ordering below.
            if (std::isfinite(stop.pos) && stop.align != TabAlign::Clear)
                r.tabs.push_back(stop);
        }
        // A stable insertion sort: tab lists are short, and std::stable_sort would allocate a buffer
        // for every paragraph laid out.
        for (std::size_t i = 1; i < r.tabs.size(); ++i) {
            const TabStop stop = r.tabs[i];
            std::size_t j = i;
            // The strict comparison keeps stops at equal positions in their given order: 72, 36a,
            // 36b becomes 36a, 36b, 72.
            for (; j > 0 && stop.pos < r.tabs[j - 1].pos; --j)
                r.tabs[j] = r.tabs[j - 1];
            r.tabs[j] = stop;
        }
    }
    r.shading = get(&ParaProps::shading);
    if (const Box<Borders>& borders = get(&ParaProps::borders); borders && borders_visible(*borders))
        r.borders = *borders;
    r.bidi = flag(get(&ParaProps::bidi), false);
    // Settled before the frame, which is kept only when this comes out as 0. A count of 12 is cut
    // to 10.
    const auto& drop_cap = get(&ParaProps::dropCap);
    r.dropCap = drop_cap ? std::min(*drop_cap, kMaxDropCapLines) : std::uint8_t{0};
    // In DOCX a drop cap is a frame property (w:framePr w:dropCap): such a paragraph's frame describes
    // the drop cap, not a text frame.
    if (const Box<TextFrame>& frame = get(&ParaProps::frame); frame && r.dropCap == 0)
        r.frame = *frame;
    r.suppressHyphens = flag(get(&ParaProps::suppressHyphens), false);
    r.suppressLineNumbers = flag(get(&ParaProps::suppressLineNumbers), false);
    r.kinsoku = flag(get(&ParaProps::kinsoku), true);
    r.wordWrap = flag(get(&ParaProps::wordWrap), true);
    r.overflowPunct = flag(get(&ParaProps::overflowPunct), true);
    r.topLinePunct = flag(get(&ParaProps::topLinePunct), false);
    r.autoSpaceDe = flag(get(&ParaProps::autoSpaceDE), true);
    r.autoSpaceDn = flag(get(&ParaProps::autoSpaceDN), true);
    r.snapToGrid = flag(get(&ParaProps::snapToGrid), true);
    return r;
}

}

ResolvedRunFormat resolve_run_format(const CharProps& effective)
{
    return resolve_run_fields(OneRecord<CharProps>{effective}, effective.textEffects.get());
}

ResolvedRunFormat resolve_run_format_over(const CharProps& base, const CharProps& top)
{
    // Only when both layers have effects is a merged copy needed; otherwise the one present, or
    // null, is read in place.
    if (base.textEffects && top.textEffects) {
        TextEffects merged = *base.textEffects;
        overlay_text_effects(merged, *top.textEffects);
        return resolve_run_fields(Overlaid<CharProps>{base, top}, &merged);
    }
    const TextEffects* effects = top.textEffects ? top.textEffects.get() : base.textEffects.get();
    return resolve_run_fields(Overlaid<CharProps>{base, top}, effects);
}

// Puts the complex-script values where code that knows only the Latin fields will read them. The
// remaining fields, the complex-script ones among them, stay as they are, so applying it twice
// changes nothing more.
ResolvedRunFormat complex_script_run_format(const ResolvedRunFormat& format)
{
    ResolvedRunFormat cs = format;
    cs.font = format.fontCs;
    cs.size = format.sizeCs;
    cs.bold = format.boldCs;
    cs.italic = format.italicCs;
    return cs;
}

ResolvedParaFormat resolve_para_format(const ParaProps& effective, std::string_view style_id)
{
    return resolve_para_fields(OneRecord<ParaProps>{effective}, style_id);
}

// If both records have tabs, the top list is taken whole. A caller that wants them merged by
// position must do so first, as resolve_beneath_direct does.
ResolvedParaFormat resolve_para_format_over(const ParaProps& base, const ParaProps& top, std::string_view style_id)
{
    return resolve_para_fields(Overlaid<ParaProps>{base, top}, style_id);
}

}
