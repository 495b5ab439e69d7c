#pragma once

// What the window's chrome keeps between frames beyond the settings: the command search box and
// the Options frame. Plain values, so the application state copies and moves them freely.

#include "ui/chrome/options/options_memory.h"
#include "ui/shell/window_fit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace calvera::ui {

struct CommandSearchState {
    bool open = false;
    std::string query;   // as the user typed it, without the zero-width spaces shown after it
    bool focus = false;  // the query box takes the keyboard on the next frame
    unsigned generation = 0;  // renewed when the query is set from outside the box
};

struct OptionsFrameState {
    bool open = false;
    // The working texts of the page's text fields, kept while the frame is open.
    std::string author;
    std::string initials;
    std::string folder;
    std::string new_word;
    // The dictionary word whose "Edit" put it into the new-word field: adding then replaces it.
    std::optional<std::string> editing_word;
    std::string search;  // the Custom dictionary page's search field
    std::string jbig2;
    bool texts_loaded = false;
    bool shown = false;  // drawn since it opened
    OptionsSectionsMemory sections;
};

// Which region has the keyboard (F6 moves it); the values of ChromeRegion in ui/chrome/regions.h.
enum class ChromeRegion : std::uint8_t;
// How many regions F6 moves between (see regions.h).
inline constexpr std::size_t kChromeRegionCount = 7;

// How the open documents show: a strip across the window, a rail at its side, or the strip while
// it fits and the rail otherwise. An auto-hidden rail is narrow until the pointer comes into it.
// The choices live in the interface settings; these are the frames' own memory.
enum class DocumentTabLayout : std::uint8_t { Automatic = 0, Horizontal = 1, Vertical = 2 };
struct DocumentTabSettings {
    bool rail_expanded = false;  // the auto-hidden rail is open this frame
    bool options_open = false;   // the options popup opens on the next frame
    bool collapsed = false;      // the bar shows the active document's chip even with several open
};

// The menu bar driven from the keyboard: engaged by a tap of Alt, it has a focused menu button,
// its menu open or not, and the focused entry at each open level (the last is where the arrows
// move; the ones before it are the submenus open on the way). `counts` are the entries each
// level drew in the last frame, `submenus` whether each opens a level of its own.
struct MenuBarNavigation {
    bool engaged = false;
    std::size_t button = 0;
    bool open = false;
    std::vector<std::size_t> chain;
    std::vector<std::size_t> counts;
    std::vector<std::vector<bool>> submenus;
    std::size_t menus = 0;     // the bar's menu buttons in the last frame
    bool activate = false;     // the focused entry runs in this frame
    bool close_menus = false;  // whatever menu is open closes in this frame
    bool alt_down = false;
    bool alt_spoiled = false;  // another key or a click came while Alt was down
};

// The title strip's controls as the last frame drew them: the window system's hit test lets the
// pointer move the window from the rest of the strip.
struct TitleStripHits {
    Rect strip;  // empty while the strip is not shown
    std::vector<Rect> controls;
    bool maximises = false;  // a double click on the strip maximises or restores the window
    // Where the open documents' tabs stand in the strip; empty while they stand elsewhere.
    Rect tabs{};
};

// The window as the window system reported it at the start of the frame: the strip draws the
// window's own buttons, since the window has no decorations from the window system.
struct WindowFrameState {
    bool decorated = true;
    bool maximized = false;
};

// The title strip's rename box: open from a click on the name until it is applied or dismissed.
struct RenameBoxState {
    bool open = false;
    bool opening = false;  // the box opens, with the keyboard, on the next frame
    std::string name;      // as typed
    bool refocus = false;  // a refused name is chosen again for retyping
};

struct ChromeState {
    DocumentTabSettings document_tabs;
    CommandSearchState search;
    OptionsFrameState options;
    ChromeRegion region{};  // the document
    MenuBarNavigation menu_bar;
    TitleStripHits title_strip;
    WindowFrameState window;
    RenameBoxState rename;
    // The control Tab moved to in the region that has the keyboard (a widget record's id); empty
    // until Tab is pressed there.
    std::string tab_focus;
    // Where each region lay in the last frame, by ChromeRegion's value.
    std::array<Rect, kChromeRegionCount> region_rects{};
    // Where the properties pane stands in a region of its own this frame, in the workspace layout;
    // none when it is not open or stands among the side panes.
    std::optional<Rect> properties_region;
    // The review side panels folded to their strip, by panel id; a panel not named is open.
    std::set<std::string> collapsed_review_panels;
};

}
