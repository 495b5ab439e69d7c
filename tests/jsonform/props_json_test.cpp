#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

std::string compact(const CharProps& props)
{
    json::StringSink sink;
    EXPECT_TRUE(write_char_props_compact(props, sink).has_value());
    return sink.take();
}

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

TEST(PropsJson, CharPropsWriteOnlyWhatIsSet)
{
    struct Case {
        const char* name;
        CharProps props;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "{}"});
    {
        CharProps p;
        p.bold = false;
        cases.push_back({"bold false", p, R"({"bold":false})"});
    }
    {
        CharProps p;
        p.size = 12;
        p.underline = UnderlineKind::None;
        cases.push_back({"size and no underline", p, R"({"size":12.0,"underline":"none"})"});
    }
    {
        CharProps p;
        p.size = std::numeric_limits<float>::quiet_NaN();
        cases.push_back({"size not a number", p, R"({"size":null})"});
    }
    {
        CharProps p;
        p.color = Color::automatic();
        p.shading = Rgb{255, 0, 0};
        cases.push_back({"automatic colour, red shading", p, R"({"color":"Auto","shading":[255,0,0]})"});
    }
    {
        CharProps p;
        p.color = Color::rgb({255, 0, 0});
        p.underlineColor = Rgb{255, 0, 0};
        cases.push_back({"red colour", p, R"({"underlineColor":[255,0,0],"color":{"Rgb":[255,0,0]}})"});
    }
    {
        CharProps p;
        p.size = 10;
        p.fontSource = FontSource{};
        p.font = "Aptos";
        cases.push_back({"font source follows font", p,
                         R"({"font":"Aptos","fontSource":{"attrs":[],"font":null,"fontCs":null,"fontEa":null},"size":10.0})"});
    }
    {
        CharProps p;
        p.fmtChange = PropChange<CharProps>{0, CharProps{}};
        p.link = "x";
        cases.push_back({"change last", p, R"({"link":"x","fmtChange":{"rev":0,"old":{}}})"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(c.props), c.expected);
    }
}

TEST(PropsJson, ParaAndTableRecordsWriteTheirForms)
{
    ParaProps para;
    para.tabs.emplace();
    para.lineSpacing = LineSpacing{LineRule::Exactly, 12};
    json::StringSink para_sink;
    ASSERT_TRUE(write_para_props_compact(para, para_sink).has_value());
    EXPECT_EQ(para_sink.take(), R"({"lineSpacing":{"rule":"exactly","value":12.0},"tabs":[]})");

    json::StringSink table_sink;
    ASSERT_TRUE(write_table_props_compact(TableProps{}, table_sink).has_value());
    EXPECT_EQ(table_sink.take(),
              R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,)"
              R"("cellMargins":null,"fixed":false,"look":{"headerRow":false,"totalRow":false,"bandedRows":false,)"
              R"("firstColumn":false,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null})");

    RowProps row;
    row.gridBefore = 1;
    json::StringSink row_sink;
    ASSERT_TRUE(write_row_props_compact(row, row_sink).has_value());
    EXPECT_EQ(row_sink.take(), R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false,"gridBefore":1})");
    // A tracked row insertion or deletion comes last, after the formatting change.
    row.gridBefore = 0;
    row.ins = 3;
    row.del = 0;
    json::StringSink tracked_sink;
    ASSERT_TRUE(write_row_props_compact(row, tracked_sink).has_value());
    EXPECT_EQ(tracked_sink.take(),
              R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false,"ins":3,"del":0})");

    json::StringSink cell_sink;
    ASSERT_TRUE(write_cell_props_compact(CellProps{}, cell_sink).has_value());
    EXPECT_EQ(cell_sink.take(), R"({"width":null,"span":1,"vmerge":"none","shading":null,"borders":null,)"
                                R"("margins":null,"textDirection":"horizontal","noWrap":false})");
}

TEST(PropsJson, SectionLeavesOutDefaultDirectionAndEmptyNotes)
{
    const std::string text = write_section_props_pretty(SectionProps{});
    EXPECT_EQ(text.find("textDirection\""), std::string::npos) << text;
    EXPECT_EQ(text.find("footnotePr"), std::string::npos) << text;
    EXPECT_NE(text.find("\"pageNumStart\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"docGrid\": null"), std::string::npos) << text;
}

