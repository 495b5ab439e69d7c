#pragma once

// The File tab of the classic window layout: a fixed column of thirteen page entries at the left
// (at the left in the Arabic interface too, as in the classic word processors it follows) and a
// page area. It shares the page id and the page actions with the full-window File tab; what it
// adds is its own entries, its page check, its Back and the greeting and Share pages.

#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/theme_palette.h"

#include <array>
#include <string>
#include <string_view>

namespace calvera::ui::filetab {

struct ClassicNavEntry {
    std::string_view id;
    std::string_view label;  // English; drawn through the catalogue
};
inline constexpr std::array<ClassicNavEntry, 13> kClassicNav = {{
    {"home", tr_noop("Home")},
    {"new", tr_noop("New")},
    {"open", tr_noop("Open")},
    {"info", tr_noop("Info")},
    {"recover", tr_noop("Recent work")},
    {"save", tr_noop("Save")},
    {"saveAs", tr_noop("Save As")},
    {"saveTemplate", tr_noop("Save As Template")},
    {"print", tr_noop("Print")},
    {"export", tr_noop("Export")},
    {"close", tr_noop("Close")},
    {"options", tr_noop("Options")},
    {"exit", tr_noop("Exit")},
}};

// The starting points the greeting page offers, each a "file.new" template.
struct StartingPoint {
    std::string_view label;
    std::string_view template_id;
};
inline constexpr std::array<StartingPoint, 4> kStartingPoints = {{
    {tr_noop("Blank document"), "blank"},
    {tr_noop("Studio handbook (sample)"), "sample"},
    {tr_noop("Letter"), "letter"},
    {tr_noop("R\xC3\xA9sum\xC3\xA9"), "resume"},
}};

inline constexpr float kClassicNavWidth = 200;

[[nodiscard]] bool page_works_without_document(std::string_view id);

// The hour of an ISO 8601 time ("2024-05-01T11:59:59Z"): its two characters after the date. 9 when
// they are not a number of hours, so a broken clock greets in the morning.
[[nodiscard]] unsigned greeting_hour(std::string_view iso_time);
// "Good morning" before 12, "Good afternoon" to 17, "Good evening" from 18; English.
[[nodiscard]] std::string_view greeting_for_hour(unsigned hour);
[[nodiscard]] std::string utc_now_iso8601();

// Over the start document a page that needs a document goes back to "home"; any other id stays,
// unknown ones too, since the greeting page stands in for them.
void check_classic_page(AppState& state);

enum class ClassicBack { Click, Escape };
// Back: a click, or Escape on the Options page, makes a blank document first over the start
// document (and stays in the File tab, the error shown, when that fails); Escape elsewhere only
// closes the File tab.
void classic_back(AppState& state, ClassicBack how);
// Whether Escape in this frame goes Back: not while a file dialog is asked for, whose answer
// would come to a closed File tab, nor on Recent work, which stays open on Escape in both layouts.
[[nodiscard]] bool classic_escape_goes_back(const AppState& state);

// Draws the classic File tab into `area` for one frame; true while a worker the page waits for is
// busy.
bool draw_classic_file_tab(AppState& state, const ThemePalette& palette, Rect area, bool rtl);

}
