/*
 * Parses short RTF sources and checks the structure that comes out of them: tables and their
 * grids, sections, headers and footers, and the document information. The sources stand inline, so
 * an expectation can be traced back to the control words just above it. The tests look at the
 * parsed flow blocks and the section and header lists beside them; the header test also runs
 * read_rtf to see what reaches the finished document. Lengths go in as twips and come out as
 * points, twenty twips to the point.
 */
#include "formats/rtf/rtf_reader.h"

#include "rtf_reader_fixtures.h"

#include "doc/styles/style_sheet.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_reader_fixtures;

TEST(rtf_reader, tables_take_their_grid_and_merges)
{
    // \cellx gives the right edge of a cell, so edges 2000 and 4000 make two columns of 2000
    // twips, 100 points each. The second row has one cell that ends at 4000: it crosses the edge
    // at 2000 and so spans both columns.
    const auto two = parse("{\\rtf1\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
                           "\\trowd\\cellx4000\\intbl c\\cell\\row}");
    const FlowTable* table = first_table(two);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->widths, (std::vector<float>{100, 100}));
    // The size checks are ASSERTs because the lines after them index into the rows and cells.
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[1].cells.size(), 1u);
    EXPECT_EQ(table->rows[1].cells[0].col_span, 2u);
    // Neither row carries a border control word, which is what makes the table borderless.
    EXPECT_TRUE(table->borderless);

    // \clmrg joins a cell to the one on its left. The first row still has an edge at 1000, so the
    // grid keeps three columns and the joined cell in the second row spans two of them.
    const auto merged = parse("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row"
                              "\\trowd\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl d\\cell e\\cell f\\cell\\row}");
    ASSERT_NE(first_table(merged), nullptr);
    const auto& second = first_table(merged)->rows[1].cells;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].col_span, 2u);

    // The same merged row without a plain row above it. No unmerged cell ends at 1000 now, so that
    // edge leaves the grid: the columns are 0 to 2000 and 2000 to 3000 twips, 100 and 50 points,
    // and the joined cell covers a single column.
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

    // One \cellx but two cells of text: the definitions don't match the content, so no widths are
    // reported, while the table itself is still there.
    const auto mismatch = parse("{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b\\cell\\row}");
    ASSERT_NE(first_table(mismatch), nullptr);
    EXPECT_TRUE(first_table(mismatch)->widths.empty());
}

TEST(rtf_reader, nested_tables_are_read_once)
{
    // The \nonesttables group repeats the inner text for readers that can't nest tables. Taking it
    // as well would give "inner" twice. There is no \itap2 here, so \nestcell just ends a
    // paragraph inside the outer cell.
    const auto parsed = parse("{\\rtf1\\trowd\\cellx4000\\intbl outer\\nestcell inner\\nestcell"
                              "{\\nonesttables inner}\\cell\\row}");
    const FlowTable* table = first_table(parsed);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(flow::blocks_plain_text(table->rows[0].cells[0].blocks), "outer\ninner\n");
}

