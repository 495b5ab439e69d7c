/*
 * Drives the File tab without a window: its navigation, property fields, Home list, print preview
 * and print choices. Most tests build an AppState with started(), change it through dispatched
 * commands or the tab's own functions, and read back the session or the tab state. The preview
 * tests work on a bare engine session and render pages directly for a PreviewKey, or through
 * PrintPreview, which is asked once and then polled. The print tests at the end check plain
 * functions that turn choices into JSON, a refusal, a scale or a page to show.
 */
#include "ui/filetab/file_tab.h"

#include "doc/construct.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "ui/filetab/file_tab_pages.h"
#include "ui/filetab/print_preview.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace calvera::ui::filetab {
namespace {

// A fixed time, so that the starting state does not depend on the clock.
constexpr std::int64_t kNow = 1'700'000'000'000;

// Gives the state the tests start from: a blank session whose generation is noted as the start
// placeholder. That mark is why the tab offers no document entries yet; file.new brings in a real
// document and the entries with it.
AppState started()
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    return state;
}

// Keeps the order of the navigation entries, so comparisons with it check order as well as
// content.
std::vector<std::string> entry_ids(const AppState& state)
{
    std::vector<std::string> ids;
    for (const NavEntry& e : valid_nav_entries(state))
        ids.emplace_back(e.item.id);
    return ids;
}

TEST(FileTabNavigation, OffersTheDocumentEntriesOnlyWhileADocumentIsOpen)
{
    AppState state = started();
    EXPECT_EQ(entry_ids(state),
              (std::vector<std::string>{"prefs", "about", "exit", "home", "new", "open", "import"}));
    // A page of the document group stored from earlier goes back to Home over the start document.
    set_file_tab_page(state, "saveAs");
    // Setting a page stores whatever it is given; the check is the step that corrects it. The two
    // are called as a pair throughout this test because reading the page right after setting it
    // would not show the fallback.
    check_file_tab_page(state);
    EXPECT_EQ(file_tab_page(state), "home");
    // These pages make sense without an open document, so the check leaves them alone, and the
    // stored name is kept as it was given even where it has another normalised name.
    for (std::string_view kept : {"recover", "saveTemplate", "options", "about"}) {
        set_file_tab_page(state, kept);
        check_file_tab_page(state);
        EXPECT_EQ(file_tab_page(state), kept);
    }

    ASSERT_TRUE(dispatch_command(state, "file.new", json::Value::object({{"template", "letter"}})));
    // The seven entries from before grow to fifteen, and saveAs, refused above, is now kept.
    EXPECT_EQ(entry_ids(state).size(), 15u);
    set_file_tab_page(state, "saveAs");
    check_file_tab_page(state);
    EXPECT_EQ(file_tab_page(state), "saveAs");
    EXPECT_EQ(normalised_page("options"), "prefs");
    EXPECT_EQ(normalised_page("recover"), "history");
    // The mapping of old names is exact about case, and a name it does not know comes back
    // unchanged.
    EXPECT_EQ(normalised_page("Options"), "Options");
}

TEST(FileTabNavigation, SaveOfANeverSavedDocumentOpensSaveAsAndBackMakesADocumentFirst)
{
    AppState state = started();
    ASSERT_TRUE(dispatch_command(state, "ui.backstage", json::Value::object({{"value", true}, {"page", "home"}})));
    EXPECT_TRUE(state.backstage);
    // Back over the start document leaves a blank document of its own behind.
    const std::uint64_t generation = state.session.generation;
    leave_file_tab(state);
    EXPECT_FALSE(state.backstage);
    // A new generation means another document has taken the place of the start document, so
    // returning to the editor never edits the placeholder itself.
    EXPECT_NE(state.session.generation, generation);

    // Leaving has just closed the tab, so it is opened again by hand before the next page is asked
    // for.
    state.backstage = true;
    // Saving needs a path and this document has none, so the request turns into the saveAs page.
    // The tab stays open, and the path is still unset because nothing has been written yet.
    open_file_tab_page(state, "save");
    EXPECT_TRUE(state.backstage);
    EXPECT_EQ(file_tab_page(state), "saveAs");
    EXPECT_FALSE(state.session.file_path);
}

