#include "docx/write/write_props.h"

#include "doc/props/bounds.h"
#include "docx/ooxml_words.h"
#include "docx/drawing/write_effects.h"

#include "doc/lists/number_format.h"
#include "doc/props/overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::docx {

namespace {

using doc::Border;
using doc::Borders;

std::string num(std::int64_t value) { return std::to_string(value); }

double clamp_nan(double value, double lo, double hi)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, lo, hi);
}

void shading(std::string& out, doc::Rgb fill)
{
    const std::string text = hex_color(fill);
    xml_empty_tag(out, "w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", text}});
}

std::string_view table_align_word(doc::ParaAlign align)
{
    switch (align) {
    case doc::ParaAlign::Center: return "center";
    case doc::ParaAlign::Right: return "right";
    default: return "left";
    }
}

void write_frame(std::string& out, const doc::TextFrame& f)
{
    OwnedAttrs attrs;
    if (f.w)
        attrs.emplace_back("w:w", twips_text(*f.w));
    if (f.h) {
        attrs.emplace_back("w:h", twips_text(*f.h));
        attrs.emplace_back("w:hRule", f.hExact ? "exact" : "atLeast");
    }
    if (f.hSpace > 0)
        attrs.emplace_back("w:hSpace", twips_text(f.hSpace));
    if (f.vSpace > 0)
        attrs.emplace_back("w:vSpace", twips_text(f.vSpace));
    attrs.emplace_back("w:wrap", f.wrap);
    attrs.emplace_back("w:vAnchor", f.vAnchor);
    attrs.emplace_back("w:hAnchor", f.hAnchor);
    if (f.xAlign)
        attrs.emplace_back("w:xAlign", std::string(*f.xAlign));
    else
        attrs.emplace_back("w:x", twips_text(f.x));
    if (f.yAlign)
        attrs.emplace_back("w:yAlign", std::string(*f.yAlign));
    else
        attrs.emplace_back("w:y", twips_text(f.y));
    xml_empty_tag(out, "w:framePr", attrs);
}

void write_spacing(std::string& out, const doc::ParaProps& p)
{
    if (!p.spaceBefore && !p.spaceAfter && !p.lineSpacing && !p.spaceBeforeAuto && !p.spaceAfterAuto)
        return;
    OwnedAttrs attrs;
    if (p.spaceBefore)
        attrs.emplace_back("w:before", twips_text(*p.spaceBefore, 0, 14400));
    if (p.spaceBeforeAuto)
        attrs.emplace_back("w:beforeAutospacing", *p.spaceBeforeAuto ? "1" : "0");
    if (p.spaceAfter)
        attrs.emplace_back("w:after", twips_text(*p.spaceAfter, 0, 14400));
    if (p.spaceAfterAuto)
        attrs.emplace_back("w:afterAutospacing", *p.spaceAfterAuto ? "1" : "0");
    if (p.lineSpacing) {
        const auto& ls = *p.lineSpacing;
        switch (ls.rule) {
        case doc::LineRule::Multiple:
            attrs.emplace_back("w:line", scaled_text(ls.value, 240, 0.06, 132));
            attrs.emplace_back("w:lineRule", "auto");
            break;
        case doc::LineRule::AtLeast:
        case doc::LineRule::Exactly:
            attrs.emplace_back("w:line", twips_text(std::fabs(ls.value), 0, 14400));
            attrs.emplace_back("w:lineRule", ls.rule == doc::LineRule::AtLeast ? "atLeast" : "exact");
            break;
        }
    }
    xml_empty_tag(out, "w:spacing", attrs);
}

