#include "flow_flatten_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

TEST(ExportBlocks, ParagraphsAndFormFeeds)
{
    const auto empty = flatten(document_of({text_block("")}));
    ASSERT_EQ(empty.blocks.size(), 1u);
    EXPECT_TRUE(para_at(empty, 0).inlines.empty());

    const auto split = flatten(document_of({text_block("a\fb")}));
    ASSERT_EQ(split.blocks.size(), 2u);
    EXPECT_EQ(para_text(para_at(split, 0)), "a");
    EXPECT_FALSE(para_at(split, 0).page_break_before);
    EXPECT_EQ(para_text(para_at(split, 1)), "b");
    EXPECT_TRUE(para_at(split, 1).page_break_before);

    const auto leading = flatten(document_of({text_block("\fitem", listed(1, 0))}));
    ASSERT_EQ(leading.blocks.size(), 1u);
    EXPECT_EQ(para_at(leading, 0).list, ListKind::Ordered);
    EXPECT_TRUE(para_at(leading, 0).page_break_before);

    const auto list_split = flatten(document_of({text_block("a\fb", listed(1, 0))}));
    ASSERT_EQ(list_split.blocks.size(), 2u);
    EXPECT_EQ(para_at(list_split, 1).list, ListKind::None) << "the part after a page break is no list item";
}

TEST(ExportBlocks, DeletedAndHiddenRuns)
{
    doc::CharProps deleted;
    deleted.del = 1;
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::CharProps inserted;
    inserted.ins = 0;
    const std::string obj(kObj);
    auto document = document_of({block(make_para(
        {{"keep ", inserted}, {"gone" + obj, deleted}, {"hid" + obj, hidden}, {" " + obj}},
        {field("A", "first"), field("B", "second"), field("C", "third")}))});

    const auto dropped = flatten(document, Revisions::Drop);
    EXPECT_EQ(para_text(para_at(dropped, 0)), "keep  third") << "objects in skipped runs are passed over";
    const auto& first = std::get<FlowSpan>(para_at(dropped, 0).inlines[0].value);
    EXPECT_FALSE(first.style.ins.has_value());

    const auto kept = flatten(document, Revisions::Keep);
    const auto& inlines = para_at(kept, 0).inlines;
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_EQ(std::get<FlowSpan>(inlines[0].value).style.ins,
              (FlowRevision{"Ann", "2024-05-06T07:08:00Z", 0}));
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).text, "gonefirst");
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).style.del, (FlowRevision{"Bob", "2024-05-07T00:00:00Z", 1}));
    EXPECT_EQ(std::get<FlowSpan>(inlines[2].value).text, " third");
}

TEST(ExportBlocks, CharacterFormatting)
{
    doc::CharProps styled_run;
    styled_run.style = base::OptStr("ChildItalic");
    doc::CharProps link;
    link.link = base::OptStr("https://example.com");
    link.underline = doc::UnderlineKind::Single;
    doc::CharProps mono;
    mono.font = base::OptStr("Courier New");
    doc::CharProps font;
    font.font = base::OptStr("Arial");
    font.color = doc::Color::automatic();
    font.highlight = doc::HighlightColor::Teal;
    font.shading = doc::Rgb{1, 1, 1};
    font.doubleStrike = true;
    font.vertAlign = doc::VertAlign::Subscript;
    doc::CharProps shaded;
    shaded.shading = doc::Rgb{1, 2, 3};
    shaded.color = doc::Color::rgb({4, 5, 6});
    shaded.size = 13;
    const auto flow = flatten(document_of({block(make_para(
        {{"s", styled_run}, {"l", link}, {"m", mono}, {"f", font}, {"h", shaded}}, {}, styled("BoldPara")))}));
    const auto& inlines = para_at(flow, 0).inlines;
    ASSERT_EQ(inlines.size(), 5u);
    const auto style = [&](std::size_t i) { return std::get<FlowSpan>(inlines[i].value).style; };
    EXPECT_TRUE(style(0).bold) << "from the character style's parent";
    EXPECT_TRUE(style(0).italic);
    EXPECT_FALSE(style(1).bold) << "the paragraph style's text formatting is not the span's";
    EXPECT_FALSE(style(1).underline) << "links are underlined by the writer";
    EXPECT_EQ(style(1).link, "https://example.com");
    EXPECT_TRUE(style(2).code);
    EXPECT_FALSE(style(2).font.has_value());
    EXPECT_EQ(style(3).font, "Arial");
    EXPECT_FALSE(style(3).color.has_value()) << "automatic colour";
    EXPECT_EQ(style(3).background, (doc::Rgb{0x00, 0x80, 0x80})) << "highlight before shading";
    EXPECT_TRUE(style(3).strike);
    EXPECT_TRUE(style(3).subscript);
    EXPECT_EQ(style(4).background, (doc::Rgb{1, 2, 3}));
    EXPECT_EQ(style(4).color, (doc::Rgb{4, 5, 6}));
    EXPECT_EQ(style(4).size, 13.0f);
    EXPECT_EQ(para_at(flow, 0).rtl, true) << "from the paragraph style";

    const auto code = flatten(document_of({block(make_para({{"m", mono}}, {}, styled("MyListing")))}));
    EXPECT_EQ(para_at(code, 0).kind, ParaKind::Code);
    const auto& span = std::get<FlowSpan>(para_at(code, 0).inlines[0].value);
    EXPECT_FALSE(span.style.code) << "a code paragraph is monospace already";
    EXPECT_FALSE(span.style.font.has_value());
}

