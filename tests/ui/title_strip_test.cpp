// The title strip's arithmetic and the keyboard's walk over the chrome, without a window: where the
// name may go, the search box's width and caption, the avatar's letters, the language switch, where
// the window system may move or resize the window from, and the order Tab visits the controls in.

#include "ui/chrome/chrome_commands.h"
#include "ui/chrome/tab_focus.h"
#include "ui/chrome/title_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST(TitleStrip, TheNameIsCentredSoTheNearerObstacleDecidesItsRoom)
{
    struct Case {
        float start, end, room;
    };
    // A window 1000 wide: the centre at 500.
    const Case cases[] = {
        {100, 900, 780},  // even on both sides: 2 × (400 − 10)
        {400, 900, 180},  // a wide toolbar: its side decides, 2 × (100 − 10)
        {100, 560, 100},  // wide controls at the far end
        {480, 520, 20},   // little left around the middle: less than the name needs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
        EXPECT_FLOAT_EQ(centred_title_room(500, c.start, c.end), c.room);
    }
}

TEST(TitleStrip, TheCommunityPageMustBeAPlainHttpsAddress)
{
    struct Case {
        std::string address;
        bool kept;
    };
    const Case cases[] = {
        {"https://forum.example.org/calvera", true},
        {"https://example.org", true},
        {"https://example.org:8443/a?b=c#d", true},
        {"http://example.org/", false},  // not private on the way
        {"HTTPS://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},            // no host
        {"https:///path", false},
        {"https://:443/", false},
        {"https://user:secret@example.org/", false},  // a login handed to the browser
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {std::string("https://example.org/\0x", 22), false},
        {"https://example.org/" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 60));
        EXPECT_EQ(is_community_address(c.address), c.kept);
    }
}

TEST(TitleStrip, TheWorkspaceSearchBoxTakesAThirdOfTheRowWithinItsBounds)
{
    EXPECT_FLOAT_EQ(workspace_search_width(200), 120) << "a narrow window still gives it 120";
    EXPECT_FLOAT_EQ(workspace_search_width(400), 140);
    EXPECT_FLOAT_EQ(workspace_search_width(2000), 240) << "a wide one at most 240";
}

TEST(TitleStrip, TheSearchBoxSaysWhatFitsOrNothing)
{
    // Six points a byte: the long caption is 23 bytes (138 points), "Search" 6 (36 points); the icon
    // and padding take 34 points of the box.
    const auto measure = [](const std::string& text) { return 6.0f * static_cast<float>(text.size()); };
    EXPECT_EQ(search_box_caption(240, measure), "Search commands  Ctrl+K");
    EXPECT_EQ(search_box_caption(120, measure), "Search");
    EXPECT_EQ(search_box_caption(60, measure), "");
}

