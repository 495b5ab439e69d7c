#include "flow_builder_fixtures.h"

#include "formats/flow/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_builder_fixtures;

FlowPara list_item(std::string text, ListKind kind, std::uint8_t level)
{
    FlowPara para = text_para(std::move(text));
    para.list = kind;
    para.list_level = level;
    return para;
}

TEST(BlocksToDocument, EmptyFlowGivesOneEmptyParagraphAndTheProperties)
{
    FlowDoc flow;
    flow.title = "T";
    flow.author = "A";
    flow.subject = "S";
    flow.keywords = "K";
    flow.description = "D";
    flow.created = "2024-01-02T03:04";
    doc::SectionProps section;
    section.pageW = 500;
    const auto document = blocks_to_document(flow, section);
    ASSERT_EQ(document.body.size(), 1u);
    EXPECT_EQ(para_at(document, 0).text(), "");
    EXPECT_EQ(document.lastSection.pageW, 500);
    EXPECT_TRUE(document.numbering->abstracts.empty());
    const auto& core = *document.core;
    EXPECT_EQ(core.title, "T");
    EXPECT_EQ(core.creator, "A");
    EXPECT_EQ(core.subject, "S");
    EXPECT_EQ(core.keywords, "K");
    EXPECT_EQ(core.description, "D");
    EXPECT_EQ(core.created, "2024-01-02T03:04");
}

TEST(BlocksToDocument, EveryListRunGetsItsOwnDefinition)
{
    struct Case {
        std::string_view name;
        std::vector<FlowBlock> blocks;
        std::size_t lists;
    };
    Case cases[] = {
        {"bullets then numbers",
         {list_item("a", ListKind::Bullet, 0), list_item("b", ListKind::Ordered, 0)},
         2},
        {"bullets interrupted",
         {list_item("a", ListKind::Bullet, 0), text_para("p"), list_item("b", ListKind::Bullet, 0)},
         2},
        {"nested kinds stay one run",
         {list_item("a", ListKind::Ordered, 0), list_item("b", ListKind::Bullet, 1),
          list_item("c", ListKind::Ordered, 0)},
         1},
        {"a table ends the run",
         {list_item("a", ListKind::Bullet, 0), nested_tables(1, "t"), list_item("b", ListKind::Bullet, 0)},
         2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto document = build(std::move(c.blocks));
        EXPECT_EQ(document.numbering->abstracts.size(), c.lists);
        EXPECT_EQ(document.numbering->nums.size(), c.lists);
    }
}

TEST(BlocksToDocument, ListLevelsFollowTheFirstItemOfEachLevel)
{
    const auto document = build({list_item("a", ListKind::Ordered, 0), list_item("b", ListKind::Bullet, 1),
                                 list_item("deep", ListKind::Ordered, 12)});
    const auto& numbering = *document.numbering;
    ASSERT_EQ(numbering.abstracts.size(), 1u);
    EXPECT_EQ(numbering.abstracts[0].id, 0u);
    EXPECT_EQ(numbering.nums[0].id, 1u);
    const auto& levels = numbering.abstracts[0].levels;
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[0].format, doc::NumFormat::Decimal);
    EXPECT_EQ(levels[1].format, doc::NumFormat::Bullet);
    EXPECT_EQ(levels[2].format, doc::NumFormat::LowerRoman);
    EXPECT_EQ(levels[3].format, doc::NumFormat::Decimal);
    EXPECT_EQ(levels[8].format, doc::NumFormat::LowerRoman);
    EXPECT_EQ(para_at(document, 0).props().style, "ListParagraph");
    EXPECT_EQ(para_at(document, 2).props().numbering, (doc::NumRef{1, 8}));
}

TEST(ListLevelsFromTemplates, MissingTemplateLevelsAreDefaults)
{
    std::vector<doc::Level> numbered(3);
    for (auto& level : numbered)
        level.text = "%1)";
    RecordedListKinds recorded;
    recorded.fill(ListKind::Ordered);
    const auto levels = list_levels_from_templates(numbered, {}, recorded, ListKind::Ordered, 0, 9);
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[2].text, "%1)");
    EXPECT_EQ(levels[3].text, "%1.");
    EXPECT_EQ(levels[8].text, "%1.");
    EXPECT_TRUE(list_levels_from_templates(numbered, {}, recorded, ListKind::Ordered, 5, 5).empty());
}

