/*
 * Turns the properties of paragraphs, runs, tables, rows, cells, notes and sections into
 * WordprocessingML text appended to a string the caller passes in. Measurements share one path in
 * scaled_text: limit the value in its own unit, multiply by the factor of the target attribute,
 * round, and print a whole number. Nothing is remembered between calls, so the order of the output
 * is simply the order of the statements. That order follows the element sequence the schema fixes,
 * and a new property has to be inserted at its schema position rather than appended at the end.
 * Functions that write an enclosing tag such as w:tblPr or w:trPr reuse the plain property writers
 * for the current values and again for the old values inside a tracked change.
 */
#include "docx/write/write_props.h"

#include "doc/props/bounds.h"
#include "docx/ooxml_words.h"
#include "docx/drawing/write_effects.h"

#include "doc/lists/number_format.h"
#include "doc/props/overlay.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

using doc::Border;
using doc::Borders;

std::string num(std::int64_t value) { return std::to_string(value); }

// NaN is tested first because std::clamp compares with < and would hand it back unchanged.
// Infinities need no test; they end at the nearer bound.
double clamp_nan(double value, double lo, double hi)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, lo, hi);
}

// Writes a plain background: pattern and pattern colour are fixed, so the fill is the one part
// that varies. Shared by paragraphs, runs, tables and cells.
void shading(std::string& out, doc::Rgb fill)
{
    const std::string text = hex_color(fill);
    xml_empty_tag(out, w::kShd, {{w::kVal, "clear"}, {w::kColor, "auto"}, {w::kFill, text}});
}

// Justify and Distribute have no counterpart for a whole table and come out as "left", whereas
// align_word has a word for each of them.
std::string_view table_align_word(doc::ParaAlign align)
{
    switch (align) {
    case doc::ParaAlign::Center: return "center";
    case doc::ParaAlign::Right: return "right";
    default: return "left";
    }
}

// Writes a positioned text frame. On each axis a named alignment replaces the numeric offset, so
// the two attributes never appear together.
void write_frame(std::string& out, const doc::TextFrame& f)
{
    OwnedAttrs attrs;
    if (f.w)
        attrs.emplace_back(w::kW, twips_text(*f.w));
    // The height rule only has meaning next to a height, so a frame without one gets neither
    // attribute.
    if (f.h) {
        attrs.emplace_back(w::kH, twips_text(*f.h));
        attrs.emplace_back(w::kHRule, f.hExact ? "exact" : "atLeast");
    }
    // Gaps of zero or less are left out instead of being written as 0.
    if (f.hSpace > 0)
        attrs.emplace_back(w::kHSpace, twips_text(f.hSpace));
    if (f.vSpace > 0)
        attrs.emplace_back(w::kVSpace, twips_text(f.vSpace));
    attrs.emplace_back(w::kWrap, f.wrap);
    attrs.emplace_back(w::kVAnchor, f.vAnchor);
    attrs.emplace_back(w::kHAnchor, f.hAnchor);
    if (f.xAlign)
        attrs.emplace_back(w::kXAlign, std::string(*f.xAlign));
    else
        attrs.emplace_back(w::kX, twips_text(f.x));
    if (f.yAlign)
        attrs.emplace_back(w::kYAlign, std::string(*f.yAlign));
    else
        attrs.emplace_back(w::kY, twips_text(f.y));
    xml_empty_tag(out, w::kFramePr, attrs);
}

// Gathers the five spacing properties into the single w:spacing element. The automatic flags are
// written beside the explicit distances and do not replace them.
void write_spacing(std::string& out, const doc::ParaProps& p)
{
    // Without this test a paragraph with no spacing of its own would still get an empty w:spacing.
    if (!p.spaceBefore && !p.spaceAfter && !p.lineSpacing && !p.spaceBeforeAuto && !p.spaceAfterAuto)
        return;
    OwnedAttrs attrs;
    if (p.spaceBefore)
        attrs.emplace_back(w::kBefore, twips_text(*p.spaceBefore, 0, 14400));
    if (p.spaceBeforeAuto)
        attrs.emplace_back(w::kBeforeAutospacing, *p.spaceBeforeAuto ? "1" : "0");
    if (p.spaceAfter)
        attrs.emplace_back(w::kAfter, twips_text(*p.spaceAfter, 0, 14400));
    if (p.spaceAfterAuto)
        attrs.emplace_back(w::kAfterAutospacing, *p.spaceAfterAuto ? "1" : "0");
    if (p.lineSpacing) {
        const auto& ls = *p.lineSpacing;
        switch (ls.rule) {
        // With the "auto" rule the line value counts 240ths of a single line, so 1.5 lines become
        // 360. The bounds are in lines too: 0.06 gives 14 and 132 gives 31680.
        case doc::LineRule::Multiple:
            attrs.emplace_back(w::kLine, scaled_text(ls.value, 240, 0.06, 132));
            attrs.emplace_back(w::kLineRule, "auto");
            break;
        // These two rules take a length in twips. The rule is stored separately, so the sign of
        // the value carries nothing here and is dropped: -12 pt with Exactly gives 240 and
        // "exact".
        case doc::LineRule::AtLeast:
        case doc::LineRule::Exactly:
            attrs.emplace_back(w::kLine, twips_text(std::fabs(ls.value), 0, 14400));
            attrs.emplace_back(w::kLineRule, ls.rule == doc::LineRule::AtLeast ? "atLeast" : "exact");
            break;
        }
    }
    xml_empty_tag(out, w::kSpacing, attrs);
}

