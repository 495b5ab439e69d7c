// The records around the text: sections and their parts, numbering, the style sheet, settings,
// comments, revisions, sources and document properties, on the three reading routes, with their
// defaults and their written forms.

#include "routes.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/document.h"
#include "doc/lists/numbering.h"
#include "doc/review.h"
#include "doc/section.h"
#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"
#include "jsonform/members_json.h"
#include "jsonform/props_json.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

struct Case {
    std::string_view input;
    std::string_view error;  // "(read)" when it reads, on every route
};

template <typename T>
void expect_errors(std::initializer_list<Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(error_of<T>(c.input), c.error);
    }
}

template <typename T>
std::vector<std::string> keys_of(const T& record)
{
    const json::Value tree = json::to_tree(record);
    std::vector<std::string> keys;
    // The pretty text keeps the table's order; the tree sorts its keys.
    const std::string text = json::to_pretty(record);
    EXPECT_TRUE(tree.as_object());
    std::size_t at = 0;
    while ((at = text.find("\n  \"", at)) != std::string::npos) {
        at += 4;
        keys.emplace_back(text.substr(at, text.find('"', at) - at));
    }
    return keys;
}

// The array form of a record whose every key is written: its values in table order.
template <typename T>
std::string as_array(const T& record)
{
    const json::Value tree = json::to_tree(record);
    std::string out = "[";
    json::for_each_field<T>([&](const auto& f) {
        const json::Value* value = tree.as_object()->get(f.key);
        EXPECT_TRUE(value) << f.key << " is not written";
        if (out.size() > 1)
            out += ",";
        out += value ? json::to_compact_string(*value) : "null";
    });
    return out + "]";
}

std::string duplicate(std::string_view key)
{
    return "text: duplicate field `" + std::string(key) + "` | tree: (read) | buffered: duplicate field `" +
           std::string(key) + "`";
}

TEST(SectionJson, DefaultsFromEmptyForms)
{
    EXPECT_TRUE(reads_as("{}", SectionProps{}));
    EXPECT_TRUE(reads_as("[]", SectionProps{}));
    EXPECT_TRUE(reads_as(R"({"pageSize":[1,{}],"PageW":5,"page_w":6})", SectionProps{}));
    for (const auto* text : {"{}", "[]"}) {
        EXPECT_TRUE(reads_as(text, NoteProps{}));
        EXPECT_TRUE(reads_as(text, HeaderSet{}));
        EXPECT_TRUE(reads_as(text, Columns{}));
        EXPECT_TRUE(reads_as(text, LineNumbers{}));
        EXPECT_TRUE(reads_as(text, DocGrid{}));
    }
    const SectionProps section;
    EXPECT_EQ(section.pageW, 612);
    EXPECT_EQ(section.pageH, 792);
    EXPECT_EQ(section.columns.count, 1u);
    EXPECT_EQ(section.columns.space, 36);
    EXPECT_EQ(LineNumbers{}.countBy, 1u);
    EXPECT_EQ(DocGrid{}.linePitch, 18);
}