void write_indent(std::string& out, const doc::ParaProps& p)
{
    if (!p.indentLeft && !p.indentRight && !p.indentFirst && !p.indentLeftChars && !p.indentRightChars &&
        !p.indentFirstChars)
        return;
    OwnedAttrs attrs;
    if (p.indentLeftChars)
        attrs.emplace_back("w:leftChars", scaled_text(*p.indentLeftChars, 100, -doc::kMaxLength, doc::kMaxLength));
    if (p.indentLeft)
        attrs.emplace_back("w:left", twips_text(*p.indentLeft));
    if (p.indentRightChars)
        attrs.emplace_back("w:rightChars", scaled_text(*p.indentRightChars, 100, -doc::kMaxLength, doc::kMaxLength));
    if (p.indentRight)
        attrs.emplace_back("w:right", twips_text(*p.indentRight));
    if (p.indentFirstChars) {
        const float v = *p.indentFirstChars;
        attrs.emplace_back(v < 0 ? "w:hangingChars" : "w:firstLineChars", scaled_text(std::fabs(v), 100, 0, doc::kMaxLength));
    }
    if (p.indentFirst) {
        const float v = *p.indentFirst;
        attrs.emplace_back(v < 0 ? "w:hanging" : "w:firstLine", twips_text(std::fabs(v), 0, 14400));
    }
    xml_empty_tag(out, "w:ind", attrs);
}

// One slot of w:rFonts: the attributes as read when the name is unchanged, else the plain name.
void font_slot(OwnedAttrs& attrs, const doc::FontSource* source, const base::OptStr& current,
               const base::OptStr& recorded, std::initializer_list<std::string_view> kept_names,
               std::initializer_list<std::string_view> plain_names)
{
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
    if (current)
        for (std::string_view name : plain_names)
            attrs.emplace_back(std::string(name), std::string(*current));
}

void write_fonts(std::string& out, const doc::CharProps& p)
{
    OwnedAttrs attrs;
    const doc::FontSource* source = p.fontSource.get();
    static const base::OptStr none;
    font_slot(attrs, source, p.font, source ? source->font : none, {"w:ascii", "w:hAnsi", "w:asciiTheme", "w:hAnsiTheme"},
              {"w:ascii", "w:hAnsi"});
    font_slot(attrs, source, p.fontEa, source ? source->fontEa : none, {"w:eastAsia", "w:eastAsiaTheme"},
              {"w:eastAsia"});
    font_slot(attrs, source, p.fontCs, source ? source->fontCs : none, {"w:cs", "w:cstheme"}, {"w:cs"});
    if (attrs.empty())
        return;
    if (source) {
        for (const auto& [key, value] : source->attrs) {
            if (key == "w:hint") {
                attrs.emplace_back(key, value);
                break;
            }
        }
    }
    xml_empty_tag(out, "w:rFonts", attrs);
}

std::string size_text(float points)
{
    if (std::isnan(points))
        return "2";
    return num(std::max<std::int64_t>(2, round_half_away(std::clamp<double>(points, 1, doc::kMaxFontSize) * 2)));
}

void val(std::string& out, std::string_view name, const std::string& value) { xml_val_element(out, name, value); }

}  // namespace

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

