#include "ui/shell/frame_host_drawings.h"

#include "engine/cmd/file/export.h"
#include "engine/cmd/view/reading_colours.h"
#include "engine/session.h"
#include "ui/panes/irab_colouring.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace calvera::ui {

CanvasMarkup canvas_markup(const engine::Session& session)
{
    // The review options and the painter's share the order of every enumeration.
    const engine::MarkupOptions& o = session.options.markup;
    CanvasMarkup out;
    out.show = session.view.showMarkup;
    out.options.comments = o.comments;
    out.options.ink = o.ink;
    out.options.insertionsDeletions = o.insertionsDeletions;
    out.options.formatting = o.formatting;
    out.options.balloons = static_cast<layout::paint::BalloonMode>(o.balloons);
    out.options.commentDisplay = static_cast<layout::paint::CommentDisplay>(o.commentDisplay);
    out.options.insertMark = static_cast<layout::paint::InsertMark>(o.insertMark);
    out.options.insertColor = o.insertColor;
    out.options.deleteMark = static_cast<layout::paint::DeleteMark>(o.deleteMark);
    out.options.deleteColor = o.deleteColor;
    out.options.changedLines = static_cast<layout::paint::ChangeBarPosition>(o.changedLines);
    out.options.changedLinesColor = o.changedLinesColor;
    out.options.trackFormatting = o.trackFormatting;
    out.hide_ink = session.view.hideInk || session.view.draw.replaying || (out.show && !o.ink);
    out.roles = irab_page_colours(session);
    return out;
}

const PageDrawing& refresh_page_drawing(std::vector<PageDrawing>& page_drawings, std::list<PageTile>& page_tiles,
                                        const doc::Document& document, const layout::SharedDocLayout& laid_out,
                                        std::size_t index, bool dim_body, const CanvasMarkup& markup)
{
    const layout::LayoutPage& page = laid_out->pages[index];
    layout::paint::PageDrawOptions options = engine::picture_render_options(false).draw;
    options.dim_body = dim_body;
    // Commented text is shaded and changes are marked on screen as the view's markup says.
    options.show_markup = markup.show;
    options.markup = markup.options;
    options.hide_ink = markup.hide_ink;
    // The view's layout carries marks only while spelling is checked as you type.
    options.proofing_marks = true;
    // Reading colours are the document's own choice and only ever drawn on screen.
    options.reading_colours = engine::reading_colours_for_view(engine::reading_colour_pref(document));
    options.role_colours = markup.roles;
    auto found = std::find_if(page_drawings.begin(), page_drawings.end(),
                              [&](const PageDrawing& d) { return d.page == index; });
    const doc::Cow<doc::Settings>& settings = document.settings;
    if (found != page_drawings.end() && found->options == options && found->settings == settings) {
        // Items are compared once per new layout, not every frame.
        if (found->checked_in.lock() == laid_out)
            return *found;
        if (found->content == page) {
            found->checked_in = laid_out;
            return *found;
        }
    }
    layout::paint::DrawList items = layout::paint::page_overlay_items(document, page, options);
    if (found == page_drawings.end()) {
        page_drawings.push_back(PageDrawing{index, page, options, settings, std::move(items), laid_out});
        return page_drawings.back();
    }
    // The page's own fields, its header and footer (which a watermark comes with) change the
    // whole page; the body's items only the rows they reach.
    const layout::LayoutPage& before = found->content;
    const bool frame_same = found->settings == settings && before.header == page.header && before.footer == page.footer &&
                            before.header_part == page.header_part && before.footer_part == page.footer_part &&
                            before.section == page.section && before.body_rect == page.body_rect &&
                            before.width == page.width && before.height == page.height &&
                            before.number == page.number && before.markup_width == page.markup_width &&
                            before.header_set == page.header_set;
    std::optional<ChangedBand> band =
        frame_same ? changed_band(found->items, items) : std::optional<ChangedBand>(ChangedBand{true, 0, 0});
    if (band) {
        for (PageTile& tile : page_tiles) {
            if (tile.page == index)
                tile.stale = row_union(tile.stale, band_rows(*band, tile.pixel_scale, tile.page_height));
        }
    }
    found->content = page;
    found->options = options;
    found->settings = settings;
    found->items = std::move(items);
    found->checked_in = laid_out;
    return *found;
}

}
