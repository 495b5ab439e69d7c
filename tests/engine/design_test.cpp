#include "engine/cmd/design.h"

#include "command_cases.h"
#include "doc/document.h"
#include "doc/props/prop_values.h"
#include "doc/construct.h"
#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet.h"
#include "docx/read_docx.h"
#include "docx/write_docx.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

doc::Rgb rgb(std::string_view hex) { return *doc::parse_color(hex); }

auto theme_named(std::string name)
{
    return [name](doc::Document& d) { d.settings.make_mut().themeName = name; };
}

const doc::Style& style(const Session& s, std::string_view id)
{
    static const doc::Style kNone;
    const auto* found = doc::style_by_exact_id(*s.document.styles, id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : kNone;
}

doc::Style builtin_style(std::string_view id)
{
    const auto sheet = doc::builtin_style_sheet();
    const auto* found = doc::style_by_exact_id(sheet, id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : doc::Style{};
}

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
    banner.chr.font = "Aptos Display";
    styles.push_back(banner);
    doc::Style code;
    code.id = "Code";
    code.name = "Code";
    code.chr.font = "Courier New";
    styles.push_back(code);
    doc::Style quote;
    quote.id = "Epigraph";
    quote.name = "Epigraph";
    quote.chr.font = "Georgia";
    styles.push_back(quote);
}

void four_theme_colors(doc::Document& d) { d.settings.make_mut().themeColors.resize(4); }

// Paragraph 0 ends a first section of its own.
void two_sections(doc::Document& d) { doc::make_block_mut(d.body[0]).paragraph()->edit().section() = doc::SectionProps{}; }

const doc::SectionProps& first_section(const Session& s) { return *testing::body_paragraph(s, 0).section(); }

doc::Borders box(float width, doc::BorderStyle style = doc::BorderStyle::Single)
{
    doc::Borders out;
    out.top = out.left = out.bottom = out.right = doc::Border{style, width, std::nullopt, 24};
    return out;
}

json::Value borders_width(json::Value width) { return json::Value::object({{"width", std::move(width)}}); }

TEST(Design, ThemeCommands)
{
    const CommandCase cases[] = {
        {.name = "a theme named in capitals gives its fonts, colours and name", .text = "نص عربي",
         .prepare = user_styles, .id = "design.theme", .params = json::Value::object({{"name", "DARKROOM"}}),
         .paragraphs = {"نص عربي"},
         .check = [](const Session& s) {
             const auto& settings = *s.document.settings;
             EXPECT_EQ(settings.themeName, "Darkroom");
             EXPECT_EQ(settings.majorFont, "Futura");
             EXPECT_EQ(settings.minorFont, "Avenir Next");
             EXPECT_EQ(s.document.styles->defaultChr.font, "Avenir Next");
             EXPECT_EQ(style(s, "Heading1").chr.font, "Futura");
             EXPECT_EQ(style(s, "Heading3").chr.font, "Futura");  // a heading in the body font still
             EXPECT_EQ(style(s, "Title").chr.font, "Futura");
             EXPECT_EQ(style(s, "Banner").chr.font, "Futura");  // the old heading font, not a heading
             EXPECT_EQ(style(s, "Code").chr.font, "Avenir Next");
             EXPECT_EQ(settings.themeColors.size(), 12U);
             EXPECT_EQ(settings.themeColors[4], rgb("264653"));
             EXPECT_EQ(settings.themeColors[9], rgb("5E548E"));
             EXPECT_EQ(settings.themeColors[10], doc::kDefaultThemeColors[10]);
             EXPECT_EQ(text_color(s, "Heading1"), rgb("264653"));
             EXPECT_EQ(text_color(s, "Heading5"), rgb("264653"));
             EXPECT_EQ(text_color(s, "IntenseQuote"), rgb("264653"));
             EXPECT_EQ(text_color(s, "Heading6"), rgb("595959"));  // levels 6 to 9 keep theirs
             EXPECT_EQ(style(s, "Title").chr.color, builtin_style("Title").chr.color);
         }},
        {.name = "a short theme colour list keeps its length", .text = "x", .prepare = four_theme_colors,
         .id = "design.theme", .params = json::Value::object({{"name", "Studio"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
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
             EXPECT_EQ(s.document.settings->minorFont, "Amiri");
             EXPECT_EQ(s.document.settings->themeName, "Gallery");
             EXPECT_EQ(s.document.settings->themeColors[4], doc::kDefaultThemeColors[4]);
             EXPECT_EQ(style(s, "Code").chr.font, "Amiri");
         }},
        {.name = "a style already in the new heading font keeps it", .text = "x", .prepare = user_styles,
         .id = "design.themeFonts", .params = json::Value::object({{"heading", "Georgia"}, {"body", "Inter"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Epigraph").chr.font, "Georgia");
             EXPECT_EQ(style(s, "Code").chr.font, "Inter");
             EXPECT_EQ(s.document.styles->defaultChr.font, "Inter");
         }},
        {.name = "colours alone keep the fonts and the name", .text = "x", .prepare = theme_named("Office"),
         .id = "design.themeColors", .params = json::Value::object({{"name", "atelier"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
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
    const doc::Rgb accent = doc::kDefaultThemeColors[4];
    const CommandCase cases[] = {
        {.name = "an unknown set, Lines in capitals, resets the built-in styles alone", .text = "سطر",
         .prepare = customised_styles, .id = "design.styleSet", .params = json::Value::object({{"name", "Lines"}}),
         .paragraphs = {"سطر"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Heading2").chr.size, 16.0F);
             EXPECT_FALSE(style(s, "Heading1").para.borders);
             const auto& mine = style(s, "Mine");
             EXPECT_EQ(mine.chr.bold, true);
             EXPECT_EQ(text_color(s, "Mine"), rgb("123456"));
             EXPECT_EQ(&s.document.styles->styles.back(), &mine);
         }},
        {.name = "lines: a bottom rule in the accent under the title and first heading", .text = "x",
         .id = "design.styleSet", .params = json::Value::object({{"name", "lines"}}), .paragraphs = {"x"},
         .check = [accent](const Session& s) {
             for (std::string_view id : {"Title", "Heading1"}) {
                 SCOPED_TRACE(std::string(id));
                 const auto& borders = style(s, id).para.borders;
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
             EXPECT_EQ(style(s, "Heading7").para.align, doc::ParaAlign::Center);
             EXPECT_FALSE(style(s, "Normal").para.align);
         }},
        {.name = "minimalist", .text = "x",
         .prepare = [](doc::Document& d) { d.settings.make_mut().majorFont = "Futura"; },
         .id = "design.styleSet", .params = json::Value::object({{"name", "minimalist"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Heading2").chr.caps, true);
             EXPECT_EQ(style(s, "Heading2").chr.spacing, 1.0F);
             EXPECT_EQ(text_color(s, "Heading2"), rgb("404040"));
             EXPECT_EQ(style(s, "Heading2").chr.font, "Futura");  // the theme fonts reach the fresh styles
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Design, ParagraphSpacing)
{
    struct Case {
        json::Value value;
        float line;
        float after;
    };
    const Case cases[] = {
        {"double", 2.0F, 8}, {"Double", 1.15F, 8}, {"none", 1.0F, 0}, {"open", 1.15F, 10}, {"anything", 1.15F, 8},
    };
    for (const auto& c : cases) {
        const CommandCase command{
            .name = c.value.to_compact(), .text = "فقرة\ntwo",
            .prepare = [](doc::Document& d) { d.styles.make_mut().defaultPara.spaceBefore = 12.0F; },
            .id = "design.paragraphSpacing", .params = json::Value::object({{"value", c.value}}),
            .paragraphs = {"فقرة", "two"},
            .check = [&c](const Session& s) {
                const auto& defaults = s.document.styles->defaultPara;
                EXPECT_EQ(defaults.spaceBefore, 0.0F);
                EXPECT_EQ(defaults.spaceAfter, c.after);
                EXPECT_EQ(defaults.lineSpacing, (doc::LineSpacing{doc::LineRule::Multiple, c.line}));
            }};
        testing::run_command_case(command);
    }
}

TEST(Design, PageBackground)
{
    const std::string long_text(300, 'w');
    const CommandCase cases[] = {
        {.name = "a new watermark takes the defaults", .text = "x", .id = "design.watermark", .paragraphs = {"x"},
         .check = [](const Session& s) {
             ASSERT_TRUE(s.document.settings->watermark);
             EXPECT_EQ(*s.document.settings->watermark, doc::Watermark{});
             EXPECT_EQ(s.document.settings->watermark->text, "DRAFT");
             EXPECT_TRUE(s.document.settings->watermark->diagonal);
         }},
        {.name = "an Arabic watermark is cut to 200 characters", .text = "x",
         .prepare = [](doc::Document& d) {
             doc::Watermark mark;
             mark.font = "Amiri";
             mark.semitransparent = false;
             d.settings.make_mut().watermark = mark;
         },
         .id = "design.watermark",
         .params = json::Value::object({{"text", [] { std::string t; for (int i = 0; i < 300; ++i) t += "س"; return t; }()},
                                        {"diagonal", false}, {"color", " #112233"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             const auto& mark = *s.document.settings->watermark;
             std::string expected;
             for (int i = 0; i < 200; ++i)
                 expected += "س";
             EXPECT_EQ(mark.text, expected);
             EXPECT_FALSE(mark.diagonal);
             EXPECT_EQ(mark.color, rgb("112233"));
             EXPECT_EQ(mark.font, "Amiri");
             EXPECT_FALSE(mark.semitransparent);
         }},
        {.name = "an unreadable colour and values of other types change nothing of the mark", .text = "x",
         .id = "design.watermark",
         .params = json::Value::object({{"text", long_text}, {"diagonal", "no"}, {"color", "green"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             const auto& mark = *s.document.settings->watermark;
             EXPECT_EQ(mark.text, std::string(200, 'w'));
             EXPECT_TRUE(mark.diagonal);
             EXPECT_EQ(mark.color, (doc::Rgb{0xC0, 0xC0, 0xC0}));
         }},
        {.name = "remove", .text = "x",
         .prepare = [](doc::Document& d) { d.settings.make_mut().watermark = doc::Watermark{}; },
         .id = "design.watermark", .params = json::Value::object({{"remove", true}, {"text", "kept?"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_FALSE(s.document.settings->watermark); }},
        {.name = "a page colour with a number sign", .text = "x",
         .prepare = [](doc::Document& d) { d.settings.make_mut().pagePicture = doc::PagePicture{"m", "tile", ""}; },
         .id = "design.pageColor", .params = json::Value::object({{"color", "#00ff7F"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.settings->pageColor, rgb("00FF7F"));
             EXPECT_FALSE(s.document.settings->pagePicture);
         }},
        {.name = "a colour name removes the page colour", .text = "x",
         .prepare = [](doc::Document& d) { d.settings.make_mut().pageColor = rgb("FFEEDD"); },
         .id = "design.pageColor", .params = json::Value::object({{"color", "green"}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_FALSE(s.document.settings->pageColor); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Design, PageBorders)
{
    const auto all_sections_boxed = [](doc::Document& d) {
        two_sections(d);
        doc::make_block_mut(d.body[0]).paragraph()->edit().section()->pageBorders = box(3);
        d.lastSection.pageBorders = box(3);
    };
    const CommandCase cases[] = {
        {.name = "no parameters: a single point box on the caret's section", .text = "أول\nثان",
         .prepare = two_sections, .selection = caret_at(1, 2), .id = "design.pageBorders",
         .paragraphs = {"أول", "ثان"},
         .check = [](const Session& s) {
             ASSERT_TRUE(s.document.lastSection.pageBorders);
             EXPECT_EQ(*s.document.lastSection.pageBorders, box(1));
             EXPECT_EQ(s.document.lastSection.pgOffsetFrom, doc::PageBorderOffset::Page);
             EXPECT_FALSE(first_section(s).pageBorders);
             EXPECT_EQ(first_section(s).pgOffsetFrom, doc::PageBorderOffset::Text);
         }},
        {.name = "too wide is 6 points", .text = "x", .id = "design.pageBorders", .params = borders_width(10),
         .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(*s.document.lastSection.pageBorders, box(6)); }},
        {.name = "0 is the thinnest line", .text = "x", .id = "design.pageBorders", .params = borders_width(0),
         .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(*s.document.lastSection.pageBorders, box(0.25F)); }},
        {.name = "a width as text is the default", .text = "x", .id = "design.pageBorders",
         .params = borders_width("3"), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(*s.document.lastSection.pageBorders, box(1)); }},
        {.name = "style and colour, on every section", .text = "a\nb", .prepare = two_sections,
         .id = "design.pageBorders",
         .params = json::Value::object({{"style", "double"}, {"color", "##a0b0c0"}, {"applyTo", "document"}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             auto expected = box(1, doc::BorderStyle::Double);
             for (auto* side : {&expected.top, &expected.left, &expected.bottom, &expected.right})
                 (*side)->color = rgb("A0B0C0");
             EXPECT_EQ(*first_section(s).pageBorders, expected);
             EXPECT_EQ(*s.document.lastSection.pageBorders, expected);
         }},
        {.name = "none on the whole document", .text = "a\nb", .prepare = all_sections_boxed,
         .id = "design.pageBorders", .params = json::Value::object({{"kind", "none"}, {"applyTo", "document"}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             EXPECT_FALSE(first_section(s).pageBorders);
             EXPECT_FALSE(s.document.lastSection.pageBorders);
         }},
        {.name = "exactly the sides given", .text = "x", .id = "design.pageBorders",
         .params = json::Value::object(
             {{"sides", json::Value::object({{"top", json::Value::object({{"style", "double"}})},
                                             {"between", json::Value::object()}})},
              {"kind", "none"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             const auto& borders = s.document.lastSection.pageBorders;
             ASSERT_TRUE(borders);
             ASSERT_TRUE(borders->top);
             EXPECT_EQ(borders->top->style, doc::BorderStyle::Double);
             EXPECT_EQ(borders->top->space, 24.0F);
             EXPECT_FALSE(borders->bottom);
             EXPECT_FALSE(borders->between);
         }},
        {.name = "sides all null remove the borders", .text = "a\nb", .prepare = all_sections_boxed,
         .selection = caret_at(0, 0), .id = "design.pageBorders",
         .params = json::Value::object({{"sides", json::Value::object({{"top", json::Value()}, {"left", json::Value()}})}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             EXPECT_FALSE(first_section(s).pageBorders);
             EXPECT_TRUE(s.document.lastSection.pageBorders);
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Design, RefusalsChangeNothing)
{
    struct Case {
        std::string_view id;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"design.theme", json::Value::object(), "bad parameters: `name` (string) is required"},
        {"design.theme", json::Value::object({{"name", "Office"}}), "bad parameters: unknown theme `Office`"},
        {"design.themeColors", json::Value::object({{"name", 2}}), "bad parameters: `name` (string) is required"},
        {"design.themeColors", json::Value::object({{"name", "ألوان"}}), "bad parameters: unknown colours `ألوان`"},
        {"design.themeFonts", json::Value::object({{"body", "Inter"}}), "bad parameters: `heading` (string) is required"},
        {"design.styleSet", json::Value::object({{"name", json::Value::array()}}),
         "bad parameters: `name` (string) is required"},
        {"design.paragraphSpacing", json::Value::object({{"value", 2}}), "bad parameters: `value` (string) is required"},
        {"design.pageBorders", json::Value::object({{"applyTo", "page"}}), "bad parameters: unknown `applyTo` `page`"},
        {"design.pageBorders", json::Value::object({{"sides", 5}}), "bad parameters: `sides` is an object"},
    };
    for (const auto& c : cases) {
        auto session = session_new(doc::document_from_plain_text("نص\ntext"));
        testing::expect_refused(session, c.id, c.params, c.message);
    }
}

TEST(Design, ThemeListInTableOrder)
{
    auto session = session_new(doc::new_document());
    const auto names = execute(session, "design.themes", json::Value::object());
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->to_compact(), R"(["Norvel Calvera","Studio","Gallery","Atelier","Darkroom","Sketchbook"])");
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST(Design, WatermarkSavesToDocx)
{
    auto session = session_new(doc::document_from_plain_text("مسودة"));
    ASSERT_TRUE(execute(session, "design.watermark",
                        json::Value::object({{"text", "سري CONFIDENTIAL"}, {"color", "AA3300"}, {"diagonal", false}}))
                    .has_value());
    const auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    const auto read = docx::read_docx(*bytes);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    ASSERT_TRUE(read->settings->watermark);
    const auto& mark = *read->settings->watermark;
    EXPECT_EQ(mark.text, "سري CONFIDENTIAL");
    EXPECT_EQ(mark.color, rgb("AA3300"));
    EXPECT_FALSE(mark.diagonal);
    EXPECT_EQ(mark.font, "Aptos");
}

}
}