std::int64_t round_half_away(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value);  // std::round rounds halves away from zero
    if (r >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::string scaled_text(float points, double factor, double lo, double hi)
{
    return num(round_half_away(clamp_nan(points, lo, hi) * factor));
}

std::string twips_text(float points, double lo, double hi) { return scaled_text(points, 20, lo, hi); }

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

void write_border(std::string& out, std::string_view name, const Border& border)
{
    const std::string sz = scaled_text(border.width, 8, 0, 12);
    const std::string space = scaled_text(border.space, 1, 0, 31);
    const std::string color = border.color ? hex_color(*border.color) : std::string("auto");
    xml_empty_tag(out, name,
                  {{"w:val", border_style_word(border.style)},
                   {"w:sz", sz},
                   {"w:space", space},
                   {"w:color", color}});
}

void write_borders(std::string& out, std::string_view group, const Borders& borders,
                   std::optional<std::string_view> fifth, const XmlAttrList& group_attrs)
{
    xml_start_tag(out, group, group_attrs);
    if (borders.top)
        write_border(out, "w:top", *borders.top);
    if (borders.left)
        write_border(out, "w:left", *borders.left);
    if (borders.bottom)
        write_border(out, "w:bottom", *borders.bottom);
    if (borders.right)
        write_border(out, "w:right", *borders.right);
    if (fifth) {
        if (borders.between)
            write_border(out, *fifth, *borders.between);
        if (*fifth == "w:insideH" && borders.inside_v)
            write_border(out, "w:insideV", *borders.inside_v);
    }
    xml_end_tag(out, group);
}

void write_para_props(std::string& out, const doc::ParaProps& p, bool drop_cap, const OwnedAttrs* numbering_change)
{
    if (p.style)
        xml_val_element(out, "w:pStyle", *p.style);
    write_toggle(out, "w:keepNext", p.keepNext);
    write_toggle(out, "w:keepLines", p.keepLines);
    write_toggle(out, "w:pageBreakBefore", p.pageBreakBefore);
    if (drop_cap && p.dropCap && *p.dropCap != 0) {
        const std::string lines = num(std::min<int>(*p.dropCap, 10));
        xml_empty_tag(out, "w:framePr",
                      {{"w:dropCap", "drop"},
                       {"w:lines", lines},
                       {"w:wrap", "around"},
                       {"w:vAnchor", "text"},
                       {"w:hAnchor", "text"}});
    } else if (p.frame) {
        write_frame(out, *p.frame);
    }
    write_toggle(out, "w:widowControl", p.widowControl);
    if (p.numbering) {
        xml_start_tag(out, "w:numPr");
        val(out, "w:ilvl", num(std::min<int>(p.numbering->level, 8)));
        val(out, "w:numId", num(p.numbering->num));
        if (numbering_change)
            xml_empty_tag(out, "w:numberingChange", *numbering_change);
        xml_end_tag(out, "w:numPr");
    }
    write_toggle(out, "w:suppressLineNumbers", p.suppressLineNumbers);
    if (p.borders)
        write_borders(out, "w:pBdr", *p.borders, "w:between");
    if (p.shading)
        shading(out, *p.shading);
    if (p.tabs && !p.tabs->empty()) {
        xml_start_tag(out, "w:tabs");
        const std::size_t count = std::min<std::size_t>(p.tabs->size(), 64);
        for (std::size_t i = 0; i < count; ++i) {
            const doc::TabStop& tab = (*p.tabs)[i];
            const std::string pos = twips_text(tab.pos);
            const std::string_view align = tab_align_word(tab.align);
            if (tab.leader == doc::TabLeader::None)
                xml_empty_tag(out, "w:tab", {{"w:val", align}, {"w:pos", pos}});
            else
                xml_empty_tag(out, "w:tab",
                              {{"w:val", align},
                               {"w:leader", tab_leader_word(tab.leader)},
                               {"w:pos", pos}});
        }
        xml_end_tag(out, "w:tabs");
    }
    write_toggle(out, "w:suppressAutoHyphens", p.suppressHyphens);
    write_toggle(out, "w:kinsoku", p.kinsoku);
    write_toggle(out, "w:wordWrap", p.wordWrap);
    write_toggle(out, "w:overflowPunct", p.overflowPunct);
    write_toggle(out, "w:topLinePunct", p.topLinePunct);
    write_toggle(out, "w:autoSpaceDE", p.autoSpaceDE);
    write_toggle(out, "w:autoSpaceDN", p.autoSpaceDN);
    write_toggle(out, "w:bidi", p.bidi);
    write_toggle(out, "w:snapToGrid", p.snapToGrid);
    write_spacing(out, p);
    write_indent(out, p);
    write_toggle(out, "w:contextualSpacing", p.contextualSpacing);
    write_toggle(out, "w:mirrorIndents", p.mirrorIndents);
    if (p.align)
        xml_val_element(out, "w:jc", align_word(*p.align));
    if (p.outlineLevel)
        val(out, "w:outlineLvl", num(std::min<int>(*p.outlineLevel, 9)));
}

void write_char_props(std::string& out, const doc::CharProps& p)
{
    if (p.style)
        xml_val_element(out, "w:rStyle", *p.style);
    write_fonts(out, p);
    write_toggle(out, "w:b", p.bold);
    write_toggle(out, "w:bCs", p.boldCs);
    write_toggle(out, "w:i", p.italic);
    write_toggle(out, "w:iCs", p.italicCs);
    write_toggle(out, "w:caps", p.caps);
    write_toggle(out, "w:smallCaps", p.smallCaps);
    write_toggle(out, "w:strike", p.strike);
    write_toggle(out, "w:dstrike", p.doubleStrike);
    write_toggle(out, "w:outline", p.outline);
    write_toggle(out, "w:shadow", p.shadow);
    write_toggle(out, "w:emboss", p.emboss);
    write_toggle(out, "w:imprint", p.engrave);
    write_toggle(out, "w:noProof", p.noProof);
    write_toggle(out, "w:vanish", p.hidden);
    if (p.color) {
        const auto rgb = p.color->explicit_rgb();
        val(out, "w:color", rgb ? hex_color(*rgb) : std::string("auto"));
    }
    if (p.spacing)
        val(out, "w:spacing", twips_text(*p.spacing, -doc::kMaxLength, doc::kMaxLength));
    if (p.scale)
        val(out, "w:w", scaled_text(*p.scale, 1, 1, 600));
    if (p.kern)
        val(out, "w:kern", scaled_text(*p.kern, 2, 0, doc::kMaxFontSize));
    if (p.position)
        val(out, "w:position", scaled_text(*p.position, 2, -doc::kMaxLength, doc::kMaxLength));
    if (p.size)
        val(out, "w:sz", size_text(*p.size));
    if (p.sizeCs)
        val(out, "w:szCs", size_text(*p.sizeCs));
    if (p.highlight)
        xml_val_element(out, "w:highlight", highlight_word(*p.highlight));
    if (p.underline) {
        const std::string_view u = underline_word(*p.underline);
        if (p.underlineColor) {
            const std::string color = hex_color(*p.underlineColor);
            xml_empty_tag(out, "w:u", {{"w:val", u}, {"w:color", color}});
        } else {
            xml_val_element(out, "w:u", u);
        }
    }
    if (p.border)
        write_border(out, "w:bdr", *p.border);
    if (p.shading)
        shading(out, *p.shading);
    if (p.vertAlign) {
        xml_val_element(out, "w:vertAlign", vert_align_word(*p.vertAlign));
    }
    write_toggle(out, "w:rtl", p.rtl);
    write_toggle(out, "w:cs", p.cs);
    if (p.lang || p.langBidi) {
        OwnedAttrs attrs;
        if (p.lang)
            attrs.emplace_back("w:val", std::string(*p.lang));
        if (p.langBidi)
            attrs.emplace_back("w:bidi", std::string(*p.langBidi));
        xml_empty_tag(out, "w:lang", attrs);
    }
    if (p.textEffects)
        write_text_effects(out, *p.textEffects);
}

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
    xml_start_tag(out, "w:rPr");
    write_char_props(out, props);
    xml_end_tag(out, "w:rPr");
}