TEST(SectionJson, EdgeCases)
{
    SectionProps continuous;
    continuous.start = SectionStart::Continuous;
    EXPECT_TRUE(reads_as(R"(["continuous"])", continuous));
    continuous.pageW = 595;
    continuous.pageH = 842;
    EXPECT_TRUE(reads_as(R"(["continuous",595,842])", continuous));
    SectionProps a4;
    a4.pageW = 842;
    a4.pageH = 595;
    EXPECT_TRUE(reads_as(R"({"pageW":842,"pageH":595})", a4));
    SectionProps odd;
    odd.start = SectionStart::OddPage;
    EXPECT_TRUE(reads_as(R"({"start":{"oddPage":null}})", odd));
    SectionProps justified;
    justified.valign = PageVAlign::Justify;
    for (const auto* text : {R"({"valign":"both"})", R"({"valign":"justified"})", R"({"valign":"justify"})"})
        EXPECT_TRUE(reads_as(text, justified)) << text;
    SectionProps lines;
    lines.lineNumbers = LineNumbers{};
    EXPECT_TRUE(reads_as(R"({"lineNumbers":{}})", lines));
    SectionProps headers;
    headers.headers.primary = 3;
    EXPECT_TRUE(reads_as(R"({"headers":{"default":3,"even":null}})", headers));
    SectionProps grid;
    grid.docGrid = DocGrid{DocGridType::Default, 18, -4096};
    EXPECT_TRUE(reads_as(R"({"docGrid":{"charSpace":-4096}})", grid));
    SectionProps change;
    change.fmtChange = PropChange<SectionProps>{3, SectionProps{}};
    EXPECT_TRUE(reads_as(R"({"fmtChange":{"rev":3,"old":{}}})", change));
    SectionProps zero;
    zero.pageNumStart = 0;
    EXPECT_TRUE(reads_as(R"({"pageNumStart":0})", zero));
    SectionProps nulls;
    EXPECT_TRUE(reads_as(
        R"({"pageNumStart":null,"lineNumbers":null,"docGrid":null,"pageBorders":null,"fmtChange":null,"formProt":null})",
        nulls));

    const std::string five = "one of `nextPage`, `continuous`, `evenPage`, `oddPage`, `nextColumn`";
    expect_errors<SectionProps>({
        {R"({"pageW":"595"})", "invalid type: string \"595\", expected f32"},
        {R"({"pageW":null})", "invalid type: null, expected f32"},
        {R"({"valign":"Top"})",
         "unknown variant `Top`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom`"},
        {R"({"start":{"nextPage":1}})", "invalid type: integer `1`, expected unit"},
        {R"({"start":"NextPage"})", "unknown variant `NextPage`, expected " + five},
        {R"({"start":3})", "text: expected value | tree: invalid type: integer `3`, expected string or map | "
                           "buffered: invalid type: integer `3`, expected string or map"},
        {R"({"start":null})", "text: expected value | tree: invalid type: null, expected string or map | "
                              "buffered: invalid type: null, expected string or map"},
        {R"({"footnotePr":null})", "invalid type: null, expected struct NoteProps"},
        {R"({"columns":null})", "invalid type: null, expected struct Columns"},
        {R"({"headers":null})", "invalid type: null, expected struct HeaderSet"},
        {R"({"columns":{"widths":[[200]]}})", "invalid length 1, expected a tuple of size 2"},
        {R"({"columns":{"count":2.0}})", "invalid type: floating point `2.0`, expected u32"},
        {R"({"columns":{"count":null}})", "invalid type: null, expected u32"},
        {R"({"pageNumStart":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"pageNumStart":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"pageNumStart":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"fmtChange":{"old":{}}})", "missing field `rev`"},
        {R"({"rtl":true,"rtl":true})", duplicate("rtl")},
        {R"({"gutter":1,"gutter":2})", duplicate("gutter")},
        {R"({"headers":{},"headers":{}})", duplicate("headers")},
    });
    // The array form holds every key in table order; one element more is refused.
    SectionProps every;
    every.pageNumSet = true;
    every.formProt = true;
    every.textDirection = TextDirection::Down;
    every.textDirectionSet = true;
    every.fmtChange = PropChange<SectionProps>{1, SectionProps{}};
    every.footnotePr.numStart = 2;
    every.endnotePr.pos = NotePos::DocEnd;
    const std::string array = as_array(every);
    EXPECT_TRUE(reads_as(array, every)) << array;
    const std::string longer = array.substr(0, array.size() - 1) + ",0]";
    EXPECT_EQ(error_on<SectionProps>(Route::Text, longer), "trailing characters");
    EXPECT_EQ(error_on<SectionProps>(Route::Buffered, longer), "invalid length 33, expected 32 elements in sequence");
}

TEST(SectionJson, SubRecordEdgeCases)
{
    NoteProps roman;
    roman.numFmt = NumFormat::LowerRoman;
    roman.numStart = 1;
    EXPECT_TRUE(reads_as(R"({"numFmt":"lowerRoman","numStart":1})", roman));
    NoteProps start;
    start.numStart = 3;
    EXPECT_TRUE(reads_as(R"({"pos":null,"numStart":3})", start));
    EXPECT_EQ(json::to_compact_string(start), R"({"numStart":3})");
    EXPECT_EQ(json::to_compact_string(NoteProps{}), "{}");

    HeaderSet five;
    five.primary = 5;
    EXPECT_TRUE(reads_as("[5]", five));
    EXPECT_TRUE(reads_as(R"({"first":null})", HeaderSet{}));
    HeaderSet first;
    first.first = 3;
    EXPECT_TRUE(reads_as("[null,3,null]", first));
    EXPECT_EQ(json::to_compact_string(first), R"({"default":null,"first":3,"even":null})");

    Columns two;
    two.count = 2;
    two.space = 18;
    EXPECT_TRUE(reads_as("[2,18]", two));
    Columns widths;
    widths.count = 2;
    widths.widths = {{200, 36}, {250, 0}};
    EXPECT_TRUE(reads_as(R"({"count":2,"widths":[[200,36],[250,0]]})", widths));
    EXPECT_EQ(json::to_compact_string(Columns{}), R"({"count":1,"space":36.0,"separator":false,"widths":[]})");

    EXPECT_TRUE(reads_as(R"({"restart":"continuous"})", LineNumbers{1, 1, 0, LineNumberRestart::Continuous}));
    EXPECT_TRUE(reads_as(R"({"charSpace":-40})", DocGrid{DocGridType::Default, 18, -40}));

    expect_errors<NoteProps>({
        {R"({"numFmt":null})", "(read)"},
        {R"({"numStart":1,"numStart":1})", duplicate("numStart")},
    });
    const std::string roman_error = error_of<NoteProps>(R"({"numFmt":"roman"})");
    EXPECT_EQ(roman_error.rfind("unknown variant `roman`, expected one of `decimal`, ", 0), 0u) << roman_error;
    expect_errors<HeaderSet>({{R"({"default":4294967296})", "invalid value: integer `4294967296`, expected u32"}});
    expect_errors<Columns>({
        {R"({"widths":[200]})", "invalid type: integer `200`, expected a tuple of size 2"},
        {R"({"widths":[[1,2,3]]})", "text: trailing characters | tree: invalid length 3, expected fewer elements "
                                    "in array | buffered: invalid length 3, expected 2 elements in sequence"},
        {R"({"count":2,"count":3})", duplicate("count")},
    });
    expect_errors<LineNumbers>({
        {R"({"restart":"newPage"})", "unknown variant `newPage`, expected one of `page`, `section`, `continuous`"},
        {R"({"restart":"Page"})", "unknown variant `Page`, expected one of `page`, `section`, `continuous`"},
    });
    expect_errors<DocGrid>({
        {R"({"charSpace":1.5})", "invalid type: floating point `1.5`, expected i32"},
        {R"({"charSpace":3000000000})", "invalid value: integer `3000000000`, expected i32"},
    });
    EXPECT_EQ(error_on<Columns>(Route::Text, "[1,2,false,[],5]"), "trailing characters");
    EXPECT_EQ(error_on<Columns>(Route::Tree, "[1,2,false,[],5]"), "invalid length 5, expected fewer elements in array");
}