TEST(PropsJson, ReadsTheColourForms)
{
    struct Case {
        const char* text;
        std::optional<Color> color;
        std::optional<Rgb> shading;
    };
    const Case cases[] = {
        {R"({"color":"AUTO"})", Color::automatic(), std::nullopt},
        {R"({"color":"Automatic"})", Color::automatic(), std::nullopt},
        {R"({"color":{"Auto":null}})", Color::automatic(), std::nullopt},
        {R"({"color":"#156082"})", Color::rgb({21, 96, 130}), std::nullopt},
        {R"({"color":{"Rgb":[21,96,130]}})", Color::rgb({21, 96, 130}), std::nullopt},
        {R"({"color":{"Rgb":"156082"}})", Color::rgb({21, 96, 130}), std::nullopt},
        {R"({"color":null})", std::nullopt, std::nullopt},
        {R"({"shading":"ff0000"})", std::nullopt, Rgb{255, 0, 0}},
        {R"({"shading":" ##FF0000 "})", std::nullopt, Rgb{255, 0, 0}},
        {R"({"shading":[255,0,0]})", std::nullopt, Rgb{255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_char_props_json(c.text);
        ASSERT_TRUE(props.has_value()) << props.error().message();
        EXPECT_EQ(props->color, c.color);
        EXPECT_EQ(props->shading, c.shading);
    }
}

TEST(PropsJson, RefusesBadColoursWithTheirTexts)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"color":" auto"})", "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
        {R"({"color":[21,96,130]})", "invalid type: sequence, expected string or map"},
        {R"({"color":{"Auto":null,"Rgb":"000000"}})", "invalid value: map, expected map with a single key"},
        {R"({"color":{"auto":null}})", "unknown variant `auto`, expected `Auto` or `Rgb`"},
        {R"({"color":{"Auto":{}}})", "invalid type: map, expected unit"},
        {R"({"underlineColor":"auto"})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":"F00"})", "invalid value: string \"F00\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":[255,0]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":[255,0,0,0,0]})", "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"underlineColor":true})", "invalid type: boolean `true`, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_char_props_json(c.text);
        ASSERT_FALSE(props.has_value());
        EXPECT_EQ(props.error().text(), c.message);
    }
}

TEST(PropsJson, ReadsLineSpacingInEveryForm)
{
    struct Case {
        const char* text;
        std::optional<LineSpacing> expected;
        const char* message;
    };
    const Case cases[] = {
        {R"({"lineSpacing":{"rule":"exactly","value":12}})", LineSpacing{LineRule::Exactly, 12}, ""},
        {R"({"lineSpacing":{"value":12,"rule":"exactly"}})", LineSpacing{LineRule::Exactly, 12}, ""},
        {R"({"lineSpacing":{"x":[1],"rule":{"atLeast":null},"value":14}})", LineSpacing{LineRule::AtLeast, 14}, ""},
        {R"({"lineSpacing":["atLeast",14]})", LineSpacing{LineRule::AtLeast, 14}, ""},
        {R"({"lineSpacing":{"rule":"exactly"}})", std::nullopt, "missing field `value`"},
        {R"({"lineSpacing":{"value":12}})", std::nullopt, "missing field `rule`"},
        {R"({"lineSpacing":{}})", std::nullopt, "missing field `rule`"},
        {R"({"lineSpacing":{"value":1,"value":2,"rule":"multiple"}})", std::nullopt, "duplicate field `value`"},
        {R"({"lineSpacing":{"rule":"multiple","value":1,"rule":"exactly"}})", std::nullopt, "duplicate field `rule`"},
        {R"({"lineSpacing":{"rule":"double","value":2}})", std::nullopt,
         "unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly`"},
        {R"({"lineSpacing":[]})", std::nullopt, "invalid length 0, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":["exactly"]})", std::nullopt, "invalid length 1, expected adjacently tagged enum LineSpacing"},
        {R"({"lineSpacing":12})", std::nullopt, "invalid type: integer `12`, expected adjacently tagged enum LineSpacing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_para_props_json(c.text);
        if (c.expected) {
            ASSERT_TRUE(props.has_value()) << props.error().message();
            EXPECT_EQ(props->lineSpacing, c.expected);
        } else {
            ASSERT_FALSE(props.has_value());
            EXPECT_EQ(props.error().text(), c.message);
        }
    }
}

TEST(PropsJson, ReadsNestedRecordDefaults)
{
    auto para = read_para_props_json(R"({"tabs":[[72]],"borders":{"inside_v":{},"insideV":{}},"frame":{}})");
    ASSERT_TRUE(para.has_value()) << para.error().message();
    EXPECT_EQ(*para->tabs, (std::vector<TabStop>{{72, TabAlign::Left, TabLeader::None}}));
    Borders borders;
    borders.inside_v = Border{};
    EXPECT_EQ(*para->borders, borders);
    EXPECT_EQ(*para->frame, TextFrame{});

    auto chars = read_char_props_json(R"({"textEffects":{"outline":{},"glow":{"size":10},"fill":{"color":[1,2,3],"type":"solid"}}})");
    ASSERT_TRUE(chars.has_value()) << chars.error().message();
    EXPECT_EQ(chars->textEffects->outline, TextOutline{});  // black, 0.75, 0
    EXPECT_EQ(chars->textEffects->glow, (Glow{{21, 96, 130}, 10, 60}));
    EXPECT_EQ(chars->textEffects->fill, (TextFill{SolidFill{{1, 2, 3}, 0}}));

    auto no_colour = read_char_props_json(R"({"textEffects":{"outline":{"color":null}}})");
    ASSERT_TRUE(no_colour.has_value()) << no_colour.error().message();
    EXPECT_FALSE(no_colour->textEffects->outline->color.has_value());
}

