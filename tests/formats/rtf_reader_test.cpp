#include "formats/rtf/rtf_reader.h"

#include "doc/styles/style_sheet.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using flow::FlowPara;
using flow::FlowSpan;
using flow::FlowTable;

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

RtfParse parse(std::string_view text)
{
    auto parsed = parse_rtf(bytes_of(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? std::move(*parsed) : RtfParse{};
}

std::vector<std::string> paragraph_texts(const RtfParse& parsed)
{
    std::vector<std::string> out;
    for (const auto& block : parsed.flow.blocks)
        if (const FlowPara* para = block.para())
            out.push_back(flow::para_text(*para));
    return out;
}

const FlowPara& first_para(const RtfParse& parsed)
{
    static const FlowPara kEmpty;
    for (const auto& block : parsed.flow.blocks)
        if (const FlowPara* para = block.para())
            return *para;
    return kEmpty;
}

std::vector<FlowSpan> spans(const FlowPara& para)
{
    std::vector<FlowSpan> out;
    for (const auto& item : para.inlines)
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            out.push_back(*span);
    return out;
}

const FlowTable* first_table(const RtfParse& parsed)
{
    for (const auto& block : parsed.flow.blocks)
        if (const FlowTable* table = block.table())
            return table;
    return nullptr;
}

constexpr std::string_view kPngHex =
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000b49444154789c63f80f060014f205fba40d7c5e0"
    "000000049454e44ae426082";

TEST(rtf_reader, the_signature_is_the_only_error)
{
    EXPECT_EQ(paragraph_texts(parse("  \r\n{\\rtf1 Hello}")), std::vector<std::string>{"Hello"});
    for (std::string_view bad : {"{\\rt", "rtf", "", "Hello {\\rtf1 x}"}) {
        const auto parsed = parse_rtf(bytes_of(bad));
        ASSERT_FALSE(parsed.has_value()) << bad;
        EXPECT_EQ(parsed.error().message, "not an RTF document (it doesn't start with {\\rtf)");
    }
    // Unbalanced braces and truncated input are absorbed.
    EXPECT_EQ(paragraph_texts(parse("{\\rtf1 a}}} b")), std::vector<std::string>{"a b"});
    EXPECT_EQ(paragraph_texts(parse("{\\rtf1 {{{a\\")), std::vector<std::string>{"a"});
}

TEST(rtf_reader, characters_decode_through_code_pages_and_unicode)
{
    struct Case {
        std::string_view rtf;
        std::string_view text;
    };
    const Case cases[] = {
        {"{\\rtf1 caf\\'e9}", "café"},
        {"{\\rtf1 caf\xe9}", "café"},
        {"{\\rtf1\\ansicpg1251 caf\\'e9}", "cafй"},
        {"{\\rtf1\\ansicpg1251\\mac caf\\'e9}", "cafй"},
        {"{\\rtf1\\mac \\'8e}", "é"},
        {"{\\rtf1 \\u233?}", "é"},
        {"{\\rtf1 \\uc2\\u233??x}", "éx"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\U0001F600"},
        {"{\\rtf1 \\u-10179?x}", "x"},
        // A lone high surrogate no longer pairs with a low one after text came between.
        {"{\\rtf1 \\u-10179?x\\u-8704?}", "x\uFFFD"},
        {"{\\rtf1 \\uc1\\u233\\'e9}", "é"},
        {"{\\rtf1 \\uc0\\u233\\'e9}", "éé"},
        {"{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\}", "a\u00A0b\u00ADc\u2011d{}\\"},
        {"{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}", "—–•‘’“”"},
        {"{\\rtf1 a\\'zz}", "azz"},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmn}", "ghijklmn"},
        {"{\\rtf1 \\fs12345678901}", "1"},
        {"{\\rtf1{\\*\\unknownword text}after}", "after"},
        {"{\\rtf1{\\*\\fldinst HYPERLINK x}}", ""},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset204 Times New Roman;}}\\f1\\'c0}", "А"},
        // Double-byte code pages: the lead byte waits for its trail byte, raw or escaped.
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0}", "あ"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \x82\xa0\xb1}", "あｱ"},
        {"{\\rtf1\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", "你好"},
        {"{\\rtf1\\ansicpg949 \\'c7\\'d1}", "한"},
        {"{\\rtf1\\ansicpg950 \\'a4\\'a4}", "中"},
        {"{\\rtf1\\ansicpg932\\uc2 \\u12354\\'82\\'a0x}", "あx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        const auto texts = paragraph_texts(parse(c.rtf));
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), c.text);
    }
}

