#include "doc/styles/builtin_styles.h"

#include "doc/styles/table_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

std::vector<std::string> ids(const std::vector<Style>& styles)
{
    std::vector<std::string> out;
    for (const Style& s : styles)
        out.push_back(s.id);
    return out;
}

const Style& get(const StyleSheet& sheet, std::string_view id)
{
    const Style* style = style_by_exact_id(sheet, id);
    EXPECT_NE(style, nullptr) << id;
    static const Style missing;
    return style ? *style : missing;
}

Style doc_style(std::string id, std::string name, StyleKind kind = StyleKind::Paragraph, bool builtin = true)
{
    Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = kind;
    s.builtin = builtin;
    return s;
}

TEST(BuiltinStyleSheet, HoldsTheStylesInOrder)
{
    std::vector<std::string> want = {"Normal", "DefaultParagraphFont", "NoSpacing"};
    for (int n = 1; n <= 9; ++n)
        want.push_back("Heading" + std::to_string(n));
    for (const char* id : {"Title", "Subtitle", "SubtleEmphasis", "Emphasis", "IntenseEmphasis", "Strong", "Quote",
                           "IntenseQuote", "SubtleReference", "IntenseReference", "BookTitle", "ListParagraph",
                           "Hyperlink", "Caption", "Header", "Footer", "FootnoteText", "FootnoteReference",
                           "EndnoteText", "EndnoteReference", "TOCHeading"})
        want.push_back(id);
    for (int n = 1; n <= 9; ++n)
        want.push_back("TOC" + std::to_string(n));
    for (const char* id : {"TableGrid", "TableNormal", "PlainTable1", "GridTable1Light", "GridTable4AccentBlue",
                           "ListTable3AccentBlue", "GridTable4AccentOrange", "ListTable3AccentOrange",
                           "GridTable4AccentGreen", "ListTable3AccentGreen", "GridTable4AccentPurple",
                           "ListTable3AccentPurple"})
        want.push_back(id);

    const StyleSheet sheet = builtin_style_sheet();
    EXPECT_EQ(ids(sheet.styles), want);
    for (const Style& s : sheet.styles) {
        SCOPED_TRACE(s.id);
        EXPECT_TRUE(s.builtin);
        EXPECT_FALSE(s.locked);
        EXPECT_FALSE(s.isDefault);
        EXPECT_EQ(s.table.has_value(), s.kind == StyleKind::Table && s.id != "TableNormal");
    }
}

TEST(BuiltinStyleSheet, DocumentDefaults)
{
    const StyleSheet sheet = builtin_style_sheet();
    CharProps chr;
    chr.font = "Aptos";
    chr.lang = "en-US";
    chr.size = 12;
    chr.kern = 1;
    EXPECT_EQ(sheet.defaultChr, chr);
    ParaProps para;
    para.spaceBefore = 0;
    para.spaceAfter = 8;
    para.lineSpacing = LineSpacing{LineRule::Multiple, 1.15f};
    para.widowControl = true;
    EXPECT_EQ(sheet.defaultPara, para);
    EXPECT_TRUE(sheet.defaultParaPresent);
    EXPECT_FALSE(sheet.latentStyles);
}

TEST(BuiltinStyleSheet, NamesInheritanceAndGalleryFlags)
{
    const StyleSheet sheet = builtin_style_sheet();
    struct Case {
        const char* id;
        const char* name;
        StyleKind kind;
        const char* based_on;  // null: none
        const char* next;
        std::optional<std::uint32_t> priority;
        bool quick, hidden;
    };
    const Case cases[] = {
        {"Normal", "Normal", StyleKind::Paragraph, nullptr, nullptr, 0, true, false},
        {"DefaultParagraphFont", "Default Paragraph Font", StyleKind::Character, nullptr, nullptr, 1, false, true},
        {"NoSpacing", "No Spacing", StyleKind::Paragraph, "Normal", nullptr, 1, true, false},
        {"Heading3", "Heading 3", StyleKind::Paragraph, "Normal", "Normal", 12, true, false},
        {"Heading4", "Heading 4", StyleKind::Paragraph, "Normal", "Normal", 13, false, false},
        {"Heading9", "Heading 9", StyleKind::Paragraph, "Normal", "Normal", 18, false, false},
        {"Strong", "Strong", StyleKind::Character, "DefaultParagraphFont", nullptr, 22, true, false},
        {"Hyperlink", "Hyperlink", StyleKind::Character, "DefaultParagraphFont", nullptr, 99, false, false},
        {"FootnoteReference", "Footnote Reference", StyleKind::Character, "DefaultParagraphFont", nullptr, 99, false,
         false},
        {"ListParagraph", "List Paragraph", StyleKind::Paragraph, "Normal", nullptr, 34, true, false},
        {"Footer", "Footer", StyleKind::Paragraph, "Normal", nullptr, 99, false, false},
        {"TOCHeading", "TOC Heading", StyleKind::Paragraph, "Heading1", "Normal", 39, false, false},
        {"TOC9", "TOC 9", StyleKind::Paragraph, "Normal", "Normal", 39, false, false},
        {"TableGrid", "Table Grid", StyleKind::Table, nullptr, nullptr, 59, false, false},
        {"TableNormal", "Normal Table", StyleKind::Table, nullptr, nullptr, std::nullopt, false, true},
        {"GridTable4AccentOrange", "Grid Table 4 \xE2\x80\x93 Orange", StyleKind::Table, "TableNormal", nullptr, 60,
         false, false},
        {"ListTable3AccentPurple", "List Table 3 \xE2\x80\x93 Purple", StyleKind::Table, "TableNormal", nullptr, 60,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Style& s = get(sheet, c.id);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.basedOn, c.based_on ? OptStr(c.based_on) : OptStr());
        EXPECT_EQ(s.next, c.next ? OptStr(c.next) : OptStr());
        EXPECT_EQ(s.priority, c.priority);
        EXPECT_EQ(s.quick, c.quick);
        EXPECT_EQ(s.hidden, c.hidden);
    }

    for (const Style& s : sheet.styles) {
        SCOPED_TRACE(s.id);
        if (s.id.starts_with("Heading"))
            EXPECT_EQ(s.linked, s.id + "Char");
        else
            EXPECT_FALSE(s.linked);
    }
}