void write_cell_margins(std::string& out, std::string_view group, const std::array<float, 4>& m)
{
    static constexpr std::string_view names[] = {"w:top", "w:left", "w:bottom", "w:right"};
    xml_start_tag(out, group);
    for (int i = 0; i < 4; ++i) {
        const std::string w = twips_text(m[i], 0, doc::kMaxLength);
        xml_empty_tag(out, names[i], {{"w:w", w}, {"w:type", "dxa"}});
    }
    xml_end_tag(out, group);
}

namespace {

std::string_view anchor_word(doc::AnchorRel rel)
{
    switch (rel) {
    case doc::AnchorRel::Page: return "page";
    case doc::AnchorRel::Margin: return "margin";
    default: return "text";
    }
}

void write_table_float(std::string& out, const doc::TableFloat& f)
{
    auto finite_or_zero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    OwnedAttrs attrs;
    attrs.emplace_back("w:leftFromText", twips_text(finite_or_zero(f.dist[0]), 0, doc::kMaxLength));
    attrs.emplace_back("w:rightFromText", twips_text(finite_or_zero(f.dist[2]), 0, doc::kMaxLength));
    attrs.emplace_back("w:topFromText", twips_text(finite_or_zero(f.dist[1]), 0, doc::kMaxLength));
    attrs.emplace_back("w:bottomFromText", twips_text(finite_or_zero(f.dist[3]), 0, doc::kMaxLength));
    attrs.emplace_back("w:vertAnchor", std::string(anchor_word(f.vRel)));
    attrs.emplace_back("w:horzAnchor", std::string(anchor_word(f.hRel)));
    if (f.hAlign)
        attrs.emplace_back("w:tblpXSpec", std::string(float_x_align_word(*f.hAlign)));
    else
        attrs.emplace_back("w:tblpX", twips_text(finite_or_zero(f.x)));
    if (f.vAlign)
        attrs.emplace_back("w:tblpYSpec", std::string(float_y_align_word(*f.vAlign)));
    else
        attrs.emplace_back("w:tblpY", twips_text(finite_or_zero(f.y)));
    xml_empty_tag(out, "w:tblpPr", attrs);
}

void write_table_width(std::string& out, const doc::TableProps& p, bool with_default)
{
    if (p.widthPct) {
        const std::string w = scaled_text(*p.widthPct, 50, 0, 1000);
        xml_empty_tag(out, "w:tblW", {{"w:w", w}, {"w:type", "pct"}});
    } else if (p.width) {
        const std::string w = twips_text(*p.width, 0, 14400);
        xml_empty_tag(out, "w:tblW", {{"w:w", w}, {"w:type", "dxa"}});
    } else if (with_default) {
        xml_empty_tag(out, "w:tblW", {{"w:w", "0"}, {"w:type", "auto"}});
    }
}

// The table properties shared by w:tblPr and w:tblPrEx, from w:jc to w:tblCellMar.
void write_table_middle(std::string& out, const doc::TableProps& p)
{
    if (p.align)
        xml_val_element(out, "w:jc", table_align_word(*p.align));
    if (p.indent) {
        const std::string w = twips_text(*p.indent);
        xml_empty_tag(out, "w:tblInd", {{"w:w", w}, {"w:type", "dxa"}});
    }
    if (p.borders)
        write_borders(out, "w:tblBorders", *p.borders, "w:insideH");
    if (p.shading)
        shading(out, *p.shading);
    if (p.fixed)
        xml_empty_tag(out, "w:tblLayout", {{"w:type", "fixed"}});
    if (p.cellMargins)
        write_cell_margins(out, "w:tblCellMar", *p.cellMargins);
}

}  // namespace