TEST(FileTabInfo, KeystrokesInOneFieldFormOneUndoStep)
{
    AppState state = started();
    ASSERT_TRUE(dispatch_command(state, "file.new", json::Value::object({{"template", "blank"}})));
    // Imitates one keystroke: all five properties are read from the session, one is replaced, and
    // the whole set is committed under that field's key. Reading them afresh each time keeps the
    // other four as they are.
    auto type = [&](std::size_t field, std::string_view text) {
        std::array<std::string, 5> values = document_properties(state.session);
        values[field] = text;
        commit_property_edit(state, kPropertyKeys[field], kPropertyKeys[field], values);
    };
    // Three commits to field 0 merge into one undo step, and the commit to field 1 opens a second.
    // The first undo therefore takes back "S" alone, and the next goes from "Abc" straight to the
    // empty title without stopping at "Ab".
    type(0, "A");
    type(0, "Ab");
    type(0, "Abc");
    type(1, "S");
    EXPECT_EQ(state.session.document.core->title, "Abc");
    EXPECT_EQ(state.session.document.core->subject, "S");
    ASSERT_TRUE(dispatch_command(state, "edit.undo", json::Value::object()));
    EXPECT_EQ(state.session.document.core->subject, "");
    EXPECT_EQ(state.session.document.core->title, "Abc");
    ASSERT_TRUE(dispatch_command(state, "edit.undo", json::Value::object()));
    EXPECT_EQ(state.session.document.core->title, "");

    // Another change between two keystrokes starts a new step.
    type(0, "X");
    // The inserted text lands between "X" and "XY", so these two may not merge although the field
    // is the same. If they did, the undo below would give an empty title and not "X".
    ASSERT_TRUE(dispatch_command(state, "text.insert", json::Value::object({{"text", "body"}})));
    type(0, "XY");
    ASSERT_TRUE(dispatch_command(state, "edit.undo", json::Value::object()));
    EXPECT_EQ(state.session.document.core->title, "X");
    // The focus leaving the field forgets it.
    commit_property_edit(state, std::nullopt, std::nullopt, document_properties(state.session));
    // The remembered key is what ties the next keystroke to the running step, so it must be gone
    // once no field has the focus.
    EXPECT_FALSE(file_tab_state(state).property_key);
}

TEST(FileTabHome, ListsOpenDocumentsOnceAndRecentPathsNewestFirst)
{
    AppState state = started();
    RecentWorkPrefs& recent = recent_work(state);
    record_opened(recent, "/w/untimed.docx", 0);
    // Makes a record without any time, as opposed to one with time 0. It is the only record so
    // far, so front() is sure to be it. Such records sort behind every timed one.
    recent.records.front().openedAt.reset();
    record_opened(recent, "/w/older.docx", 100);
    record_opened(recent, "/w/newer.docx", 200);
    std::vector<HomeEntry> entries = home_entries(state);
    // Only the three recent files are listed, so the start document does not count as an open one.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "newer.docx");
    EXPECT_EQ(entries[1].name, "older.docx");
    EXPECT_EQ(entries[2].name, "untimed.docx");
    EXPECT_EQ(entries[2].status, "Recent");

    // An open document whose path is a recent one is listed once, as the open document.
    ASSERT_TRUE(dispatch_command(state, "file.new", json::Value::object({{"template", "blank"}})));
    // The path is set directly and no file is read, which is enough to make the open document
    // match a recent record.
    state.session.file_path = "/w/older.docx";
    entries = home_entries(state);
    // This counts entries by file name. The recent entry has been dropped and the open one does
    // not go by that name here, so zero is expected; the count by kind below shows that the
    // document itself is still listed.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const HomeEntry& e) { return e.name == "older.docx"; }), 0);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const HomeEntry& e) { return e.kind == HomeKind::Open; }), 1);
}

TEST(FileTabHome, NotesEachOpenedFileOnceAndKeepsItInTheSettings)
{
    AppState state = started();
    // A document without a path has nothing to reopen later, so it leaves no record.
    note_opened_documents(state, 50);
    EXPECT_TRUE(recent_work(state).records.empty());
    state.session.file_path = "/w/a.docx";
    note_opened_documents(state, 60);
    // The same file noted again must neither add a record nor move its time: the 60 of the first
    // note stays, not 70.
    note_opened_documents(state, 70);
    ASSERT_EQ(recent_work(state).records.size(), 1u);
    EXPECT_EQ(recent_work(state).records[0], (RecentFile{"/w/a.docx", 60}));
    // The list in use and the one kept in the interface settings must agree after each note, or
    // the recent files would be lost with the session.
    EXPECT_EQ(recent_prefs(state.ui), recent_work(state));
}