// Writes character-based and length-based indents side by side when both are set. Character counts
// are in hundredths, so 1.5 characters become 150.
void write_indent(std::string& out, const doc::ParaProps& p)
{
    if (!p.indentLeft && !p.indentRight && !p.indentFirst && !p.indentLeftChars && !p.indentRightChars &&
        !p.indentFirstChars)
        return;
    OwnedAttrs attrs;
    if (p.indentLeftChars)
        attrs.emplace_back(w::kLeftChars, scaled_text(*p.indentLeftChars, 100, -doc::kMaxLength, doc::kMaxLength));
    if (p.indentLeft)
        attrs.emplace_back(w::kLeft, twips_text(*p.indentLeft));
    if (p.indentRightChars)
        attrs.emplace_back(w::kRightChars, scaled_text(*p.indentRightChars, 100, -doc::kMaxLength, doc::kMaxLength));
    if (p.indentRight)
        attrs.emplace_back(w::kRight, twips_text(*p.indentRight));
    // The sign chooses the attribute and the number is written as a magnitude: -2 characters
    // become a hanging indent of 200, and 2 become a first-line indent of 200.
    if (p.indentFirstChars) {
        const float v = *p.indentFirstChars;
        attrs.emplace_back(v < 0 ? w::kHangingChars : w::kFirstLineChars, scaled_text(std::fabs(v), 100, 0, doc::kMaxLength));
    }
    // Same split for lengths: -18 pt is written as hanging 360. A set value of zero still produces
    // a first-line indent of 0, which is how a paragraph cancels an indent inherited from its
    // style.
    if (p.indentFirst) {
        const float v = *p.indentFirst;
        attrs.emplace_back(v < 0 ? w::kHanging : w::kFirstLine, twips_text(std::fabs(v), 0, 14400));
    }
    xml_empty_tag(out, w::kInd, attrs);
}

// One slot of w:rFonts: the attributes as read when the name is unchanged, else the plain name.
void font_slot(OwnedAttrs& attrs, const doc::FontSource* source, const base::OptStr& current,
               const base::OptStr& recorded, std::initializer_list<std::string_view> kept_names,
               std::initializer_list<std::string_view> plain_names)
{
    // An unchanged name, which includes one absent both then and now, repeats the attributes that
    // were read, theme references among them. They come out in the order of kept_names, and a name
    // missing from the source is skipped.
    if (source && recorded == current) {
        for (std::string_view name : kept_names) {
            for (const auto& [key, value] : source->attrs) {
                if (key == name) {
                    attrs.emplace_back(key, value);
                    break;
                }
            }
        }
        return;
    }
    if (source && recorded && !current)
        return;
    // A changed or new name goes to the plain attributes alone. The theme attributes must not be
    // carried along, because a theme reference takes precedence over the plain name and would hide
    // the new font.
    if (current)
        for (std::string_view name : plain_names)
            attrs.emplace_back(std::string(name), std::string(*current));
}

// Handles the Latin, East Asian and complex-script slots independently, so replacing the Latin
// font leaves the East Asian attributes exactly as they were read.
void write_fonts(std::string& out, const doc::CharProps& p)
{
    OwnedAttrs attrs;
    const doc::FontSource* source = p.fontSource.get();
    // Stands in for the recorded name when there is no source. It must outlive the calls below,
    // which take the recorded name by reference.
    static const base::OptStr none;
    font_slot(attrs, source, p.font, source ? source->font : none, {w::kAscii, w::kHAnsi, w::kAsciiTheme, w::kHAnsiTheme},
              {w::kAscii, w::kHAnsi});
    font_slot(attrs, source, p.fontEa, source ? source->fontEa : none, {w::kEastAsia, w::kEastAsiaTheme},
              {w::kEastAsia});
    font_slot(attrs, source, p.fontCs, source ? source->fontCs : none, {w::kCs, w::kCstheme}, {w::kCs});
    // Tested before the hint is added, so a hint on its own does not produce a w:rFonts element.
    if (attrs.empty())
        return;
    if (source) {
        for (const auto& [key, value] : source->attrs) {
            if (key == w::kHint) {
                attrs.emplace_back(key, value);
                break;
            }
        }
    }
    xml_empty_tag(out, w::kRFonts, attrs);
}

// w:sz and w:szCs count half-points, so the floor of 2 is one point. NaN gets that same smallest
// size, since the clamp below would let it through.
std::string size_text(float points)
{
    if (std::isnan(points))
        return "2";
    return num(std::max<std::int64_t>(2, round_half_away(doc::points_to_half_points(std::clamp<double>(points, 1, doc::kMaxFontSize)))));
}

void val(std::string& out, std::string_view name, const std::string& value) { xml_val_element(out, name, value); }

}  // namespace

