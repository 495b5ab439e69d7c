/*
 * Checks the commands for paragraph spacing, watermark and page colour. Each case prepares a small
 * document, runs one command with JSON parameters and reads the result from the document's default
 * paragraph or its settings. Many cases give odd input, to fix what happens then: a default is
 * used, the old value is kept, or the setting is removed.
 */
#include "engine/cmd/styles/design.h"

#include "design_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace design_fixtures;

TEST(Design, ParagraphSpacing)
{
    struct Case {
        // Kept as JSON because it serves twice: as the command's parameter and, printed compactly,
        // as the name of the case.
        json::Value value;
        float line;
        float after;
    };
    // Names match by exact case: "double" gives a line of 2.0, but "Double" is as unknown as
    // "anything", and both get 1.15 with 8 after.
    const Case cases[] = {
        {"double", 2.0F, 8}, {"Double", 1.15F, 8}, {"none", 1.0F, 0}, {"open", 1.15F, 10}, {"anything", 1.15F, 8},
    };
    for (const auto& c : cases) {
        // The check holds a reference to the loop's row, which is sound because the command is run
        // before the loop moves on.
        const CommandCase command{
            .name = c.value.to_compact(), .text = "فقرة\ntwo",
            .prepare = [](doc::Document& d) { d.styles.make_mut().defaultPara.spaceBefore = 12.0F; },
            .id = "design.paragraphSpacing", .params = json::Value::object({{"value", c.value}}),
            .paragraphs = {"فقرة", "two"},
            .check = [&c](const Session& s) {
                const auto& defaults = s.document.styles->defaultPara;
                // The document was prepared with 12 before each paragraph, so zero here shows that
                // the command clears it and does not merely leave it.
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
    // Two rows are easy to misread: `remove` wins over a text given with it, and setting a page
    // colour drops a page picture.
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
             // Font and transparency are set here and not named in the parameters, so they show
             // whether the command edits the existing mark or replaces it.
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
             // The limit counts characters and not bytes. The letter takes two bytes in UTF-8, so
             // the 200 kept are 400 bytes; a cut by bytes would leave 100 letters.
             std::string expected;
             for (int i = 0; i < 200; ++i)
                 expected += "س";
             EXPECT_EQ(mark.text, expected);
             EXPECT_FALSE(mark.diagonal);
             // The parameter was " #112233": a leading space and number sign do not stop a colour
             // from being read.
             EXPECT_EQ(mark.color, rgb("112233"));
             EXPECT_EQ(mark.font, "Amiri");
             EXPECT_FALSE(mark.semitransparent);
         }},
        {.name = "an unreadable colour and values of other types change nothing of the mark", .text = "x",
         .id = "design.watermark",
         .params = json::Value::object({{"text", long_text}, {"diagonal", "no"}, {"color", "green"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             // The 300 letters are still cut to 200, so one bad member does not spoil the others.
             // "no" is not a boolean and "green" is not read as a colour, so both keep the
             // defaults. For `design.pageColor` the same word clears the colour, as the last case
             // shows.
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

}
}
