/*
 * Writes the styles part of a document as one string: the document defaults, then the stored
 * latent styles, then an element for each style in the order of the sheet. write_styles_part
 * drives this, passes names through written_style_name and hands the conditional formats of table
 * styles to write_table_style. The helpers append straight to the output, so the order of the
 * statements is the order of the elements, which the schema fixes. Nothing is kept between calls.
 */
#include "docx/write/write_context.h"
#include "docx/ooxml_words.h"

#include "base/utf8.h"
#include "doc/props/overlay.h"
#include "doc/props/wordml_names.h"
#include "doc/styles/table_style.h"

#include <array>

namespace calvera::docx {

namespace {

using doc::StyleKind;

// Each pair holds the name in the model and the name as written. The comparison ignores case, so a
// name already in its written form maps to itself.
constexpr std::pair<std::string_view, std::string_view> kBuiltinNames[] = {
    {"Caption", "caption"},
    {"Header", "header"},
    {"Footer", "footer"},
    {"Footnote Text", "footnote text"},
    {"Footnote Reference", "footnote reference"},
    {"Endnote Text", "endnote text"},
    {"Endnote Reference", "endnote reference"},
    {"Annotation Text", "annotation text"},
    {"Annotation Reference", "annotation reference"},
    {"Annotation Subject", "annotation subject"},
    {"Table of Figures", "table of figures"},
    {"Normal Indent", "normal indent"},
    {"Line Number", "line number"},
    {"Page Number", "page number"},
    {"Index Heading", "index heading"},
    {"Envelope Address", "envelope address"},
    {"Envelope Return", "envelope return"},
    {"TOA Heading", "toa heading"},
    {"Table of Authorities", "table of authorities"},
};

std::string_view kind_word(StyleKind kind)
{
    switch (kind) {
    case StyleKind::Paragraph: return "paragraph";
    case StyleKind::Character: return "character";
    case StyleKind::Table: return "table";
    case StyleKind::Numbering: return "numbering";
    }
    return "paragraph";
}

// The id that marks a style as its kind's default when no style of that kind carries the flag.
std::string_view standard_default_id(StyleKind kind)
{
    switch (kind) {
    case StyleKind::Paragraph: return "Normal";
    case StyleKind::Character: return "DefaultParagraphFont";
    case StyleKind::Table: return "TableNormal";
    case StyleKind::Numbering: return "NoList";
    }
    return {};
}

// Takes exactly one digit after the prefix: "Heading 1" matches "Heading ", but "Heading 10" is
// one character too long and "heading 1" differs in case.
bool digit_suffix(std::string_view name, std::string_view prefix)
{
    return name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '0' && name.back() <= '9';
}

// The order in which the regions are written: the whole table, the bands, the edge columns and
// rows, and the corner cells last.
constexpr std::array<doc::TableRegion, 13> kRegionOrder = {
    doc::TableRegion::WholeTable, doc::TableRegion::Band1Vert, doc::TableRegion::Band2Vert,
    doc::TableRegion::Band1Horz,  doc::TableRegion::Band2Horz, doc::TableRegion::FirstCol,
    doc::TableRegion::LastCol,    doc::TableRegion::FirstRow,  doc::TableRegion::LastRow,
    doc::TableRegion::NeCell,     doc::TableRegion::NwCell,    doc::TableRegion::SeCell,
    doc::TableRegion::SwCell,
};

constexpr std::string_view region_word(doc::TableRegion region)
{
    switch (region) {
    case doc::TableRegion::WholeTable: return "wholeTable";
    case doc::TableRegion::FirstRow: return "firstRow";
    case doc::TableRegion::LastRow: return "lastRow";
    case doc::TableRegion::FirstCol: return "firstCol";
    case doc::TableRegion::LastCol: return "lastCol";
    case doc::TableRegion::Band1Vert: return "band1Vert";
    case doc::TableRegion::Band2Vert: return "band2Vert";
    case doc::TableRegion::Band1Horz: return "band1Horz";
    case doc::TableRegion::Band2Horz: return "band2Horz";
    case doc::TableRegion::NeCell: return "neCell";
    case doc::TableRegion::NwCell: return "nwCell";
    case doc::TableRegion::SeCell: return "seCell";
    case doc::TableRegion::SwCell: return "swCell";
    }
    return {};
}

bool chr_is_default(const doc::CharProps& chr) { return !has_formatting(chr); }

// Writes the table-wide properties, then one conditional format for each region that has something
// to say. A region without formatting writes no element at all.
void write_table_style(std::string& out, const doc::TableStyleParts& parts)
{
    if (parts.bandSize || parts.borders || parts.cellMargins) {
        out += "<w:tblPr>";
        // The band size is held between 1 and 1000, so a stored 0 is written as 1.
        if (parts.bandSize)
            xml_val_element(out, w::kTblStyleRowBandSize, std::to_string(std::clamp<std::uint32_t>(*parts.bandSize, 1, 1000)));
        if (parts.borders)
            write_borders(out, w::kTblBorders, *parts.borders, w::kInsideH);
        if (parts.cellMargins)
            write_cell_margins(out, w::kTblCellMar, *parts.cellMargins);
        out += "</w:tblPr>";
    }
    for (doc::TableRegion region : kRegionOrder) {
        const doc::PartFormat f = doc::table_style_region_props(parts, region);
        const bool whole = region == doc::TableRegion::WholeTable;
        const bool has_chr = !chr_is_default(f.chr);
        // Borders of the whole table belong to the table properties above, so they are not
        // repeated here as cell borders and do not alone cause an element.
        const bool cell_borders = f.borders && !whole;
        if (!has_chr && !f.align && !f.vAlign && !f.fill && !cell_borders)
            continue;
        xml_start_tag(out, w::kTblStylePr, {{w::kType, region_word(region)}});
        if (f.align) {
            // Only the alignment is set on this otherwise default object, which lets the paragraph
            // writer be reused for a single property.
            doc::ParaProps para;
            para.align = f.align;
            out += "<w:pPr>";
            write_para_props(out, para, false);
            out += "</w:pPr>";
        }
        if (has_chr) {
            out += "<w:rPr>";
            write_char_props(out, f.chr);
            out += "</w:rPr>";
        }
        // Borders, shading and vertical alignment follow one another in the order the schema asks
        // for.
        if (cell_borders || f.fill || f.vAlign) {
            out += "<w:tcPr>";
            if (cell_borders)
                write_borders(out, w::kTcBorders, *f.borders, w::kInsideH);
            if (f.fill) {
                const std::string fill = hex_color(*f.fill);
                // The "clear" pattern draws nothing over the cell, so the fill alone gives the
                // colour.
                xml_empty_tag(out, w::kShd, {{w::kVal, "clear"}, {w::kColor, "auto"}, {w::kFill, fill}});
            }
            if (f.vAlign) {
                // A value beyond the known names is skipped instead of being looked up.
                if (static_cast<std::size_t>(*f.vAlign) < json::Enum<doc::ContentVAlign>::names.size())
                    xml_val_element(out, w::kVAlign, cell_valign_word(*f.vAlign));
            }
            out += "</w:tcPr>";
        }
        xml_end_tag(out, w::kTblStylePr);
    }
}

}  // namespace

// Turns a model name into the spelling Word uses for its built-in styles. The table is tried
// first, then the three numbered families, so "TOC 3" becomes "toc 3". Other names, "Heading 10"
// among them, come back unchanged.
std::string written_style_name(std::string_view name)
{
    for (const auto& [model, written] : kBuiltinNames)
        if (base::equals_ignore_ascii_case(name, model))
            return std::string(written);
    if (digit_suffix(name, "Heading "))
        return "heading " + std::string(1, name.back());
    if (digit_suffix(name, "TOC "))
        return "toc " + std::string(1, name.back());
    if (digit_suffix(name, "Index "))
        return "index " + std::string(1, name.back());
    return std::string(name);
}

std::string write_styles_part(const doc::StyleSheet& sheet)
{
    std::string out(kXmlDeclaration);
    xml_start_tag(out, w::kStyles, root_namespace_attrs());
    out += "<w:docDefaults><w:rPrDefault><w:rPr>";
    write_char_props(out, sheet.defaultChr);
    out += "</w:rPr></w:rPrDefault>";
    // Defaults that are present but empty are still written, as leaving them out would lose the
    // fact that the document had them.
    if (sheet.defaultParaPresent || !doc::para_props_eq(sheet.defaultPara, doc::ParaProps{})) {
        out += "<w:pPrDefault><w:pPr>";
        write_para_props(out, sheet.defaultPara, false);
        out += "</w:pPr></w:pPrDefault>";
    }
    out += "</w:docDefaults>";
    // This text goes out as it is, without escaping, so it must already be well-formed markup.
    if (sheet.latentStyles)
        out += *sheet.latentStyles;

    // Records for each kind whether a style is flagged as default. The mask keeps the index within
    // the four places. This needs a pass of its own, because a flagged style may stand after the
    // one with the standard id.
    std::array<bool, 4> flagged{};
    for (const doc::Style& style : sheet.styles)
        if (style.isDefault)
            flagged[static_cast<std::size_t>(style.kind) & 3] = true;

    for (const doc::Style& style : sheet.styles) {
        // An explicit flag wins. "Normal" becomes the default only if no other paragraph style is
        // flagged, so the standard id does not add a second default.
        const bool is_default =
            style.isDefault ||
            (style.id == standard_default_id(style.kind) && !flagged[static_cast<std::size_t>(style.kind) & 3]);
        std::vector<XmlAttrView> attrs{{w::kType, kind_word(style.kind)}, {w::kStyleId, style.id}};
        if (is_default)
            attrs.emplace_back(w::kDefault, "1");
        if (!style.builtin)
            attrs.emplace_back(w::kCustomStyle, "1");
        xml_start_tag(out, w::kStyle, attrs);
        // A style without a name is written under its id.
        xml_val_element(out, w::kName, written_style_name(style.name.empty() ? style.id : style.name));
        if (style.basedOn)
            xml_val_element(out, w::kBasedOn, *style.basedOn);
        if (style.next)
            xml_val_element(out, w::kNext, *style.next);
        if (style.linked)
            xml_val_element(out, w::kLink, *style.linked);
        if (style.priority)
            xml_val_element(out, w::kUiPriority, std::to_string(*style.priority));
        if (style.hidden)
            out += "<w:semiHidden/><w:unhideWhenUsed/>";
        if (style.quick)
            out += "<w:qFormat/>";
        if (style.locked)
            out += "<w:locked/>";
        // Character styles cannot hold paragraph properties, and numbering styles are written
        // without run properties below.
        if (style.kind != StyleKind::Character && !doc::para_props_eq(style.para, doc::ParaProps{})) {
            out += "<w:pPr>";
            write_para_props(out, style.para, false);
            out += "</w:pPr>";
        }
        if (style.kind != StyleKind::Numbering && !chr_is_default(style.chr)) {
            out += "<w:rPr>";
            write_char_props(out, style.chr);
            out += "</w:rPr>";
        }
        // The table formats come last, after the paragraph and run properties, as the schema
        // requires.
        if (style.table)
            write_table_style(out, *style.table);
        xml_end_tag(out, w::kStyle);
    }
    xml_end_tag(out, w::kStyles);
    return out;
}

}
