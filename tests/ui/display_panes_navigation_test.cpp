// The navigation pane's search in a real window: typing in its field searches, the Results tab
// lists the matches in their context and a click selects one, "Loose Arabic matching" switches the
// find option, emptying the field empties the results; the Pages tab shows the pages' pictures,
// draws a picture again only where its page changed, and goes to a page; the find command without a
// text focuses the field with the selection in it; the Arabic mirror; dragging a heading moves its
// section in one undo step; the headings of a long report in order, a click on a far one.

#include "chrome_window_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "ui/chrome/command_search.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/navigation_thumbnails.h"
#include "ui/panes/pane_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

class NavigationSearch : public ChromeWindow {
protected:
    void open_pane()
    {
        run("view.navigationPane", json::Value::object({{"value", true}}));
        (void)settle();
    }

    void type_query(std::string_view text)
    {
        click("nav.search");
        type(text);
    }
};

TEST_F(NavigationSearch, TypingSearchesAndAResultSelectsItsMatch)
{
    run("text.insert", json::Value::object({{"text", "Apples are red. Pears are green."}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "Some apples are green too."}}));
    open_pane();
    EXPECT_TRUE(drew("Search document"));
    type_query("green");
    EXPECT_EQ(app->state.session.find.matches.size(), 2u) << "each change runs the search";
    click("nav.tab.results");
    keep_screenshot(settle(), "panes-navigation-results");
    ASSERT_TRUE(widget("nav.tab.results"));
    EXPECT_TRUE(widget("nav.tab.results")->checked);
    EXPECT_TRUE(drew("2 results"));
    EXPECT_TRUE(drew("Apples are red. Pears are green."));
    ASSERT_TRUE(widget("nav.result:1"));
    click("nav.result:1");
    const engine::Selection& selection = app->state.session.selection;
    EXPECT_EQ(selection.anchor.path, doc::BlockPath{1});
    EXPECT_EQ(selection.anchor.off, 16u);
    EXPECT_EQ(selection.focus.off, 21u);

    // Emptying the field empties the results.
    click("nav.search");
    for (int i = 0; i < 5; ++i)
        key("Backspace");
    EXPECT_TRUE(app->state.session.find.matches.empty());
    (void)settle();
    EXPECT_TRUE(drew("0 results"));
    EXPECT_FALSE(widget("nav.result:0"));
}

TEST_F(NavigationSearch, LooseArabicMatchingSwitchesTheFindOption)
{
    // The first word is written with hamza on alef, the search without it.
    run("text.insert", json::Value::object({{"text", "\u0623\u062d\u0645\u062f \u0648\u0627\u062d\u0645\u062f"}}));
    open_pane();
    ASSERT_TRUE(widget("nav.loose"));
    EXPECT_TRUE(widget("nav.loose")->checked) << "loose matching is on in a new session";
    type_query("\u0627\u062d\u0645\u062f");
    EXPECT_EQ(app->state.session.find.matches.size(), 2u) << "the hamza form and the leading waw match";
    click("nav.loose");
    EXPECT_FALSE(app->state.session.find.options.looseArabic);
    EXPECT_EQ(app->state.session.find.matches.size(), 1u) << "exact letters: only the plain alef, after its waw";
    keep_screenshot(settle(), "panes-navigation-exact");
    click("nav.loose");
    EXPECT_TRUE(app->state.session.find.options.looseArabic);
    EXPECT_EQ(app->state.session.find.matches.size(), 2u);
}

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

TEST_F(NavigationSearch, TheSearchBoxFindingShowsTheResultsTabAndTheOutlineViewTheHeadings)
{
    run("text.insert", json::Value::object({{"text", "Heading words"}}));
    run("para.style", json::Value::object({{"style", "Heading1"}}));
    run("text.newParagraph");
    run("text.insert", json::Value::object({{"text", "body words"}}));
    find_text_in_document(app->state, "words");
    (void)settle();
    EXPECT_TRUE(app->state.session.view.navPane);
    ASSERT_TRUE(widget("nav.tab.results"));
    EXPECT_TRUE(widget("nav.tab.results")->checked);
    EXPECT_TRUE(widget("nav.result:1"));
    run("view.outline");
    (void)settle();
    ASSERT_TRUE(widget("nav.tab.headings"));
    EXPECT_TRUE(widget("nav.tab.headings")->checked);
    EXPECT_TRUE(widget("nav.heading:0"));
}

TEST_F(NavigationSearch, FindWithoutATextFocusesTheFieldWithTheSelection)
{
    run("text.insert", json::Value::object({{"text", "needle in a haystack"}}));
    run("select.range", json::Value::object({{"anchor", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})},
                                             {"focus", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 6})}}));
    run("edit.find");
    (void)settle();
    ASSERT_TRUE(widget("nav.search"));
    EXPECT_TRUE(widget("nav.search")->checked) << "the field has the keyboard";
    EXPECT_EQ(app->state.session.find.matches.size(), 1u) << "the selection became the search";
    type("s");  // the whole text was selected: typing replaces it
    EXPECT_TRUE(app->state.session.find.matches.size() >= 1u);
    EXPECT_EQ(app->state.session.find.text, "s");
}

