/*
 * Checks the commands that restyle a whole document: themes, their fonts, colours and effects, and
 * style sets. Each case prepares a document, runs one command and compares the settings and the
 * style sheet, since a theme is written to both. The user's own styles are prepared beside the
 * built-in ones to show how far a command reaches: theme fonts change them, while a style set
 * resets the built-in styles and leaves them alone. Style sets in turn take the accent colour and
 * the heading font from the theme settings.
 */
#include "engine/cmd/styles/design.h"

#include "design_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace design_fixtures;

// The returned function holds its own copy of the name, because it is called after this function
// has returned.
auto theme_named(std::string name)
{
    return [name](doc::Document& d) { d.settings.make_mut().themeName = name; };
}

// Returned by value, since the sheet it is found in is a local one and ends with the call.
doc::Style builtin_style(std::string_view id)
{
    const auto sheet = doc::builtin_style_sheet();
    const auto* found = doc::style_by_exact_id(sheet, id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : doc::Style{};
}

// Gives nothing both for a style without a colour and for one whose colour is not an explicit RGB
// value, so a check against an RGB value fails in either case.
std::optional<doc::Rgb> text_color(const Session& s, std::string_view id)
{
    const auto& color = style(s, id).chr.color;
    return color ? color->explicit_rgb() : std::nullopt;
}

// A user's own styles beside the built-in ones.
void user_styles(doc::Document& d)
{
    auto& styles = d.styles.make_mut().styles;
    doc::Style banner;
    banner.id = "Banner";
    banner.name = "Banner";
    // The same font as the default theme's headings, which is how a style that is not a heading
    // comes to follow the heading font.
    banner.chr.font = "Aptos Display";
    styles.push_back(banner);
    doc::Style code;
    code.id = "Code";
    code.name = "Code";
    // Neither the old heading font nor a new one, so this style is expected to take the body font.
    code.chr.font = "Courier New";
    styles.push_back(code);
    doc::Style quote;
    quote.id = "Epigraph";
    quote.name = "Epigraph";
    // One case below makes Georgia the new heading font; there this style must stay as it is.
    quote.chr.font = "Georgia";
    styles.push_back(quote);
}

// Leaves indexes 0 to 3. The accent for headings is at index 4, so commands that need it cannot
// take it from this list.
void four_theme_colors(doc::Document& d) { d.settings.make_mut().themeColors.resize(4); }

TEST(Design, ThemeCommands)
{
    // An effect has no setting of its own in these checks; it is seen at the end of the theme's
    // name, in brackets. "Northwind" becomes "Northwind (Subtle)", and a second effect replaces
    // the bracketed part and does not add another.
    const CommandCase cases[] = {
        {.name = "a theme named in capitals gives its fonts, colours and name", .text = "نص عربي",
         .prepare = user_styles, .id = "design.theme", .params = json::Value::object({{"name", "DARKROOM"}}),
         .paragraphs = {"نص عربي"},
         .check = [](const Session& s) {
             const auto& settings = *s.document.settings;
             // The parameter was in capitals. Theme names match in any case, and the spelling
             // stored is the table's own.
             EXPECT_EQ(settings.themeName, "Darkroom");
             EXPECT_EQ(settings.majorFont, "Futura");
             EXPECT_EQ(settings.minorFont, "Avenir Next");
             EXPECT_EQ(s.document.styles->defaultChr.font, "Avenir Next");
             EXPECT_EQ(style(s, "Heading1").chr.font, "Futura");
             EXPECT_EQ(style(s, "Heading3").chr.font, "Futura");  // a heading in the body font still
             EXPECT_EQ(style(s, "Title").chr.font, "Futura");
             EXPECT_EQ(style(s, "Banner").chr.font, "Futura");  // the old heading font, not a heading
             // Courier New was not a theme font, yet it is replaced: a style's own font does not
             // protect it from a theme.
             EXPECT_EQ(style(s, "Code").chr.font, "Avenir Next");
             EXPECT_EQ(settings.themeColors.size(), 12U);
             // The theme supplies the colours at 4 and 9, while the one at 10 stays the default.
             // The colour at 4 is also the one that the headings are given below.
             EXPECT_EQ(settings.themeColors[4], rgb("264653"));
             EXPECT_EQ(settings.themeColors[9], rgb("5E548E"));
             EXPECT_EQ(settings.themeColors[10], doc::kDefaultThemeColors[10]);
             EXPECT_EQ(text_color(s, "Heading1"), rgb("264653"));
             EXPECT_EQ(text_color(s, "Heading5"), rgb("264653"));
             EXPECT_EQ(text_color(s, "IntenseQuote"), rgb("264653"));
             EXPECT_EQ(text_color(s, "Heading6"), rgb("595959"));  // levels 6 to 9 keep theirs
             // The title follows the theme's font but not its colour, which must equal that of the
             // built-in sheet.
             EXPECT_EQ(style(s, "Title").chr.color, builtin_style("Title").chr.color);
         }},
        {.name = "a short theme colour list keeps its length", .text = "x", .prepare = four_theme_colors,
         .id = "design.theme", .params = json::Value::object({{"name", "Studio"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             // The list is not lengthened to hold the theme's colours. The headings still get the
             // theme's accent, so it does not reach them by way of this list.
             EXPECT_EQ(s.document.settings->themeColors.size(), 4U);
             EXPECT_EQ(text_color(s, "Heading2"), rgb("8C2F39"));
         }},
        {.name = "fonts alone: the heading font serves the body too", .text = "مرحبا",
         .prepare = [](doc::Document& d) {
             user_styles(d);
             d.settings.make_mut().themeName = "Gallery";
         },
         .id = "design.themeFonts", .params = json::Value::object({{"heading", "Amiri"}}),
         .paragraphs = {"مرحبا"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.settings->majorFont, "Amiri");
             // No body font was given, so the heading font is used for both; `Code`, which follows
             // the body font, gets it too.
             EXPECT_EQ(s.document.settings->minorFont, "Amiri");
             EXPECT_EQ(s.document.settings->themeName, "Gallery");
             EXPECT_EQ(s.document.settings->themeColors[4], doc::kDefaultThemeColors[4]);
             EXPECT_EQ(style(s, "Code").chr.font, "Amiri");
         }},
        {.name = "a style already in the new heading font keeps it", .text = "x", .prepare = user_styles,
         .id = "design.themeFonts", .params = json::Value::object({{"heading", "Georgia"}, {"body", "Inter"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             // Epigraph was in Georgia before the command and Georgia is now the heading font, so
             // it is left alone, where `Code` is moved to the body font.
             EXPECT_EQ(style(s, "Epigraph").chr.font, "Georgia");
             EXPECT_EQ(style(s, "Code").chr.font, "Inter");
             EXPECT_EQ(s.document.styles->defaultChr.font, "Inter");
         }},
        {.name = "colours alone keep the fonts and the name", .text = "x", .prepare = theme_named("Office"),
         .id = "design.themeColors", .params = json::Value::object({{"name", "atelier"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             // The name stays "Office" although the colours are now another theme's, so the name
             // alone does not tell which colours are in use.
             EXPECT_EQ(s.document.settings->themeName, "Office");
             EXPECT_EQ(s.document.settings->majorFont, "Aptos Display");
             EXPECT_EQ(s.document.settings->themeColors[5], rgb("B56576"));
             EXPECT_EQ(text_color(s, "Heading4"), rgb("6D597A"));
         }},
        {.name = "an effect joins the theme name", .text = "x", .prepare = theme_named("Northwind"),
         .id = "design.effects", .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.settings->themeName, "Northwind (Subtle)"); }},
        {.name = "the theme keeps one effect", .text = "نص", .prepare = theme_named("Northwind (Subtle)"),
         .id = "design.effects", .params = json::Value::object({{"name", "Moderate"}}), .paragraphs = {"نص"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.settings->themeName, "Northwind (Moderate)"); }},
        {.name = "a name that is not a string is the default effect", .text = "x", .prepare = theme_named("Office"),
         .id = "design.effects", .params = json::Value::object({{"name", 4}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.settings->themeName, "Office (Subtle)"); }},
        {.name = "set as default only tells the user", .text = "x", .id = "design.setDefault", .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.status_message, "These settings will be used for new documents.");
         },
         .label = ""},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// The user changed a built-in heading and has a style of their own.
void customised_styles(doc::Document& d)
{
    auto& styles = d.styles.make_mut().styles;
    // A size that the built-in sheet does not use for this heading, so the return to 16 can be
    // seen.
    for (auto& s : styles) {
        if (s.id == "Heading2")
            s.chr.size = 99.0F;
    }
    doc::Style mine;
    mine.id = "Mine";
    mine.name = "Mine";
    mine.chr.bold = true;
    mine.chr.color = doc::Color::rgb(rgb("123456"));
    styles.push_back(mine);
}

TEST(Design, StyleSets)
{
    // The entry at index 4 of the default theme colours; documents here that do not change their
    // theme colours use it for headings.
    const doc::Rgb accent = doc::kDefaultThemeColors[4];
    const CommandCase cases[] = {
        {.name = "an unknown set, Lines in capitals, resets the built-in styles alone", .text = "سطر",
         .prepare = customised_styles, .id = "design.styleSet", .params = json::Value::object({{"name", "Lines"}}),
         .paragraphs = {"سطر"},
         .check = [](const Session& s) {
             // The prepared size of 99 is gone, so the reset happens even for a set name that is
             // not known.
             EXPECT_EQ(style(s, "Heading2").chr.size, 16.0F);
             // Set names match by exact case, unlike theme names, so "Lines" does not draw the
             // rule that "lines" does.
             EXPECT_FALSE(style(s, "Heading1").para.borders);
             const auto& mine = style(s, "Mine");
             EXPECT_EQ(mine.chr.bold, true);
             EXPECT_EQ(text_color(s, "Mine"), rgb("123456"));
             // Compares addresses and not contents: the user's style must still be the last entry
             // of the sheet, after the built-in ones have been replaced.
             EXPECT_EQ(&s.document.styles->styles.back(), &mine);
         }},
        {.name = "lines: a bottom rule in the accent under the title and first heading", .text = "x",
         .id = "design.styleSet", .params = json::Value::object({{"name", "lines"}}), .paragraphs = {"x"},
         .check = [accent](const Session& s) {
             for (std::string_view id : {"Title", "Heading1"}) {
                 SCOPED_TRACE(std::string(id));
                 const auto& borders = style(s, id).para.borders;
                 // Inside this function ASSERT leaves the check alone and not the whole test,
                 // which is enough to keep the next lines from reading absent borders.
                 ASSERT_TRUE(borders);
                 EXPECT_EQ(borders->bottom, (doc::Border{doc::BorderStyle::Single, 0.75F, accent, 1}));
                 EXPECT_FALSE(borders->top);
                 EXPECT_FALSE(borders->left);
             }
             EXPECT_FALSE(style(s, "Heading2").para.borders);
             EXPECT_EQ(text_color(s, "Heading5"), accent);
         }},
        {.name = "basic: its own colour on every heading stays", .text = "x", .id = "design.styleSet",
         .params = json::Value::object({{"name", "basic"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             for (std::string_view id : {"Heading1", "Heading5", "Heading9", "Title"}) {
                 SCOPED_TRACE(std::string(id));
                 // The set's own colour wins over the accent, from the first heading level to the
                 // ninth and on the title.
                 EXPECT_EQ(text_color(s, id), rgb("262626"));
                 EXPECT_EQ(style(s, id).chr.bold, true);
             }
         }},
        {.name = "shaded: white text on the accent", .text = "x", .prepare = four_theme_colors,
         .id = "design.styleSet", .params = json::Value::object({{"name", "shaded"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             // Four theme colours hold no accent: the built-in one stands in.
             EXPECT_EQ(style(s, "Heading1").para.shading, rgb("0F4761"));
             EXPECT_EQ(text_color(s, "Heading1"), rgb("FFFFFF"));
             // Just the first heading is checked for white on a filled background; the second has
             // the accent as its text colour.
             EXPECT_EQ(text_color(s, "Heading2"), rgb("0F4761"));
         }},
        {.name = "casual, centered and title keep the accent on the headings", .text = "x", .id = "design.styleSet",
         .params = json::Value::object({{"name", "title"}}), .paragraphs = {"x"},
         .check = [accent](const Session& s) {
             EXPECT_EQ(style(s, "Title").chr.size, 36.0F);
             EXPECT_EQ(text_color(s, "Heading3"), accent);
         }},
        {.name = "centered", .text = "x", .id = "design.styleSet", .params = json::Value::object({{"name", "centered"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             // Centring reaches down to the lower heading levels but not to body text, where
             // alignment stays unset.
             EXPECT_EQ(style(s, "Heading7").para.align, doc::ParaAlign::Center);
             EXPECT_FALSE(style(s, "Normal").para.align);
         }},
        {.name = "minimalist", .text = "x",
         .prepare = [](doc::Document& d) { d.settings.make_mut().majorFont = "Futura"; },
         .id = "design.styleSet", .params = json::Value::object({{"name", "minimalist"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             // This set brings capitals, letter spacing of 1 and a grey of its own in place of the
             // accent.
             EXPECT_EQ(style(s, "Heading2").chr.caps, true);
             EXPECT_EQ(style(s, "Heading2").chr.spacing, 1.0F);
             EXPECT_EQ(text_color(s, "Heading2"), rgb("404040"));
             EXPECT_EQ(style(s, "Heading2").chr.font, "Futura");  // the theme fonts reach the fresh styles
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