TEST(SectionJson, WrittenForm)
{
    // The default section: every key but the seven written only when set.
    EXPECT_EQ(keys_of(SectionProps{}),
              (std::vector<std::string>{"start", "pageW", "pageH", "landscape", "marginTop", "marginBottom",
                                        "marginLeft", "marginRight", "header", "footer", "gutter", "columns",
                                        "headers", "footers", "titlePage", "pageNumStart", "pageNumFormat",
                                        "lineNumbers", "valign", "pageBorders", "pgOffsetFrom", "pgDisplay",
                                        "pgZOrder", "rtl", "docGrid"}));
    SectionProps set;
    set.formProt = false;
    set.textDirection = TextDirection::Up;
    set.textDirectionSet = true;
    set.pageNumSet = true;
    set.footnotePr.numStart = 2;
    set.valign = PageVAlign::Justify;
    const std::string compact = json::to_compact_string(set);
    for (const auto* part : {R"("formProt":false)", R"("textDirection":"up")", R"("textDirectionSet":true)",
                             R"("pageNumSet":true)", R"("footnotePr":{"numStart":2})", R"("valign":"justify")"})
        EXPECT_NE(compact.find(part), std::string::npos) << part << " in " << compact;
    EXPECT_EQ(compact.find("endnotePr"), std::string::npos);
    EXPECT_EQ(compact.find("fmtChange"), std::string::npos);
}

