#include "layout/page_driver.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr std::string_view kFace = "Liberation Serif";

#define REQUIRE_FACE()                                                                                     \
    do {                                                                                                   \
        if (!fonts::family_installed(kFace))                                                               \
            GTEST_SKIP() << "Liberation Serif is not installed";                                           \
    } while (false)

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

struct ParaSpec {
    int lines = 1;
    float line = 12;  // exact line height
    float before = 0;
    float after = 0;
    bool widow = true;
    std::string text;  // instead of numbered lines
};

doc::Paragraph para(const ParaSpec& spec)
{
    std::string text = spec.text;
    if (text.empty()) {
        for (int i = 0; i < spec.lines; ++i) {
            if (i > 0)
                text += '\n';
            text += "line " + std::to_string(i + 1);
        }
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, spec.line};
    e.props().spaceBefore = spec.before;
    e.props().spaceAfter = spec.after;
    e.props().widowControl = spec.widow;
    return paragraph;
}

doc::InlineObject field(std::string_view instruction, std::string_view result)
{
    doc::InlineObject::Field value;
    value.instr = std::string(instruction);
    value.result = std::string(result);
    return doc::InlineObject{value};
}

doc::Paragraph field_para(std::string_view instruction)
{
    doc::Paragraph paragraph = para({});
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, field(instruction, "0"), text_props()));
    return paragraph;
}

void add(doc::Document& document, doc::Paragraph paragraph)
{
    document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
}

std::uint32_t add_part(doc::Document& document, doc::PartKind kind, doc::Paragraph paragraph)
{
    const std::uint32_t id = static_cast<std::uint32_t>(document.parts->size() + 1);
    doc::Part part;
    part.kind = kind;
    part.blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    document.parts.make_mut().insert_or_assign(id, std::move(part));
    return id;
}

// 612 x 792 with 72 margins: 648 pt of body, 54 lines of 12 pt.
doc::Document letter()
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginTop = 72;
    document.lastSection.marginBottom = 72;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.lastSection.gutter = 0;
    document.body.clear();
    return document;
}

DocLayout lay_out(const doc::Document& document, LayoutContext& context)
{
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    return lay_out(document, context);
}

std::vector<const LineRun*> runs(const std::vector<PageItem>& items)
{
    std::vector<const LineRun*> out;
    for (const auto& item : items) {
        if (const auto* run = item.get_if<LineRun>())
            out.push_back(run);
    }
    return out;
}

// The text every field of the runs' paragraphs shows, in order.
std::string field_texts(const std::vector<PageItem>& items)
{
    std::string out;
    for (const auto* run : runs(items)) {
        for (const auto& unit : run->para->text_units)
            out += unit.text;
    }
    return out;
}

TEST(PageDriver, EmptyBodyGivesOnePage)
{
    const DocLayout layout = lay_out(letter());
    ASSERT_EQ(layout.pages.size(), 1U);
    EXPECT_FLOAT_EQ(layout.pages[0].body_rect.y, 72);
    EXPECT_EQ(layout.pages[0].number, 1U);
}

TEST(PageDriver, HeaderBandPushesTheBody)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    const auto header = add_part(document, doc::PartKind::Header, para({1, 100}));
    document.lastSection.headers.primary = header;
    document.lastSection.header = 36;
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 1U);
    EXPECT_FLOAT_EQ(layout.pages[0].body_rect.y, 136);
    const auto body = runs(layout.pages[0].body);
    ASSERT_EQ(body.size(), 1U);
    EXPECT_NEAR(body[0]->origin.y, 136, 0.01);
    const auto head = runs(layout.pages[0].header);
    ASSERT_EQ(head.size(), 1U);
    EXPECT_NEAR(head[0]->origin.y, 36, 0.01);
    EXPECT_EQ(layout.pages[0].header_part, header);
}

TEST(PageDriver, SpacingBetweenParagraphs)
{
    REQUIRE_FACE();
    struct Case {
        float after;
        float before;
        bool sum;
        float gap;
    };
    for (const Case c : {Case{10, 6, false, 10}, Case{10, 14, false, 14}, Case{10, 14, true, 24},
                         Case{10, 6, true, 16}}) {
        doc::Document document = letter();
        document.settings.make_mut().sumParagraphSpacing = c.sum;
        add(document, para({1, 12, 0, c.after}));
        add(document, para({1, 12, c.before, 0}));
        const DocLayout layout = lay_out(document);
        const auto body = runs(layout.pages.at(0).body);
        ASSERT_EQ(body.size(), 2U);
        EXPECT_NEAR(body[1]->origin.y - (body[0]->origin.y + 12), c.gap, 0.01)
            << c.after << " then " << c.before << (c.sum ? " summed" : "");
    }
}