TEST_F(NavigationSearch, InTheArabicInterfaceTheSearchMirrors)
{
    run("text.insert", json::Value::object({{"text", "\u0646\u0635 \u0644\u0644\u0628\u062d\u062b"}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    open_pane();
    type_query("\u0646\u0635");
    click("nav.tab.results");
    keep_screenshot(settle(), "panes-navigation-results-arabic");
    const auto headings = widget("nav.tab.headings"), results = widget("nav.tab.results"), loose = widget("nav.loose");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(headings && results && loose && pane);
    EXPECT_GT(headings->rect.min.x, results->rect.max.x) << "the tabs run from the right";
    EXPECT_GT(loose->rect.max.x, pane->rect.max.x - 20) << "the check box at the right";
    EXPECT_TRUE(widget("nav.result:0"));
}

TEST(SectionMovePlan, TakesTheShorterSideAndLeavesMovesIntoItself)
{
    // Blocks: 0 H1 A, 1 text, 2 H2 A.1, 3 text, 4 H1 B, 5 text, 6 H1 C, 7 text, 8 text.
    const std::vector<HeadingEntry> headings = {
        {{0}, 0, "A"}, {{2}, 1, "A.1"}, {{4}, 0, "B"}, {{6}, 0, "C"}, {{9, 0, 0, 0}, 0, "In a table"}};
    struct Case {
        const char* name;
        std::size_t from, slot;
        std::optional<SectionMove> expected;
    };
    const Case cases[] = {
        {"A (blocks 0-3) after B: A goes down past B's two blocks", 0, 3, SectionMove{0, 3, true, 2, 2}},
        {"C (6-8, ended by the table) before B: C goes up two blocks", 3, 2, SectionMove{6, 8, false, 2, 4}},
        {"A.1 (2-3) to the end: the six blocks after it go up past it", 1, 5, SectionMove{4, 9, false, 2, 8}},
        {"B (4-5) before A: the four blocks before it go down past it", 2, 0, SectionMove{0, 3, true, 2, 0}},
        {"onto itself", 0, 0, std::nullopt},
        {"just after itself", 0, 2, std::nullopt},
        {"into its own subsection", 0, 1, std::nullopt},
        {"a heading in a table does not drag", 4, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = plan_section_move(headings, c.from, c.slot, 10);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got)
            continue;
        EXPECT_EQ(got->first, c.expected->first);
        EXPECT_EQ(got->last, c.expected->last);
        EXPECT_EQ(got->down, c.expected->down);
        EXPECT_EQ(got->steps, c.expected->steps);
        EXPECT_EQ(got->heading_after, c.expected->heading_after);
    }
}

TEST_F(NavigationSearch, DraggingAHeadingMovesItsSectionInOneUndoStep)
{
    const char* paragraphs[][2] = {{"Alpha", "Heading1"}, {"alpha text", "Normal"}, {"Alpha detail", "Heading2"},
                                   {"detail text", "Normal"}, {"Beta", "Heading1"},   {"beta text", "Normal"},
                                   {"Gamma", "Heading1"},     {"gamma text", "Normal"}};
    for (std::size_t i = 0; i < std::size(paragraphs); ++i) {
        if (i > 0)
            run("text.newParagraph");
        run("text.insert", json::Value::object({{"text", paragraphs[i][0]}}));
        run("para.style", json::Value::object({{"style", paragraphs[i][1]}}));
    }
    open_pane();
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& block : app->state.session.document.body)
            out.push_back(block->paragraph() ? std::string(block->paragraph()->text()) : "");
        return out;
    };
    const std::vector<std::string> before = texts();
    const std::size_t undo_depth = app->state.session.undo_stack.size();
    const auto gamma = widget("nav.heading:3"), alpha = widget("nav.heading:0");
    ASSERT_TRUE(gamma && alpha);
    // Gamma dragged onto the upper half of Alpha lands first.
    control("ui.drag", json::Value::object({{"x", (gamma->rect.min.x + gamma->rect.max.x) / 2},
                                            {"y", (gamma->rect.min.y + gamma->rect.max.y) / 2},
                                            {"toX", (alpha->rect.min.x + alpha->rect.max.x) / 2},
                                            {"toY", alpha->rect.min.y + 3}}));
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-moved");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Gamma", "gamma text", "Alpha", "alpha text", "Alpha detail",
                                                 "detail text", "Beta", "beta text"}));
    EXPECT_TRUE(drew("Gamma"));
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{0}) << "the caret on the moved heading";
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_depth + 1) << "one undo step";
    run("edit.undo");
    EXPECT_EQ(texts(), before);

    // Alpha with its subsection dragged below Beta.
    (void)settle();
    const auto alpha_row = widget("nav.heading:0"), gamma_row = widget("nav.heading:3");
    ASSERT_TRUE(alpha_row && gamma_row);
    control("ui.drag", json::Value::object({{"x", (alpha_row->rect.min.x + alpha_row->rect.max.x) / 2},
                                            {"y", (alpha_row->rect.min.y + alpha_row->rect.max.y) / 2},
                                            {"toX", (gamma_row->rect.min.x + gamma_row->rect.max.x) / 2},
                                            {"toY", gamma_row->rect.min.y + 3}}));
    (void)settle();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Beta", "beta text", "Alpha", "alpha text", "Alpha detail",
                                                 "detail text", "Gamma", "gamma text"}));
}