TEST(BuiltinStyleSheet, Formatting)
{
    const StyleSheet sheet = builtin_style_sheet();

    const Style& h4 = get(sheet, "Heading4");
    EXPECT_EQ(h4.para.spaceBefore, 4);
    EXPECT_EQ(h4.para.spaceAfter, 2);
    EXPECT_EQ(h4.para.outlineLevel, 3);
    EXPECT_EQ(h4.chr.font, "Aptos");
    EXPECT_EQ(h4.chr.size, 12);
    EXPECT_EQ(h4.chr.italic, true);
    EXPECT_FALSE(get(sheet, "Heading5").chr.italic);
    EXPECT_EQ(get(sheet, "Heading8").chr.color, Color::rgb(Rgb{0x27, 0x27, 0x27}));

    const Style& intense = get(sheet, "IntenseQuote");
    ASSERT_TRUE(intense.para.borders);
    const Border rule{BorderStyle::Single, 0.5f, Rgb{0x0F, 0x47, 0x61}, 10};
    EXPECT_EQ(intense.para.borders->top, rule);
    EXPECT_EQ(intense.para.borders->bottom, rule);
    EXPECT_FALSE(intense.para.borders->left);
    EXPECT_EQ(intense.para.indentLeft, 43.2f);

    const Style& header = get(sheet, "Header");
    const std::vector<TabStop> tabs = {{234, TabAlign::Center, TabLeader::None}, {468, TabAlign::Right, TabLeader::None}};
    EXPECT_EQ(header.para.tabs, tabs);
    EXPECT_EQ(get(sheet, "Footer").para, header.para);

    EXPECT_EQ(get(sheet, "TOC1").para.indentLeft, 0);
    EXPECT_EQ(get(sheet, "TOC9").para.indentLeft, 96);
    EXPECT_EQ(get(sheet, "Title").chr.kern, 14);
    EXPECT_EQ(get(sheet, "EndnoteReference").chr.vertAlign, VertAlign::Superscript);
    EXPECT_EQ(get(sheet, "Hyperlink").chr.underline, UnderlineKind::Single);
}

