// The navigation pane's Pages tab in a real window: the pages' pictures, a picture drawn again only
// where its page changed, and a click that goes to a page; the picture set's keeping and letting go.

#include "display_panes_navigation_fixture.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_thumbnails.h"
#include "ui/panes/pane_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// The share of a picture's pixels that are dark: text drawn on the page.
double dark_share(const CapturedFrame& frame, const Rect& rect)
{
    std::size_t dark = 0, all = 0;
    for (auto y = static_cast<std::uint32_t>(rect.min.y) + 2; y + 2 < rect.max.y && y < frame.height; ++y) {
        for (auto x = static_cast<std::uint32_t>(rect.min.x) + 2; x + 2 < rect.max.x && x < frame.width; ++x) {
            const std::uint8_t* p = &frame.rgba[(std::size_t{y} * frame.width + x) * 4];
            dark += p[0] + p[1] + p[2] < 3 * 160;
            ++all;
        }
    }
    return all ? static_cast<double>(dark) / static_cast<double>(all) : 0;
}

TEST_F(NavigationSearch, ThePagesTabShowsEachPageAsAPictureAndGoesToIt)
{
    // The first page full of text, the second empty, the third with one line; a paragraph each,
    // ended by its page break.
    std::string full;
    for (int i = 0; i < 40; ++i)
        full += "Dense words of the first page fill its lines from margin to margin. ";
    const std::string texts[] = {full, "", "Page text 3"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            run("insert.pageBreak");
            run("text.newParagraph");
        }
        if (!texts[i].empty())
            run("text.insert", json::Value::object({{"text", texts[i]}}));
    }
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})}}));
    open_pane();
    click("nav.tab.pages");
    (void)settle();
    const CapturedFrame shot = settle();
    keep_screenshot(shot, "panes-navigation-pages");
    EXPECT_TRUE(drew("Page 1"));
    EXPECT_TRUE(drew("Page 3"));
    const auto first = widget("nav.thumb:0"), second = widget("nav.thumb:1"), row = widget("nav.page:0");
    ASSERT_TRUE(first && second && row);
    EXPECT_TRUE(first->checked && second->checked) << "both pictures were made";
    EXPECT_TRUE(row->checked) << "the view is on the first page";
    EXPECT_NEAR(first->rect.height() / first->rect.width(), 11.0 / 8.5, 0.05) << "a letter page's proportions";
    EXPECT_GT(dark_share(shot, first->rect), 0.02) << "the first page's text shows in its picture";
    EXPECT_LT(dark_share(shot, second->rect), 0.005) << "the empty page is a blank sheet";

    // Typing on the first page draws its picture again and leaves the others as they were.
    PageThumbnails& thumbnails = *pane_memory(app->state).nav_thumbnails;
    const std::uint64_t renders = thumbnails.renders();
    run("text.insert", json::Value::object({{"text", "More "}}));
    (void)settle();
    (void)settle();
    EXPECT_EQ(thumbnails.renders(), renders + 1) << "only the page the edit changed is drawn anew";

    reveal("nav.page:2");
    ASSERT_TRUE(widget("nav.page:2"));
    click("nav.page:2");
    const doc::Paragraph* paragraph =
        doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), app->state.session.selection.focus.path);
    ASSERT_TRUE(paragraph);
    EXPECT_NE(paragraph->text().find("Page text 3"), std::string::npos) << "the caret went to the third page";
}

TEST(PageThumbnails, MakesAFewPicturesAFrameKeepsThemForTheSamePageAndLetsGoOfUnseenOnes)
{
    std::uint32_t next = 0;
    std::vector<std::uint32_t> released;
    std::vector<std::uint32_t> widths;
    PageThumbnails thumbnails([&](const render::Pixmap& pixels) {
        widths.push_back(pixels.width);
        return ++next;
    }, [&](std::uint32_t texture) { released.push_back(texture); });
    const doc::Document document = doc::new_document();
    layout::PageList pages;
    for (int i = 0; i < 60; ++i) {
        layout::LayoutPage page;
        page.width = 612;
        page.height = 792;
        page.number = static_cast<std::uint32_t>(i + 1);
        pages.push_back(page);
    }
    const ThumbnailSize size{30, 39};

    // Frame 1: two tickets; the third page waits and asks for another frame.
    EXPECT_TRUE(thumbnails.picture(document, pages, 0, size, 1));
    EXPECT_TRUE(thumbnails.picture(document, pages, 1, size, 1));
    EXPECT_FALSE(thumbnails.picture(document, pages, 2, size, 1));
    EXPECT_TRUE(thumbnails.wants_frame());
    thumbnails.end_frame(pages.size(), 1);
    // Frame 2: the first two are kept as they were, the third is made.
    const auto kept = thumbnails.picture(document, pages, 0, size, 2);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->current);
    EXPECT_EQ(kept->texture, 1u);
    EXPECT_TRUE(thumbnails.picture(document, pages, 2, size, 2));
    EXPECT_EQ(thumbnails.renders(), 3u);
    EXPECT_EQ(widths, (std::vector<std::uint32_t>{30, 30, 30}));
    // The same contents under a new handle (laid out again, unchanged) keep their picture.
    pages.set_shared(1, base::Cow<layout::LayoutPage>(std::make_shared<layout::LayoutPage>(pages[1])));
    const auto same = thumbnails.picture(document, pages, 1, size, 2);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->current);
    EXPECT_EQ(same->texture, 2u);
    EXPECT_EQ(thumbnails.renders(), 3u);

    // A page laid out anew to other contents is drawn again.
    layout::LayoutPage again = pages[0];
    again.number = 70;
    pages.set_shared(0, base::Cow<layout::LayoutPage>(std::make_shared<layout::LayoutPage>(again)));
    const auto redrawn = thumbnails.picture(document, pages, 0, size, 3);
    ASSERT_TRUE(redrawn);
    EXPECT_TRUE(redrawn->current);
    EXPECT_EQ(released, (std::vector<std::uint32_t>{1u})) << "the old picture given back";
    (void)thumbnails.picture(document, pages, 3, size, 3);
    const auto waiting = thumbnails.picture(document, pages, 2, ThumbnailSize{40, 52}, 3);
    ASSERT_TRUE(waiting) << "a new size waits for a ticket with the old picture";
    EXPECT_FALSE(waiting->current);
    thumbnails.end_frame(pages.size(), 3);

    // Past the limit, the pictures not shown in the last frame go, the longest unseen first.
    for (std::uint64_t frame = 10; thumbnails.kept() < kNavThumbnailLimit + 4; ++frame) {
        for (std::size_t i = 3; i < pages.size(); ++i)
            (void)thumbnails.picture(document, pages, i, size, frame);
        ASSERT_LT(frame, 100u);
    }
    released.clear();
    const std::size_t before = thumbnails.kept();
    thumbnails.end_frame(pages.size(), 999);
    EXPECT_EQ(thumbnails.kept(), kNavThumbnailLimit);
    EXPECT_EQ(released.size(), before - kNavThumbnailLimit);
    for (const std::uint32_t texture : {2u, 4u})  // pages 2 and 1, unseen the longest
        EXPECT_TRUE(std::find(released.begin(), released.end(), texture) != released.end()) << texture;

    // A shorter layout forgets the pages past its end.
    released.clear();
    thumbnails.end_frame(1, 1000);
    EXPECT_EQ(thumbnails.kept(), 0u) << "page 1's picture went with the others unseen";
    EXPECT_EQ(released.size(), kNavThumbnailLimit);
}

}
}
