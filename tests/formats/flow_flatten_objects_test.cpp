/*
 * Puts one object of many kinds into a single paragraph and checks what each leaves in the flow:
 * an image, a span, a drawing text, a bookmark, an equation or nothing.
 */
#include "flow_flatten_fixtures.h"
#include "flow_flatten_math_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

TEST(ExportBlocks, InlineObjects)
{
    auto document = document_of({});
    // The bytes are the PNG signature under a .jpg name, so the format can only come out as "png"
    // if the content is looked at.
    document.media.make_mut().insert_or_assign("image1.jpg", base::make_bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    IO::Image present;
    present.media = "image1.jpg";
    present.w = 40;
    present.h = 30;
    present.alt = "chart";
    // No media is stored under this name, so the alternative text takes the picture's place as an
    // ordinary span.
    IO::Image missing;
    missing.media = "gone.png";
    missing.alt = "[picture]";
    IO::Image hidden = present;
    hidden.placement.hidden = true;
    IO::Graphic graphic;
    graphic.alt = "a chart";
    IO::Graphic blank_graphic;
    blank_graphic.alt = " ";
    const IO equation = x_squared_equation(true);
    std::string text;
    // The text needs one object character for each of the ten objects below. Six inlines remain:
    // the hidden image, the blank graphic and the _GoBack bookmark leave nothing, and the ruby
    // base and the opaque text join in one span.
    for (int i = 0; i < 10; ++i)
        text += kObj;
    document.body = {block(make_para({{text}}, {IO{present}, IO{missing}, IO{hidden}, IO{graphic}, IO{blank_graphic},
                                                IO{IO::BookmarkStart{"_GoBack"}}, IO{IO::BookmarkStart{"target"}},
                                                ruby("base", "ruby"), opaque("boxed"),
                                                equation}))};
    const auto flow = flatten(document);
    const auto& inlines = para_at(flow, 0).inlines;
    ASSERT_EQ(inlines.size(), 6u);
    const auto& image = std::get<FlowImage>(inlines[0].value);
    EXPECT_EQ(image.format, "png") << "the content names the format";
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.data.get(), document.media->find("image1.jpg")->second.get()) << "shared, not copied";
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).text, "[picture]");
    EXPECT_EQ(std::get<FlowInline::DrawingText>(inlines[2].value).text, "a chart");
    EXPECT_EQ(std::get<FlowInline::Bookmark>(inlines[3].value).name, "target");
    EXPECT_EQ(std::get<FlowSpan>(inlines[4].value).text, "baseboxed");
    EXPECT_EQ(std::get<FlowInline::Equation>(inlines[5].value).linear, "x^2");
    EXPECT_TRUE(std::get<FlowInline::Equation>(inlines[5].value).display);
}

}
}
