#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

// Every field set, nested records included, so that a field the tables miss or spell wrongly
// cannot survive the round trip.
CharProps full_char_props()
{
    CharProps p;
    p.style = "Emphasis";
    p.font = "Aptos";
    FontSource source;
    source.attrs = {{"w:asciiTheme", "minorHAnsi"}, {"w:hint", "cs"}};
    source.font = "Aptos";
    source.fontEa = "MS Mincho";
    p.fontSource = source;
    p.size = 11.5f;
    p.bold = false;
    p.italic = true;
    p.underline = UnderlineKind::DotDotDash;
    p.underlineColor = Rgb{1, 2, 3};
    p.strike = true;
    p.doubleStrike = false;
    p.color = Color::automatic();
    p.highlight = HighlightColor::Gray25;
    p.shading = Rgb{255, 255, 0};
    p.border = Border{BorderStyle::Wave, 0.75f, std::nullopt, 2};
    p.vertAlign = VertAlign::Superscript;
    p.caps = true;
    p.smallCaps = false;
    p.hidden = false;
    p.spacing = -0.5f;
    p.scale = 90;
    p.position = 3;
    p.kern = 14;
    p.outline = true;
    p.shadow = false;
    p.emboss = true;
    p.engrave = false;
    TextEffects effects;
    GradientFill gradient;
    gradient.stops = {{0, {255, 0, 0}, 0}, {100, {0, 0, 255}, 25}};
    gradient.angle = 90;
    effects.fill = TextFill{gradient};
    effects.outline = TextOutline{std::nullopt, 1.5f, 10};
    effects.shadow = Shadow{};
    effects.glow = Glow{{1, 1, 1}, 8, 40};
    effects.reflection = Reflection{};
    p.textEffects = effects;
    p.lang = "en-US";
    p.noProof = true;
    p.rtl = true;
    p.cs = true;
    p.fontCs = "Amiri";
    p.fontEa = "SimSun";
    p.sizeCs = 14;
    p.boldCs = true;
    p.italicCs = false;
    p.langBidi = "ar-SA";
    p.link = "#intro";
    p.ins = 0;
    p.del = 4294967295u;
    CharProps old;
    old.color = Color::rgb({21, 96, 130});
    old.fmtChange = PropChange<CharProps>{1, CharProps{}};
    p.fmtChange = PropChange<CharProps>{2, old};
    return p;
}

ParaProps full_para_props()
{
    ParaProps p;
    p.style = "Heading1";
    p.align = ParaAlign::Distribute;
    p.indentLeft = 36;
    p.indentRight = 0;
    p.indentFirst = -18;
    p.indentLeftChars = 2;
    p.indentRightChars = 1;
    p.indentFirstChars = -2;
    p.spaceBefore = 12;
    p.spaceAfter = 6;
    p.spaceBeforeAuto = false;
    p.spaceAfterAuto = true;
    p.lineSpacing = LineSpacing{LineRule::Multiple, 1.15f};
    p.contextualSpacing = true;
    p.mirrorIndents = false;
    p.keepNext = false;
    p.keepLines = true;
    p.pageBreakBefore = false;
    p.widowControl = true;
    p.outlineLevel = 0;
    p.numbering = NumRef{7, 2};
    p.tabs = std::vector<TabStop>{{72, TabAlign::Decimal, TabLeader::MiddleDot}, {144, TabAlign::Bar, TabLeader::None}};
    p.shading = Rgb{9, 8, 7};
    Borders borders;
    borders.top = Border{BorderStyle::Single, 1, Rgb{0, 0, 0}, 1};
    borders.between = Border{BorderStyle::Double, 0.5f, std::nullopt, 0};
    p.borders = borders;
    p.suppressHyphens = true;
    p.suppressLineNumbers = false;
    p.bidi = true;
    p.dropCap = 3;
    TextFrame frame;
    frame.w = 200;
    frame.hExact = true;
    frame.x = 10;
    frame.yAlign = "center";
    frame.hAnchor = "page";
    frame.wrap = "around";
    frame.vSpace = 4;
    p.frame = frame;
    p.kinsoku = true;
    p.wordWrap = false;
    p.overflowPunct = true;
    p.topLinePunct = false;
    p.autoSpaceDE = true;
    p.autoSpaceDN = false;
    p.numChange = NumChange{3, ""};
    ParaProps old;
    old.tabs.emplace();
    p.fmtChange = PropChange<ParaProps>{5, old};
    p.snapToGrid = false;
    return p;
}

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
    p.endnotePr = NoteProps{std::nullopt, NumFormat::UpperLetter, std::nullopt, std::nullopt};
    return p;
}

// The three writers and both readers must agree on every record.
template <typename T, typename ReadText, typename ReadValue, typename Pretty, typename Compact, typename Tree>
void expect_round_trips(const T& record, ReadText read_text, ReadValue read_value, Pretty pretty, Compact compact_fn,
                        Tree tree)
{
    {
        SCOPED_TRACE("pretty");
        const std::string text = pretty(record);
        auto back = read_text(text);
        ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << text;
        EXPECT_EQ(*back, record) << text;
    }
    {
        SCOPED_TRACE("compact");
        json::StringSink sink;
        ASSERT_TRUE(compact_fn(record, sink).has_value());
        const std::string text = sink.take();
        auto back = read_text(text);
        ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << text;
        EXPECT_EQ(*back, record) << text;
    }
    {
        SCOPED_TRACE("value tree");
        const json::Value value = tree(record);
        auto back = read_value(value);
        ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << value.to_pretty();
        EXPECT_EQ(*back, record) << value.to_pretty();
    }
}

TEST(PropsJson, CharPropsRoundTrip)
{
    for (const CharProps& props : {CharProps{}, full_char_props()}) {
        expect_round_trips(props, read_char_props_json, read_char_props_value, write_char_props_pretty,
                           write_char_props_compact, char_props_to_json);
    }
}

TEST(PropsJson, ParaPropsRoundTrip)
{
    for (const ParaProps& props : {ParaProps{}, full_para_props()}) {
        expect_round_trips(props, read_para_props_json, read_para_props_value, write_para_props_pretty,
                           write_para_props_compact, para_props_to_json);
    }
}

TEST(PropsJson, TableRowAndCellPropsRoundTrip)
{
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
