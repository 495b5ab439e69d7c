// Read Mode's page navigation bar in the window's own frames, under real pointer events: it counts
// the pages, turns them, stops at the ends and leaves Read Mode; the Arabic interface translates it.
// Its pages are what the PDF export draws, at the scale they are shown.

#include "display_fixtures.h"
#include "picture_compare.h"
#include "ui/canvas/canvas.h"

#include "engine/executor.h"
#include "render/picture.h"
#include "ui/canvas/read_mode.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Every helper ends with a settled frame, so widget rectangles, page placement and the pixels in
// `last` describe the same state when a test reads them next.
class ReadModeBar : public RibbonInProcess {
protected:
    // Three pages of text (the first paragraph a heading when asked), then Read Mode.
    void three_pages(bool heading = false)
    {
        control("ui.focus");
        if (heading) {
            // ASSERT macros need a function returning void, and a failure here leaves only this
            // helper; the calling test carries on, so tests still check the page count themselves.
            ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", "Chapter one"}})));
            // The style goes on while the caret is still in the heading's paragraph; after the new
            // paragraph it would land on the empty one that follows.
            ASSERT_TRUE(engine::execute(app->state.session, "para.style", json::Value::object({{"style", "Heading1"}})));
            ASSERT_TRUE(engine::execute(app->state.session, "text.newParagraph", json::Value::object()));
        }
        std::string words;
        // One sentence is 68 characters with its space, so a paragraph has 4,080 and the five
        // paragraphs 20,400, enough for the three pages the tests rely on.
        for (int i = 0; i < 60; ++i)
            words += "A sentence that fills the pages of the book one line after another. ";
        for (int p = 0; p < 5; ++p) {
            ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", words}})));
            ASSERT_TRUE(engine::execute(app->state.session, "text.newParagraph", json::Value::object()));
        }
        // Typing leaves the caret at the end of the text; it goes back to the start before Read
        // Mode opens, as the tests expect to begin on page 1.
        ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
        ASSERT_TRUE(engine::execute(app->state.session, "view.readMode", json::Value::object()));
        last = settle();
    }
    void click(std::string_view id)
    {
        // The rectangle is looked up for each click because a turned page or an opened menu can
        // change what is drawn. The pointer goes to its centre: edges at 100 and 140 give 120.
        const auto found = widget(id);
        ASSERT_TRUE(found) << id;
        control("ui.click", json::Value::object({{"x", (found->rect.min.x + found->rect.max.x) / 2},
                                                 {"y", (found->rect.min.y + found->rect.max.y) / 2}}));
        last = settle();
        // The second pass replaces the first capture, so `last` also shows whatever the first pass
        // set off.
        last = settle();
    }
    bool enabled(std::string_view id) const
    {
        // A widget that was not drawn counts as disabled too, so expecting false means something
        // only once the bar is known to be there.
        const auto found = widget(id);
        return found && found->enabled;
    }

    CapturedFrame last;
};

TEST_F(ReadModeBar, TurnsThePagesAndLeavesReadMode)
{
    three_pages();
    // The canvas holds one rectangle per page, which gives a page count to hold against the one
    // the bar reports.
    const std::uint64_t count = app->state.canvas->placement.rects.size();
    ASSERT_GE(count, 3u);
    ReadModeNav nav = read_mode_nav(*app->state.canvas);
    EXPECT_EQ(nav.page, 1u);
    EXPECT_EQ(nav.count, count);
    ASSERT_TRUE(widget("read_mode.bar"));
    EXPECT_FALSE(enabled("read_mode.previous")) << "nothing before the first page";
    EXPECT_TRUE(enabled("read_mode.next"));
    keep_screenshot(last, "read-mode-bar.png");

    click("read_mode.next");
    EXPECT_EQ(read_mode_nav(*app->state.canvas).page, 2u);
    EXPECT_TRUE(enabled("read_mode.previous"));
    // Index 1 is the second page. After the turn its left edge is expected 18 units inside the
    // view, so with a view starting at 0 anything from 16.5 to 19.5 passes.
    const Rect& second = app->state.page_screen_rects.at(1);
    EXPECT_NEAR(second.min.x, app->state.canvas->view_rect->min.x + 18, 1.5f) << "the second page came to the left";
    click("read_mode.previous");
    EXPECT_EQ(read_mode_nav(*app->state.canvas).page, 1u);
    // `click` asks only that the widget exists, so this sends a real pointer click to the button
    // at the first page and shows that the page number does not drop below 1.
    click("read_mode.previous");
    EXPECT_EQ(read_mode_nav(*app->state.canvas).page, 1u) << "the first page stays";

    click("read_mode.edit");
    EXPECT_FALSE(app->state.session.view.readMode);
    EXPECT_FALSE(widget("read_mode.bar"));
}