TEST(rtf_reader, unicode_skip_takes_control_words_but_not_paragraph_ends)
{
    const auto bold = parse("{\\rtf1 \\uc1\\u233\\b x}");
    ASSERT_EQ(spans(first_para(bold)).size(), 1u);
    EXPECT_EQ(spans(first_para(bold))[0].text, "éx");
    EXPECT_FALSE(spans(first_para(bold))[0].style.bold);
    EXPECT_EQ(paragraph_texts(parse("{\\rtf1 \\uc1\\u233\\par xy}")), (std::vector<std::string>{"é", "y"}));
}

TEST(rtf_reader, groups_scope_formatting_and_deep_nesting_stays_bounded)
{
    const auto starred = parse("{\\rtf1{\\b\\*\\unknownword text}}");
    ASSERT_EQ(spans(first_para(starred)).size(), 1u);
    EXPECT_TRUE(spans(first_para(starred))[0].style.bold);

    const auto toggled = spans(first_para(parse("{\\rtf1{\\b bold\\b0  plain}}")));
    ASSERT_EQ(toggled.size(), 2u);
    EXPECT_EQ(toggled[0].text, "bold");
    EXPECT_TRUE(toggled[0].style.bold);
    EXPECT_EQ(toggled[1].text, " plain");
    EXPECT_FALSE(toggled[1].style.bold);

    // Past 512 saved groups, formatting stays in force until the innermost saved group closes.
    std::string deep = "{\\rtf1";
    for (int i = 0; i < 600; ++i) {
        deep += "{";
        if (i == 549)
            deep += "\\b ";
    }
    deep += "x";
    for (int i = 0; i < 600 - 511; ++i)
        deep += "}";
    deep += "y";
    for (int i = 0; i < 511; ++i)
        deep += "}";
    deep += "}";
    const auto nested = spans(first_para(parse(deep)));
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].text, "xy");
    EXPECT_TRUE(nested[0].style.bold);
}

TEST(rtf_reader, character_formatting_words)
{
    struct Case {
        std::string_view rtf;
        std::optional<float> size;
        bool code = false;
        std::optional<std::string> font;
        std::optional<doc::Rgb> color;
    };
    const std::string_view fonts = "{\\fonttbl{\\f0 Arial;}{\\f2 Courier New;}}";
    const std::string_view colors = "{\\colortbl;\\red255\\green0\\blue0;\\blue255;}";
    const Case cases[] = {
        {"\\fs0 x", std::nullopt},
        {"\\fs5000 x", 1638.0f},
        {"\\fs7 x", 3.5f},
        {"\\f2 x", std::nullopt, true, std::nullopt},
        {"\\f0 x", std::nullopt, false, "Arial"},
        {"\\f9 x", std::nullopt, false, std::nullopt},
        {"\\cf1 x", std::nullopt, false, std::nullopt, doc::Rgb{255, 0, 0}},
        {"\\cf2 x", std::nullopt, false, std::nullopt, doc::Rgb{0, 0, 255}},
        {"\\cf3 x", std::nullopt, false, std::nullopt, std::nullopt},
        {"\\cf0 x", std::nullopt, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rtf));
        const std::string rtf = "{\\rtf1" + std::string(fonts) + std::string(colors) + std::string(c.rtf) + "}";
        const auto s = spans(first_para(parse(rtf)));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].style.size, c.size);
        EXPECT_EQ(s[0].style.code, c.code);
        EXPECT_EQ(s[0].style.font ? std::optional<std::string>(std::string(*s[0].style.font)) : std::nullopt, c.font);
        EXPECT_EQ(s[0].style.color, c.color);
    }
    const auto hidden = parse("{\\rtf1 a{\\v hidden}b}");
    EXPECT_EQ(paragraph_texts(hidden), std::vector<std::string>{"ab"});
}

