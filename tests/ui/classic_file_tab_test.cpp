/*
 * Tests the classic File tab through an AppState alone, drawing nothing: the greeting for the
 * hour, the pages kept while the start document shows, and what Back and Escape do. started()
 * gives a state whose placeholder generation equals its session's, so is_start_placeholder holds
 * until a document is made. The tests then either set a page directly and let check_classic_page
 * correct it, or open the backstage by command and leave it through classic_back. A changed
 * session generation is read as a new document having been made.
 */
#include "ui/filetab/classic_file_tab.h"

#include "doc/construct.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

namespace calvera::ui::filetab {
namespace {

// Given to init_document_tabs in place of the real clock, so the tabs start from the same time in
// every run.
constexpr std::int64_t kNow = 1'700'000'000'000;

// The placeholder takes the generation of the session just made, and is set before the tabs are
// initialised from the state.
AppState started()
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    return state;
}

// The times sit on both sides of each change of greeting: 11:59:59 is still morning, 12:00:00 is
// afternoon and 18:00:00 is evening. An hour of "+7" reads as 7, while "-1", "++", "x1" and "1x"
// fall back to 9, as does a text that ends before the second hour digit.
TEST(ClassicFileTab, GreetsByTheHourOfTheUtcTime)
{
    struct Case {
        std::string_view time;
        unsigned hour;
        std::string_view greeting;
    };
    const Case cases[] = {
        {"2024-05-01T00:00:00Z", 0, "Good morning"},
        {"2024-05-01T11:59:59Z", 11, "Good morning"},
        {"2024-05-01T12:00:00Z", 12, "Good afternoon"},
        {"2024-05-01T17:59:59Z", 17, "Good afternoon"},
        {"2024-05-01T18:00:00Z", 18, "Good evening"},
        {"2024-05-01T23:59:59Z", 23, "Good evening"},
        {"2024-05-01T+7:00:00Z", 7, "Good morning"},
        // Unreadable times greet as at nine.
        {"", 9, "Good morning"},
        {"2024-05-01", 9, "Good morning"},
        {"2024-05-01T2", 9, "Good morning"},
        {"2024-05-01Tx1:00:00Z", 9, "Good morning"},
        {"2024-05-01T1x:00:00Z", 9, "Good morning"},
        {"2024-05-01T-1:00:00Z", 9, "Good morning"},
        {"2024-05-01T++:00:00Z", 9, "Good morning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(greeting_hour(c.time), c.hour);
        EXPECT_EQ(greeting_for_hour(greeting_hour(c.time)), c.greeting);
    }
    // The current time can't be foretold, so its shape is checked: 20 characters with T at index
    // 10, as in "2024-05-01T00:00:00Z", which puts the hour at indexes 11 and 12. The size is
    // asserted first because now[10] relies on it.
    const std::string now = utc_now_iso8601();
    ASSERT_EQ(now.size(), 20u);
    EXPECT_EQ(now[10], 'T');
    EXPECT_LT(greeting_hour(now), 24u);
}

// Setting a page is not refused for want of a document; it is check_classic_page, called
// afterwards, that sends a page needing one back to "home".
TEST(ClassicFileTab, OverTheStartDocumentOnlyTheDocumentFreePagesStay)
{
    AppState state = started();
    for (const ClassicNavEntry& entry : kClassicNav) {
        SCOPED_TRACE(entry.id);
        set_file_tab_page(state, entry.id);
        check_classic_page(state);
        const bool kept = entry.id == "home" || entry.id == "new" || entry.id == "open" || entry.id == "recover" ||
                          entry.id == "options" || entry.id == "exit";
        EXPECT_EQ(page_works_without_document(entry.id), kept);
        EXPECT_EQ(file_tab_page(state), kept ? entry.id : "home");
    }

    // With a document of its own every id stays, those of no entry too: the greeting page shows them.
    ASSERT_TRUE(dispatch_command(state, "file.new", json::Value::object({{"template", "letter"}})));
    for (std::string_view page : {"print", "saveTemplate", "close", "about", "share", "no such page"}) {
        SCOPED_TRACE(page);
        set_file_tab_page(state, page);
        check_classic_page(state);
        EXPECT_EQ(file_tab_page(state), page);
    }
}

TEST(ClassicFileTab, BackMakesABlankDocumentFirstWhereTheStartDocumentWouldBeLeftOpen)
{
    struct Case {
        std::string_view page;
        ClassicBack how;
        bool new_document;
    };
    const Case cases[] = {
        {"home", ClassicBack::Click, true},
        {"options", ClassicBack::Click, true},
        {"options", ClassicBack::Escape, true},
        // Escape on any other page only closes, leaving the start document showing.
        {"home", ClassicBack::Escape, false},
        {"open", ClassicBack::Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.how == ClassicBack::Click ? " click" : " escape"));
        // Each case needs its own state: once Back has made a document, there is no start document
        // left for the next case.
        AppState state = started();
        ASSERT_TRUE(dispatch_command(state, "ui.backstage", json::Value::object({{"value", true}, {"page", std::string(c.page)}})));
        // Read after the backstage opens and just before Back, so the comparison sees only what
        // classic_back does.
        const std::uint64_t generation = state.session.generation;
        classic_back(state, c.how);
        EXPECT_FALSE(state.backstage);
        EXPECT_EQ(state.session.generation != generation, c.new_document);
        EXPECT_EQ(is_start_placeholder(state), !c.new_document);
    }

    // Once a document is open, Back only closes, from a click as from Escape.
    AppState state = started();
    ASSERT_TRUE(dispatch_command(state, "file.new", json::Value::object({{"template", "blank"}})));
    for (ClassicBack how : {ClassicBack::Click, ClassicBack::Escape}) {
        // The Back of the round before closed the backstage, so it is opened again. The page is
        // "options" because there both a click and Escape made a document in the cases above.
        state.backstage = true;
        set_file_tab_page(state, "options");
        const std::uint64_t generation = state.session.generation;
        classic_back(state, how);
        EXPECT_FALSE(state.backstage);
        EXPECT_EQ(state.session.generation, generation);
    }
}

TEST(ClassicFileTab, EscapeStaysWithRecentWork)
{
    AppState state = started();
    for (std::string_view page : {"home", "options", "print", "unknown"}) {
        set_file_tab_page(state, page);
        EXPECT_TRUE(classic_escape_goes_back(state)) << page;
    }
    // Recent work stays open on Escape, as in the full-window layout.
    set_file_tab_page(state, "recover");
    EXPECT_FALSE(classic_escape_goes_back(state));
}

}
}