// Justify is spelled "both" in the file format. The switch has no default, which lets a compiler
// point out a newly added alignment; the final return covers a value outside the enumeration.
std::string_view align_word(doc::ParaAlign align)
{
    switch (align) {
    case doc::ParaAlign::Left: return "left";
    case doc::ParaAlign::Center: return "center";
    case doc::ParaAlign::Right: return "right";
    case doc::ParaAlign::Justify: return "both";
    case doc::ParaAlign::Distribute: return "distribute";
    }
    return "left";
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. NaN gives 0.
std::int64_t round_half_away(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);  // std::round rounds halves away from zero
    // Converting a double outside the 64-bit range is undefined behaviour. The limit of 9.2e18
    // lies just below 2^63, about 9.223e18, so whatever passes both tests can be cast.
    if (r >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// The bounds apply before the factor, so callers give lo and hi in the unit of the model, not of
// the attribute. With factor 8 and range 0 to 12, a value of 0.5 gives "4" and a value of 20 is
// first cut to 12 and gives "96".
std::string scaled_text(float points, double factor, double lo, double hi)
{
    return num(round_half_away(clamp_nan(points, lo, hi) * factor));
}

// A twip is a twentieth of a point: 36 pt gives "720", and 5.4 pt gives "108".
std::string twips_text(float points, double lo, double hi) { return scaled_text(points, 20, lo, hi); }

// Six upper-case digits without a leading sign, high nibble first in each channel: red 255, green
// 128, blue 10 give "FF800A".
std::string hex_color(doc::Rgb rgb)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(6, '0');
    const std::uint8_t channels[3] = {rgb.r, rgb.g, rgb.b};
    for (int i = 0; i < 3; ++i) {
        text[i * 2] = digits[channels[i] >> 4];
        text[i * 2 + 1] = digits[channels[i] & 15];
    }
    return text;
}

// Keeps three states apart: unset writes nothing and leaves the property to be inherited, true
// writes the bare element, and false writes an explicit "0" that switches off what a style turned
// on.
void write_toggle(std::string& out, std::string_view name, std::optional<bool> flag)
{
    if (!flag)
        return;
    if (*flag)
        xml_empty_tag(out, name);
    else
        xml_val_element(out, name, "0");
}

void start_tag_with_attrs(std::string& out, std::string_view name, const OwnedAttrs& attrs)
{
    xml_start_tag(out, name, attrs);
}

// Border widths are in eighths of a point, so 0.5 pt gives 4 and the 12 pt limit gives 96. The gap
// is in whole points, at most 31. A border without a colour of its own is written as "auto".
void write_border(std::string& out, std::string_view name, const Border& border)
{
    const std::string sz = scaled_text(border.width, 8, 0, 12);
    const std::string space = scaled_text(border.space, 1, 0, 31);
    const std::string color = border.color ? hex_color(*border.color) : std::string("auto");
    xml_empty_tag(out, name,
                  {{w::kVal, border_style_word(border.style)},
                   {w::kSz, sz},
                   {w::kSpace, space},
                   {w::kColor, color}});
}

// Serves paragraph, table, cell and page borders. The caller names the element for the `between`
// edge through `fifth`, or passes nothing when the group has no such edge. The group tag is
// written even if no edge is set.
void write_borders(std::string& out, std::string_view group, const Borders& borders,
                   std::optional<std::string_view> fifth, const XmlAttrList& group_attrs)
{
    xml_start_tag(out, group, group_attrs);
    if (borders.top)
        write_border(out, w::kTop, *borders.top);
    if (borders.left)
        write_border(out, w::kLeft, *borders.left);
    if (borders.bottom)
        write_border(out, w::kBottom, *borders.bottom);
    if (borders.right)
        write_border(out, w::kRight, *borders.right);
    if (fifth) {
        if (borders.between)
            write_border(out, *fifth, *borders.between);
        // The vertical inner edge exists only in table and cell groups, which are recognised by
        // their fifth edge being w:insideH. A paragraph group, whose fifth edge is w:between,
        // never writes it.
        if (*fifth == w::kInsideH && borders.inside_v)
            write_border(out, w::kInsideV, *borders.inside_v);
    }
    xml_end_tag(out, group);
}

// Appends only the children; the caller writes the enclosing tag. The numbering change is used
// solely inside w:numPr, so it has no effect on a paragraph without numbering.
void write_para_props(std::string& out, const doc::ParaProps& p, bool drop_cap, const OwnedAttrs* numbering_change)
{
    if (p.style)
        xml_val_element(out, w::kPStyle, *p.style);
    write_toggle(out, w::kKeepNext, p.keepNext);
    write_toggle(out, w::kKeepLines, p.keepLines);
    write_toggle(out, w::kPageBreakBefore, p.pageBreakBefore);
    // A drop cap and a text frame both need w:framePr, which may occur once, so the drop cap wins.
    // A line count of 0, or a caller that passes false for drop_cap, lets the ordinary frame
    // through.
    if (drop_cap && p.dropCap && *p.dropCap != 0) {
        const std::string lines = num(std::min<int>(*p.dropCap, 10));
        xml_empty_tag(out, w::kFramePr,
                      {{w::kDropCap, "drop"},
                       {w::kLines, lines},
                       {w::kWrap, "around"},
                       {w::kVAnchor, "text"},
                       {w::kHAnchor, "text"}});
    } else if (p.frame) {
        write_frame(out, *p.frame);
    }
    write_toggle(out, w::kWidowControl, p.widowControl);
    // Levels count from 0, so the cap of 8 is the ninth and last level a list can have.
    if (p.numbering) {
        xml_start_tag(out, w::kNumPr);
        val(out, w::kIlvl, num(std::min<int>(p.numbering->level, 8)));
        val(out, w::kNumId, num(p.numbering->num));
        if (numbering_change)
            xml_empty_tag(out, w::kNumberingChange, *numbering_change);
        xml_end_tag(out, w::kNumPr);
    }
    write_toggle(out, w::kSuppressLineNumbers, p.suppressLineNumbers);
    if (p.borders)
        write_borders(out, w::kPBdr, *p.borders, w::kBetween);
    if (p.shading)
        shading(out, *p.shading);
    // An empty list writes no w:tabs at all. Beyond 64 stops the rest are dropped, keeping the
    // first ones in stored order.
    if (p.tabs && !p.tabs->empty()) {
        xml_start_tag(out, w::kTabs);
        const std::size_t count = std::min<std::size_t>(p.tabs->size(), 64);
        for (std::size_t i = 0; i < count; ++i) {
            const doc::TabStop& tab = (*p.tabs)[i];
            const std::string pos = twips_text(tab.pos);
            const std::string_view align = tab_align_word(tab.align);
            // No leader is what a missing attribute means, so it is left out.
            if (tab.leader == doc::TabLeader::None)
                xml_empty_tag(out, w::kTab, {{w::kVal, align}, {w::kPos, pos}});
            else
                xml_empty_tag(out, w::kTab,
                              {{w::kVal, align},
                               {w::kLeader, tab_leader_word(tab.leader)},
                               {w::kPos, pos}});
        }
        xml_end_tag(out, w::kTabs);
    }
    write_toggle(out, w::kSuppressAutoHyphens, p.suppressHyphens);
    write_toggle(out, w::kKinsoku, p.kinsoku);
    write_toggle(out, w::kWordWrap, p.wordWrap);
    write_toggle(out, w::kOverflowPunct, p.overflowPunct);
    write_toggle(out, w::kTopLinePunct, p.topLinePunct);
    write_toggle(out, w::kAutoSpaceDE, p.autoSpaceDE);
    write_toggle(out, w::kAutoSpaceDN, p.autoSpaceDN);
    write_toggle(out, w::kBidi, p.bidi);
    write_toggle(out, w::kSnapToGrid, p.snapToGrid);
    write_spacing(out, p);
    write_indent(out, p);
    write_toggle(out, w::kContextualSpacing, p.contextualSpacing);
    write_toggle(out, w::kMirrorIndents, p.mirrorIndents);
    if (p.align)
        xml_val_element(out, w::kJc, align_word(*p.align));
    // Levels 0 to 8 are heading depths and 9 stands for body text, which makes 9 the highest value
    // written.
    if (p.outlineLevel)
        val(out, w::kOutlineLvl, num(std::min<int>(*p.outlineLevel, 9)));
}

// Appends only the children of w:rPr. Bold, italic and size each have a separate complex-script
// twin, and neither one of a pair is derived from the other.
void write_char_props(std::string& out, const doc::CharProps& p)
{
    if (p.style)
        xml_val_element(out, w::kRStyle, *p.style);
    write_fonts(out, p);
    write_toggle(out, w::kB, p.bold);
    write_toggle(out, w::kBCs, p.boldCs);
    write_toggle(out, w::kI, p.italic);
    write_toggle(out, w::kICs, p.italicCs);
    write_toggle(out, w::kCaps, p.caps);
    write_toggle(out, w::kSmallCaps, p.smallCaps);
    write_toggle(out, w::kStrike, p.strike);
    write_toggle(out, w::kDstrike, p.doubleStrike);
    write_toggle(out, w::kOutline, p.outline);
    write_toggle(out, w::kShadow, p.shadow);
    write_toggle(out, w::kEmboss, p.emboss);
    write_toggle(out, w::kImprint, p.engrave);
    write_toggle(out, w::kNoProof, p.noProof);
    write_toggle(out, w::kVanish, p.hidden);
    // A colour that yields no explicit RGB value is written as "auto"; an unset colour writes
    // nothing and stays inherited.
    if (p.color) {
        const auto rgb = p.color->explicit_rgb();
        val(out, w::kColor, rgb ? hex_color(*rgb) : std::string("auto"));
    }
    if (p.spacing)
        val(out, w::kSpacing, twips_text(*p.spacing, -doc::kMaxLength, doc::kMaxLength));
    // The scale is already a percentage, so the factor is 1 and the range is 1 to 600.
    if (p.scale)
        val(out, w::kW, scaled_text(*p.scale, 1, 1, 600));
    // Kerning threshold and baseline position are in half-points: a threshold of 12 pt gives 24.
    // The position keeps its sign, so text lowered by 3 pt gives -6.
    if (p.kern)
        val(out, w::kKern, scaled_text(*p.kern, 2, 0, doc::kMaxFontSize));
    if (p.position)
        val(out, w::kPosition, scaled_text(*p.position, 2, -doc::kMaxLength, doc::kMaxLength));
    if (p.size)
        val(out, w::kSz, size_text(*p.size));
    if (p.sizeCs)
        val(out, w::kSzCs, size_text(*p.sizeCs));
    if (p.highlight)
        xml_val_element(out, w::kHighlight, highlight_word(*p.highlight));
    // An underline colour is an attribute of w:u, so it is written only when the underline itself
    // is set.
    if (p.underline) {
        const std::string_view u = underline_word(*p.underline);
        if (p.underlineColor) {
            const std::string color = hex_color(*p.underlineColor);
            xml_empty_tag(out, w::kU, {{w::kVal, u}, {w::kColor, color}});
        } else {
            xml_val_element(out, w::kU, u);
        }
    }
    if (p.border)
        write_border(out, w::kBdr, *p.border);
    if (p.shading)
        shading(out, *p.shading);
    if (p.vertAlign) {
        xml_val_element(out, w::kVertAlign, vert_align_word(*p.vertAlign));
    }
    write_toggle(out, w::kRtl, p.rtl);
    write_toggle(out, w::kCs, p.cs);
    // Both languages share one w:lang element; either may be absent, but an element with no
    // attributes is not written.
    if (p.lang || p.langBidi) {
        OwnedAttrs attrs;
        if (p.lang)
            attrs.emplace_back(w::kVal, std::string(*p.lang));
        if (p.langBidi)
            attrs.emplace_back(w::kBidi, std::string(*p.langBidi));
        xml_empty_tag(out, w::kLang, attrs);
    }
    if (p.textEffects)
        write_text_effects(out, *p.textEffects);
}

// A run that carries nothing but a link or tracked-change marks counts as unformatted, and
// write_rpr_element then writes no w:rPr for it.
bool has_formatting(const doc::CharProps& props)
{
    // The model's copy keeps the marks, so they are cleared here before the comparison.
    doc::CharProps copy = doc::clone_char_props(props);
    copy.link = base::OptStr();
    copy.ins.reset();
    copy.del.reset();
    copy.fmtChange = base::Box<doc::PropChange<doc::CharProps>>();
    return !doc::props_are_default(copy);
}

void write_rpr_element(std::string& out, const doc::CharProps& props)
{
    if (!has_formatting(props))
        return;
    xml_start_tag(out, w::kRPr);
    write_char_props(out, props);
    xml_end_tag(out, w::kRPr);
}

// The four values are in the order top, left, bottom, right. Margins of {0, 5.4, 0, 5.4} pt give
// 0, 108, 0 and 108 twips.
void write_cell_margins(std::string& out, std::string_view group, const std::array<float, 4>& m)
{
    static constexpr std::string_view names[] = {w::kTop, w::kLeft, w::kBottom, w::kRight};
    xml_start_tag(out, group);
    for (int i = 0; i < 4; ++i) {
        const std::string w = twips_text(m[i], 0, doc::kMaxLength);
        xml_empty_tag(out, names[i], {{w::kW, w}, {w::kType, "dxa"}});
    }
    xml_end_tag(out, group);
}

namespace {

// A relation other than page or margin is written as "text".
std::string_view anchor_word(doc::AnchorRel rel)
{
    switch (rel) {
    case doc::AnchorRel::Page: return "page";
    case doc::AnchorRel::Margin: return "margin";
    default: return "text";
    }
}

// Writes the placement of a floating table. As in write_frame, a named alignment on an axis
// replaces the numeric offset.
void write_table_float(std::string& out, const doc::TableFloat& f)
{
    // twips_text would turn an infinite value into the end of its range and so push the table to
    // an extreme position; here it counts as 0 instead.
    auto finite_or_zero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    OwnedAttrs attrs;
    // The distances are stored as left, top, right, bottom, which differs from the order of the
    // attributes and from the order of the cell margins. That is why the indices run 0, 2, 1, 3.
    attrs.emplace_back(w::kLeftFromText, twips_text(finite_or_zero(f.dist[0]), 0, doc::kMaxLength));
    attrs.emplace_back(w::kRightFromText, twips_text(finite_or_zero(f.dist[2]), 0, doc::kMaxLength));
    attrs.emplace_back(w::kTopFromText, twips_text(finite_or_zero(f.dist[1]), 0, doc::kMaxLength));
    attrs.emplace_back(w::kBottomFromText, twips_text(finite_or_zero(f.dist[3]), 0, doc::kMaxLength));
    attrs.emplace_back(w::kVertAnchor, std::string(anchor_word(f.vRel)));
    attrs.emplace_back(w::kHorzAnchor, std::string(anchor_word(f.hRel)));
    if (f.hAlign)
        attrs.emplace_back(w::kTblpXSpec, std::string(float_x_align_word(*f.hAlign)));
    else
        attrs.emplace_back(w::kTblpX, twips_text(finite_or_zero(f.x)));
    if (f.vAlign)
        attrs.emplace_back(w::kTblpYSpec, std::string(float_y_align_word(*f.vAlign)));
    else
        attrs.emplace_back(w::kTblpY, twips_text(finite_or_zero(f.y)));
    xml_empty_tag(out, w::kTblpPr, attrs);
}

// A percentage takes precedence over a fixed width. Percentages are in fiftieths of a percent, so
// 50 % gives 2500 and the limit of 1000 % gives 50000. with_default decides whether a missing
// width is written as "auto" or left out.
void write_table_width(std::string& out, const doc::TableProps& p, bool with_default)
{
    if (p.widthPct) {
        const std::string w = scaled_text(*p.widthPct, 50, 0, 1000);
        xml_empty_tag(out, w::kTblW, {{w::kW, w}, {w::kType, "pct"}});
    } else if (p.width) {
        const std::string w = twips_text(*p.width, 0, 14400);
        xml_empty_tag(out, w::kTblW, {{w::kW, w}, {w::kType, "dxa"}});
    } else if (with_default) {
        xml_empty_tag(out, w::kTblW, {{w::kW, "0"}, {w::kType, "auto"}});
    }
}

// The table properties shared by w:tblPr and w:tblPrEx, from w:jc to w:tblCellMar.
void write_table_middle(std::string& out, const doc::TableProps& p)
{
    if (p.align)
        xml_val_element(out, w::kJc, table_align_word(*p.align));
    if (p.indent) {
        const std::string w = twips_text(*p.indent);
        xml_empty_tag(out, w::kTblInd, {{w::kW, w}, {w::kType, "dxa"}});
    }
    // Passing w:insideH makes `between` the horizontal line between rows and also allows the
    // vertical inner line.
    if (p.borders)
        write_borders(out, w::kTblBorders, *p.borders, w::kInsideH);
    if (p.shading)
        shading(out, *p.shading);
    // Automatic layout is the default of the format, so only a fixed layout is written.
    if (p.fixed)
        xml_empty_tag(out, w::kTblLayout, {{w::kType, "fixed"}});
    if (p.cellMargins)
        write_cell_margins(out, w::kTblCellMar, *p.cellMargins);
}

}  // namespace

void write_table_props(std::string& out, const doc::TableProps& p)
{
    if (p.style)
        xml_val_element(out, w::kTblStyle, *p.style);
    if (p.placement) {
        write_table_float(out, *p.placement);
        // Overlapping is allowed by default, so the element appears only to forbid it.
        if (!p.placement->overlap)
            xml_val_element(out, w::kTblOverlap, "never");
    }
    if (p.bidiVisual)
        xml_empty_tag(out, w::kBidiVisual);
    write_table_width(out, p, true);
    write_table_middle(out, p);
    const doc::TableLook& l = p.look;
    unsigned value = 0;
    value += l.headerRow ? 0x20 : 0;
    value += l.totalRow ? 0x40 : 0;
    value += l.firstColumn ? 0x80 : 0;
    value += l.lastColumn ? 0x100 : 0;
    // The two banding bits are inverted: they mean "no bands" and are set when banding is off. A
    // header row, first column and banded rows without banded columns give 0x20 + 0x80 + 0x400 =
    // 0x4A0.
    value += l.bandedRows ? 0 : 0x200;
    value += l.bandedColumns ? 0 : 0x400;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex(4, '0');
    // Fills the four digits from the right, one nibble per step: 0x4A0 puts 0, A, 4 and 0 into
    // positions 3, 2, 1 and 0, giving "04A0".
    for (int i = 3; i >= 0; --i, value >>= 4)
        hex[i] = digits[value & 15];
    auto bit = [](bool b) { return std::string_view(b ? "1" : "0"); };
    // The same flags are written twice, as one hexadecimal mask and as single attributes, so a new
    // flag has to go into both. The banding attributes are inverted like their bits.
    xml_empty_tag(out, w::kTblLook,
                  {{w::kVal, hex},
                   {w::kFirstRow, bit(l.headerRow)},
                   {w::kLastRow, bit(l.totalRow)},
                   {w::kFirstColumn, bit(l.firstColumn)},
                   {w::kLastColumn, bit(l.lastColumn)},
                   {w::kNoHBand, bit(!l.bandedRows)},
                   {w::kNoVBand, bit(!l.bandedColumns)}});
    if (p.caption)
        xml_val_element(out, w::kTblCaption, *p.caption);
    if (p.description)
        xml_val_element(out, w::kTblDescription, *p.description);
}

void write_tblpr_element(std::string& out, const doc::TableProps& props, const OwnedAttrs* change)
{
    xml_start_tag(out, w::kTblPr);
    write_table_props(out, props);
    // A change is written only when the caller supplies its attributes and the properties hold the
    // old values. The old values go through write_table_props rather than this function, so one
    // change cannot nest inside another.
    if (change && props.fmtChange) {
        start_tag_with_attrs(out, w::kTblPrChange, *change);
        xml_start_tag(out, w::kTblPr);
        doc::TableProps old = props.fmtChange->old;
        old.fmtChange = base::Box<doc::PropChange<doc::TableProps>>();
        write_table_props(out, old);
        xml_end_tag(out, w::kTblPr);
        xml_end_tag(out, w::kTblPrChange);
    }
    xml_end_tag(out, w::kTblPr);
}

// Writes the children of w:trPr without the tracked marks, so that the current and the old
// properties can share it.
void write_row_props(std::string& out, const doc::RowProps& p)
{
    if (p.gridBefore != 0)
        val(out, w::kGridBefore, num(p.gridBefore));
    if (p.gridAfter != 0)
        val(out, w::kGridAfter, num(p.gridAfter));
    if (p.wBefore) {
        const std::string w = twips_text(*p.wBefore);
        xml_empty_tag(out, w::kWBefore, {{w::kW, w}, {w::kType, "dxa"}});
    }
    if (p.wAfter) {
        const std::string w = twips_text(*p.wAfter);
        xml_empty_tag(out, w::kWAfter, {{w::kW, w}, {w::kType, "dxa"}});
    }
    if (p.cantSplit)
        xml_empty_tag(out, w::kCantSplit);
    // The height rule is a separate field, so the height is written as a magnitude: -20 pt gives
    // 400 together with its rule.
    if (p.height) {
        const std::string h = twips_text(std::fabs(*p.height), 0, 14400);
        xml_empty_tag(out, w::kTrHeight,
                      {{w::kVal, h}, {w::kHRule, height_rule_word(p.heightRule)}});
    }
    if (p.header)
        xml_empty_tag(out, w::kTblHeader);
}

void write_row_props_element(std::string& out, const doc::RowProps& p, const OwnedAttrs* change,
                             const OwnedAttrs* ins, const OwnedAttrs* del)
{
    // Table exceptions of a row form their own element ahead of w:trPr. They pass false for the
    // default width, so a row without an own width keeps that of the table instead of being set to
    // "auto".
    if (p.exceptions) {
        xml_start_tag(out, w::kTblPrEx);
        write_table_width(out, *p.exceptions, false);
        write_table_middle(out, *p.exceptions);
        xml_end_tag(out, w::kTblPrEx);
    }
    // Each tracked mark needs both the attributes from the caller and the mark in the model;
    // passing null suppresses that mark.
    const bool with_change = change && p.fmtChange;
    const bool with_ins = ins && p.ins;
    const bool with_del = del && p.del;
    // Avoids an empty w:trPr. The list must name everything write_row_props can write plus the
    // three marks; a property added there but not here would be lost on a row that has nothing
    // else set.
    if (p.gridBefore == 0 && p.gridAfter == 0 && !p.wBefore && !with_change && !p.height && !p.header &&
        !p.wAfter && !p.cantSplit && !with_ins && !with_del)
        return;
    xml_start_tag(out, w::kTrPr);
    write_row_props(out, p);
    if (with_ins)
        xml_empty_tag(out, w::kIns, *ins);
    if (with_del)
        xml_empty_tag(out, w::kDel, *del);
    if (with_change) {
        start_tag_with_attrs(out, w::kTrPrChange, *change);
        xml_start_tag(out, w::kTrPr);
        write_row_props(out, p.fmtChange->old);
        xml_end_tag(out, w::kTrPr);
        xml_end_tag(out, w::kTrPrChange);
    }
    xml_end_tag(out, w::kTrPr);
}

void write_cell_props(std::string& out, const doc::CellProps& p)
{
    // Exactly one w:tcW is written in every case. Here the fixed width takes precedence over the
    // percentage, the reverse of write_table_width, and the percentage stops at 100, which gives
    // 5000.
    if (p.width) {
        const std::string w = twips_text(*p.width, 0, 14400);
        xml_empty_tag(out, w::kTcW, {{w::kW, w}, {w::kType, "dxa"}});
    } else if (p.widthPct) {
        const std::string w = scaled_text(*p.widthPct, 50, 0, 100);
        xml_empty_tag(out, w::kTcW, {{w::kW, w}, {w::kType, "pct"}});
    } else {
        xml_empty_tag(out, w::kTcW, {{w::kW, "0"}, {w::kType, "auto"}});
    }
    // A span of 0 or 1 means a single grid column and needs no element; larger spans are cut to
    // 63.
    if (p.span > 1)
        val(out, w::kGridSpan, num(std::min<std::uint32_t>(p.span, 63)));
    // "restart" marks the top cell of a vertical merge, and the element without a value marks a
    // cell that continues it. A cell outside a merge gets neither.
    if (p.vmerge == doc::VMerge::Restart)
        xml_val_element(out, w::kVMerge, "restart");
    else if (p.vmerge == doc::VMerge::Continue)
        xml_empty_tag(out, w::kVMerge);
    if (p.borders)
        write_borders(out, w::kTcBorders, *p.borders, w::kInsideH);
    if (p.shading)
        shading(out, *p.shading);
    if (p.noWrap)
        xml_empty_tag(out, w::kNoWrap);
    if (p.margins)
        write_cell_margins(out, w::kTcMar, *p.margins);
    // Horizontal text is the default and is written only if it was set explicitly, so an explicit
    // setting survives saving.
    if (p.textDirection != doc::TextDirection::Horizontal || p.textDirectionSet)
        xml_val_element(out, w::kTextDirection, text_direction_word(p.textDirection));
    if (p.valign) {
        xml_val_element(out, w::kVAlign, cell_valign_word(*p.valign));
    }
    if (p.hideMark)
        xml_empty_tag(out, w::kHideMark);
}

void write_note_props(std::string& out, const doc::NoteProps& p)
{
    if (p.pos) {
        xml_val_element(out, w::kPos, note_pos_word(*p.pos));
    }
    if (p.numFmt)
        xml_val_element(out, w::kNumFmt, doc::numformat_name(*p.numFmt));
    // Note numbering starts at 1 at the lowest, so a stored 0 is written as 1.
    if (p.numStart)
        val(out, w::kNumStart, num(std::clamp<std::uint32_t>(*p.numStart, 1, 32767)));
    if (p.numRestart) {
        xml_val_element(out, w::kNumRestart, note_restart_word(*p.numRestart));
    }
}

// Writes the children of w:sectPr; the caller supplies the enclosing tag. Type, page size, margins
// and columns are written for every section, the rest only when set or different from its default.
void write_section_props(std::string& out, const doc::SectionProps& s)
{
    // Comparing with a default-constructed value avoids an empty w:footnotePr; the endnotes below
    // are treated the same way.
    if (s.footnotePr != doc::NoteProps{}) {
        xml_start_tag(out, w::kFootnotePr);
        write_note_props(out, s.footnotePr);
        xml_end_tag(out, w::kFootnotePr);
    }
    if (s.endnotePr != doc::NoteProps{}) {
        xml_start_tag(out, w::kEndnotePr);
        write_note_props(out, s.endnotePr);
        xml_end_tag(out, w::kEndnotePr);
    }
    xml_val_element(out, w::kType, section_start_word(s.start));
    {
        OwnedAttrs attrs;
        // Width and height are written as stored, and the landscape flag only adds the orientation
        // without swapping them. A page of 612 by 792 pt gives 12240 by 15840; the smallest side
        // is 36 pt, or 720.
        attrs.emplace_back(w::kW, twips_text(s.pageW, 36, 14400));
        attrs.emplace_back(w::kH, twips_text(s.pageH, 36, 14400));
        if (s.landscape)
            attrs.emplace_back(w::kOrient, "landscape");
        xml_empty_tag(out, w::kPgSz, attrs);
    }
    {
        // Top and bottom margins use the default range of twips_text, while the other five values
        // are held between 0 and 14400 pt.
        const std::string top = twips_text(s.marginTop), right = twips_text(s.marginRight, 0, 14400),
                          bottom = twips_text(s.marginBottom), left = twips_text(s.marginLeft, 0, 14400),
                          header = twips_text(s.header, 0, 14400), footer = twips_text(s.footer, 0, 14400),
                          gutter = twips_text(s.gutter, 0, 14400);
        xml_empty_tag(out, w::kPgMar,
                      {{w::kTop, top},
                       {w::kRight, right},
                       {w::kBottom, bottom},
                       {w::kLeft, left},
                       {w::kHeader, header},
                       {w::kFooter, footer},
                       {w::kGutter, gutter}});
    }
    if (s.pageBorders) {
        // Each attribute is added only for a setting other than the default. The group has just
        // the four outer edges, hence no fifth name is passed.
        std::vector<XmlAttrView> attrs;
        if (s.pgOffsetFrom == doc::PageBorderOffset::Page)
            attrs.emplace_back(w::kOffsetFrom, "page");
        if (s.pgDisplay == doc::PageBorderDisplay::FirstPage)
            attrs.emplace_back(w::kDisplay, "firstPage");
        else if (s.pgDisplay == doc::PageBorderDisplay::NotFirstPage)
            attrs.emplace_back(w::kDisplay, "notFirstPage");
        if (s.pgZOrder == doc::PageBorderZOrder::Back)
            attrs.emplace_back(w::kZOrder, "back");
        write_borders(out, w::kPgBorders, *s.pageBorders, std::nullopt, attrs);
    }
    if (s.lineNumbers) {
        const doc::LineNumbers& ln = *s.lineNumbers;
        OwnedAttrs attrs;
        attrs.emplace_back(w::kCountBy, num(std::clamp<std::uint32_t>(ln.countBy, 1, 100)));
        // The model's start is one higher than the attribute: a first line numbered 5 is written
        // as 4, and 1 as 0. The test for 0 keeps the unsigned subtraction from wrapping round to a
        // huge number, which would then be cut to 32767.
        attrs.emplace_back(w::kStart, num(std::min<std::uint32_t>(ln.start == 0 ? 0 : ln.start - 1, 32767)));
        attrs.emplace_back(w::kRestart, std::string(line_number_restart_word(ln.restart)));
        if (ln.distance > 0)
            attrs.emplace_back(w::kDistance, twips_text(ln.distance, 0, 14400));
        xml_empty_tag(out, w::kLnNumType, attrs);
    }
    // Decimal numbering without a start needs no element, unless pageNumSet asks for one.
    if (s.pageNumStart || s.pageNumSet || s.pageNumFormat != doc::NumFormat::Decimal) {
        OwnedAttrs attrs;
        attrs.emplace_back(w::kFmt, std::string(doc::numformat_name(s.pageNumFormat)));
        if (s.pageNumStart)
            attrs.emplace_back(w::kStart, num(*s.pageNumStart));
        xml_empty_tag(out, w::kPgNumType, attrs);
    }
    {
        const std::uint32_t count = std::clamp<std::uint32_t>(s.columns.count, 1, 45);
        OwnedAttrs attrs;
        attrs.emplace_back(w::kSpace, twips_text(s.columns.space, 0, 14400));
        attrs.emplace_back(w::kNum, num(count));
        if (s.columns.separator)
            attrs.emplace_back(w::kSep, "1");
        // Individual widths are used only if there is one for each column after the count is
        // limited to 1 to 45. A section with 3 columns but 2 widths falls back to equal columns,
        // which share the common gap in w:space.
        if (!s.columns.widths.empty() && s.columns.widths.size() == count) {
            attrs.emplace_back(w::kEqualWidth, "0");
            xml_start_tag(out, w::kCols, attrs);
            for (const auto& [w, space] : s.columns.widths) {
                const std::string wt = twips_text(w, 0, 14400), st = twips_text(space, 0, 14400);
                xml_empty_tag(out, w::kCol, {{w::kW, wt}, {w::kSpace, st}});
            }
            xml_end_tag(out, w::kCols);
        } else {
            xml_empty_tag(out, w::kCols, attrs);
        }
    }
    write_toggle(out, w::kFormProt, s.formProt);
    if (s.valign != doc::PageVAlign::Top) {
        xml_val_element(out, w::kVAlign, page_valign_word(s.valign));
    }
    if (s.titlePage)
        xml_empty_tag(out, w::kTitlePg);
    if (s.textDirection != doc::TextDirection::Horizontal || s.textDirectionSet)
        xml_val_element(out, w::kTextDirection, text_direction_word(s.textDirection));
    if (s.rtl)
        xml_empty_tag(out, w::kBidi);
    // A line pitch that is not finite falls back to 18 pt, written as 360. The character spacing
    // is a whole number that is limited but not scaled, and 0 is left out.
    if (s.docGrid) {
        const doc::DocGrid& g = *s.docGrid;
        OwnedAttrs attrs;
        if (g.type != doc::DocGridType::Default)
            attrs.emplace_back(w::kType, std::string(doc_grid_type_word(g.type)));
        attrs.emplace_back(w::kLinePitch, twips_text(std::isfinite(g.linePitch) ? g.linePitch : 18.0f, 1, doc::kMaxLength));
        if (g.charSpace != 0)
            attrs.emplace_back(
                w::kCharSpace, num(std::clamp<std::int32_t>(g.charSpace, -doc::kMaxCharSpace, doc::kMaxCharSpace)));
        xml_empty_tag(out, w::kDocGrid, attrs);
    }
}

}
