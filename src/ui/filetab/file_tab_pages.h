#pragma once

// The pages of the File tab, each drawn into the body once per frame. They read the application
// state and act only through commands, the shared page actions and the page id.

#include "engine/cmd/file/export.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/file_tab_widgets.h"

#include <tl/expected.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The print preview's navigation bar under the page.
inline constexpr float kPreviewNavHeight = 34;
// A page of no known size is shown as a blank US Letter sheet.
inline constexpr float kPreviewBlankWidth = 612, kPreviewBlankHeight = 792;
// A zoom of 100 % shows a point as 4/3 pixels, as a screen of 96 dots an inch does.
inline constexpr float kPreviewPixelsPerZoom = 4.0f / 3.0f;
inline constexpr float kPreviewMinZoom = 0.1f, kPreviewMaxZoom = 5.0f;
// Pages are painted at most this many pixels a point and drawn larger from there: a block of pages
// at a high zoom would otherwise hold hundreds of megabytes of pictures.
inline constexpr float kPreviewMaxPaintScale = 2.0f;

// One step of Zoom In or Zoom Out: the zoom rounded to one decimal, one tenth more or less, within
// the preview's range.
[[nodiscard]] float preview_zoom_step(float zoom, int direction);

// The scale (pixels per point) that fits a page of `width` x `height` points, with 10 pixels
// around it, into a pane of `pane_width` x `pane_height` pixels less the navigation bar; a pane
// smaller than 120 pixels either way counts as 120, and the scale is never below 0.01. It is
// taken down to a whole hundredth, so resizing the window a little keeps the pictures drawn.
[[nodiscard]] float preview_fit_scale(float width, float height, float pane_width, float pane_height);

// The page the preview moves to when the print choices change: the first page for all pages,
// the page shown while it prints, else the first page that prints; `current` when nothing prints.
[[nodiscard]] std::size_t preview_page_for_choices(std::size_t current, bool all_pages,
                                                   const tl::expected<engine::PrintPlan, std::string>& plan);

// What heads the print settings for a way of printing: the lines of introduction (each with
// whether it is drawn in the secondary colour), whether the Print button is there and whether the
// program's own printer list is drawn.
struct PrintIntroductionLine {
    std::string_view english;
    bool secondary = false;
};
struct PrintIntroduction {
    std::vector<PrintIntroductionLine> lines;
    bool print_button = false;
    bool printer_list = false;
};
[[nodiscard]] PrintIntroduction print_introduction(PrintRoute route);

// Why "Save these pages as PDF…" saves nothing with these choices, in the user's language; none
// when there are pages to save.
[[nodiscard]] std::optional<std::string> pdf_refusal(const tl::expected<engine::PrintPlan, std::string>& plan);

}
