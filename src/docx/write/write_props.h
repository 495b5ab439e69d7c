#pragma once

// The property records of the model as the children of w:pPr, w:rPr, w:tblPr, w:trPr, w:tcPr and
// w:sectPr, in the child order of the WordprocessingML schema. Nothing here can fail: a value out of
// its element's range is clamped, a value that is not a number is written as 0.

#include "docx/xml.h"

#include "doc/props/props.h"
#include "doc/section.h"
#include "doc/props/table_props.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

using OwnedAttrs = std::vector<std::pair<std::string, std::string>>;

// Half away from zero, saturating at the 64-bit range; NaN gives 0.
[[nodiscard]] std::int64_t round_half_away(double value);
// Points clamped to [lo, hi] (NaN gives 0), times the factor, rounded, in plain decimal.
[[nodiscard]] std::string scaled_text(float points, double factor, double lo, double hi);
[[nodiscard]] std::string twips_text(float points, double lo = -14400, double hi = 14400);
[[nodiscard]] std::string hex_color(doc::Rgb rgb);
// The w:jc word of a paragraph or list-level alignment.
[[nodiscard]] std::string_view align_word(doc::ParaAlign align);

void write_toggle(std::string& out, std::string_view name, std::optional<bool> flag);

void write_border(std::string& out, std::string_view name, const doc::Border& border);
void write_borders(std::string& out, std::string_view group, const doc::Borders& borders,
                   std::optional<std::string_view> fifth, const XmlAttrList& group_attrs = {});

// The numbering-change attributes are written on w:numberingChange inside w:numPr.
void write_para_props(std::string& out, const doc::ParaProps& props, bool drop_cap,
                      const OwnedAttrs* numbering_change = nullptr);
void write_char_props(std::string& out, const doc::CharProps& props);
// Whether a record carries formatting, its hyperlink and revision marks left aside.
[[nodiscard]] bool has_formatting(const doc::CharProps& props);
// w:rPr around write_char_props, or nothing when the record carries no formatting.
void write_rpr_element(std::string& out, const doc::CharProps& props);

void write_cell_margins(std::string& out, std::string_view group, const std::array<float, 4>& margins);
void write_table_props(std::string& out, const doc::TableProps& props);
void write_tblpr_element(std::string& out, const doc::TableProps& props, const OwnedAttrs* change);
void write_row_props(std::string& out, const doc::RowProps& props);
// `ins` and `del` are the attributes of the row's own tracked insertion and deletion, written only
// where the row carries them.
void write_row_props_element(std::string& out, const doc::RowProps& props, const OwnedAttrs* change,
                             const OwnedAttrs* ins = nullptr, const OwnedAttrs* del = nullptr);
void write_cell_props(std::string& out, const doc::CellProps& props);

void write_note_props(std::string& out, const doc::NoteProps& props);
// The section body without the header and footer references.
void write_section_props(std::string& out, const doc::SectionProps& props);

// A start tag from owned attribute pairs.
void start_tag_with_attrs(std::string& out, std::string_view name, const OwnedAttrs& attrs);

}
