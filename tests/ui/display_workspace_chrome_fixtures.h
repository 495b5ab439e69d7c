#pragma once

// What the tests of the workspace chrome in the window share: the window, its page region and the
// tables of its document's body.

#include "chrome_window_fixtures.h"

#include "doc/block.h"
#include "ui/chrome/regions.h"
#include "ui/chrome/title_bar.h"
#include "ui/chrome/workspace_regions.h"
#include "ui/frame/app_state.h"
#include "ui/panes/properties_pane.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/state/interface_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
namespace workspace_chrome_fixtures {

using WorkspaceChromeInWindow = ChromeWindow;

inline const Rect& page_area(const AppState& state) { return state.chrome.region_rects[static_cast<std::size_t>(ChromeRegion::Document)]; }

inline std::size_t tables_in_body(const AppState& state)
{
    std::size_t n = 0;
    for (const auto& block : state.session.document.body)
        n += block->is_table() ? 1 : 0;
    return n;
}

}
}