TEST(rtf_reader, paragraph_kinds_spacing_and_borders)
{
    const std::string_view sheet =
        "{\\stylesheet{\\s0 Normal;}{\\s1 heading 2;}{\\s2 heading 9;}{\\s3 Heading 0;}{\\s4 Headings;}{\\s5 "
        "Title;}{\\s6 Quote;}{\\s7 Code;}{\\*\\cs10 Default Paragraph Font;}}";
    struct Case {
        std::string_view body;
        flow::ParaKind kind;
        std::uint8_t level = 0;
    };
    const Case cases[] = {
        {"\\s1\\b\\fs40 x\\par", flow::ParaKind::Heading, 2},
        {"\\s2 x\\par", flow::ParaKind::Heading, 6},
        {"\\s3 x\\par", flow::ParaKind::Heading, 1},
        {"\\s4 x\\par", flow::ParaKind::Normal},
        {"\\s5 x\\par", flow::ParaKind::Title},
        {"\\s6 x\\par", flow::ParaKind::Quote},
        {"\\s7 x\\par", flow::ParaKind::Code},
        {"\\outlinelevel0 x\\par", flow::ParaKind::Heading, 1},
        {"\\outlinelevel8 x\\par", flow::ParaKind::Heading, 6},
        {"\\outlinelevel9 x\\par", flow::ParaKind::Normal},
        {"{\\pard\\brdrb\\brdrs\\brdrw10\\par}", flow::ParaKind::Rule},
        {"{\\pard\\brdrb\\brdrs\\brdrw10 text\\par}", flow::ParaKind::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body));
        const auto parsed = parse("{\\rtf1" + std::string(sheet) + std::string(c.body) + "}");
        const FlowPara& para = first_para(parsed);
        EXPECT_EQ(para.kind, c.kind);
        EXPECT_EQ(para.heading_level, c.level);
    }
    const FlowPara heading = first_para(parse("{\\rtf1" + std::string(sheet) + "\\s1\\b\\fs40 x\\par}"));
    ASSERT_EQ(spans(heading).size(), 1u);
    EXPECT_FALSE(spans(heading)[0].style.bold);
    EXPECT_FALSE(spans(heading)[0].style.size);

    const FlowPara rule = first_para(parse("{\\rtf1{\\pard\\brdrb\\brdrs\\brdrw10\\par}}"));
    ASSERT_TRUE(rule.borders);
    ASSERT_TRUE(rule.borders->bottom);
    EXPECT_EQ(rule.borders->bottom->style, doc::BorderStyle::Single);
    EXPECT_EQ(rule.borders->bottom->width, 0.5f);

    struct Spacing {
        std::string_view body;
        doc::LineSpacing spacing;
    };
    for (const auto& c : {Spacing{"\\sl-360 x", {doc::LineRule::Exactly, 18}},
                          Spacing{"\\sl360\\slmult1 x", {doc::LineRule::Multiple, 1.5f}},
                          Spacing{"\\sl240 x", {doc::LineRule::AtLeast, 12}}}) {
        SCOPED_TRACE(std::string(c.body));
        EXPECT_EQ(first_para(parse("{\\rtf1 " + std::string(c.body) + "\\par}")).line_spacing, c.spacing);
    }
    const FlowPara spaced = first_para(parse("{\\rtf1\\sb-200\\sa240\\li720\\fi-360\\qc\\pagebb x\\par}"));
    EXPECT_EQ(spaced.space_before, 0.0f);
    EXPECT_EQ(spaced.space_after, 12.0f);
    EXPECT_EQ(spaced.indent_left, 36.0f);
    EXPECT_EQ(spaced.indent_first, -18.0f);
    EXPECT_EQ(spaced.align, doc::ParaAlign::Center);
    EXPECT_TRUE(spaced.page_break_before);
}

TEST(rtf_reader, paragraph_and_row_direction)
{
    const auto parsed = parse("{\\rtf1\\rtlpar a\\par b\\par\\pard c\\par\\ltrpar d\\par}");
    std::vector<std::optional<bool>> rtl;
    for (const auto& block : parsed.flow.blocks)
        rtl.push_back(block.para()->rtl);
    EXPECT_EQ(rtl, (std::vector<std::optional<bool>>{true, true, std::nullopt, false}));

    const auto table = parse("{\\rtf1\\trowd\\rtlrow\\cellx2000\\intbl a\\cell\\row\\pard after\\par}");
    ASSERT_NE(first_table(table), nullptr);
    EXPECT_TRUE(first_table(table)->rtl);
}

