/*
 * Checks two decisions taken before any page is filled: which paragraphs take no height, and what
 * page a section gets in each view. Both tests change one set of options or one document step by
 * step, so each check builds on the values left by the steps before it.
 */
#include "layout/run_preparation.h"

#include "doc/construct.h"
#include "layout/para/para_layout.h"

#include "run_preparation_fixtures.h"

#include <gtest/gtest.h>

#include <optional>

namespace calvera::layout {
namespace {

using namespace run_preparation_fixtures;

using doc::NoteKind;

TEST(ZeroHeightParagraphs, SectionBreaksAndHiddenMarks)
{
    doc::Document document = doc::new_document();
    doc::SectionProps next_page;
    // Paragraph 0 ends the first section, so the start that matters to it is that of the section
    // after it, here the last one.
    document.lastSection.start = doc::SectionStart::Continuous;
    doc::Paragraph hidden_mark = doc::paragraph_from_text("", {});
    hidden_mark.edit().mark().hidden = true;
    document.body = {
        block(ending_section(doc::paragraph_from_text("", {}), next_page)),  // before a continuous section
        block(hidden_mark),
        block(doc::paragraph_from_text("body", {})),
    };
    LayoutOptions options;
    EXPECT_EQ(zero_height_paragraphs(document, doc::section_list(document), options),
              (std::vector<std::uint64_t>{0, 1}));
    // Showing marks gives the hidden mark its height back, while the empty section break still has
    // none.
    options.show_marks = 1;
    EXPECT_EQ(zero_height_paragraphs(document, doc::section_list(document), options),
              (std::vector<std::uint64_t>{0}));
    // Marks are still shown, so only the break paragraph is in question: before a section that
    // starts a new page it keeps its height.
    document.lastSection.start = doc::SectionStart::NextPage;
    EXPECT_TRUE(zero_height_paragraphs(document, doc::section_list(document), options).empty());
}

TEST(ScreenPage, ByView)
{
    doc::SectionProps first;
    first.marginBottom = 50;
    first.gutter = 10;
    first.columns.count = 2;
    first.lineNumbers = doc::LineNumbers{};
    LayoutOptions options;
    // Both sizes are unusable on purpose: read mode cuts the width to 20000 and puts 500 in place
    // of the NaN height.
    options.page_width = 1e9F;
    options.page_height = std::numeric_limits<float>::quiet_NaN();

    options.view_mode = ViewMode::ReadMode;
    doc::SectionProps read = screen_page(first, options);
    EXPECT_EQ(read.pageW, 20000);
    EXPECT_EQ(read.pageH, 500);
    EXPECT_EQ(read.marginBottom, 18);
    EXPECT_EQ(read.gutter, 0);
    EXPECT_FALSE(read.lineNumbers);
    EXPECT_EQ(read.columns.count, 1u);

    options.view_mode = ViewMode::Outline;
    // A width below the minimum is raised to 144. The height is still NaN, and the outline expects
    // 792 for it.
    options.page_width = 100;
    doc::SectionProps outline = screen_page(first, options);
    EXPECT_EQ(outline.pageW, 144);
    EXPECT_EQ(outline.pageH, 792);
    // Unlike read mode, the outline keeps the section's own bottom margin and line numbers.
    EXPECT_EQ(outline.marginBottom, 50);
    EXPECT_EQ(outline.marginLeft, 18);
    EXPECT_TRUE(outline.lineNumbers);

    options.view_mode = ViewMode::PlainView;
    options.page_width = 600;
    // The margin is limited so that 72 of the width remains between the two sides: 600 - 2 * 264 =
    // 72.
    options.plain_margin = 400;
    EXPECT_EQ(screen_page(first, options).marginLeft, 264);  // (600 - 72) / 2
    options.plain_margin = 30;
    EXPECT_EQ(screen_page(first, options).marginRight, 30);
    // A negative margin is not clamped to zero but gives 18.
    options.plain_margin = -5;
    EXPECT_EQ(screen_page(first, options).marginRight, 18);

    options.view_mode = ViewMode::PrintLayout;
    // Print layout takes the section as it stands, with its gutter, columns and line numbers.
    EXPECT_EQ(reference_section({{0, first}}, options), first);
}

}
}
