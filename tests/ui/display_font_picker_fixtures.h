#pragma once

// The font picker's window tests: the typography bar's font list opened as a person opens it.

#include "chrome_window_fixtures.h"

#include "ui/frame/app_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
namespace font_picker_fixtures {

// The rows of the open font list, top to bottom, by the families they show.
std::vector<std::string> font_rows(const AppState& state);

}

class FontPickerWindow : public ChromeWindow {
protected:
    // The arrow beside the font box opens the whole list.
    void open_font_list();
    void wait_for_scan();
    void shot(std::string_view name) { keep_screenshot(settle(), name); }
    // The open list scrolls inside its menu: the wheel over its top row brings its end, the action
    // rows, up.
    void scroll_to_action_rows();
};

}
