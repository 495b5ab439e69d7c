#pragma once

// The navigation pane in a real window, shown and searched as a user does it.

#include "chrome_window_fixtures.h"

#include <string_view>

namespace calvera::ui {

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

}
