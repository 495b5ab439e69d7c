#include "layout/page_driver.h"

#include "page_driver_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

TEST(PageDriver, PageBreaksAndPageFieldsInFooters)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    document.lastSection.footers.primary = add_part(document, doc::PartKind::Footer, field_para("PAGE"));
    add(document, para({1, 12, 0, 0, true, "one\f"}));
    add(document, para({1, 12, 0, 0, true, "two\f"}));
    add(document, para({1, 12, 0, 0, true, "three"}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 3U);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(layout.pages[p].number, p + 1);
        EXPECT_EQ(field_texts(layout.pages[p].footer), std::to_string(p + 1));
    }
}

// Each format the page-number command offers, on three pages.
TEST(PageDriver, PageFieldsInEachPageNumberFormat)
{
    REQUIRE_FACE();
    struct Case {
        doc::NumFormat format;
        std::array<std::string_view, 3> shown;
    };
    const Case cases[] = {
        {doc::NumFormat::Decimal, {"1", "2", "3"}},
        {doc::NumFormat::LowerRoman, {"i", "ii", "iii"}},
        {doc::NumFormat::UpperRoman, {"I", "II", "III"}},
        {doc::NumFormat::LowerLetter, {"a", "b", "c"}},
        {doc::NumFormat::UpperLetter, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        doc::Document document = letter();
        document.lastSection.footers.primary = add_part(document, doc::PartKind::Footer, field_para("PAGE"));
        document.lastSection.pageNumFormat = c.format;
        add(document, para({1, 12, 0, 0, true, "one\f"}));
        add(document, para({1, 12, 0, 0, true, "two\f"}));
        add(document, para({1, 12, 0, 0, true, "three"}));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 3U);
        for (std::size_t p = 0; p < 3; ++p)
            EXPECT_EQ(field_texts(layout.pages[p].footer), c.shown[p]) << "page " << p;
    }
}

// The second section restarts at 2 in lower-case roman numerals: its pages show "ii" and "iii" in
// the footer both sections share and in the body, though a page of the first section showed "2".
TEST(PageDriver, PageFieldsFollowTheSectionsNumbering)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    const std::uint32_t footer = add_part(document, doc::PartKind::Footer, field_para("PAGE"));
    document.lastSection.footers.primary = footer;
    add(document, para({1, 12, 0, 0, true, "one\f"}));
    doc::Paragraph end_of_first = para({1, 12, 0, 0, true, "two"});
    end_of_first.edit().section() = document.lastSection;
    add(document, std::move(end_of_first));
    document.lastSection.start = doc::SectionStart::NextPage;
    document.lastSection.pageNumStart = 2;
    document.lastSection.pageNumSet = true;
    document.lastSection.pageNumFormat = doc::NumFormat::LowerRoman;
    doc::Paragraph numbered = para({1, 12, 0, 0, true, "\f"});
    ASSERT_TRUE(doc::insert_object_in_paragraph(numbered, 0, field("PAGE", "0"), text_props()));
    add(document, std::move(numbered));
    add(document, field_para("PAGE \\* Arabic"));

    LayoutContext context;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first layout" : "from the cache");
        const DocLayout layout = lay_out(document, context);
        ASSERT_EQ(layout.pages.size(), 4U);
        const std::string footers[] = {"1", "2", "ii", "iii"};
        const std::string bodies[] = {"", "", "ii", "3"};
        for (std::size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(field_texts(layout.pages[p].footer), footers[p]) << "page " << p;
            EXPECT_EQ(field_texts(layout.pages[p].body), bodies[p]) << "page " << p;
        }
    }
}

TEST(PageDriver, PageFieldOfAParagraphOverThreePages)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    // 120 lines: pages of 54, 54 and 12; a PAGE field opens lines 1, 60 and 115.
    doc::Paragraph paragraph = para({120});
    std::vector<std::size_t> offsets;
    for (const int line : {115, 60, 1}) {
        const std::string needle = "line " + std::to_string(line) + (line == 1 ? "\n" : "\n");
        const auto at = paragraph.text().find("line " + std::to_string(line) + "\n");
        ASSERT_NE(at, std::string::npos) << needle;
        ASSERT_TRUE(doc::insert_object_in_paragraph(paragraph, at, field("PAGE", "0"), text_props()));
    }
    add(document, std::move(paragraph));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 3U);
    std::string shown;
    for (std::size_t p = 0; p < 3; ++p) {
        const auto body = runs(layout.pages[p].body);
        ASSERT_EQ(body.size(), 1U);
        const auto& layout_para = *body[0]->para;
        for (std::size_t l = body[0]->first_line; l < body[0]->end_line; ++l) {
            for (const auto& unit : layout_para.text_units) {
                if (unit.first_cluster >= layout_para.lines[l].first_cluster &&
                    unit.first_cluster < layout_para.lines[l].end_cluster)
                    shown += unit.text;
            }
        }
    }
    EXPECT_EQ(shown, "123");
}

TEST(PageDriver, PageCountFieldRelaysOut)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    for (int p = 0; p < 3; ++p) {
        doc::Paragraph paragraph = field_para("NUMPAGES");
        if (p < 2) {
            auto e = paragraph.edit();
            e.props().pageBreakBefore = false;
        }
        add(document, std::move(paragraph));
        if (p < 2)
            add(document, para({1, 12, 0, 0, true, "\f"}));
    }
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 3U);
    for (const auto& page : layout.pages)
        EXPECT_EQ(field_texts(page.body), "3");
}

}
}