TEST(TitleStrip, TheAvatarShowsTwoLettersAtMost)
{
    struct Case {
        std::string_view initials, name, shown;
    };
    const Case cases[] = {
        {"", "Ada King Lovelace", "AK"},  // the first letters of the first two words
        {"  JS \t", "Ada King", "JS"},    // stored initials win, without their blanks
        {"ABC", "", "AB"},
        {"", "", ""},                      // an empty circle
        {"", " \u00a0 ", ""},              // a name of blanks only
        {"", "\u0633\u0627\u0631\u0629 \u0623\u062d\u0645\u062f", "\u0633\u0623"},  // whole Arabic letters
        {"\u00c9l", "x", "\u00c9l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + std::string(c.initials));
        EXPECT_EQ(account_initials(c.initials, c.name), c.shown);
    }
}

TEST(TitleStrip, TheLanguageSwitchGoesToEnglishOnlyFromArabic)
{
    EXPECT_EQ(language_switch_target("ar"), "en");
    for (std::string_view other : {"en", "fr", "ar-EG", ""}) {
        SCOPED_TRACE(std::string(other));
        EXPECT_EQ(language_switch_target(other), "ar");
    }
}

TEST(TitleStrip, OnlyTheStripsEmptyPartMovesTheWindow)
{
    TitleStripHits hits;
    hits.strip = Rect{{0, 0}, {800, 38}};
    hits.controls = {Rect{{10, 6}, {120, 32}}, Rect{{600, 6}, {790, 32}}};
    struct Case {
        Point2 at;
        bool moves;
    };
    const Case cases[] = {
        {{300, 19}, true},   // between the groups
        {{5, 2}, true},      // the inset at the edge
        {{50, 19}, false},   // a button
        {{700, 10}, false},  // the search box
        {{300, 38}, false},  // the ribbon under the strip
        {{-1, 19}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        EXPECT_EQ(title_strip_moves_window(hits, c.at), c.moves);
    }
    // No strip (the File tab shows): nothing moves the window.
    EXPECT_FALSE(title_strip_moves_window(TitleStripHits{}, Point2{300, 19}));
}

// Without the window system's frame the window's edges resize it and the strip's empty part moves
// it; a maximised window has no edge to pull, and the strip's controls stay the interface's.
TEST(TitleStrip, TheBorderlessWindowsEdgesResizeAndItsStripMoves)
{
    TitleStripHits hits;
    hits.strip = Rect{{0, 0}, {800, 38}};
    hits.controls = {Rect{{680, 6}, {800, 32}}};  // the window's buttons at the far edge
    const Point2 size{800, 600};
    struct Case {
        Point2 at;
        bool maximized;
        WindowHit hit;
    };
    const Case cases[] = {
        {{2, 2}, false, WindowHit::ResizeTopLeft},
        {{797, 1}, false, WindowHit::ResizeTopRight},
        {{3, 598}, false, WindowHit::ResizeBottomLeft},
        {{799, 599}, false, WindowHit::ResizeBottomRight},
        {{400, 1}, false, WindowHit::ResizeTop},       // over the strip, the edge wins
        {{400, 596}, false, WindowHit::ResizeBottom},
        {{1, 300}, false, WindowHit::ResizeLeft},
        {{798, 300}, false, WindowHit::ResizeRight},
        {{400, 19}, false, WindowHit::Move},           // the strip between its groups
        {{400, 1}, true, WindowHit::Move},             // maximised: the top edge is the strip
        {{1, 300}, true, WindowHit::Interface},
        {{700, 19}, false, WindowHit::Interface},      // a window button
        {{400, 300}, false, WindowHit::Interface},     // the page
        {{400, 38}, false, WindowHit::Interface},      // just under the strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + (c.maximized ? " maximised" : ""));
        EXPECT_EQ(borderless_window_hit(hits, c.at, size, c.maximized), c.hit);
    }
}

TEST(TabFocus, TheOrderHoldsTheRegionsEnabledControlsOnce)
{
    const Rect band{{0, 0}, {1000, 38}};
    const std::vector<WidgetRecord> widgets = {
        {"title.drag", {{0, 0}, {1000, 38}}, true, false},  // the handle is no stop
        {"title.search", {{700, 6}, {900, 32}}, true, false},
        {"qat:file.save", {{100, 7}, {126, 31}}, true, false},
        {"qat:edit.redo", {{130, 7}, {156, 31}}, false, false},  // greyed
        {"title.account", {{960, 6}, {986, 32}}, true, false},
        {"tab:Home", {{10, 40}, {60, 68}}, true, true},        // the ribbon's, under the strip
        {"qat:file.save", {{100, 7}, {126, 31}}, true, false},  // recorded twice
        {"group:Font", {{10, 6}, {20, 32}}, true, false},      // a frame, not a control
        {"title.appMenu", {{10, 6}, {90, 32}}, true, false},
        {"window.close", {{990, 6}, {1000, 32}}, true, false},  // the desktop's keys close windows
    };
    EXPECT_EQ(tab_order(widgets, band, true, false),
              (std::vector<std::string>{"title.appMenu", "qat:file.save", "title.search", "title.account"}));
    EXPECT_EQ(tab_order(widgets, band, true, true),
              (std::vector<std::string>{"title.account", "title.search", "qat:file.save", "title.appMenu"}))
        << "Arabic reads from the right";
    EXPECT_EQ(tab_order(widgets, band, false, false),
              (std::vector<std::string>{"title.search", "qat:file.save", "title.account", "title.appMenu"}))
        << "as drawn";
}

TEST(TabFocus, TabComesRoundAtBothEnds)
{
    const std::vector<std::string> order = {"a", "b", "c"};
    struct Case {
        std::string_view from;
        bool backwards;
        std::string_view to;
    };
    const Case cases[] = {
        {"a", false, "b"}, {"c", false, "a"}, {"a", true, "c"}, {"b", true, "a"},
        {"", false, "a"},  {"", true, "c"},   {"gone", false, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.backwards ? " back" : ""));
        EXPECT_EQ(next_tab_stop(order, c.from, c.backwards), c.to);
    }
    EXPECT_EQ(next_tab_stop({}, "a", false), "");
}

}
}