TEST(PropsJson, RefusesMalformedRecords)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"bold":true,"bold":false})", "duplicate field `bold`"},
        {R"({"fmtChange":{"rev":2}})", "missing field `old`"},
        {R"({"underline":"Double"})",
         "unknown variant `Double`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
         "`dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
        {R"({"fill":1})", ""},  // an unknown key is skipped: no error
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto props = read_char_props_json(c.text);
        if (*c.message == '\0') {
            EXPECT_TRUE(props.has_value());
            continue;
        }
        ASSERT_FALSE(props.has_value());
        EXPECT_EQ(props.error().text(), c.message);
    }
}

TEST(PropsJson, FieldPresenceFollowsTheRecordKinds)
{
    // Whether each text reads; the field tables decide which keys are required, defaulted or
    // optional, and where null is allowed.
    struct Case {
        const char* text;
        bool reads;
    };
    const Case chars[] = {
        {R"({})", true},
        {R"([])", true},
        {R"(["Emphasis","Arial"])", true},
        {R"({"bold":null,"color":null})", true},
        {R"({"fontSource":{}})", true},
        {R"({"fontSource":[[],null,null,"Aptos"]})", true},
        {R"({"fontSource":{"attrs":null}})", false},
        {R"({"fontSource":{"attrs":[["a"]]}})", false},
        {R"({"ins":-1})", false},
        {R"({"ins":4294967296})", false},
        {R"({"size":"11"})", false},
        {R"({"bold":1})", false},
        {R"({"textEffects":{"glow":{"color":null}}})", false},
        {R"({"textEffects":{"fill":{"type":"solid"}}})", false},
    };
    for (const auto& c : chars) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_char_props_json(c.text).has_value(), c.reads);
    }
    const Case paras[] = {
        {R"({"align":null,"tabs":null})", true},
        {R"({"numbering":[3,1]})", true},
        {R"({"numbering":{"num":3}})", false},
        {R"({"tabs":[{"align":"decimal"}]})", false},
        {R"({"tabs":[{"pos":36,"align":null}]})", false},
        {R"({"borders":{"top":{"color":null}}})", true},
        {R"({"borders":{"top":{"style":null}}})", false},
        {R"({"frame":{"hAnchor":null}})", false},
        {R"({"numChange":{}})", true},
        {R"({"numChange":{"rev":null}})", false},
        {R"({"outlineLevel":9})", true},
        {R"({"outlineLevel":256})", false},
    };
    for (const auto& c : paras) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_para_props_json(c.text).has_value(), c.reads);
    }
    const Case sections[] = {
        {R"({})", true},
        {R"({"columns":{},"headers":[5],"lineNumbers":null,"docGrid":{"charSpace":-40}})", true},
        {R"({"columns":null})", false},
        {R"({"columns":{"widths":[[200]]}})", false},
        {R"({"docGrid":{"charSpace":1.5}})", false},
        {R"({"footnotePr":null})", false},
        {R"({"footnotePr":{"numFmt":"roman"}})", false},
        {R"({"lineNumbers":{"restart":"newPage"}})", false},
    };
    for (const auto& c : sections) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_section_props_json(c.text).has_value(), c.reads);
    }
}

TEST(PropsJson, SectionRecordsTakeTheirDefaults)
{
    auto section = read_section_props_json(R"({"columns":{},"headers":[5],"lineNumbers":{},"docGrid":{}})");
    ASSERT_TRUE(section.has_value()) << section.error().message();
    EXPECT_EQ(section->columns, Columns{});
    EXPECT_EQ(section->headers, (HeaderSet{5, std::nullopt, std::nullopt}));
    EXPECT_EQ(section->lineNumbers, LineNumbers{});
    EXPECT_EQ(section->docGrid, DocGrid{});
    EXPECT_EQ(section->pageW, 612.0f);

    auto columns = read_section_props_json(R"({"columns":[2,18]})");
    ASSERT_TRUE(columns.has_value()) << columns.error().message();
    EXPECT_EQ(columns->columns, (Columns{2, 18, false, {}}));
}

}
}