void write_table_props(std::string& out, const doc::TableProps& p)
{
    if (p.style)
        xml_val_element(out, "w:tblStyle", *p.style);
    if (p.placement) {
        write_table_float(out, *p.placement);
        if (!p.placement->overlap)
            xml_val_element(out, "w:tblOverlap", "never");
    }
    if (p.bidiVisual)
        xml_empty_tag(out, "w:bidiVisual");
    write_table_width(out, p, true);
    write_table_middle(out, p);
    const doc::TableLook& l = p.look;
    unsigned value = 0;
    value += l.headerRow ? 0x20 : 0;
    value += l.totalRow ? 0x40 : 0;
    value += l.firstColumn ? 0x80 : 0;
    value += l.lastColumn ? 0x100 : 0;
    value += l.bandedRows ? 0 : 0x200;
    value += l.bandedColumns ? 0 : 0x400;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        hex[i] = digits[value & 15];
    auto bit = [](bool b) { return std::string_view(b ? "1" : "0"); };
    xml_empty_tag(out, "w:tblLook",
                  {{"w:val", hex},
                   {"w:firstRow", bit(l.headerRow)},
                   {"w:lastRow", bit(l.totalRow)},
                   {"w:firstColumn", bit(l.firstColumn)},
                   {"w:lastColumn", bit(l.lastColumn)},
                   {"w:noHBand", bit(!l.bandedRows)},
                   {"w:noVBand", bit(!l.bandedColumns)}});
    if (p.caption)
        xml_val_element(out, "w:tblCaption", *p.caption);
    if (p.description)
        xml_val_element(out, "w:tblDescription", *p.description);
}

