/*
 * Pins down the contents of the sheet that builtin_style_sheet returns. One test fixes the ids and
 * their order together with a few flags, one the document-wide defaults, and one the names,
 * inheritance and gallery flags of a sample of styles.
 */
#include "doc/styles/builtin_styles.h"

#include "styles_builtin_fixtures.h"

#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using namespace styles_builtin_fixtures;

TEST(BuiltinStyleSheet, HoldsTheStylesInOrder)
{
    // The whole list is compared as one sequence, so a style that is added, dropped or moved in
    // the sheet fails the test.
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
        // Not even Normal is flagged as the default, although a paragraph without a style resolves
        // to it.
        EXPECT_FALSE(s.isDefault);
        // Table formatting is held by table styles alone, and TableNormal is the one table style
        // without it.
        EXPECT_EQ(s.table.has_value(), s.kind == StyleKind::Table && s.id != "TableNormal");
    }
}

TEST(BuiltinStyleSheet, DocumentDefaults)
{
    const StyleSheet sheet = builtin_style_sheet();
    // The expected values are built field by field and compared as whole structs, so a default set
    // in the sheet but not listed here fails too.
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
    // In these rows a heading's priority is 9 plus its level, so Heading 3 has 12 and Heading 9
    // has 18, and the quick flag is gone from Heading 4 on. TableNormal has no priority at all,
    // which differs from Normal's 0.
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
        // A null in the table becomes an empty OptStr, so the row demands that there is no parent
        // instead of leaving it unchecked.
        EXPECT_EQ(s.basedOn, c.based_on ? OptStr(c.based_on) : OptStr());
        EXPECT_EQ(s.next, c.next ? OptStr(c.next) : OptStr());
        EXPECT_EQ(s.priority, c.priority);
        EXPECT_EQ(s.quick, c.quick);
        EXPECT_EQ(s.hidden, c.hidden);
    }

    for (const Style& s : sheet.styles) {
        SCOPED_TRACE(s.id);
        // The prefix test leaves out TOCHeading, which has no linked style although it is based on
        // Heading1. For Heading1 the expected link is Heading1Char, an id that the sheet itself
        // does not hold.
        if (s.id.starts_with("Heading"))
            EXPECT_EQ(s.linked, s.id + "Char");
        else
            EXPECT_FALSE(s.linked);
    }
}

}
}
