#pragma once

// The pages of the File tab, each drawn into the body once per frame. They read the application
// state and act only through commands, the shared page actions and the page id.

#include "ui/filetab/file_tab_widgets.h"

#include <span>
#include <string>
#include <string_view>

namespace calvera::ui::filetab {

// The page router: the body for `page` (Home for any id no page claims). True while a worker the
// page waits for is still busy.
bool file_page_body(PageArea& area, const std::string& page);
// The Print page, drawn without a scroll area so the preview fills the body.
bool print_page(PageArea& area);

// The scale (pixels per point) the Print page previews at.
inline constexpr float kPreviewScale = 0.6f;

}
