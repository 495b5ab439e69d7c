/*
 * Previews a WordArt object together with its text, where the text lines are spread over the
 * header and body lists of a page in different ways. Each case counts two kinds of output: glyph
 * runs that can be seen, and text drawn as bent outlines. Together they show that each list is
 * handled by itself and that lines of other objects are left out.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(ObjectPreview, TheObjectsTextListByList)
{
    const std::vector<PageItem> lines = fixture::box_lines();
    PageItem other = lines[1];
    // The preview below is asked for 7, so a line that belongs to part 8 must not show up.
    other.get_if<LineRun>()->story = doc::StoryRef::part(8);
    const auto page_of = [](std::vector<PageItem> header, std::vector<PageItem> body) {
        LayoutPage page;
        page.header = std::move(header);
        page.body = std::move(body);
        return page;
    };
    struct Case {
        const char* what;
        const char* preset;
        bool has_text;
        LayoutPage text;
        std::vector<std::string> plain;  // the texts of the visible runs, in order
        std::size_t bent;                // outlines drawn by WordArt
    };
    // Warping reaches the lines that share a list with the frame item. With the frame and both
    // lines in the body, two outlines result; with "AB " moved to the header, that line stays
    // plain and one outline is left.
    const Case cases[] = {
        {"no text", "textPlain", false, page_of({}, lines), {}, 0},
        {"plain text over two lists", "textPlain", true, page_of({lines[0]}, {lines[1]}), {"AB ", "CD"}, 0},
        {"a warped box", "textArchUp", true, page_of({}, {fixture::frame_item(), lines[0], lines[1]}), {}, 2},
        {"a warped box in another list", "textArchUp", true, page_of({lines[0]}, {fixture::frame_item(), lines[1]}),
         {"AB "}, 1},
        {"another object's line", "textPlain", true, page_of({}, {lines[0], other}), {"AB "}, 0},
    };
    const layout::Rect frame{100, 100, 200, 100};
    // Both dimming flags are set so that the opacity check below would catch either of them
    // reaching the preview.
    PageDrawOptions dimmed;
    dimmed.dim_body = true;
    dimmed.dim_header_footer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Document doc = fixture::wordart_document(c.preset);
        const doc::InlineObject& shape = *doc::object_at(*doc::paragraph_at(doc, doc::StoryRef::body(), {0}), 0);
        const DrawList out = paint_object_preview({}, doc, c.text, shape, frame, c.has_text, 7, dimmed);
        // The WordArt shape has neither fill nor outline: only its text is drawn.
        EXPECT_TRUE(items_of<Rect>(out).empty());
        std::vector<std::string> plain;
        for (const Glyphs* run : items_of<Glyphs>(out)) {
            // Runs with zero opacity are not visible and are left out, so a warped line counts as
            // an outline and not also as plain text.
            if (run->opacity > 0) {
                EXPECT_EQ(run->opacity, 1);  // the page's dimming does not reach the preview
                plain.push_back(run->text);
            }
        }
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(items_of<TextPath>(out).size(), c.bent);
    }
}

}
}