TEST(BlocksToDocument, ParagraphKindsBecomeStyles)
{
    struct Case {
        std::string_view name;
        ParaKind kind;
        std::uint8_t heading_level;
        std::string_view style;
    };
    const Case cases[] = {
        {"heading 0 counts as 1", ParaKind::Heading, 0, "Heading1"},
        {"heading 3", ParaKind::Heading, 3, "Heading3"},
        {"heading 9 counts as 6", ParaKind::Heading, 9, "Heading6"},
        {"title", ParaKind::Title, 0, "Title"},
        {"quote", ParaKind::Quote, 0, "Quote"},
        {"code", ParaKind::Code, 0, "Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        FlowPara para = text_para("x");
        para.kind = c.kind;
        para.heading_level = c.heading_level;
        const auto document = build({FlowBlock(para)});
        EXPECT_EQ(para_at(document, 0).props().style, c.style);
        EXPECT_TRUE(doc::style_by_exact_id(*document.styles, c.style));
    }

    FlowPara heading_item = list_item("h", ListKind::Ordered, 0);
    heading_item.kind = ParaKind::Heading;
    heading_item.heading_level = 2;
    const auto document = build({FlowBlock(heading_item)});
    EXPECT_EQ(para_at(document, 0).props().style, "Heading2");
    EXPECT_TRUE(para_at(document, 0).props().numbering.has_value());

    FlowPara rule;
    rule.kind = ParaKind::Rule;
    rule.borders = doc::Borders{};
    rule.borders->top = doc::Border{doc::BorderStyle::Double, 3, {}, 0};
    const auto ruled = build({FlowBlock(rule)});
    const auto& borders = *para_at(ruled, 0).props().borders;
    EXPECT_FALSE(borders.top.has_value());
    EXPECT_EQ(borders.bottom, (doc::Border{doc::BorderStyle::Single, 0.75f, doc::Rgb{0xA0, 0xA0, 0xA0}, 1}));
    EXPECT_FALSE(doc::style_by_exact_id(*ruled.styles, "Code")) << "no code paragraph, no code style";
}

TEST(BlocksToDocument, DirectParagraphProperties)
{
    FlowPara para = text_para("x");
    para.align = doc::ParaAlign::Center;
    para.rtl = false;
    para.space_before = 6;
    para.indent_first = -18;
    para.line_spacing = doc::LineSpacing{doc::LineRule::Exactly, 14};
    para.page_break_before = true;
    doc::SectionProps section;
    section.landscape = true;
    para.section = section;
    const auto document = build({FlowBlock(para), FlowBlock(text_para("plain"))});
    const auto& props = para_at(document, 0).props();
    EXPECT_EQ(props.align, doc::ParaAlign::Center);
    EXPECT_EQ(props.bidi, false);
    EXPECT_EQ(props.spaceBefore, 6);
    EXPECT_FALSE(props.spaceAfter.has_value());
    EXPECT_EQ(props.indentFirst, -18);
    EXPECT_EQ(props.lineSpacing, (doc::LineSpacing{doc::LineRule::Exactly, 14}));
    EXPECT_EQ(props.pageBreakBefore, true);
    ASSERT_TRUE(para_at(document, 0).section());
    EXPECT_TRUE(para_at(document, 0).section()->landscape);
    EXPECT_FALSE(para_at(document, 1).props().pageBreakBefore.has_value()) << "a clear flag stays unset";
    EXPECT_FALSE(para_at(document, 1).props().bidi.has_value());
}

TEST(BlocksToDocument, SpanStylesBecomeCharacterProperties)
{
    SpanStyle tiny;
    tiny.size = 0.5f;
    SpanStyle huge;
    huge.size = 2000;
    SpanStyle code;
    code.code = true;
    code.font = OptStr("Arial");
    SpanStyle rich;
    rich.bold = rich.italic = rich.underline = rich.strike = rich.superscript = true;
    rich.link = OptStr("https://example.com/");
    rich.color = doc::Rgb{1, 2, 3};
    rich.background = doc::Rgb{4, 5, 6};
    rich.size = 12;
    SpanStyle empty_link;
    empty_link.link = OptStr("");

    FlowPara para;
    push_text_run(para.inlines, "t", tiny);
    push_text_run(para.inlines, "h", huge);
    push_text_run(para.inlines, "c", code);
    push_text_run(para.inlines, "r", rich);
    push_text_run(para.inlines, "e", empty_link);
    const auto document = build({FlowBlock(para)});
    const auto& runs = para_at(document, 0).runs();
    ASSERT_EQ(runs.size(), 4u) << "the first two lose what made them differ";
    EXPECT_FALSE(runs[0].props->size.has_value());
    EXPECT_FALSE(runs[3].props->link.has_value());
    EXPECT_EQ(runs[1].props->font, "Courier New");
    const auto& r = *runs[2].props;
    EXPECT_EQ(r.bold, true);
    EXPECT_EQ(r.italic, true);
    EXPECT_EQ(r.strike, true);
    EXPECT_EQ(r.underline, doc::UnderlineKind::Single);
    EXPECT_EQ(r.vertAlign, doc::VertAlign::Superscript);
    EXPECT_EQ(r.link, "https://example.com/");
    EXPECT_EQ(r.color, doc::Color::rgb({1, 2, 3}));
    EXPECT_EQ(r.shading, (doc::Rgb{4, 5, 6}));
    EXPECT_EQ(r.size, 12);
    EXPECT_FALSE(r.doubleStrike.has_value()) << "clear flags stay unset";
    EXPECT_EQ(para_at(document, 0).text(), "thcre");

    FlowPara code_para;
    code_para.kind = ParaKind::Code;
    push_text_run(code_para.inlines, "x", code);
    const auto code_doc = build({FlowBlock(code_para)});
    EXPECT_FALSE(para_at(code_doc, 0).runs()[0].props->font.has_value()) << "the style gives the font";
    const auto* code_style = doc::style_by_exact_id(*code_doc.styles, "Code");
    ASSERT_TRUE(code_style);
    EXPECT_EQ(code_style->chr.font, "Courier New");
    EXPECT_EQ(code_style->chr.size, 10);
    EXPECT_EQ(code_style->basedOn, "Normal");
}

TEST(BlocksToDocument, TextIsCleanedOfControlsAndObjectCharacters)
{
    const auto document = build({FlowBlock(text_para("a\x01\tb\nc\fd\x0E" "e\x7F\xC2\x85\xEF\xBF\xBC" "f\xFF"))});
    EXPECT_EQ(para_at(document, 0).text(), "a\tb\nc\fd\x0E" "ef\xEF\xBF\xBD");
    EXPECT_TRUE(para_at(document, 0).objects().empty());
}

TEST(BlocksToDocument, PicturesBookmarksAndEquations)
{
    const auto bytes = base::make_bytes({1, 2, 3});
    FlowPara para;
    para.inlines.push_back(FlowInline{FlowImage{"png", "first", bytes, std::nanf(""), 3000}});
    para.inlines.push_back(FlowInline{FlowImage{"png", "again", base::make_bytes({1, 2, 3}), 10, 0}});
    para.inlines.push_back(FlowInline{FlowInline::Bookmark{"mark"}});
    para.inlines.push_back(FlowInline{FlowInline::DrawingText{"ignored"}});
    para.inlines.push_back(FlowInline{FlowInline::Equation{"a\x01/b", true}});
    para.inlines.push_back(FlowInline{FlowInline::Equation{"\x01", false}});
    const auto document = build({FlowBlock(para)});
    EXPECT_EQ(document.media->size(), 1u) << "identical bytes are stored once";
    const auto& objects = para_at(document, 0).objects();
    ASSERT_EQ(objects.size(), 5u);
    const auto& first = std::get<doc::InlineObject::Image>(objects[0].value);
    EXPECT_EQ(first.media, "image1.png");
    EXPECT_EQ(first.alt, "first");
    EXPECT_EQ(first.w, 72);
    EXPECT_EQ(first.h, 1584);
    const auto& second = std::get<doc::InlineObject::Image>(objects[1].value);
    EXPECT_EQ(second.media, "image1.png");
    EXPECT_EQ(second.h, 1);
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkStart>(objects[2].value).name, "mark");
    EXPECT_EQ(std::get<doc::InlineObject::BookmarkEnd>(objects[3].value).name, "mark");
    const auto& equation = std::get<doc::InlineObject::Equation>(objects[4].value);
    EXPECT_EQ(equation.linear, "a/b");
    EXPECT_TRUE(equation.display);
    std::string five_objects;
    for (int i = 0; i < 5; ++i)
        five_objects += "\xEF\xBF\xBC";
    EXPECT_EQ(para_at(document, 0).text(), five_objects);
}