TEST(ExportBlocks, InlineObjects)
{
    auto document = document_of({});
    document.media.make_mut().insert_or_assign("image1.jpg", base::make_bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    IO::Image present;
    present.media = "image1.jpg";
    present.w = 40;
    present.h = 30;
    present.alt = "chart";
    IO::Image missing;
    missing.media = "gone.png";
    missing.alt = "[picture]";
    IO::Image hidden = present;
    hidden.placement.hidden = true;
    IO::Graphic graphic;
    graphic.alt = "a chart";
    IO::Graphic blank_graphic;
    blank_graphic.alt = " ";
    IO::Equation equation;
    equation.display = true;
    doc::MRun run;
    run.text = "x";
    doc::MNode::Script script;
    script.kind = doc::ScriptKind::Sup;
    script.base = {doc::MNode{run}};
    run.text = "2";
    script.sup = {doc::MNode{run}};
    equation.math.nodes = {doc::MNode{script}};
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += kObj;
    document.body = {block(make_para({{text}}, {IO{present}, IO{missing}, IO{hidden}, IO{graphic}, IO{blank_graphic},
                                                IO{IO::BookmarkStart{"_GoBack"}}, IO{IO::BookmarkStart{"target"}},
                                                ruby("base", "ruby"), opaque("boxed"),
                                                IO{equation}}))};
    const auto flow = flatten(document);
    const auto& inlines = para_at(flow, 0).inlines;
    ASSERT_EQ(inlines.size(), 6u);
    const auto& image = std::get<FlowImage>(inlines[0].value);
    EXPECT_EQ(image.format, "png") << "the content names the format";
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.data, document.media->find("image1.jpg")->second) << "shared, not copied";
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).text, "[picture]");
    EXPECT_EQ(std::get<FlowInline::DrawingText>(inlines[2].value).text, "a chart");
    EXPECT_EQ(std::get<FlowInline::Bookmark>(inlines[3].value).name, "target");
    EXPECT_EQ(std::get<FlowSpan>(inlines[4].value).text, "baseboxed");
    EXPECT_EQ(std::get<FlowInline::Equation>(inlines[5].value).linear, "x^2");
    EXPECT_TRUE(std::get<FlowInline::Equation>(inlines[5].value).display);
}

TEST(ExportBlocks, TextBoxTextJoinsTheParagraph)
{
    auto document = document_of({});
    const auto box = doc::add_part_or_zero(document, doc::PartKind::TextBox,
                                           {text_block("inside"), text_block("box")});
    const auto header = doc::add_part_or_zero(document, doc::PartKind::Header, {text_block("not a box")});
    IO::Shape shape;
    shape.kind = doc::ShapeKind::TextBox;
    shape.story = box;
    IO::Shape hidden = shape;
    hidden.placement.hidden = true;
    IO::Shape wrong_kind = shape;
    wrong_kind.story = header;
    IO::Group group;
    group.children.push_back(doc::GroupChild{0, 0, IO{shape}});
    const std::string obj(kObj);
    document.body = {block(make_para({{"a" + obj + obj + obj + obj + "z"}},
                                     {IO{shape}, IO{hidden}, IO{wrong_kind}, IO{group}}))};
    EXPECT_EQ(para_text(para_at(flatten(document), 0)), "a inside\nbox inside\nboxz");
}

}
}
