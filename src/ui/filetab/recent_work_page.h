#pragma once

// The Recent work page: the list of recent documents beside an inspector that previews the chosen
// one and shows its properties. One frame draws it from the recent-work record, the inventory of
// the files and the previews that have arrived; the clicks become acts performed after the frame.

#include "ui/filetab/file_tab_widgets.h"

namespace calvera::ui::filetab {

// True while a worker the page waits for (the inventory, a preview) is busy.
bool recent_work_page(PageArea& area);

// Every frame, whether or not the page shows: the copies of a drag out of the window are made one
// at a time and handed to the desktop, and the outcome is shown. True while one is under way.
bool recent_work_drag_frame(AppState& state);

}