TEST(BlocksToDocument, RevisionsAreShared)
{
    SpanStyle first;
    first.ins = FlowRevision{"Ann", "2024-01-01", std::nullopt};
    SpanStyle same = first;
    same.bold = true;
    SpanStyle other_id;
    other_id.ins = FlowRevision{"Ann", "2024-01-01", 7};
    SpanStyle deletion;
    deletion.del = FlowRevision{"Ann", "2024-01-01", std::nullopt};
    FlowPara para;
    push_text_run(para.inlines, "a", first);
    push_text_run(para.inlines, "b", same);
    push_text_run(para.inlines, "c", other_id);
    push_text_run(para.inlines, "d", deletion);
    para.mark_ins = FlowRevision{"Ann", "2024-01-01", std::nullopt};
    const auto document = build({FlowBlock(para)});
    const auto& revisions = *document.revisions;
    ASSERT_EQ(revisions.size(), 3u);
    const auto& runs = para_at(document, 0).runs();
    EXPECT_EQ(runs[0].props->ins, 0u);
    EXPECT_EQ(runs[1].props->ins, 0u);
    EXPECT_EQ(runs[2].props->ins, 1u);
    EXPECT_EQ(runs[3].props->del, 2u);
    EXPECT_EQ(revisions[2].kind, doc::RevisionKind::Delete);
    EXPECT_EQ(para_at(document, 0).mark().ins, 0u);
}

TEST(RtfBlocksToDocument, ReusesTheDocumentsRevisions)
{
    auto document = doc::new_document();
    document.revisions.make_mut().push_back(doc::Revision{doc::RevisionKind::Insert, "Ann", "d", {}});
    SpanStyle style;
    style.ins = FlowRevision{"Ann", "d", std::nullopt};
    const std::vector<FlowBlock> blocks = {FlowBlock(text_para("x", style))};
    const auto converted = rtf_blocks_to_document(document, blocks);
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0]->paragraph()->runs()[0].props->ins, 0u);
    EXPECT_EQ(document.revisions->size(), 1u);
    EXPECT_EQ(rtf_blocks_to_document(document, {}).size(), 1u);
}

}
}