TEST(PrintPreview, DrawsThePagesOfTheExportLayoutAtTheScale)
{
    engine::Session session = engine::session_new(doc::new_document());
    ASSERT_TRUE(engine::execute(session, "file.new", json::Value::object({{"template", "report"}})));
    // The key names the document by generation and revision together with the way it is drawn, so
    // pages drawn for one key can be told from those of another.
    const PreviewPages pages = render_preview_pages(session, PreviewKey{session.generation, session.revision, false, 0.5f});
    ASSERT_FALSE(pages.pages.empty());
    // page_count is for the whole document, while pages may hold just a part of it, so the two
    // need not be equal.
    EXPECT_GE(pages.page_count, pages.pages.size());
    const auto picture = engine::session_page_picture(session, 0, 0.5f);
    ASSERT_TRUE(picture);
    EXPECT_EQ(pages.pages[0].width, picture->size.width);
    EXPECT_EQ(pages.pages[0].height, picture->size.height);

    PrintPreview preview;
    preview.request(session, false, 0.5f, engine::PrintOrientation::Auto, PageBackground::LeftOff);
    // The request only starts the work. poll() turns true once pages have arrived, and the loop
    // gives it 500 tries of 10 milliseconds, about 5 seconds, before the assertion below fails.
    for (int i = 0; i < 500 && !preview.poll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(preview.pages());
    // Pages from the polled preview must match the directly rendered ones pixel for pixel.
    EXPECT_EQ(preview.pages()->pages[0], pages.pages[0]);
}

TEST(PrintPreview, ShowsThePagesTurnedAsTheyWillPrint)
{
    engine::Session session = engine::session_new(doc::new_document());
    ASSERT_TRUE(engine::execute(session, "file.new", json::Value::object({{"template", "report"}})));
    PreviewKey key{session.generation, session.revision, false, 0.25f};
    const PreviewPages upright = render_preview_pages(session, key);
    // Nothing but the orientation changes in the key, so the swapped proportions can come from
    // nowhere else.
    key.orientation = engine::PrintOrientation::Landscape;
    const PreviewPages turned = render_preview_pages(session, key);
    ASSERT_FALSE(upright.pages.empty());
    ASSERT_FALSE(turned.pages.empty());
    EXPECT_LT(upright.pages[0].width, upright.pages[0].height);
    EXPECT_GT(turned.pages[0].width, turned.pages[0].height);
    // The preview key tells the two apart, so a turn asks for new pages.
    EXPECT_NE(turned.key, upright.key);
}

// The page colour reaches the preview only when it is printed: the margin's corner shows paper
// white otherwise, and the colour once it is asked for.
TEST(PrintPreview, ShowsThePageColourOnlyWhenItIsPrinted)
{
    engine::Session session = engine::session_new(doc::new_document());
    ASSERT_TRUE(engine::execute(session, "design.pageColor", json::Value::object({{"color", "FFCC00"}})));
    struct Case {
        PageBackground background;
        std::array<std::uint8_t, 3> corner;
    };
    for (const Case& c : {Case{PageBackground::LeftOff, {255, 255, 255}}, Case{PageBackground::Printed, {255, 0xCC, 0}}}) {
        SCOPED_TRACE(static_cast<int>(c.background));
        const PreviewPages pages =
            render_preview_pages(session, PreviewKey{session.generation, session.revision, false, 0.5f, engine::PrintOrientation::Auto, c.background});
        ASSERT_FALSE(pages.pages.empty());
        const render::Pixmap& page = pages.pages[0];
        // Finds the pixel 4 across and 4 down in rows of four-byte pixels. In a page 300 pixels
        // wide it starts at byte (4 * 300 + 4) * 4 = 4816, and the three bytes from there are red,
        // green and blue.
        const std::size_t at = (std::size_t(4) * page.width + 4) * 4;  // inside the top margin
        ASSERT_LT(at + 2, page.data.size());
        EXPECT_EQ((std::array<std::uint8_t, 3>{page.data[at], page.data[at + 1], page.data[at + 2]}), c.corner);
    }
    EXPECT_TRUE(session.document.settings->pageColor) << "the screen keeps the colour";
}

// The preview draws the block of pages the shown one belongs to, so a page far into a long
// document arrives as quickly as the first and no more than a block is held.
TEST(PrintPreview, DrawsTheBlockOfPagesTheShownPageBelongsTo)
{
    engine::Session session = engine::session_new(doc::new_document());
    // Two more breaks than a block holds give a document of one full block and three pages of a
    // second. The page index of the last one, kPreviewBlockPages + 2, lies in the second block
    // only while a block has at least three pages.
    const std::size_t breaks = kPreviewBlockPages + 2;
    for (std::size_t i = 0; i < breaks; ++i)
        ASSERT_TRUE(engine::execute(session, "insert.pageBreak", json::Value::object()));
    const std::size_t last = breaks;  // a page after each break
    EXPECT_EQ(preview_block_start(last), kPreviewBlockPages);
    // The last page of the first block still belongs to the block starting at 0; the very next
    // page begins a new one.
    EXPECT_EQ(preview_block_start(kPreviewBlockPages - 1), 0u);
    PreviewKey key{session.generation, session.revision, false, 0.25f};
    // first has to be the start of a block and not the shown page itself, which is what
    // preview_block_start is for.
    key.first = preview_block_start(last);
    const PreviewPages block = render_preview_pages(session, key);
    EXPECT_EQ(block.page_count, breaks + 1);
    // Comes to three, the pages left over after the first block, while page_count still reports
    // the whole document.
    EXPECT_EQ(block.pages.size(), breaks + 1 - kPreviewBlockPages);
    key.first = 0;
    EXPECT_EQ(render_preview_pages(session, key).pages.size(), kPreviewBlockPages);
}

}
}

