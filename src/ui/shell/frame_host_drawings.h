#pragma once

// The pages' draw lists the frame host keeps between frames, and the tiles drawn from them. Kept
// apart from the host's state so that the unit comparing and copying pages reads only the layout.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/paint/display_list.h"
#include "layout/paint/marks_options.h"
#include "ui/canvas/page_tiles.h"

#include <GL/gl.h>

#include <cstddef>
#include <optional>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

// A page's draw list as of the last layout its tiles were drawn from.
struct PageDrawing {
    std::size_t page = 0;
    layout::LayoutPage content;
    layout::paint::PageDrawOptions options;
    // The page colour, picture and watermark come from the settings, beside the items.
    doc::Cow<doc::Settings> settings;
    layout::paint::DrawList items;
    // The layout the content was last found in: while it is the current one, the page is known to
    // be the same without comparing its items. Weak, so that a freed layout never matches a new
    // one at the same address.
    std::weak_ptr<const layout::DocLayout> checked_in;
};

// One tile of a page drawn into a GL texture at one page size in pixels (which stands for the
// scale). Rows whose drawing changed since are drawn again the next time the tile is shown.
struct PageTile {
    GLuint id = 0;
    std::size_t page = 0;
    std::uint32_t page_width = 0;
    std::uint32_t page_height = 0;
    float pixel_scale = 0;
    TileRect rect;
    RowSpan stale;  // page rows
    std::uint64_t used_in_frame = 0;
};

// How the view shows markup on the pages: the master switch and the review options.
struct CanvasMarkup {
    bool show = true;
    layout::paint::MarkupOptions options;
    // Hide Ink, markup without ink, or Ink Replay, which draws the strokes itself.
    bool hide_ink = false;
    std::optional<layout::paint::RoleColouring> roles;  // the i'rab view's colours, while it is on
};
[[nodiscard]] CanvasMarkup canvas_markup(const engine::Session& session);

// The draw list of page `index` of `laid_out`, from `drawings` or made and kept there. When it
// differs from the one the page's tiles were drawn from, the rows that changed are marked on them.
[[nodiscard]] const PageDrawing& refresh_page_drawing(std::vector<PageDrawing>& page_drawings,
                                                      std::list<PageTile>& page_tiles, const doc::Document& document,
                                                      const layout::SharedDocLayout& laid_out, std::size_t index,
                                                      bool dim_body, const CanvasMarkup& markup);

}