TEST(rtf_reader, lists_come_from_overrides)
{
    const std::string head =
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc23}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}";
    struct Case {
        std::string_view body;
        flow::ListKind kind;
        std::uint8_t level;
    };
    for (const auto& c : {Case{"\\ls1\\ilvl1 x", flow::ListKind::Bullet, 1}, Case{"\\ls1\\ilvl0 x", flow::ListKind::Ordered, 0},
                          Case{"\\ls1\\ilvl5 x", flow::ListKind::Bullet, 5}, Case{"\\ls9 x", flow::ListKind::Bullet, 0},
                          Case{"x", flow::ListKind::None, 0}}) {
        SCOPED_TRACE(std::string(c.body));
        const FlowPara para = first_para(parse(head + std::string(c.body) + "\\par}"));
        EXPECT_EQ(para.list, c.kind);
        EXPECT_EQ(para.list_level, c.level);
    }
}

TEST(rtf_reader, tables_take_their_grid_and_merges)
{
    const auto two = parse("{\\rtf1\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
                           "\\trowd\\cellx4000\\intbl c\\cell\\row}");
    const FlowTable* table = first_table(two);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->widths, (std::vector<float>{100, 100}));
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[1].cells.size(), 1u);
    EXPECT_EQ(table->rows[1].cells[0].col_span, 2u);
    EXPECT_TRUE(table->borderless);

    const auto merged = parse("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row"
                              "\\trowd\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl d\\cell e\\cell f\\cell\\row}");
    ASSERT_NE(first_table(merged), nullptr);
    const auto& second = first_table(merged)->rows[1].cells;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].col_span, 2u);

    const auto alone = parse("{\\rtf1\\trowd\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl d\\cell e\\cell f\\cell\\row}");
    ASSERT_NE(first_table(alone), nullptr);
    EXPECT_EQ(first_table(alone)->widths, (std::vector<float>{100, 50}));
    ASSERT_EQ(first_table(alone)->rows[0].cells.size(), 2u);
    EXPECT_EQ(first_table(alone)->rows[0].cells[0].col_span, 1u);

    const auto vertical = parse("{\\rtf1\\trowd\\clvmgf\\cellx1000\\intbl a\\cell\\row\\trowd\\clvmrg\\cellx1000\\intbl "
                                "\\cell\\row\\trowd\\clvmrg\\cellx1000\\intbl \\cell\\row}");
    ASSERT_NE(first_table(vertical), nullptr);
    const auto& rows = first_table(vertical)->rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[0].row_span, 2u);
    EXPECT_TRUE(rows[1].cells[0].merged);
    EXPECT_TRUE(rows[2].cells[0].merged);

    const auto mismatch = parse("{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b\\cell\\row}");
    ASSERT_NE(first_table(mismatch), nullptr);
    EXPECT_TRUE(first_table(mismatch)->widths.empty());
}

TEST(rtf_reader, nested_tables_are_read_once)
{
    const auto parsed = parse("{\\rtf1\\trowd\\cellx4000\\intbl outer\\nestcell inner\\nestcell"
                              "{\\nonesttables inner}\\cell\\row}");
    const FlowTable* table = first_table(parsed);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(flow::blocks_plain_text(table->rows[0].cells[0].blocks), "outer\ninner\n");
}

TEST(rtf_reader, sections_and_page_setup)
{
    const auto landscape = parse("{\\rtf1\\sectd\\pgwsxn12240\\pghsxn15840\\lndscpsxn x}");
    EXPECT_EQ(landscape.last_section.pageW, 792);
    EXPECT_EQ(landscape.last_section.pageH, 612);
    EXPECT_TRUE(landscape.last_section.landscape);
    EXPECT_EQ(parse("{\\rtf1\\margl100 x}").last_section.marginLeft, 5);
    EXPECT_EQ(parse("{\\rtf1\\margl20000 x}").last_section.marginLeft, 72);

    const auto two = parse("{\\rtf1\\sectd\\cols2\\sbknone a\\sect\\sectd\\pgnrestart\\pgnstarts5 b}");
    ASSERT_EQ(two.flow.blocks.size(), 2u);
    const FlowPara* first = two.flow.blocks[0].para();
    ASSERT_TRUE(first && first->section);
    EXPECT_EQ(first->section->columns.count, 2u);
    EXPECT_EQ(first->section->start, doc::SectionStart::Continuous);
    EXPECT_EQ(two.last_section.pageNumStart, 5u);
    EXPECT_EQ(two.last_section.columns.count, 1u);
}

