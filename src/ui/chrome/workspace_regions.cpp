/*
 * Divides a window area into rectangles from the edges inwards: title above, status below, the
 * options band against the top or bottom of what remains, then the rail, the document and the
 * optional properties panel. Sizes are clamped to the space left at that point, so a tiny window
 * gives empty rectangles and not inverted ones. Moving a finished result is a separate step, which
 * lets the division assume the origin.
 */
#include "ui/chrome/workspace_regions.h"

#include <algorithm>

namespace calvera::ui {

WorkspaceRegions workspace_regions(float width, float height, const WorkspaceSwitches& switches)
{
    const float h = std::max(height, 0.0f), w = std::max(width, 0.0f);
    // Both strips shrink when the window is lower than they are, and never overlap.
    const float title_bottom = std::min(h, kWorkspaceTitleHeight);
    // At height 50 the title takes 38 and this is max(20, 38) = 38, so the status strip gets 12
    // instead of 30.
    const float status_top = std::max(h - kWorkspaceStatusHeight, title_bottom);
    WorkspaceRegions out;
    out.narrow = w < kWorkspaceNarrowWidth;
    out.whole = Rect{{0, 0}, {w, h}};
    out.title = Rect{{0, 0}, {w, title_bottom}};
    out.status = Rect{{0, status_top}, {w, h}};

    const float rail_top = status_top - std::min(status_top - title_bottom, kWorkspaceRailBarHeight);
    const float column_bottom = out.narrow ? rail_top : status_top;
    const float band = std::min(column_bottom - title_bottom, kWorkspaceOptionsHeight);
    float top = title_bottom, bottom = column_bottom;
    if (switches.options_at_bottom) {
        out.options = Rect{{0, column_bottom - band}, {w, column_bottom}};
        bottom = column_bottom - band;
    } else {
        out.options = Rect{{0, title_bottom}, {w, title_bottom + band}};
        top = title_bottom + band;
    }
    if (out.narrow) {
        out.rail = Rect{{0, rail_top}, {w, status_top}};
        out.document = Rect{{0, top}, {w, bottom}};
        return out;
    }
    const float rail = std::min(w, switches.rail_expanded ? kWorkspaceRailExpandedWidth : kWorkspaceRailWidth);
    const float rest = w - rail;
    // With the rail expanded at width 720, rest is 520 and the document would keep 290 beside the
    // panel, enough for the least width of 240.
    const bool panel = switches.properties_open && rest - kWorkspacePropertiesWidth >= kWorkspaceLeastDocumentWidth;
    if (!switches.right_to_left) {
        out.rail = Rect{{0, top}, {rail, bottom}};
        out.document = Rect{{rail, top}, {panel ? w - kWorkspacePropertiesWidth : w, bottom}};
        if (panel)
            out.properties = Rect{{w - kWorkspacePropertiesWidth, top}, {w, bottom}};
    } else {
        out.rail = Rect{{rest, top}, {w, bottom}};
        out.document = Rect{{panel ? kWorkspacePropertiesWidth : 0, top}, {rest, bottom}};
        if (panel)
            out.properties = Rect{{0, top}, {kWorkspacePropertiesWidth, bottom}};
    }
    return out;
}

WorkspaceRegions workspace_regions_translate(WorkspaceRegions regions, Point2 offset)
{
    auto move = [&](Rect& r) {
        r.min.x += offset.x;
        r.min.y += offset.y;
        r.max.x += offset.x;
        r.max.y += offset.y;
    };
    for (Rect* r : {&regions.whole, &regions.title, &regions.status, &regions.options, &regions.rail, &regions.document})
        move(*r);
    if (regions.properties)
        move(*regions.properties);
    return regions;
}

}
