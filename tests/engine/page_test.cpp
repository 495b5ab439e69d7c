/*
 * Runs the page layout commands through one table of cases, each giving a text, an optional
 * preparation, a selection, a command id with parameters, and a check on the resulting session.
 * The shared runner executes each case, and the checks look at the section properties or, for
 * mirroring and odd and even headers, at the document settings. Results depend on which sections
 * the selection touches, so several cases use two sections and look at both.
 */
#include "engine/cmd/page/page.h"

#include "page_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace page_fixtures;

TEST(Page, Commands)
{
    // Designated initializers must follow the order in which the fields are declared, and a field
    // left out keeps its default. A new case should name only what it changes.
    const CommandCase cases[] = {
        {.name = "a margin preset on the caret section", .text = "one", .id = "layout.margins",
         .params = json::Value::object({{"preset", "moderate"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.lastSection.marginLeft, 54.0F);
             EXPECT_EQ(s.document.lastSection.marginTop, 72.0F);
             EXPECT_FALSE(s.document.settings->mirrorMargins);
         }},
        {.name = "negative margins become 0 and the mirrored preset mirrors", .text = "one", .id = "layout.margins",
         .params = json::Value::object({{"top", -5}, {"gutter", -1}, {"mirror", true}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Given values are floored at 0, so -5 and -1 both end there. The left margin was not
             // given and keeps its 72.
             EXPECT_EQ(s.document.lastSection.marginTop, 0.0F);
             EXPECT_EQ(s.document.lastSection.gutter, 0.0F);
             EXPECT_EQ(s.document.lastSection.marginLeft, 72.0F);
             EXPECT_TRUE(s.document.settings->mirrorMargins);
         }},
        {.name = "a selection over two sections changes both", .text = "أول\nثان", .prepare = two_sections,
         .selection = {0, 0, 1, 2}, .id = "layout.margins", .params = json::Value::object({{"preset", "narrow"}}),
         .paragraphs = {"أول", "ثان"},
         .check = [](const Session& s) {
             // The selection starts in one section and ends in the other, so the preset has to
             // reach the section held by the first paragraph as well as the last section.
             EXPECT_EQ(first_section(s).marginRight, 36.0F);
             EXPECT_EQ(s.document.lastSection.marginRight, 36.0F);
         }},
        {.name = "landscape turns the page and its margins", .text = "one",
         .prepare = [](doc::Document& d) { d.lastSection.marginTop = 10; },
         .id = "layout.orientation", .params = json::Value::object({{"value", "landscape"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The sides swap from 612 by 792 to 792 by 612, and the margins turn with the page:
             // the 10 set at the top ends up on the right.
             const auto& section = s.document.lastSection;
             EXPECT_TRUE(section.landscape);
             EXPECT_EQ(section.pageW, 792.0F);
             EXPECT_EQ(section.pageH, 612.0F);
             EXPECT_EQ(section.marginRight, 10.0F);
         }},
        {.name = "orientation without a value toggles, only where it differs", .text = "one\ntwo",
         .prepare = two_sections, .selection = {0, 0, 1, 0}, .id = "layout.orientation", .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // The caret's portrait section decides; the first section is landscape already.
             EXPECT_TRUE(first_section(s).landscape);
             // The width is still 792; turning this section a second time would have swapped its
             // sides back.
             EXPECT_EQ(first_section(s).pageW, 792.0F);
             EXPECT_TRUE(s.document.lastSection.landscape);
             EXPECT_EQ(s.document.lastSection.pageW, 792.0F);
         }},
        {.name = "a4 by name keeps a landscape section landscape", .text = "one\ntwo", .prepare = two_sections,
         .id = "layout.size", .params = json::Value::object({{"name", "a4"}}), .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // The longer A4 side becomes the width here because the section was already
             // landscape. Setting a size by name replaces the dimensions but not the orientation.
             EXPECT_EQ(first_section(s).pageW, 841.89F);
             EXPECT_EQ(first_section(s).pageH, 595.28F);
         }},
        {.name = "sizes are clamped", .text = "one", .id = "layout.size",
         .params = json::Value::object({{"width", 5000}, {"height", 700}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The width of 5000 is first cut to 1584. The section is portrait, so the shorter
             // side, 700, is then stored as the width and 1584 as the height.
             EXPECT_EQ(s.document.lastSection.pageW, 700.0F);
             EXPECT_EQ(s.document.lastSection.pageH, 1584.0F);
         }},
        {.name = "vertical alignment", .text = "one", .id = "layout.verticalAlign",
         .params = json::Value::object({{"value", "justified"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.lastSection.valign, doc::PageVAlign::Justify); }},
        {.name = "a right-to-left section", .text = "سطر", .id = "layout.sectionRtl", .paragraphs = {"سطر"},
         .check = [](const Session& s) {
             // Setting a section's direction also marks the session's direction as fixed, just as
             // the whole-document command does.
             EXPECT_TRUE(s.document.lastSection.rtl);
             EXPECT_TRUE(s.direction_fixed);
         }},
        {.name = "different first page toggles", .text = "one", .id = "layout.differentFirstPage",
         .paragraphs = {"one"}, .check = [](const Session& s) { EXPECT_TRUE(s.document.lastSection.titlePage); }},
        {.name = "different odd and even pages", .text = "one", .id = "layout.differentOddEven",
         .params = json::Value::object({{"value", true}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_TRUE(s.document.settings->evenOddHeaders); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