namespace calvera::ui::filetab {
namespace {

// The choices the Print page sends with "ui.print" and the PDF it prints.
TEST(FileTabPrint, TheChoicesCarryRangeParityCopiesCollationAndOrientation)
{
    // A fresh tab must already give a complete set of choices. The keys come out in alphabetical
    // order, so the text can be compared as a whole, and "pages" is absent because the range is
    // not a custom one.
    FileTabState tab;
    EXPECT_EQ(print_choices_json(tab).to_compact(),
              R"({"collate":true,"copies":1,"orientation":"auto","parity":"all","range":"all"})");
    // Range and parity are kept as numbers and written as words: 3 becomes "custom", which brings
    // the typed "pages" with it, and parity 2 becomes "even".
    tab.print_range = 3;
    tab.print_pages = "2-3";
    tab.print_parity = 2;
    // Beyond the limit, so the JSON must carry 999 and not 1500.
    tab.print_copies = 1500;
    tab.print_collate = false;
    tab.print_orientation = engine::PrintOrientation::Landscape;
    EXPECT_EQ(print_choices_json(tab).to_compact(),
              R"({"collate":false,"copies":999,"orientation":"landscape","pages":"2-3","parity":"even","range":"custom"})");
}

// A PDF of choices that print nothing is refused with the page selection's own reason.
TEST(FileTabPrint, APdfOfNoPagesIsRefusedWithTheReason)
{
    struct Case {
        const char* choices;
        std::size_t pages;
        const char* refusal;  // empty: the PDF is saved
    };
    // A one-page document has no even page, which is why the second case prints nothing. The last
    // two cases give only the opening words, leaving the wording of the reason to the page
    // selection.
    const Case cases[] = {
        {R"({"range":"all","parity":"all"})", 3, ""},
        {R"({"range":"all","parity":"even"})", 1, "No PDF was saved: no pages to print with these settings"},
        {R"({"range":"custom","pages":" "})", 3, "No PDF was saved: type the pages to print, like 1-3, 5"},
        {R"({"range":"all"})", 0, "No PDF was saved: "},
        {R"({"range":"custom","pages":"9"})", 3, "No PDF was saved: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        const auto choices = json::parse(c.choices);
        ASSERT_TRUE(choices);
        const std::optional<std::string> refused = pdf_refusal(engine::print_plan(*choices, c.pages, 0, 0));
        if (std::string_view(c.refusal).empty()) {
            EXPECT_FALSE(refused);
        } else {
            ASSERT_TRUE(refused);
            EXPECT_TRUE(refused->starts_with(c.refusal)) << *refused;
            // There has to be something after the opening words, so a refusal without a reason
            // fails even where the case names none.
            EXPECT_GT(refused->size(), std::strlen("No PDF was saved: "));
        }
    }
}

// The page fitted into the preview pane less its navigation bar, 10 pixels clear on every side.
TEST(FileTabPrint, TheFittedScaleKeepsThePageInsideThePane)
{
    struct Case {
        float width, height, pane_width, pane_height, scale;
    };
    // The pane loses its navigation bar in height and then 20 pixels each way, and the smaller
    // ratio is cut down to hundredths. A pane of 60 counts as 120, leaving 100, and 100 / 792 =
    // 0.126 becomes 0.12. The sizeless page takes the height left in its pane, 500 - 34 - 20 =
    // 446.
    const Case cases[] = {
        {612, 792, 1000, 834, 0.98f},  // the height decides: (834 - 34 - 20) / 792 = 0.98…, down to 0.98
        {792, 612, 420, 2000, 0.5f},   // the width decides: (420 - 20) / 792 = 0.505…
        {612, 792, 60, 60, 0.12f},     // a pane under 120 pixels counts as 120 each way
        {0, 0, 500, 500, 446},          // a sizeless page counts as one point square
        {612, 792, 0.5f, 0.5f, 0.12f},
        {1e9f, 1e9f, 500, 500, 0.01f}, // never below a hundredth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.pane_width << "x" << c.pane_height);
        const float scale = preview_fit_scale(c.width, c.height, c.pane_width, c.pane_height);
        EXPECT_NEAR(scale, c.scale, 1e-4f);
        EXPECT_GE(scale, 0.01f);
        // A hundredth at a time, and small enough to leave the margins.
        EXPECT_NEAR(scale * 100, std::round(scale * 100), 1e-3f);
        // Uses the same least size of one point as the function, so the sizeless case is measured
        // against the page the scale was made for.
        const float w = std::max(c.width, 1.0f), h = std::max(c.height, 1.0f);
        // At the lowest scale a huge page may stick out of the pane, because a hundredth is kept
        // even when it does not fit. The fit is promised only above that.
        if (scale > 0.01f) {
            EXPECT_LE(h * scale, std::max(c.pane_height - kPreviewNavHeight, 120.0f) - 20 + 1e-3f) << w;
        }
    }
}

// A change of the page choices brings the preview to a page that prints, and leaves it where it
// is while that page prints or nothing does.
TEST(FileTabPrint, NewPageChoicesBringThePreviewToAPageThatPrints)
{
    using Plan = tl::expected<engine::PrintPlan, std::string>;
    // Builds a plan that succeeded from zero-based page indexes in printing order. The count has
    // to be taken first, since the move leaves the vector without its pages.
    const auto plan = [](std::vector<std::size_t> pages) {
        engine::PrintPlan p;
        p.pages = pages.size();
        p.sequence = std::move(pages);
        return Plan(p);
    };
    struct Case {
        const char* what;
        std::size_t current;
        bool all;
        Plan plan;
        std::size_t want;
    };
    // With all set, the first page that prints wins even if the shown one prints too: from 3 with
    // {1, 3} the preview goes to 1. Otherwise the shown page stays if it is in the sequence and
    // gives way to the first one if not, as from 2 to 4 with {4, 5}. A plan in error or without
    // pages has no first page to go to, so the current one is returned.
    const Case cases[] = {
        {"all pages start at the first", 4, true, plan({0, 1, 2, 3, 4}), 0},
        {"all even pages start at the second", 3, true, plan({1, 3}), 1},
        {"a shown page that prints stays", 3, false, plan({1, 3, 5}), 3},
        {"a shown page that does not print gives way", 2, false, plan({4, 5}), 4},
        {"the current page", 0, false, plan({6}), 6},
        {"a range in error keeps the page", 2, false, Plan(tl::make_unexpected(std::string("bad range"))), 2},
        {"nothing to print keeps the page", 2, false, plan({}), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview_page_for_choices(c.current, c.all, c.plan), c.want) << c.what;
}

}
}
