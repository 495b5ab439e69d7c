#pragma once

// The pages of the File tab, each drawn into the body once per frame. They read the application
// state and act only through commands, the shared page actions and the page id.

#include "ui/filetab/file_tab_widgets.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ui::filetab {

// The page router: the body for `page` (Home for any id no page claims). True while a worker the
// page waits for is still busy.
bool file_page_body(PageArea& area, const std::string& page);
// The pages both layouts of the File tab show alike: New, Open, Info, Save As, Export, Options,
// Save As Template and Recent work. None for any other id; otherwise whether a worker is busy.
std::optional<bool> shared_page(PageArea& area, std::string_view page);
// The recent documents under the heading "Recent"; a click opens one and leaves the File tab.
void recent_documents_section(PageArea& area);
// "Restore a previous version" and "Recover a lost file", both leading to the History page.
void previous_versions_section(PageArea& area);
// A card with a sketch of the page `template_name` starts and its caption; true when clicked.
inline constexpr float kTemplateCardWidth = 150;
inline constexpr float kTemplateCardHeight = 190;
bool template_card(PageArea& area, const std::string& id, std::string_view template_name, std::string_view caption);
// The Print page, drawn without a scroll area so the preview fills the body.
bool print_page(PageArea& area);

// The scale (pixels per point) the Print page previews at.
inline constexpr float kPreviewScale = 0.6f;
// A zoom of 100 % shows a point as 4/3 pixels, as a screen of 96 dots an inch does.
inline constexpr float kPreviewPixelsPerZoom = 4.0f / 3.0f;
inline constexpr float kPreviewMinZoom = 0.1f, kPreviewMaxZoom = 5.0f;
// Pages are painted at most this many pixels a point and drawn larger from there: fifty pages at a
// high zoom would otherwise hold gigabytes of pictures.
inline constexpr float kPreviewMaxPaintScale = 1.0f;

// One step of Zoom In or Zoom Out: the zoom rounded to one decimal, one tenth more or less, within
// the preview's range.
[[nodiscard]] float preview_zoom_step(float zoom, int direction);

}