TEST(NumberingJson, EdgeCases)
{
    const Level level;
    EXPECT_TRUE(reads_as("{}", level));
    EXPECT_TRUE(reads_as("[]", level));
    EXPECT_TRUE(reads_as(R"({"tab":null,"restartAfter":null,"lvlJc":{"x":1}})", level));
    EXPECT_EQ(level.text, "%1.");
    EXPECT_EQ(level.indent, 36);
    EXPECT_EQ(level.hanging, 18);
    EXPECT_TRUE(level.restart);
    Level five;
    five.start = 5;
    EXPECT_TRUE(reads_as("[5]", five));
    five.format = NumFormat::LowerRoman;
    five.text = "%1)";
    EXPECT_TRUE(reads_as(R"x([5,"lowerRoman","%1)"])x", five));
    Level spaced;
    spaced.suffix = LevelSuffix::Space;
    EXPECT_TRUE(reads_as(R"({"suffix":"space"})", spaced));
    EXPECT_TRUE(reads_as(R"({"suffix":{"space":null}})", spaced));
    Level tab;
    tab.tab = 12;
    EXPECT_TRUE(reads_as(R"({"tab":12})", tab));

    expect_errors<Level>({
        {R"("x")", "invalid type: string \"x\", expected struct Level"},
        {R"({"start":true})", "invalid type: boolean `true`, expected u32"},
        {R"({"start":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"start":null})", "invalid type: null, expected u32"},
        {R"({"restart":null})", "invalid type: null, expected a boolean"},
        {R"({"restartAfter":256})", "invalid value: integer `256`, expected u8"},
        {R"({"suffix":"Space"})", "unknown variant `Space`, expected one of `tab`, `space`, `nothing`"},
        {R"({"suffix":{"tab":0}})", "invalid type: integer `0`, expected unit"},
        {R"({"chr":null})", "invalid type: null, expected struct CharProps"},
        {R"({"format":"UpperRoman"})", error_of<Level>(R"({"format":"UpperRoman"})")},
        {R"({"text":"a","text":"b"})", duplicate("text")},
        {R"({"start":1,"start":2})", duplicate("start")},
    });
    EXPECT_EQ(error_of<Level>(R"({"format":"UpperRoman"})").rfind("unknown variant `UpperRoman`", 0), 0u);
    EXPECT_EQ(error_on<Level>(Route::Text, "[1,\"decimal\",\"\",\"left\",1,1,\"tab\",{},true,null,null,false,null,1]"),
              "trailing characters");

    AbstractNum named;
    named.name = std::nullopt;
    EXPECT_TRUE(reads_as(R"({"name":null,"multiLevelType":"x"})", named));
    expect_errors<AbstractNum>({
        {R"({"levels":null})", "invalid type: null, expected a sequence"},
        {R"({"levels":{}})", "invalid type: map, expected a sequence"},
    });

    Num num;
    num.id = 2;
    num.abstractId = 1;
    num.startOverrides = {{0, 5}};
    EXPECT_TRUE(reads_as(R"({"id":2,"abstractId":1,"startOverrides":[[0,5]]})", num));
    Num replaced;
    replaced.levelOverrides = {{2, Level{}}};
    EXPECT_TRUE(reads_as(R"({"levelOverrides":[[2,{}]]})", replaced));
    expect_errors<Num>({
        {R"({"startOverrides":[[0]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"startOverrides":[[300,1]]})", "invalid value: integer `300`, expected u8"},
        {R"({"startOverrides":[{}]})", "invalid type: map, expected a tuple of size 2"},
        {R"({"levelOverrides":[[256,{}]]})", "invalid value: integer `256`, expected u8"},
    });
    EXPECT_EQ(error_on<Num>(Route::Text, R"({"startOverrides":[[0,5,1]]})"), "trailing characters");

    for (const auto* text : {"{}", "[]", "[[],[]]", R"({"nums":[]})"})
        EXPECT_TRUE(reads_as(text, Numbering{})) << text;

    // Written: `restart` always, `tab` and `restartAfter` only when set, start overrides even when
    // empty and level overrides only when there are some.
    Level plain;
    plain.restart = false;
    const std::string written = json::to_compact_string(plain);
    EXPECT_NE(written.find(R"("restart":false)"), std::string::npos) << written;
    EXPECT_EQ(written.find("\"tab\":"), std::string::npos) << written;
    EXPECT_EQ(written.find("restartAfter"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("style":null)"), std::string::npos) << written;
    EXPECT_EQ(json::to_compact_string(Num{}), R"({"id":0,"abstractId":0,"startOverrides":[]})");
    EXPECT_EQ(json::to_compact_string(Numbering{}), R"({"abstracts":[],"nums":[]})");
    EXPECT_EQ(json::to_compact_string(std::pair<std::uint8_t, std::uint32_t>{2, 5}), "[2,5]");
}

TEST(StyleSheetJson, AbsentKeysAreTheBuiltInSheets)
{
    const StyleSheet builtin = builtin_style_sheet();
    ASSERT_FALSE(builtin.styles.empty());
    EXPECT_TRUE(reads_as("{}", builtin));
    EXPECT_TRUE(reads_as("[]", builtin));
    EXPECT_TRUE(reads_as(R"({"Styles":[],"x":[[{}]]})", builtin));

    StyleSheet empty = builtin;
    empty.styles.clear();
    EXPECT_TRUE(reads_as(R"({"styles":[]})", empty));
    StyleSheet no_para = builtin;
    no_para.defaultParaPresent = false;
    EXPECT_TRUE(reads_as(R"({"defaultParaPresent":false})", no_para));
    StyleSheet first_three = builtin;
    first_three.defaultChr = CharProps{};
    first_three.defaultPara = ParaProps{};
    first_three.defaultParaPresent = false;
    EXPECT_TRUE(reads_as("[{},{},false]", first_three));
    StyleSheet latent = builtin;
    latent.latentStyles = "<w:latentStyles/>";
    EXPECT_TRUE(reads_as(R"({"latentStyles":"<w:latentStyles/>"})", latent));
    EXPECT_TRUE(reads_as(R"({"latentStyles":null})", builtin));

    // A sheet that gives every key builds nothing and keeps what it says.
    StyleSheet whole;
    whole.styles.push_back(Style{});
    whole.styles.push_back(Style{});
    whole.styles[1].basedOn = "Missing";
    EXPECT_TRUE(reads_as(R"({"defaultChr":{},"defaultPara":{},"defaultParaPresent":true,"styles":[{},{"basedOn":"Missing"}],"latentStyles":null})",
                         whole));

    expect_errors<StyleSheet>({
        {R"({"styles":null})", "invalid type: null, expected a sequence"},
        {R"({"defaultChr":null})", "invalid type: null, expected struct CharProps"},
        {R"(null)", "invalid type: null, expected struct StyleSheet"},
        {R"({"styles":[],"styles":[]})", duplicate("styles")},
    });
    EXPECT_EQ(error_on<StyleSheet>(Route::Text, "[{},{},true,[],null,null]"), "trailing characters");
}

TEST(StyleSheetJson, StyleEdgeCases)
{
    EXPECT_TRUE(reads_as("{}", Style{}));
    EXPECT_TRUE(reads_as("[]", Style{}));
    EXPECT_TRUE(reads_as(R"({"basedOn":null,"next":null,"linked":null,"priority":null,"table":null,"Id":"x"})",
                         Style{}));
    Style heading;
    heading.id = "Heading1";
    heading.name = "Heading 1";
    EXPECT_TRUE(reads_as(R"(["Heading1","Heading 1"])", heading));
    heading.basedOn = "Normal";
    heading.next = "Normal";
    heading.priority = 9;
    heading.quick = true;
    EXPECT_TRUE(reads_as(R"({"id":"Heading1","name":"Heading 1","basedOn":"Normal","next":"Normal","priority":9,"quick":true})",
                         heading));
    Style table;
    table.kind = StyleKind::Table;
    EXPECT_TRUE(reads_as(R"({"kind":{"table":null}})", table));
    EXPECT_TRUE(reads_as(R"({"kind":"table"})", table));
    Style zero;
    zero.priority = 0;
    EXPECT_TRUE(reads_as(R"({"priority":0})", zero));
    Style centred;
    centred.id = "Normal";
    centred.para.align = ParaAlign::Center;
    EXPECT_TRUE(reads_as(R"({"id":"Normal","para":{"align":"center"},"chr":{}})", centred));

    const std::string kinds = "one of `paragraph`, `character`, `table`, `numbering`";
    expect_errors<Style>({
        {R"({"kind":"list"})", "unknown variant `list`, expected " + kinds},
        {R"({"kind":"linked"})", "unknown variant `linked`, expected " + kinds},
        {R"({"kind":"Table"})", "unknown variant `Table`, expected " + kinds},
        {R"({"id":null})", "invalid type: null, expected a string"},
        {R"({"hidden":null})", "invalid type: null, expected a boolean"},
        {R"({"para":null})", "invalid type: null, expected struct ParaProps"},
        {R"({"priority":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"priority":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"id":"x","id":"y"})", duplicate("id")},
    });
    EXPECT_EQ(error_on<Style>(Route::Text, R"({"kind":null})"), "expected value");
    std::string sixteen = "[";
    for (int i = 0; i < 16; ++i)
        sixteen += i ? ",null" : "\"\"";
    sixteen += "]";
    EXPECT_EQ(error_on<Style>(Route::Text, "[\"\",\"\",\"paragraph\",null,null,null,{},{},null,false,false,false,false,"
                                           "false,null,null]"),
              "trailing characters");

    // `locked` and `default` only when true; `table` null when unset.
    const std::string written = json::to_compact_string(Style{});
    EXPECT_EQ(written.find("locked"), std::string::npos);
    EXPECT_EQ(written.find("default"), std::string::npos);
    EXPECT_NE(written.find(R"("table":null)"), std::string::npos) << written;
}

TEST(StyleSheetJson, TableStyleParts)
{
    EXPECT_TRUE(reads_as("{}", TableStyleParts{}));
    EXPECT_TRUE(reads_as("[]", TableStyleParts{}));
    EXPECT_TRUE(reads_as(R"({"uiPriority":[{"a":1}],"headerFill":null})", TableStyleParts{}));
    TableStyleParts margins;
    margins.cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    EXPECT_TRUE(reads_as(R"({"cellMargins":[0,5.4,0,5.4]})", margins));
    TableStyleParts fill;
    fill.fill = Rgb{255, 0, 0};
    for (const auto* text : {R"({"fill":"#FF0000"})", R"({"fill":"FF0000"})", R"({"fill":[255,0,0]})"})
        EXPECT_TRUE(reads_as(text, fill)) << text;
    TableStyleParts top;
    top.totalBorderTop = Border{};
    EXPECT_TRUE(reads_as(R"({"totalBorderTop":{"top":{"style":"single"}}})", top));
    TableStyleParts band;
    band.bandSize = 1;
    EXPECT_TRUE(reads_as(R"({"bandSize":1})", band));

    TableStyleParts regions;
    PartFormat green;
    green.fill = Rgb{0, 255, 0};
    regions.regions.insert_or_assign(TableRegion::FirstRow, green);
    EXPECT_TRUE(reads_as(R"({"regions":{"firstRow":{"fill":"FF0000"},"firstRow":{"fill":"00FF00"}}})", regions));
    TableStyleParts both;
    both.regions.insert_or_assign(TableRegion::SwCell, PartFormat{});
    both.regions.insert_or_assign(TableRegion::WholeTable, PartFormat{});
    EXPECT_TRUE(reads_as(R"({"regions":{"swCell":{},"wholeTable":{}}})", both));
    const std::string written = json::to_compact_string(both);
    EXPECT_LT(written.find("wholeTable"), written.find("swCell")) << written;

    const std::string thirteen =
        "one of `wholeTable`, `firstRow`, `lastRow`, `firstCol`, `lastCol`, `band1Vert`, `band2Vert`, `band1Horz`, "
        "`band2Horz`, `neCell`, `nwCell`, `seCell`, `swCell`";
    expect_errors<TableStyleParts>({
        {R"({"regions":{"header":{}}})", "unknown variant `header`, expected " + thirteen},
        {R"({"regions":{"FirstRow":{}}})", "unknown variant `FirstRow`, expected " + thirteen},
        {R"({"regions":null})", "invalid type: null, expected a map"},
        {R"({"regions":[]})", "invalid type: sequence, expected a map"},
        {R"({"headerChr":null})", "invalid type: null, expected struct CharProps"},
        {R"({"cellMargins":[1,2,3]})", "invalid length 3, expected an array of length 4"},
        {R"({"bandSize":2.5})", "invalid type: floating point `2.5`, expected u32"},
        {R"({"bandSize":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"fill":"auto"})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"fill":"FF0000","fill":[0,0,0]})", duplicate("fill")},
    });
    EXPECT_EQ(error_on<TableStyleParts>(Route::Text, R"({"cellMargins":[1,2,3,4,5]})"), "trailing characters");
    expect_errors<PartFormat>({
        {R"({"vAlign":"middle"})", "unknown variant `middle`, expected one of `top`, `center`, `bottom`"},
        {R"({"align":"Center"})",
         "unknown variant `Center`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
        {R"({"chr":{},"chr":{}})", duplicate("chr")},
    });
    EXPECT_TRUE(reads_as(R"({"fill":null,"x":{}})", PartFormat{}));

    // Without regions: the 23 other keys, unset ones as null.
    const auto keys = keys_of(TableStyleParts{});
    EXPECT_EQ(keys.size(), 23u);
    EXPECT_EQ(keys.front(), "borders");
    EXPECT_EQ(keys.back(), "colBandBorders");
    EXPECT_NE(json::to_compact_string(TableStyleParts{}).find(R"("headerFill":null)"), std::string::npos);
}

TEST(SettingsJson, DefaultsAndEdgeCases)
{
    const Settings defaults = default_settings();
    EXPECT_TRUE(reads_as("{}", defaults));
    EXPECT_TRUE(reads_as("[]", defaults));
    EXPECT_TRUE(reads_as(R"({"TrackChanges":true,"x":{"y":[[{}]]}})", defaults));
    EXPECT_TRUE(defaults.hyphenateCaps);
    EXPECT_EQ(defaults.compatMode, 15u);
    EXPECT_EQ(defaults.majorFont, "Aptos Display");
    EXPECT_EQ(defaults.themeName, "Norvel Calvera");
    EXPECT_EQ(defaults.themeColors.size(), 12u);
    EXPECT_EQ(defaults.endnoteFormat, NumFormat::LowerRoman);

    Settings tracked = defaults;
    tracked.trackChanges = true;
    EXPECT_TRUE(reads_as(R"({"trackChanges":true})", tracked));
    EXPECT_TRUE(reads_as("[true]", tracked));
    Settings positional = defaults;
    positional.trackChanges = true;
    positional.defaultTab = 18;
    positional.evenOddHeaders = true;
    positional.autoHyphenation = true;
    EXPECT_TRUE(reads_as("[true,18,true,false,true]", positional));
    Settings zoom = defaults;
    zoom.zoom = Zoom{120, std::nullopt};
    EXPECT_TRUE(reads_as(R"({"zoom":{"percent":120}})", zoom));
    EXPECT_TRUE(reads_as(R"({"zoom":[120,null]})", zoom));
    zoom.zoom->fit = ZoomFit::PageWidth;
    EXPECT_TRUE(reads_as(R"({"zoom":{"percent":120,"fit":{"pageWidth":null}}})", zoom));
    Settings mark = defaults;
    mark.watermark = Watermark{};
    EXPECT_TRUE(reads_as(R"({"watermark":{}})", mark));
    EXPECT_TRUE(reads_as(R"({"watermark":[]})", mark));
    mark.watermark->text = "COPY";
    EXPECT_TRUE(reads_as(R"({"watermark":["COPY"]})", mark));
    Settings picture = defaults;
    picture.pagePicture = PagePicture{"image1.png", "", ""};
    EXPECT_TRUE(reads_as(R"({"pagePicture":{"media":"image1.png","fillType":"tile"}})", picture));
    Settings math = defaults;
    math.math = MathProps{};
    EXPECT_TRUE(reads_as(R"({"math":{}})", math));
    math.math->brkBin = MathBreakBin::After;
    EXPECT_TRUE(reads_as(R"({"math":{"brkBin":{"after":null}}})", math));
    EXPECT_TRUE(reads_as(R"({"bibStyle":null,"attachedTemplate":null,"protection":null,"pageColor":null,"math":null})",
                         defaults));
    Settings colours = defaults;
    colours.themeColors.clear();
    EXPECT_TRUE(reads_as(R"({"themeColors":[]})", colours));
    colours.themeColors = {Rgb{0x15, 0x60, 0x82}};
    EXPECT_TRUE(reads_as(R"({"themeColors":["##156082"]})", colours));
    Settings hash = defaults;
    hash.protectHash = {{"a", "b"}, {"c", "d"}};
    EXPECT_TRUE(reads_as(R"({"protectHash":[["a","b"],["c","d"]]})", hash));
    Settings tab = defaults;
    tab.defaultTab = 12.5f;
    EXPECT_TRUE(reads_as(R"({"defaultTab":12.5})", tab));

    expect_errors<Settings>({
        {R"({"hyphenateCaps":null})", "invalid type: null, expected a boolean"},
        {R"({"zoom":{"fit":"pageWidth"}})", "missing field `percent`"},
        {R"({"zoom":[120]})", "invalid length 1, expected struct Zoom with 2 elements"},
        {R"({"zoom":{"percent":120,"fit":"bestFit"}})",
         "unknown variant `bestFit`, expected one of `onePage`, `pageWidth`, `textWidth`"},
        {R"({"zoom":{"percent":120,"fit":"PageWidth"}})",
         "unknown variant `PageWidth`, expected one of `onePage`, `pageWidth`, `textWidth`"},
        {R"({"zoom":{"percent":-5}})", "invalid value: integer `-5`, expected u32"},
        {R"({"zoom":{"percent":100.5}})", "invalid type: floating point `100.5`, expected u32"},
        {R"({"watermark":{"color":null}})",
         "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"pagePicture":{"title":null}})", "invalid type: null, expected a string"},
        {R"({"math":{"brkBin":null}})", "text: expected value | tree: invalid type: null, expected string or map | "
                                        "buffered: invalid type: null, expected string or map"},
        {R"({"majorFont":null})", "invalid type: null, expected a string"},
        {R"({"footnotePr":null})", "invalid type: null, expected struct NoteProps"},
        {R"({"romanFonts":null})", "invalid type: null, expected a sequence"},
        {R"({"themeColors":[[1,2]]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {R"({"protectHash":[["a"]]})", "invalid length 1, expected a tuple of size 2"},
        {R"({"consecutiveHyphenLimit":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"compatMode":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"trackChanges":true,"trackChanges":false})", duplicate("trackChanges")},
        {R"({"zoom":null,"zoom":{"percent":100}})", duplicate("zoom")},
    });
    EXPECT_EQ(error_on<Settings>(Route::Text, R"({"footnoteFormat":null})"), "expected value");
    Settings every = defaults;
    every.footnotePr.numStart = 1;
    every.endnotePr.numStart = 1;
    every.protectFormatting = true;
    every.protectHash = {{"w:hash", "x"}};
    every.romanFonts = {"Times"};
    every.sumParagraphSpacing = true;
    every.math = MathProps{};
    every.bibStyle = "APA";
    every.attachedTemplate = "Normal.dotm";
    every.zoom = Zoom{};
    every.removePersonalInfo = true;
    every.removeDateTime = true;
    const std::string array = as_array(every);
    EXPECT_TRUE(reads_as(array, every)) << array;
    EXPECT_EQ(error_on<Settings>(Route::Text, array.substr(0, array.size() - 1) + ",0]"), "trailing characters");

    // The twelve conditional keys stay out of the default settings; the four nullable ones are null.
    const auto keys = keys_of(defaults);
    EXPECT_EQ(keys.size(), 35u - 12u);
    for (const auto* key : {"footnotePr", "endnotePr", "protectFormatting", "protectHash", "romanFonts",
                            "sumParagraphSpacing", "math", "bibStyle", "attachedTemplate", "zoom",
                            "removePersonalInfo", "removeDateTime"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << key;
    const std::string written = json::to_compact_string(defaults);
    for (const auto* part : {R"("pageColor":null)", R"("pagePicture":null)", R"("watermark":null)",
                             R"("protection":null)", R"("themeColors":[[0,0,0],[255,255,255],[14,40,65],)"})
        EXPECT_NE(written.find(part), std::string::npos) << part;
    Settings all = defaults;
    all.removeDateTime = true;
    all.zoom = Zoom{};
    all.romanFonts = {"Times"};
    const std::string more = json::to_compact_string(all);
    for (const auto* part : {R"("removeDateTime":true)", R"("zoom":{"percent":100,"fit":null})",
                             R"("romanFonts":["Times"])"})
        EXPECT_NE(more.find(part), std::string::npos) << part;
}

TEST(MembersJson, CommentsRevisionsSourcesProperties)
{
    EXPECT_TRUE(reads_as("{}", Comment{}));
    EXPECT_TRUE(reads_as("[]", Comment{}));
    EXPECT_TRUE(reads_as(R"({"parent":null,"durableId":null,"extra":[{"a":[]}]})", Comment{}));
    Comment reply;
    reply.author = "Amal";
    reply.initials = "AK";
    reply.date = "2024-01-01";
    EXPECT_TRUE(reads_as(R"(["Amal","AK","2024-01-01"])", reply));
    reply.parent = 3;
    EXPECT_TRUE(reads_as(R"(["Amal","AK","2024-01-01",3])", reply));
    EXPECT_EQ(error_on<Comment>(Route::Text, R"(["","","",null,false,0,null,null,1])"), "trailing characters");
    expect_errors<Comment>({
        {R"({"part":null})", "invalid type: null, expected u32"},
        {R"({"part":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"part":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"part":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"resolved":null})", "invalid type: null, expected a boolean"},
    });
    const std::string comment = json::to_compact_string(Comment{});
    EXPECT_EQ(comment, R"({"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})");

    EXPECT_TRUE(reads_as("{}", Revision{}));
    EXPECT_TRUE(reads_as(R"({"move_name":null,"moveName":"m"})", Revision{}));
    Revision deletion;
    deletion.kind = RevisionKind::Delete;
    EXPECT_TRUE(reads_as(R"({"kind":{"delete":null}})", deletion));
    expect_errors<Revision>({
        {R"({"kind":"move"})", "unknown variant `move`, expected one of `insert`, `delete`, `format`"},
        {R"({"kind":"Delete"})", "unknown variant `Delete`, expected one of `insert`, `delete`, `format`"},
        {R"({"kind":{"delete":1}})", "invalid type: integer `1`, expected unit"},
    });
    EXPECT_EQ(json::to_compact_string(Revision{}), R"({"kind":"insert","author":"","date":""})");

    EXPECT_TRUE(reads_as("{}", Source{}));
    Source three;
    three.tag = "Ab20";
    three.kind = "Anything";
    three.author = "Ibn";
    EXPECT_TRUE(reads_as(R"(["Ab20","Anything","Ibn"])", three));
    Source year;
    year.year = "2020";
    year.title = "";
    EXPECT_TRUE(reads_as(R"({"year":"2020","Title":"x"})", year));
    expect_errors<Source>({{R"({"year":2020})", "invalid type: integer `2020`, expected a string"}});
    std::string nineteen = "[";
    for (int i = 0; i < 19; ++i)
        nineteen += i ? ",\"\"" : "\"\"";
    nineteen += "]";
    EXPECT_EQ(error_on<Source>(Route::Text, nineteen), "trailing characters");
    EXPECT_EQ(error_on<Source>(Route::Tree, nineteen), "invalid length 19, expected fewer elements in array");
    const std::string source = json::to_compact_string(Source{});
    EXPECT_EQ(std::count(source.begin(), source.end(), ':'), 18) << source;

    EXPECT_TRUE(reads_as("{}", CoreProps{}));
    CoreProps core;
    core.title = "T";
    core.created = "not a date";
    core.revision = 4294967295u;
    EXPECT_TRUE(reads_as(R"({"title":"T","created":"not a date","revision":4294967295})", core));
    CoreProps ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", 3};
    EXPECT_TRUE(reads_as(R"(["a","b","c","d","e","f","g","h","i",3])", ten));
    EXPECT_EQ(error_on<CoreProps>(Route::Text, R"(["a","b","c","d","e","f","g","h","i",3,4])"), "trailing characters");
    expect_errors<CoreProps>({
        {R"({"revision":"3"})", "invalid type: string \"3\", expected u32"},
        {R"({"revision":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"revision":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"revision":1.5})", "invalid type: floating point `1.5`, expected u32"},
    });

    CustomProp named;
    named.name = "x";
    EXPECT_TRUE(reads_as(R"({"name":"x","Name":"y"})", named));
    named.value = "true";
    EXPECT_TRUE(reads_as(R"({"name":"x","value":"true"})", named));
    expect_errors<CustomProp>({
        {R"({"value":true})", "invalid type: boolean `true`, expected a string"},
        {R"({"name":"x","name":"y"})", duplicate("name")},
    });
}

TEST(MembersJson, EntryPointsOnEveryRoute)
{
    // The module's own functions: text, tree, and the three writers read back.
    StyleSheet sheet = builtin_style_sheet();
    sheet.styles.resize(3);
    sheet.latentStyles = "<w:latentStyles/>";
    const std::string pretty = write_style_sheet_pretty(sheet);
    auto from_text = read_style_sheet_json(pretty);
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_EQ(*from_text, sheet);
    json::StringSink sink;
    ASSERT_TRUE(write_style_sheet_compact(sheet, sink));
    EXPECT_EQ(*read_style_sheet_json(sink.take()), sheet);
    EXPECT_EQ(*read_style_sheet_value(style_sheet_to_json(sheet)), sheet);

    Settings settings;
    settings.zoom = Zoom{150, ZoomFit::TextWidth};
    EXPECT_EQ(*read_settings_value(settings_to_json(settings)), settings);
    EXPECT_EQ(*read_settings_json(write_settings_pretty(settings)), settings);
    auto bad = read_settings_json("{\n\"zoom\": {\"fit\": \"onePage\"}}");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "missing field `percent` at line 2 column 26");
}

}
}