TEST(rtf_reader, headers_keep_the_last_of_each_kind)
{
    const auto parsed = parse("{\\rtf1{\\header first}{\\header second}{\\headerf title page}{\\footer foot}body}");
    ASSERT_EQ(parsed.headers.size(), 1u);
    const auto& list = parsed.headers[0];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pages, PageSet::Default);
    EXPECT_EQ(flow::blocks_plain_text(list[0].blocks), "second");
    EXPECT_EQ(list[1].kind, StoryKind::Header);
    EXPECT_EQ(list[1].pages, PageSet::First);
    EXPECT_EQ(list[2].kind, StoryKind::Footer);
    EXPECT_EQ(paragraph_texts(parsed), std::vector<std::string>{"body"});

    const auto document = read_rtf(bytes_of("{\\rtf1{\\fonttbl{\\f0 Georgia;}}\\deff0{\\header head}{\\footer foot}body}"));
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->lastSection.headers.primary.has_value());
    EXPECT_TRUE(document->lastSection.footers.primary.has_value());
    EXPECT_EQ(document->parts->size(), 2u);
    EXPECT_EQ(document->styles->defaultPara.spaceAfter, 0.0f);
    ASSERT_TRUE(document->styles->defaultChr.font);
    EXPECT_EQ(std::string(*document->styles->defaultChr.font), "Georgia");
}

TEST(rtf_reader, information_and_creation_date)
{
    const auto parsed = parse("{\\rtf1{\\info{\\title  Report }{\\author Ann}{\\creatim\\yr2024\\mo3\\dy5\\hr9\\min7}"
                              "{\\revtim\\yr2025\\mo1\\dy1}}x}");
    EXPECT_EQ(parsed.flow.title, "Report");
    EXPECT_EQ(parsed.flow.author, "Ann");
    EXPECT_EQ(parsed.flow.created, "2024-03-05T09:07:00Z");
    EXPECT_EQ(paragraph_texts(parsed), std::vector<std::string>{"x"});
    EXPECT_EQ(parse("{\\rtf1{\\info{\\creatim\\yr2024}}}").flow.created, "2024-01-01T00:00:00Z");
    EXPECT_EQ(parse("{\\rtf1{\\info{\\creatim\\mo5\\dy2}}}").flow.created, "");
}

TEST(rtf_reader, hyperlink_instructions)
{
    struct Case {
        std::string_view instruction;
        std::optional<std::string> target;
    };
    const Case cases[] = {
        {"HYPERLINK http://a.example/?q=%22x%22", "http://a.example/?q=\"x\""},
        {"HYPERLINK \\l \"sec1\"", "#sec1"},
        {" hyperlink  page.html  ", "page.html"},
        {"Hyperlink page.html", std::nullopt},
        {"PAGEREF x", std::nullopt},
        {"HYPERLINK http://a.example \\o \"tip\"", "tip"},
        {"HYPERLINK \\o", std::nullopt},
        {"HYPERLINK \"\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.instruction));
        EXPECT_EQ(rtf_hyperlink_target(c.instruction), c.target);
    }
    const auto linked = parse("{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}{\\fldrslt{here}}} after}");
    const auto s = spans(first_para(linked));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text, "here");
    ASSERT_TRUE(s[0].style.link);
    EXPECT_EQ(std::string(*s[0].style.link), "http://x.example/");
    EXPECT_FALSE(s[1].style.link);
}