// A table in a cell, as word processors write it: the inner cells at depth 2 end with \nestcell,
// the inner row's properties and its end stand in a \nesttableprops group, and the outer cell goes on
// at depth 1.
TEST(rtf_reader, nested_tables_stay_tables_inside_their_cell)
{
    // The outer row's \trowd stands both before its cells and again before \row, and the inner
    // row's properties come only after the inner cells. The reader therefore has to hold the inner
    // cells until \nestrow, and must not let the inner \trowd replace the outer grid.
    const auto parsed = parse(
        "{\\rtf1\\trowd\\cellx3000\\cellx6000"
        "\\pard\\intbl\\itap1 before\\par"
        "\\pard\\intbl\\itap2 a\\nestcell b\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
        "\\pard\\intbl\\itap2 c\\nestcell d\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
        "\\pard\\intbl\\itap1 after\\cell second\\cell"
        "\\trowd\\cellx3000\\cellx6000\\row"
        "\\pard plain\\par}");
    const FlowTable* table = first_table(parsed);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 1U);
    ASSERT_EQ(table->rows[0].cells.size(), 2U);
    const auto& outer = table->rows[0].cells[0].blocks;
    // Three blocks in source order: the paragraph before, the inner table, and the paragraph after
    // it.
    ASSERT_EQ(outer.size(), 3U);
    // A span of length one gives the text of a single block without its neighbours.
    EXPECT_EQ(flow::blocks_plain_text(std::span(&outer[0], 1)), "before");
    const FlowTable* inner = outer[1].table();
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->rows.size(), 2U);
    ASSERT_EQ(inner->rows[0].cells.size(), 2U);
    EXPECT_EQ(flow::blocks_plain_text(inner->rows[0].cells[1].blocks), "b");
    EXPECT_EQ(flow::blocks_plain_text(inner->rows[1].cells[0].blocks), "c");
    // Inner edges at 1000 and 2000 twips give 50 points each; the outer edges at 3000 and 6000
    // give the 150 checked below.
    EXPECT_EQ(inner->widths, (std::vector<float>{50, 50}));
    EXPECT_EQ(flow::blocks_plain_text(std::span(&outer[2], 1)), "after");
    EXPECT_EQ(flow::blocks_plain_text(table->rows[0].cells[1].blocks), "second");
    EXPECT_EQ(table->widths, (std::vector<float>{150, 150}));
}

TEST(rtf_reader, sections_and_page_setup)
{
    // 12240 by 15840 twips is 612 by 792 points. With \lndscpsxn the two come out swapped, so the
    // page is wider than it is high.
    const auto landscape = parse("{\\rtf1\\sectd\\pgwsxn12240\\pghsxn15840\\lndscpsxn x}");
    EXPECT_EQ(landscape.last_section.pageW, 792);
    EXPECT_EQ(landscape.last_section.pageH, 612);
    EXPECT_TRUE(landscape.last_section.landscape);
    EXPECT_EQ(parse("{\\rtf1\\margl100 x}").last_section.marginLeft, 5);
    EXPECT_EQ(parse("{\\rtf1\\margl20000 x}").last_section.marginLeft, 72);

    // \sect closes the first section, whose properties then hang on its last paragraph. The second
    // has no \sect after it and is found in last_section. Its \sectd clears the two columns set
    // before, hence a count of 1.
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
    // A later group of the same kind replaces the earlier one, so "first" is gone and three
    // entries remain: default header, first-page header and footer. They belong to the one
    // section, and none of their text enters the body.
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

    // The same kinds of input taken all the way to a document. Header and footer become one part
    // each, and the font that \deff0 points at becomes the default character font.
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
    // One space after \title ends the control word and the others are trimmed. The date comes from
    // \creatim, so the later \revtim must not overwrite it.
    const auto parsed = parse("{\\rtf1{\\info{\\title  Report }{\\author Ann}{\\creatim\\yr2024\\mo3\\dy5\\hr9\\min7}"
                              "{\\revtim\\yr2025\\mo1\\dy1}}x}");
    EXPECT_EQ(parsed.flow.title, "Report");
    EXPECT_EQ(parsed.flow.author, "Ann");
    EXPECT_EQ(parsed.flow.created, "2024-03-05T09:07:00Z");
    EXPECT_EQ(paragraph_texts(parsed), std::vector<std::string>{"x"});
    // A missing month or day counts as 1 and a missing time as midnight. Without a year, as on the
    // next line, there is no date at all.
    EXPECT_EQ(parse("{\\rtf1{\\info{\\creatim\\yr2024}}}").flow.created, "2024-01-01T00:00:00Z");
    EXPECT_EQ(parse("{\\rtf1{\\info{\\creatim\\mo5\\dy2}}}").flow.created, "");
}

}
}