// A report of about 300 pages as the corpus has them: chapters with Arabic and Latin titles,
// sections on every page, subsections now and then, a table of contents whose entries are no
// headings, and long body paragraphs.
TEST_F(NavigationSearch, TheHeadingsOfALongReportAreListedInOrderAndAFarOneIsReached)
{
    std::string body;
    while (body.size() < 700)
        body += "The figures of each year stand beside those of the year before, with a note on their sources. ";
    std::string text;
    std::vector<std::pair<std::size_t, std::string>> styles;
    std::vector<std::pair<std::uint8_t, std::string>> expected;
    std::size_t paragraph = 0;
    const auto line = [&](const std::string& words, const std::string& style, std::optional<std::uint8_t> level) {
        text += words + "\n";
        if (!style.empty())
            styles.push_back({paragraph, style});
        if (level)
            expected.push_back({*level, words});
        ++paragraph;
    };
    line("Contents", "TOC1", std::nullopt);
    for (int page = 0; page < 300; ++page) {
        if (page % 10 == 0) {
            const std::string number = std::to_string(page / 10 + 1);
            line(page % 20 == 0 ? "Chapter " + number : "\u0627\u0644\u0641\u0635\u0644 " + number, "Heading1", 0);
        }
        line("Section " + std::to_string(page + 1), "Heading2", 1);
        if (page % 7 == 3)
            line("Detail " + std::to_string(page + 1), "Heading3", 2);
        for (int i = 0; i < 5; ++i)
            line(body, "", std::nullopt);
    }
    doc::Document document = doc::document_from_plain_text(text);
    for (const auto& [index, style] : styles)
        doc::make_block_mut(document.body[index]).paragraph()->edit().props().style = style;
    engine::replace_document(app->state.session, std::move(document));
    open_pane();

    std::vector<std::pair<std::uint8_t, std::string>> listed;
    for (const HeadingEntry& heading : navigation_headings(app->state.session.document))
        listed.push_back({heading.level, heading.text});
    EXPECT_EQ(listed, expected) << "every heading in order with its level, the contents left out";
    float above = -1e9f;
    for (std::size_t i = 0; i < expected.size(); i += 37) {
        const auto row = widget("nav.heading:" + std::to_string(i));
        ASSERT_TRUE(row) << i;
        EXPECT_GT(row->rect.min.y, above) << "rows follow the document's order";
        above = row->rect.min.y;
    }
    EXPECT_TRUE(drew("\u0627\u0644\u0641\u0635\u0644 2"));

    // A section near the end: its row scrolled into the pane, clicked, and the view goes there.
    const std::size_t far = expected.size() - 3;
    const std::string far_id = "nav.heading:" + std::to_string(far);
    const auto list = widget("pane:nav_pane");
    ASSERT_TRUE(list);
    for (int turn = 0; turn < 60; ++turn) {
        const auto row = widget(far_id);
        ASSERT_TRUE(row);
        if (row->rect.max.y < list->rect.max.y - 10)
            break;
        control("ui.wheel", json::Value::object({{"x", (list->rect.min.x + list->rect.max.x) / 2},
                                                 {"y", list->rect.max.y - 60}, {"dy", -1200}}));
        (void)settle();
    }
    const float scrolled_before = app->state.canvas->scroll_offset.y;
    click(far_id);
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-long-report");
    const doc::Paragraph* at =
        doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), app->state.session.selection.focus.path);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->text(), expected[far].second);
    EXPECT_EQ(app->state.session.selection.focus.off, 0u);
    EXPECT_GT(app->state.canvas->scroll_offset.y, scrolled_before + 100000) << "the view went hundreds of pages down";
    ASSERT_TRUE(app->state.canvas->caret && app->state.canvas->view_rect);
    EXPECT_GE(app->state.canvas->caret->top.y, app->state.canvas->view_rect->min.y);
    EXPECT_LT(app->state.canvas->caret->top.y, app->state.canvas->view_rect->max.y) << "the heading is in view";
    const auto chosen = widget(far_id);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->checked) << "the heading shown as the current one";
}

}
}