TEST(rtf_reader, bookmarks_revisions_and_pictures)
{
    const auto marked = parse("{\\rtf1 a{\\*\\bkmkstart  intro }b{\\*\\bkmkstart }c}");
    const auto& inlines = first_para(marked).inlines;
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_EQ(std::get<flow::FlowInline::Bookmark>(inlines[1].value).name, "intro");

    const auto revised = parse("{\\rtf1{\\*\\revtbl{Unknown;}{Ann;}}{\\revised\\revauth1\\revdttm1346636359 new}"
                               "{\\deleted\\revauthdel5 old}}");
    const auto s = spans(first_para(revised));
    ASSERT_EQ(s.size(), 2u);
    ASSERT_TRUE(s[0].style.ins);
    EXPECT_EQ(s[0].style.ins->author, "Ann");
    EXPECT_EQ(s[0].style.ins->date, rtf_dttm_to_text(1346636359).value_or(""));
    ASSERT_TRUE(s[1].style.del);
    EXPECT_EQ(s[1].style.del->author, "Unknown");
    EXPECT_EQ(s[1].style.del->date, "");

    struct Picture {
        std::string_view words;
        std::optional<std::pair<float, float>> size;
    };
    const Picture pictures[] = {
        {"\\pngblip\\picwgoal2880\\pichgoal1440", std::pair{144.0f, 72.0f}},
        {"\\pngblip\\picwgoal2880\\pichgoal1440\\picscalex50", std::pair{72.0f, 72.0f}},
        {"\\jpegblip\\picwgoal12000\\pichgoal6000", std::pair{468.0f, 234.0f}},
        {"\\wmetafile8\\picwgoal2880\\pichgoal1440", std::nullopt},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(std::string(c.words));
        const auto parsed = parse("{\\rtf1{\\pict" + std::string(c.words) + " " + std::string(kPngHex) + "}}");
        const auto& items = first_para(parsed).inlines;
        if (!c.size) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        const auto& image = std::get<flow::FlowImage>(items[0].value);
        EXPECT_EQ(image.format, "png");
        EXPECT_FLOAT_EQ(image.width, c.size->first);
        EXPECT_FLOAT_EQ(image.height, c.size->second);
    }
    // Binary picture data joins the picture; outside one it vanishes.
    std::string binary = "{\\rtf1{\\pict\\pngblip\\bin68 ";
    for (std::size_t i = 0; i < kPngHex.size(); i += 2)
        binary.push_back(static_cast<char>(std::stoi(std::string(kPngHex.substr(i, 2)), nullptr, 16)));
    binary += "}a\\bin4 {}\\b}";
    const auto bin = parse(binary);
    ASSERT_EQ(first_para(bin).inlines.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<flow::FlowImage>(first_para(bin).inlines[0].value));
    EXPECT_EQ(flow::para_text(first_para(bin)), "a");
}

TEST(rtf_reader, code_pages_and_packed_dates)
{
    EXPECT_TRUE(is_supported_codepage(1256));
    EXPECT_TRUE(is_supported_codepage(10000));
    EXPECT_FALSE(is_supported_codepage(1252));
    EXPECT_FALSE(is_supported_codepage(65001));
    EXPECT_EQ(decode_codepage_byte(1256, 0xC7), U'ا');
    EXPECT_EQ(decode_codepage_byte(1252, 0x80), U'€');
    EXPECT_EQ(decode_codepage_byte(1252, 0x81), U'\uFFFD');
    EXPECT_EQ(decode_codepage_byte(4242, 0xE9), U'é');
    EXPECT_EQ(decode_codepage_byte(437, 0x41), U'A');
    EXPECT_EQ(decode_codepage_byte(866, 0x80), U'А');

    EXPECT_FALSE(rtf_dttm_from_text("2024-02-30"));
    EXPECT_FALSE(rtf_dttm_from_text("1899-12-31"));
    EXPECT_FALSE(rtf_dttm_from_text("2024-03-05T9:07"));
    const auto leap = rtf_dttm_from_text("2024-02-29T23:59");
    ASSERT_TRUE(leap);
    EXPECT_EQ(*leap >> 29, 4u);
    EXPECT_LT(static_cast<std::int32_t>(*leap), 0);
    EXPECT_EQ(rtf_dttm_to_text(*leap), "2024-02-29T23:59:00Z");
    EXPECT_EQ(rtf_dttm_to_text(*rtf_dttm_from_text("2024-03-05T09:07")), "2024-03-05T09:07:00Z");
    EXPECT_EQ(rtf_dttm_to_text(*rtf_dttm_from_text("2024-03-05")), "2024-03-05T00:00:00Z");
    EXPECT_FALSE(rtf_dttm_to_text(13u << 16 | 1u << 11));
    EXPECT_FALSE(rtf_dttm_to_text(0));
}

}
}