TEST(PageDriver, WidowAndOrphanControl)
{
    REQUIRE_FACE();
    struct Case {
        int filler;  // lines before the paragraph of five
        bool widow;
        std::uint64_t first_page_lines;  // of the five
    };
    for (const Case c : {Case{50, true, 3}, Case{50, false, 4}, Case{53, true, 0}, Case{53, false, 1}}) {
        doc::Document document = letter();
        add(document, para({c.filler}));
        add(document, para({5, 12, 0, 0, c.widow}));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 2U);
        const auto first = runs(layout.pages[0].body);
        std::uint64_t on_first = 0;
        if (first.size() == 2)
            on_first = first[1]->end_line - first[1]->first_line;
        EXPECT_EQ(on_first, c.first_page_lines) << c.filler << (c.widow ? " with" : " without") << " widow control";
        const auto second = runs(layout.pages[1].body);
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(second.back()->end_line, 5U);
        EXPECT_NEAR(second.front()->origin.y, 72, 0.01);
    }
}

TEST(PageDriver, LineTallerThanTheBodyIsPlaced)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    add(document, para({2, 1000}));
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 3U);
    for (const auto& page : layout.pages)
        EXPECT_EQ(runs(page.body).size(), 1U);
}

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

TEST(PageDriver, TitlePageWithOnlyADefaultHeader)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    document.lastSection.headers.primary = add_part(document, doc::PartKind::Header, para({}));
    document.lastSection.titlePage = true;
    add(document, para({1, 12, 0, 0, true, "one\f"}));
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 2U);
    EXPECT_TRUE(layout.pages[0].header.empty());
    EXPECT_EQ(layout.pages[0].header_set, HeaderSetKind::First);
    EXPECT_FALSE(layout.pages[1].header.empty());
    EXPECT_EQ(layout.pages[1].header_set, HeaderSetKind::Primary);
}

TEST(PageDriver, MirrorMarginsWithGutter)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    document.settings.make_mut().mirrorMargins = true;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 36;
    document.lastSection.gutter = 18;
    add(document, para({1, 12, 0, 0, true, "one\f"}));
    add(document, para({1, 12, 0, 0, true, "two\f"}));
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 3U);
    const float expected[] = {90, 36, 90};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_FLOAT_EQ(layout.pages[p].body_rect.x, expected[p]);
        EXPECT_NEAR(runs(layout.pages[p].body).at(0)->origin.x, expected[p], 0.01);
    }
}

TEST(PageDriver, PageBordersFromThePageEdge)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    doc::Borders borders;
    borders.top = doc::Border{doc::BorderStyle::Single, 1, std::nullopt, 20};
    document.lastSection.pageBorders = borders;
    document.lastSection.pgOffsetFrom = doc::PageBorderOffset::Page;
    add(document, para({}));
    const DocLayout layout = lay_out(document);
    const auto& page = layout.pages.at(0);
    ASSERT_EQ(page.border_items, 1U);
    const auto* rule = page.body.at(0).get_if<Rule>();
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->from, (Point{24, 20}));
    EXPECT_EQ(rule->to, (Point{588, 20}));
}

TEST(PageDriver, OddPageSectionInsertsABlankPage)
{
    REQUIRE_FACE();
    struct Case {
        int pages_before;
        std::size_t pages;
        std::uint32_t first_number;
    };
    for (const Case c : {Case{3, 5, 5}, Case{4, 5, 5}}) {
        doc::Document document = letter();
        for (int p = 0; p < c.pages_before; ++p) {
            doc::Paragraph paragraph = para({1, 12, 0, 0, true, p + 1 < c.pages_before ? "page\f" : "page"});
            if (p + 1 == c.pages_before) {
                auto e = paragraph.edit();
                e.section() = document.lastSection;
            }
            add(document, std::move(paragraph));
        }
        document.lastSection.start = doc::SectionStart::OddPage;
        add(document, para({}));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), c.pages) << "after " << c.pages_before << " pages";
        EXPECT_EQ(layout.pages.back().number, c.first_number);
        EXPECT_EQ(layout.pages.back().section, 1U);
        if (c.pages_before == 3) {
            EXPECT_TRUE(runs(layout.pages[3].body).empty());
        }
    }
}

TEST(PageDriver, CacheCountersAcrossLayouts)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    for (int i = 0; i < 20; ++i)
        add(document, para({3}));
    add(document, field_para("PAGE"));
    LayoutContext context;
    const DocLayout first = lay_out(document, context);
    const auto hits = context.cache_hits;
    const auto misses = context.cache_misses;
    const DocLayout second = lay_out(document, context);
    EXPECT_EQ(context.cache_misses, misses);
    // Every call of the second run hits: as many as the first run made.
    EXPECT_EQ(context.cache_hits, hits + hits + misses);
    EXPECT_EQ(runs(first.pages[0].body)[0]->para, runs(second.pages[0].body)[0]->para);

    {
        auto& paragraph = *doc::make_block_mut(document.body[5]).paragraph();
        ASSERT_TRUE(doc::insert_text_in_paragraph(paragraph, 0, "more ", text_props()));
    }
    const auto before_edit = context.cache_misses;
    const DocLayout third = lay_out(document, context);
    EXPECT_EQ(context.cache_misses, before_edit + 1);
    EXPECT_EQ(runs(third.pages[0].body)[0]->para, runs(second.pages[0].body)[0]->para);
}

}
}