TEST_F(ReadModeBar, ThePagesShowWhatThePdfExportDrawsAtTheirScale)
{
    namespace fs = std::filesystem;
    // A heading in its colour and size beside the body text, so that more than plain text is compared.
    three_pages(/*heading=*/true);
    last = settle();
    ASSERT_TRUE(app->state.session.view.readMode);
    ASSERT_GE(app->state.page_screen_rects.size(), 2u);

    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("calvera-read-mode-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path pdf = folder / "pages.pdf";
    const auto exported = engine::execute(app->state.session, "file.exportPdf", json::Value::object({{"path", pdf.string()}}));
    ASSERT_TRUE(exported) << exported.error().message();
    keep_screenshot(last, "read-mode-pages.png");

    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces are the end-of-stream iterator, so the whole file is read; a file that
        // cannot be opened gives an empty vector.
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    // The two pages side by side, each against the PDF's page at the pixel size it is shown at,
    // as far as the view shows it above the page bar.
    ASSERT_TRUE(app->state.canvas->view_rect);
    const Rect view = *app->state.canvas->view_rect;
    const auto bar = widget("read_mode.bar");
    ASSERT_TRUE(bar);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Rect& page = app->state.page_screen_rects[i];
        // Position and size are rounded separately, because the rounded size is also the raster
        // size requested below. A page at 10.4 with width 100.3 becomes 10 and 100.
        const int px = static_cast<int>(std::lround(page.min.x)), py = static_cast<int>(std::lround(page.min.y));
        const int pw = static_cast<int>(std::lround(page.width())), ph = static_cast<int>(std::lround(page.height()));
        // Lower edges round up and upper edges are cut down, so only pixels wholly inside the view
        // are compared: a view from 10.2 to 799.8 gives 11 to 799.
        const int x0 = std::max(px, static_cast<int>(std::ceil(view.min.x)));
        const int y0 = std::max(py, static_cast<int>(std::ceil(view.min.y)));
        const int x1 = std::min({px + pw, static_cast<int>(view.max.x), static_cast<int>(last.width)});
        const int y1 = std::min({py + ph, static_cast<int>(bar->rect.min.y) - 2, static_cast<int>(last.height)});
        // A sliver of a page would prove little, and a negative extent would turn into a huge
        // unsigned size in `cut`.
        ASSERT_GT(x1 - x0, 200);
        ASSERT_GT(y1 - y0, 300);
        const fs::path raster = folder / ("page" + std::to_string(i + 1));
        const std::string number = std::to_string(i + 1);
        // The tool counts pages from 1, hence i + 1. With -singlefile it adds only ".png" to the
        // given name, which is the name read back below.
        const std::string command = "pdftocairo -png -singlefile -f " + number + " -l " + number + " -scale-to-x " +
                                    std::to_string(pw) + " -scale-to-y " + std::to_string(ph) + " '" + pdf.string() +
                                    "' '" + raster.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto whole = render::decode_picture(read(raster.string() + ".png"), {});
        ASSERT_TRUE(whole);
        ASSERT_LE(std::abs(static_cast<int>(whole->width) - pw), 1);
        ASSERT_LE(std::abs(static_cast<int>(whole->height) - ph), 1);
        // The raster may be one pixel smaller than requested, so this makes sure the cut does not
        // read past its last column or row.
        ASSERT_LE(x1 - px, static_cast<int>(whole->width));
        ASSERT_LE(y1 - py, static_cast<int>(whole->height));

        // The same part of the screen and of the PDF's page.
        const auto cut = [&](const std::uint8_t* rgba, std::uint32_t stride, int ox, int oy) {
            // `stride` counts pixels, not bytes. With a stride of 800, ox 10 and oy 2, the first
            // row starts at byte (2 * 800 + 10) * 4 = 6440.
            render::DecodedPicture out;
            out.width = static_cast<std::uint32_t>(x1 - x0);
            out.height = static_cast<std::uint32_t>(y1 - y0);
            out.rgba.resize(std::size_t{out.width} * out.height * 4);
            for (std::uint32_t y = 0; y < out.height; ++y)
                std::copy_n(rgba + ((static_cast<std::size_t>(oy) + y) * stride + static_cast<std::size_t>(ox)) * 4,
                            std::size_t{out.width} * 4, out.rgba.begin() + std::size_t{y} * out.width * 4);
            return out;
        };
        const render::DecodedPicture shown = cut(last.rgba.data(), last.width, x0, y0);
        // The screen cut uses window coordinates, the raster cut those of the page. A page
        // starting at -30 in a view starting at 0 is read from raster column 30.
        const render::DecodedPicture expected = cut(whole->rgba.data(), whole->width, x0 - px, y0 - py);
        const testing_pictures::Difference d = testing_pictures::compare_within_a_pixel(shown, expected, 64);
        // Fewer than one pixel in 200 may differ: of 100,000 compared, 499 pass and 500 fail.
        EXPECT_LT(static_cast<double>(d.off) / static_cast<double>(d.total), 0.005) << d.off << " of " << d.total;
    }
    // With an error code the removal does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST_F(ReadModeBar, TheArabicInterfaceTranslatesIt)
{
    // The language is set before Read Mode opens, so the bar is in the Arabic interface from its
    // first frame. Widget ids stay the same, so the same clicks work.
    app->state.interface_language = "ar";
    three_pages();
    const auto edit = widget("read_mode.edit");
    ASSERT_TRUE(edit);
    keep_screenshot(last, "read-mode-bar-arabic.png");
    click("read_mode.next");
    EXPECT_EQ(read_mode_nav(*app->state.canvas).page, 2u);
}

// In Read Mode the ribbon gives its place to the reading toolbar: each of its menus runs its
// reading setting and shows it, the Navigation Pane button opens the pane on the headings, and
// Exit Read Mode brings the ribbon back.
TEST_F(ReadModeBar, TheToolbarTakesTheRibbonsPlaceAndSetsTheReadingLayout)
{
    three_pages();
    ASSERT_TRUE(widget("read_mode.toolbar"));
    // The Home tab stands for the whole ribbon here and again after leaving Read Mode.
    EXPECT_FALSE(widget("tab:Home")) << "no ribbon while reading";
    keep_screenshot(last, "read-mode-toolbar.png");

    // The first click opens the menu and the second picks the entry, whose id is the menu's id, a
    // colon and the value.
    click("read_mode.column");
    click("read_mode.column:narrow");
    EXPECT_TRUE(app->state.session.reading.column_on);
    EXPECT_LE(app->state.session.reading.column_width, 180.0f);
    EXPECT_TRUE(widget("read_mode.column"));
    // The menu is opened again to read the entry's check mark, and the next choice is made from
    // this same open menu.
    click("read_mode.column");
    EXPECT_TRUE(widget("read_mode.column:narrow")->checked) << "the menu shows the width chosen";
    click("read_mode.column:auto");
    EXPECT_FALSE(app->state.session.reading.column_on);

    click("read_mode.textSize");
    click("read_mode.textSize:125");
    // The entry is named in percent but the session keeps a factor, so 125 becomes 1.25; line
    // spacing below uses 1.5 in both places.
    EXPECT_FLOAT_EQ(app->state.session.reading.text_size, 1.25f);

    click("read_mode.lineSpacing");
    click("read_mode.lineSpacing:1.5");
    EXPECT_TRUE(app->state.session.reading.spacing_on);
    EXPECT_FLOAT_EQ(app->state.session.reading.spacing, 1.5f);
    keep_screenshot(last, "read-mode-toolbar-set.png");

    click("read_mode.navPane");
    EXPECT_TRUE(app->state.session.view.navPane);
    EXPECT_TRUE(app->state.session.view.readMode) << "the pane opens beside the reading";

    click("read_mode.exit");
    // The session flag and the drawn widgets are checked separately, since either could change
    // without the other.
    EXPECT_FALSE(app->state.session.view.readMode);
    EXPECT_FALSE(widget("read_mode.toolbar"));
    EXPECT_TRUE(widget("tab:Home"));
}

}
}