void write_tblpr_element(std::string& out, const doc::TableProps& props, const OwnedAttrs* change)
{
    xml_start_tag(out, "w:tblPr");
    write_table_props(out, props);
    if (change && props.fmtChange) {
        start_tag_with_attrs(out, "w:tblPrChange", *change);
        xml_start_tag(out, "w:tblPr");
        doc::TableProps old = props.fmtChange->old;
        old.fmtChange = base::Box<doc::PropChange<doc::TableProps>>();
        write_table_props(out, old);
        xml_end_tag(out, "w:tblPr");
        xml_end_tag(out, "w:tblPrChange");
    }
    xml_end_tag(out, "w:tblPr");
}

void write_row_props(std::string& out, const doc::RowProps& p)
{
    if (p.gridBefore != 0)
        val(out, "w:gridBefore", num(p.gridBefore));
    if (p.gridAfter != 0)
        val(out, "w:gridAfter", num(p.gridAfter));
    if (p.wBefore) {
        const std::string w = twips_text(*p.wBefore);
        xml_empty_tag(out, "w:wBefore", {{"w:w", w}, {"w:type", "dxa"}});
    }
    if (p.wAfter) {
        const std::string w = twips_text(*p.wAfter);
        xml_empty_tag(out, "w:wAfter", {{"w:w", w}, {"w:type", "dxa"}});
    }
    if (p.cantSplit)
        xml_empty_tag(out, "w:cantSplit");
    if (p.height) {
        const std::string h = twips_text(std::fabs(*p.height), 0, 14400);
        xml_empty_tag(out, "w:trHeight",
                      {{"w:val", h}, {"w:hRule", height_rule_word(p.heightRule)}});
    }
    if (p.header)
        xml_empty_tag(out, "w:tblHeader");
}

void write_row_props_element(std::string& out, const doc::RowProps& p, const OwnedAttrs* change,
                             const OwnedAttrs* ins, const OwnedAttrs* del)
{
    if (p.exceptions) {
        xml_start_tag(out, "w:tblPrEx");
        write_table_width(out, *p.exceptions, false);
        write_table_middle(out, *p.exceptions);
        xml_end_tag(out, "w:tblPrEx");
    }
    const bool with_change = change && p.fmtChange;
    const bool with_ins = ins && p.ins;
    const bool with_del = del && p.del;
    if (p.gridBefore == 0 && p.gridAfter == 0 && !p.wBefore && !with_change && !p.height && !p.header &&
        !p.wAfter && !p.cantSplit && !with_ins && !with_del)
        return;
    xml_start_tag(out, "w:trPr");
    write_row_props(out, p);
    if (with_ins)
        xml_empty_tag(out, "w:ins", *ins);
    if (with_del)
        xml_empty_tag(out, "w:del", *del);
    if (with_change) {
        start_tag_with_attrs(out, "w:trPrChange", *change);
        xml_start_tag(out, "w:trPr");
        write_row_props(out, p.fmtChange->old);
        xml_end_tag(out, "w:trPr");
        xml_end_tag(out, "w:trPrChange");
    }
    xml_end_tag(out, "w:trPr");
}

