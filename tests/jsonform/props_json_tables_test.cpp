// The table, row, cell and section properties written by each writer and read back by each reader.

#include "props_round_trips.h"

#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

// Builds one table, row, cell and section record by hand and sends each of them, along with a
// default record of its type, through expect_round_trips. The default record covers fields left
// unset and the filled one covers nested records; both must come back equal from the writers and
// readers passed in. The row builder calls the table builder, so a change to the table values
// reaches the row test too. A field added to one of these records needs a value here, because a
// field that is dropped on the way still compares equal while it sits at its default.
TableProps full_table_props()
{
    TableProps p;
    p.style = "TableGrid";
    p.width = 400;
    p.widthPct = 80;
    p.align = ParaAlign::Center;
    p.indent = 5;
    Borders borders;
    borders.inside_v = Border{BorderStyle::Dotted, 0.25f, Rgb{10, 20, 30}, 0};
    p.borders = borders;
    p.cellMargins = std::array<float, 4>{1, 2, 3, 4};
    p.fixed = true;
    p.look = TableLook{true, false, true, true, false, false};
    p.shading = Rgb{200, 200, 200};
    p.caption = "Prices";
    p.description = "Prices by year";
    p.placement = TableFloat{AnchorRel::Margin, AnchorRel::Paragraph, 1, 2, AnchorAlign::Outside, std::nullopt, {5, 6, 7, 8}, true};
    // The old properties inside the change are a default record, so the nesting stops after one
    // level.
    p.fmtChange = PropChange<TableProps>{1, TableProps{}};
    p.bidiVisual = true;
    return p;
}

RowProps full_row_props()
{
    RowProps p;
    p.height = 20;
    p.heightRule = HeightRule::Exact;
    p.header = true;
    p.cantSplit = true;
    // The filled table properties, their change record included, are written here as a member of
    // another record instead of as a whole document.
    p.exceptions = full_table_props();
    p.gridBefore = 1;
    p.wBefore = 30;
    p.gridAfter = 2;
    p.wAfter = 40;
    p.fmtChange = PropChange<RowProps>{6, RowProps{}};
    p.ins = 7;
    p.del = 8;
    return p;
}

CellProps full_cell_props()
{
    CellProps p;
    p.width = 100;
    p.widthPct = 25;
    p.span = 3;
    p.vmerge = VMerge::Restart;
    p.shading = Rgb{1, 1, 1};
    Borders borders;
    borders.left = Border{BorderStyle::Thick, 2, std::nullopt, 0};
    p.borders = borders;
    p.valign = ContentVAlign::Bottom;
    // 5.4 has no exact float form, so the margins compare equal only if the text carries enough
    // digits to restore the same float.
    p.margins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    p.textDirection = TextDirection::Up;
    p.textDirectionSet = true;
    p.noWrap = true;
    p.hideMark = true;
    p.fmtChange = PropChange<CellProps>{8, CellProps{}};
    return p;
}

SectionProps full_section_props()
{
    SectionProps p;
    p.start = SectionStart::OddPage;
    p.pageW = 842;
    p.pageH = 595;
    p.landscape = true;
    p.marginTop = 50;
    p.gutter = 18;
    p.columns = Columns{2, 18, true, {{300, 20}, {250, 0}}};
    // Headers and footers leave opposite slots empty, so between them each of the three slots is
    // seen both set and unset.
    p.headers = HeaderSet{1, 2, std::nullopt};
    p.footers = HeaderSet{std::nullopt, std::nullopt, 9};
    p.titlePage = true;
    p.pageNumStart = 5;
    p.pageNumFormat = NumFormat::ArabicAbjad;
    p.pageNumSet = true;
    p.lineNumbers = LineNumbers{5, 1, 18, LineNumberRestart::Continuous};
    p.valign = PageVAlign::Justify;
    p.formProt = false;
    Borders borders;
    borders.bottom = Border{BorderStyle::Triple, 3, std::nullopt, 24};
    p.pageBorders = borders;
    p.pgOffsetFrom = PageBorderOffset::Page;
    p.pgDisplay = PageBorderDisplay::NotFirstPage;
    p.pgZOrder = PageBorderZOrder::Back;
    p.rtl = true;
    p.textDirection = TextDirection::Down;
    p.textDirectionSet = true;
    p.fmtChange = PropChange<SectionProps>{2, SectionProps{}};
    p.docGrid = DocGrid{DocGridType::LinesAndChars, 15.6f, -40};
    p.footnotePr = NoteProps{NotePos::BeneathText, NumFormat::LowerRoman, 1, NoteRestart::EachPage};
    // Only the number format is set here, while the footnote record above sets all four members.
    p.endnotePr = NoteProps{std::nullopt, NumFormat::UpperLetter, std::nullopt, std::nullopt};
    return p;
}

TEST(PropsJson, TableRowAndCellPropsRoundTrip)
{
    // The initializer list keeps both records alive for the whole loop, so the reference stays
    // valid in each pass.
    for (const TableProps& props : {TableProps{}, full_table_props()}) {
        expect_round_trips(props, read_table_props_json, read_table_props_value, write_table_props_pretty,
                           write_table_props_compact, table_props_to_json);
    }
    for (const RowProps& props : {RowProps{}, full_row_props()}) {
        expect_round_trips(props, read_row_props_json, read_row_props_value, write_row_props_pretty,
                           write_row_props_compact, row_props_to_json);
    }
    for (const CellProps& props : {CellProps{}, full_cell_props()}) {
        expect_round_trips(props, read_cell_props_json, read_cell_props_value, write_cell_props_pretty,
                           write_cell_props_compact, cell_props_to_json);
    }
}

TEST(PropsJson, SectionPropsRoundTrip)
{
    for (const SectionProps& props : {SectionProps{}, full_section_props()}) {
        expect_round_trips(props, read_section_props_json, read_section_props_value, write_section_props_pretty,
                           write_section_props_compact, section_props_to_json);
    }
}

}
}
