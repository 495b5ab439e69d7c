#pragma once

// The Recent work page: the list of recent documents beside an inspector that previews the chosen
// one and shows its properties. One frame draws it from the recent-work record, the inventory of
// the files and the previews that have arrived; the clicks become acts performed after the frame.

#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/recent_work_model.h"

#include <tl/expected.hpp>

#include <string>
#include <vector>

namespace calvera::ui::filetab {

// True while a worker the page waits for (the inventory, a preview) is busy.
bool recent_work_page(PageArea& area);

// The rows the page shows, in its order, from what the inventory and the recovery worker said last.
[[nodiscard]] std::vector<RecentRow> recent_work_rows(AppState& state);
// Performs one act over `rows`; the error is translated, ready to show.
[[nodiscard]] tl::expected<void, std::string> recent_work_perform(AppState& state, const RecentAction& action,
                                                    const std::vector<RecentRow>& rows);
// Every frame, whether or not the page shows: the copies of a drag out of the window are made one
// at a time and handed to the desktop, and the outcome is shown. True while one is under way.
bool recent_work_drag_frame(AppState& state);

}