void write_cell_props(std::string& out, const doc::CellProps& p)
{
    if (p.width) {
        const std::string w = twips_text(*p.width, 0, 14400);
        xml_empty_tag(out, "w:tcW", {{"w:w", w}, {"w:type", "dxa"}});
    } else if (p.widthPct) {
        const std::string w = scaled_text(*p.widthPct, 50, 0, 100);
        xml_empty_tag(out, "w:tcW", {{"w:w", w}, {"w:type", "pct"}});
    } else {
        xml_empty_tag(out, "w:tcW", {{"w:w", "0"}, {"w:type", "auto"}});
    }
    if (p.span > 1)
        val(out, "w:gridSpan", num(std::min<std::uint32_t>(p.span, 63)));
    if (p.vmerge == doc::VMerge::Restart)
        xml_val_element(out, "w:vMerge", "restart");
    else if (p.vmerge == doc::VMerge::Continue)
        xml_empty_tag(out, "w:vMerge");
    if (p.borders)
        write_borders(out, "w:tcBorders", *p.borders, "w:insideH");
    if (p.shading)
        shading(out, *p.shading);
    if (p.noWrap)
        xml_empty_tag(out, "w:noWrap");
    if (p.margins)
        write_cell_margins(out, "w:tcMar", *p.margins);
    if (p.textDirection != doc::TextDirection::Horizontal || p.textDirectionSet)
        xml_val_element(out, "w:textDirection", text_direction_word(p.textDirection));
    if (p.valign) {
        xml_val_element(out, "w:vAlign", cell_valign_word(*p.valign));
    }
    if (p.hideMark)
        xml_empty_tag(out, "w:hideMark");
}

void write_note_props(std::string& out, const doc::NoteProps& p)
{
    if (p.pos) {
        xml_val_element(out, "w:pos", note_pos_word(*p.pos));
    }
    if (p.numFmt)
        xml_val_element(out, "w:numFmt", doc::numformat_name(*p.numFmt));
    if (p.numStart)
        val(out, "w:numStart", num(std::clamp<std::uint32_t>(*p.numStart, 1, 32767)));
    if (p.numRestart) {
        xml_val_element(out, "w:numRestart", note_restart_word(*p.numRestart));
    }
}

