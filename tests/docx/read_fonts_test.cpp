/*
 * Checks the readers that fill font and colour settings from the font table, the theme part and
 * the colour mapping in the settings part. Each test makes a table with one part, builds a
 * `ReaderContext` over it and a starting document, calls a single reader and then looks at
 * `ctx.doc.settings` and at the context's own theme fields. Much of it concerns fallback: a
 * missing or unreadable value has to leave what the starting document already had. Several tests
 * therefore plant a recognisable value first, or compare with the defaults of a new document.
 */
#include "docx/read/read_fonts.h"
#include "read_fixture.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

constexpr std::string_view kThemePart = "word/theme/theme1.xml";

// The name is an attribute of the root, so a test can set it even when the theme has no elements
// inside.
std::string theme_xml(std::string_view inner, std::string_view name = "Office")
{
    return "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" + std::string(name) +
           "\">" + std::string(inner) + "</a:theme>";
}

std::string font_scheme(std::string_view major, std::string_view minor)
{
    return "<a:themeElements><a:fontScheme name=\"x\"><a:majorFont>" + std::string(major) + "</a:majorFont><a:minorFont>" +
           std::string(minor) + "</a:minorFont></a:fontScheme></a:themeElements>";
}

// The enumerator's value is the index into the context's font array, so the order of `ThemeFont`
// and the order of that array have to agree.
std::string theme_font(ThemeFont slot, const ReaderContext& ctx) { return ctx.themeFonts[static_cast<std::size_t>(slot)]; }