TEST(BuiltinStyleSheet, TableStyleParts)
{
    const StyleSheet sheet = builtin_style_sheet();

    const Style& grid = get(sheet, "TableGrid");
    ASSERT_TRUE(grid.table && grid.table->borders);
    EXPECT_EQ(grid.table->borders->inside_v, (Border{BorderStyle::Single, 0.5f, std::nullopt, 0}));
    EXPECT_EQ(grid.para.spaceAfter, 0);
    EXPECT_FALSE(get(sheet, "TableNormal").para.spaceAfter);

    const Style& blue = get(sheet, "GridTable4AccentBlue");
    ASSERT_TRUE(blue.table);
    const Rgb light{0xC1, 0xE4, 0xF5};
    const Rgb dark{0x15, 0x60, 0x82};
    EXPECT_EQ(blue.table->borders->between->color, light);
    EXPECT_EQ(blue.table->bandFill, light);
    EXPECT_EQ(blue.table->headerFill, dark);
    EXPECT_EQ(blue.table->headerChr.color, Color::rgb(Rgb{255, 255, 255}));
    EXPECT_EQ(blue.table->firstColChr.bold, true);
    EXPECT_TRUE(blue.table->regions.empty());

    const Style& list = get(sheet, "ListTable3AccentGreen");
    ASSERT_TRUE(list.table && list.table->borders);
    const Rgb green{0x19, 0x6B, 0x24};
    EXPECT_EQ(list.table->borders->top->color, green);
    EXPECT_FALSE(list.table->borders->between);
    EXPECT_FALSE(list.table->borders->inside_v);
    EXPECT_EQ(list.table->totalBorderTop, (Border{BorderStyle::Single, 0.5f, green, 0}));
    EXPECT_FALSE(list.table->bandFill);

    const auto normal = resolve_table_style(sheet, "TableNormal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->parts, TableStyleParts{});
}

TEST(BuiltinConstructors, CharAndTableStyles)
{
    CharProps chr;
    chr.bold = true;
    const Style c = builtin_char_style("X", "Ex", 7, chr);
    EXPECT_EQ(c.kind, StyleKind::Character);
    EXPECT_EQ(c.basedOn, "DefaultParagraphFont");
    EXPECT_EQ(c.priority, 7u);
    EXPECT_TRUE(c.quick && c.builtin);
    EXPECT_FALSE(c.hidden);
    EXPECT_EQ(c.chr, chr);
    EXPECT_EQ(c.para, ParaProps{});

    TableStyleParts parts;
    parts.bandSize = 2;
    const Style t = builtin_table_style("T", "Tee", parts);
    EXPECT_EQ(t.kind, StyleKind::Table);
    EXPECT_EQ(t.basedOn, "TableNormal");
    EXPECT_EQ(t.priority, 60u);
    EXPECT_FALSE(t.quick);
    EXPECT_TRUE(t.builtin);
    EXPECT_EQ(t.para.spaceAfter, 0);
    EXPECT_EQ(t.para.lineSpacing, (LineSpacing{LineRule::Multiple, 1}));
    EXPECT_EQ(t.chr, CharProps{});
    ASSERT_TRUE(t.table);
    EXPECT_EQ(*t.table, parts);
}

TEST(AddMissingQuickStyles, AppendsTheQuickStylesADocumentLacks)
{
    std::vector<Style> styles = {doc_style("Normal", "Normal")};
    add_missing_quick_styles(styles);
    EXPECT_EQ(ids(styles), (std::vector<std::string>{"Normal", "NoSpacing", "Heading1", "Heading2", "Heading3",
                                                     "Title", "Subtitle", "SubtleEmphasis", "Emphasis",
                                                     "IntenseEmphasis", "Strong", "Quote", "IntenseQuote",
                                                     "SubtleReference", "IntenseReference", "BookTitle",
                                                     "ListParagraph"}));
    EXPECT_TRUE(styles[0].quick);
    EXPECT_EQ(styles[0].priority, 0u);
    const StyleSheet builtin = builtin_style_sheet();
    EXPECT_EQ(styles[2], *style_by_exact_id(builtin, "Heading1"));
}

TEST(AddMissingQuickStyles, MatchesByNameAndRespectsUserStyles)
{
    struct Case {
        const char* name;
        Style style;
        bool becomes_quick;
        bool heading1_appended;
    };
    const Case cases[] = {
        {"builtin by other id", doc_style("Kop1", "heading 1"), true, false},
        {"user style by name", doc_style("Kop1", "heading 1", StyleKind::Paragraph, false), false, false},
        {"builtin of other kind", doc_style("Kop1", "Heading 1", StyleKind::Character), false, false},
        {"unrelated", doc_style("Other", "Other"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Style> styles = {c.style};
        add_missing_quick_styles(styles);
        EXPECT_EQ(styles[0].quick, c.becomes_quick);
        const bool appended = std::any_of(styles.begin(), styles.end(), [](const Style& s) { return s.id == "Heading1"; });
        EXPECT_EQ(appended, c.heading1_appended);
    }

    // A style whose id is the built-in style's display name also counts as present.
    std::vector<Style> styles = {doc_style("No Spacing", "Something else")};
    add_missing_quick_styles(styles);
    EXPECT_EQ(std::count_if(styles.begin(), styles.end(), [](const Style& s) { return s.id == "NoSpacing"; }), 0);
}

TEST(AddMissingQuickStyles, KeepsAnExistingPriority)
{
    Style strong = doc_style("Strong", "Strong", StyleKind::Character);
    strong.priority = 5;
    Style title = doc_style("Title", "Title");
    std::vector<Style> styles = {strong, title};
    add_missing_quick_styles(styles);
    EXPECT_EQ(styles[0].priority, 5u);
    EXPECT_TRUE(styles[0].quick);
    EXPECT_EQ(styles[1].priority, 10u);
}

}
}