void write_section_props(std::string& out, const doc::SectionProps& s)
{
    if (s.footnotePr != doc::NoteProps{}) {
        xml_start_tag(out, "w:footnotePr");
        write_note_props(out, s.footnotePr);
        xml_end_tag(out, "w:footnotePr");
    }
    if (s.endnotePr != doc::NoteProps{}) {
        xml_start_tag(out, "w:endnotePr");
        write_note_props(out, s.endnotePr);
        xml_end_tag(out, "w:endnotePr");
    }
    xml_val_element(out, "w:type", section_start_word(s.start));
    {
        OwnedAttrs attrs;
        attrs.emplace_back("w:w", twips_text(s.pageW, 36, 14400));
        attrs.emplace_back("w:h", twips_text(s.pageH, 36, 14400));
        if (s.landscape)
            attrs.emplace_back("w:orient", "landscape");
        xml_empty_tag(out, "w:pgSz", attrs);
    }
    {
        const std::string top = twips_text(s.marginTop), right = twips_text(s.marginRight, 0, 14400),
                          bottom = twips_text(s.marginBottom), left = twips_text(s.marginLeft, 0, 14400),
                          header = twips_text(s.header, 0, 14400), footer = twips_text(s.footer, 0, 14400),
                          gutter = twips_text(s.gutter, 0, 14400);
        xml_empty_tag(out, "w:pgMar",
                      {{"w:top", top},
                       {"w:right", right},
                       {"w:bottom", bottom},
                       {"w:left", left},
                       {"w:header", header},
                       {"w:footer", footer},
                       {"w:gutter", gutter}});
    }
    if (s.pageBorders) {
        std::vector<XmlAttrView> attrs;
        if (s.pgOffsetFrom == doc::PageBorderOffset::Page)
            attrs.emplace_back("w:offsetFrom", "page");
        if (s.pgDisplay == doc::PageBorderDisplay::FirstPage)
            attrs.emplace_back("w:display", "firstPage");
        else if (s.pgDisplay == doc::PageBorderDisplay::NotFirstPage)
            attrs.emplace_back("w:display", "notFirstPage");
        if (s.pgZOrder == doc::PageBorderZOrder::Back)
            attrs.emplace_back("w:zOrder", "back");
        write_borders(out, "w:pgBorders", *s.pageBorders, std::nullopt, attrs);
    }
    if (s.lineNumbers) {
        const doc::LineNumbers& ln = *s.lineNumbers;
        OwnedAttrs attrs;
        attrs.emplace_back("w:countBy", num(std::clamp<std::uint32_t>(ln.countBy, 1, 100)));
        attrs.emplace_back("w:start", num(std::min<std::uint32_t>(ln.start == 0 ? 0 : ln.start - 1, 32767)));
        attrs.emplace_back("w:restart", std::string(line_number_restart_word(ln.restart)));
        if (ln.distance > 0)
            attrs.emplace_back("w:distance", twips_text(ln.distance, 0, 14400));
        xml_empty_tag(out, "w:lnNumType", attrs);
    }
    if (s.pageNumStart || s.pageNumSet || s.pageNumFormat != doc::NumFormat::Decimal) {
        OwnedAttrs attrs;
        attrs.emplace_back("w:fmt", std::string(doc::numformat_name(s.pageNumFormat)));
        if (s.pageNumStart)
            attrs.emplace_back("w:start", num(*s.pageNumStart));
        xml_empty_tag(out, "w:pgNumType", attrs);
    }
    {
        const std::uint32_t count = std::clamp<std::uint32_t>(s.columns.count, 1, 45);
        OwnedAttrs attrs;
        attrs.emplace_back("w:space", twips_text(s.columns.space, 0, 14400));
        attrs.emplace_back("w:num", num(count));
        if (s.columns.separator)
            attrs.emplace_back("w:sep", "1");
        if (!s.columns.widths.empty() && s.columns.widths.size() == count) {
            attrs.emplace_back("w:equalWidth", "0");
            xml_start_tag(out, "w:cols", attrs);
            for (const auto& [w, space] : s.columns.widths) {
                const std::string wt = twips_text(w, 0, 14400), st = twips_text(space, 0, 14400);
                xml_empty_tag(out, "w:col", {{"w:w", wt}, {"w:space", st}});
            }
            xml_end_tag(out, "w:cols");
        } else {
            xml_empty_tag(out, "w:cols", attrs);
        }
    }
    write_toggle(out, "w:formProt", s.formProt);
    if (s.valign != doc::PageVAlign::Top) {
        xml_val_element(out, "w:vAlign", page_valign_word(s.valign));
    }
    if (s.titlePage)
        xml_empty_tag(out, "w:titlePg");
    if (s.textDirection != doc::TextDirection::Horizontal || s.textDirectionSet)
        xml_val_element(out, "w:textDirection", text_direction_word(s.textDirection));
    if (s.rtl)
        xml_empty_tag(out, "w:bidi");
    if (s.docGrid) {
        const doc::DocGrid& g = *s.docGrid;
        OwnedAttrs attrs;
        if (g.type != doc::DocGridType::Default)
            attrs.emplace_back("w:type", std::string(doc_grid_type_word(g.type)));
        attrs.emplace_back("w:linePitch", twips_text(std::isfinite(g.linePitch) ? g.linePitch : 18.0f, 1, doc::kMaxLength));
        if (g.charSpace != 0)
            attrs.emplace_back(
                "w:charSpace", num(std::clamp<std::int32_t>(g.charSpace, -doc::kMaxCharSpace, doc::kMaxCharSpace)));
        xml_empty_tag(out, "w:docGrid", attrs);
    }
}

}