TEST(ReadFontTable, CollectsTheRomanFamilyByExactName)
{
    struct Case {
        std::string name;
        std::string fonts;
        std::vector<std::string> expected;
    };
    // One character over the longest name that is kept: the case below drops 257 characters and
    // keeps 256.
    const std::string long_name(257, 'x');
    // A font counts when its first `w:family` is exactly `roman`. `Roman` is not accepted, and a
    // second family after `swiss` is not looked at.
    const Case cases[] = {
        {"roman fonts in part order",
         "<w:font w:name=\"Times New Roman\"><w:family w:val=\"roman\"/></w:font>"
         "<w:font w:name=\"Arial\"><w:family w:val=\"swiss\"/></w:font>"
         "<w:font w:name=\"Cambria\"><w:family w:val=\"roman\"/></w:font>",
         {"Times New Roman", "Cambria"}},
        {"capitalised family word", "<w:font w:name=\"Georgia\"><w:family w:val=\"Roman\"/></w:font>", {}},
        {"only the first family counts",
         "<w:font w:name=\"Odd\"><w:family w:val=\"swiss\"/><w:family w:val=\"roman\"/></w:font>", {}},
        {"no family", "<w:font w:name=\"Bare\"/>", {}},
        {"empty and overlong names",
         "<w:font w:name=\"\"><w:family w:val=\"roman\"/></w:font>"
         "<w:font w:name=\"" + long_name + "\"><w:family w:val=\"roman\"/></w:font>"
         "<w:font w:name=\"" + std::string(256, 'y') + "\"><w:family w:val=\"roman\"/></w:font>",
         {std::string(256, 'y')}},
        {"other elements", "<w:other w:name=\"X\"><w:family w:val=\"roman\"/></w:other>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table({{"word/fontTable.xml", test::word_part("w:fonts", c.fonts)}});
        auto start = doc::new_document();
        // Planted so that the empty expectations mean something: a readable table replaces the
        // list, even when it has no roman font to put there.
        start.settings.make_mut().romanFonts = {"stale"};
        ReaderContext ctx(package, std::move(start));
        read_font_table(ctx, "word/fontTable.xml");
        EXPECT_EQ(ctx.doc.settings->romanFonts, c.expected);
    }
}

TEST(ReadFontTable, KeepsTheFirstTwoThousandNames)
{
    std::string fonts;
    // Every name is distinct and numbered, so the last one kept shows where reading stopped: of F0
    // to F2499, the first 2000 end at F1999.
    for (int i = 0; i < 2500; ++i)
        fonts += "<w:font w:name=\"F" + std::to_string(i) + "\"><w:family w:val=\"roman\"/></w:font>";
    auto package = test::part_table({{"word/fontTable.xml", test::word_part("w:fonts", fonts)}});
    ReaderContext ctx(package, doc::new_document());
    read_font_table(ctx, "word/fontTable.xml");
    ASSERT_EQ(ctx.doc.settings->romanFonts.size(), 2000u);
    EXPECT_EQ(ctx.doc.settings->romanFonts.back(), "F1999");
}

TEST(ReadFontTable, MissingOrBrokenPartKeepsTheList)
{
    // The empty string stands for a package without the part, the other for markup that cannot be
    // parsed. Both keep the old list, unlike a readable table without roman fonts, which empties
    // it.
    for (std::string xml : {std::string(), std::string("<w:fonts")}) {
        SCOPED_TRACE(xml);
        auto package = xml.empty() ? PartTable{} : test::part_table({{"word/fontTable.xml", xml}});
        auto start = doc::new_document();
        start.settings.make_mut().romanFonts = {"Kept"};
        ReaderContext ctx(package, std::move(start));
        read_font_table(ctx, "word/fontTable.xml");
        EXPECT_EQ(ctx.doc.settings->romanFonts, std::vector<std::string>{"Kept"});
    }
}

TEST(ReadTheme, ColourSchemeSlots)
{
    // Taken by value, because the document it comes from is gone at the end of this statement.
    const auto defaults = doc::new_document().settings->themeColors;
    struct Case {
        std::string name;
        std::string slots;
        std::size_t slot;
        doc::Rgb expected;
    };
    // `slot` is the position in the twelve-colour list: dk1 is 0, lt1 is 1, accent1 is 4, accent2
    // is 5 and hlink is 10. For a system colour the value comes from `lastClr`, since `val` holds
    // only a name. A colour that cannot be read leaves the slot as it was and does not turn it
    // black.
    const Case cases[] = {
        {"srgb colour", "<a:accent1><a:srgbClr val=\"112233\"/></a:accent1>", 4, {0x11, 0x22, 0x33}},
        {"system colour's last colour", "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>", 1, {0xFF, 0xFF, 0xFF}},
        {"unreadable srgb falls back to the system colour",
         "<a:dk1><a:srgbClr val=\"zz\"/><a:sysClr val=\"windowText\" lastClr=\"010203\"/></a:dk1>", 0, {1, 2, 3}},
        {"unreadable colour keeps the slot", "<a:hlink><a:srgbClr val=\"auto\"/></a:hlink>", 10, defaults[10]},
        {"missing slot keeps the document's colour", "<a:accent1><a:srgbClr val=\"112233\"/></a:accent1>", 5, defaults[5]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table(
            {{std::string(kThemePart), theme_xml("<a:themeElements><a:clrScheme name=\"s\">" + c.slots + "</a:clrScheme></a:themeElements>")}});
        ReaderContext ctx(package, doc::new_document());
        read_theme(ctx, kThemePart);
        // This is an assertion, not an expectation, because the next line indexes the list.
        ASSERT_EQ(ctx.doc.settings->themeColors.size(), 12u);
        EXPECT_EQ(ctx.doc.settings->themeColors[c.slot], c.expected);
        // The reader leaves the same colours in two places, the document's settings and the
        // context.
        EXPECT_EQ(ctx.themeColors, ctx.doc.settings->themeColors);
    }
}

TEST(ReadTheme, ShortColourListIsPaddedWithBlack)
{
    auto package = test::part_table({{std::string(kThemePart),
                                      theme_xml("<a:themeElements><a:clrScheme name=\"s\"><a:dk2><a:srgbClr val=\"445566\"/></a:dk2>"
                                                "</a:clrScheme></a:themeElements>")}});
    auto start = doc::new_document();
    // The starting list has one colour, while the theme writes slot 2. The list has to grow to
    // twelve before that write, with slot 0 kept and the gaps filled with black.
    start.settings.make_mut().themeColors = {{9, 9, 9}};
    ReaderContext ctx(package, std::move(start));
    read_theme(ctx, kThemePart);
    const auto& colors = ctx.doc.settings->themeColors;
    ASSERT_EQ(colors.size(), 12u);
    EXPECT_EQ(colors[0], (doc::Rgb{9, 9, 9}));
    EXPECT_EQ(colors[1], (doc::Rgb{0, 0, 0}));
    EXPECT_EQ(colors[2], (doc::Rgb{0x44, 0x55, 0x66}));
    EXPECT_EQ(colors[11], (doc::Rgb{0, 0, 0}));
}

TEST(ReadTheme, FontsAndTheKeptThemePart)
{
    struct Case {
        std::string name;
        std::string major;
        std::string minor;
        std::string majorFont;
        std::string minorFont;
        std::string minorCs;
        std::string majorEa;
        bool kept;
    };
    const auto defaults = doc::new_document().settings;
    // The theme part is kept whole when it says more than the two latin names can hold: a font for
    // a script, or a complex-script or East Asian typeface that is not empty. Empty `a:ea` and
    // `a:cs` elements do not count. An empty or absent latin typeface leaves the document's own
    // font in place.
    const Case cases[] = {
        {"latin only", "<a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>",
         "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>", "Calibri Light", "Calibri", "", "", false},
        {"one script font", "<a:latin typeface=\"Cambria\"/><a:font script=\"Arab\" typeface=\"Times New Roman\"/>",
         "<a:latin typeface=\"Calibri\"/>", "Cambria", "Calibri", "", "", true},
        {"complex-script typeface", "<a:latin typeface=\"A\"/>", "<a:latin typeface=\"B\"/><a:cs typeface=\"Arial\"/>", "A", "B",
         "Arial", "", true},
        {"east asian typeface", "<a:latin typeface=\"A\"/><a:ea typeface=\"MS Mincho\"/>", "<a:latin typeface=\"B\"/>", "A", "B",
         "", "MS Mincho", true},
        {"empty latin keeps the document's font", "<a:latin typeface=\"\"/>", "", defaults->majorFont, defaults->minorFont, "",
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table({{std::string(kThemePart), theme_xml(font_scheme(c.major, c.minor))}});
        ReaderContext ctx(package, doc::new_document());
        read_theme(ctx, kThemePart);
        EXPECT_EQ(ctx.doc.settings->majorFont, c.majorFont);
        EXPECT_EQ(ctx.doc.settings->minorFont, c.minorFont);
        EXPECT_EQ(theme_font(ThemeFont::MajorLatin, ctx), c.majorFont);
        EXPECT_EQ(theme_font(ThemeFont::MinorLatin, ctx), c.minorFont);
        EXPECT_EQ(theme_font(ThemeFont::MinorCs, ctx), c.minorCs);
        EXPECT_EQ(theme_font(ThemeFont::MajorEa, ctx), c.majorEa);
        const auto* kept = ctx.doc.passthrough->get("scribova:theme.orig");
        ASSERT_EQ(kept != nullptr, c.kept);
        // What is kept is the part exactly as it came, byte for byte, not a theme written anew
        // from the settings.
        if (kept) {
            EXPECT_EQ(*kept, package.find(kThemePart)->second);
        }
    }
}

TEST(ReadTheme, ContextColoursDependOnThemeElements)
{
    struct Case {
        std::string name;
        std::string xml;
        bool colors;
    };
    // Merely having `a:themeElements`, even empty, is enough for the context to receive the
    // document's colours; without it the context's list stays empty. The theme's name is read in
    // both cases.
    const Case cases[] = {
        {"no theme elements", theme_xml("", "Named"), false},
        {"no font scheme", theme_xml("<a:themeElements/>", "Named"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table({{std::string(kThemePart), c.xml}});
        ReaderContext ctx(package, doc::new_document());
        read_theme(ctx, kThemePart);
        EXPECT_EQ(ctx.doc.settings->themeName, "Named");
        EXPECT_EQ(ctx.themeColors.empty(), !c.colors);
        if (c.colors) {
            EXPECT_EQ(ctx.themeColors, ctx.doc.settings->themeColors);
        }
        EXPECT_EQ(ctx.doc.passthrough->get("scribova:theme.orig"), nullptr);
    }
}

TEST(ReadColorMapping, MapsNamesToSlots)
{
    using Map = std::array<std::uint8_t, 12>;
    struct Case {
        std::string name;
        std::string settings;
        std::optional<Map> expected;
    };
    // Index is the name being mapped, value the slot it points to. With `t1` at 0 and `bg1` at 1,
    // `t1="light1"` puts 1 at index 0 and `bg1="dark1"` puts 0 at index 1. `hyperlink="accent3"`
    // puts 6 at index 10, while `Dark2` with its capital is not recognised and index 2 stays 2.
    const Case cases[] = {
        {"swapped text and background", "<w:clrSchemeMapping w:bg1=\"dark1\" w:t1=\"light1\"/>",
         Map{1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"value outside the table keeps identity", "<w:clrSchemeMapping w:t2=\"Dark2\" w:hyperlink=\"accent3\"/>",
         Map{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 11}},
        {"no mapping element", "<w:zoom w:percent=\"100\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto package = test::part_table({{"word/settings.xml", test::word_part("w:settings", c.settings)}});
        ReaderContext ctx(package, doc::new_document());
        read_color_mapping(ctx, "word/settings.xml");
        // Without a mapping element the map stays unset, which is distinct from an identity map.
        EXPECT_EQ(ctx.colorMap, c.expected);
    }
}

}
}
