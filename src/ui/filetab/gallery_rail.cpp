/*
 * Draws the gallery's row of square icon buttons, along with the icons, progress ring and page
 * glyph that go with it. Each frame gallery_rail lists the nodes afresh, lays them out with a
 * divider between the four fixed ones and the groups, and passes each to gallery_rail_button,
 * which tests the pointer, paints and reports the widget. What is lit follows from gallery.node
 * alone. A click writes gallery.node and, for a group, adds its key to gallery.expanded, the set
 * of open nodes the tree's rows are built from.
 */
#include "ui/filetab/gallery_rail.h"

#include "ui/access/widget_access.h"
#include "ui/filetab/gallery_page.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace calvera::ui::filetab {

namespace {

// All these lengths are in points and pass through pt() where they are used, so they scale with
// the rest of the interface.
constexpr float kEmphasisStroke = 1.5f;
constexpr float kPlainStroke = 1.0f;
constexpr float kSelectedBar = 2, kSelectedBarInset = 6;
constexpr float kRingFullStroke = 1.5f, kRingArcStroke = 2.0f;
constexpr float kGlyphLeft = 4, kGlyphBottom = 2, kGlyphFold = 4;
constexpr float kDividerWidth = 9, kDividerLine = 12;

ImVec2 v(Point2 p) { return ImVec2(p.x, p.y); }

// The 20-point box's own coordinates: (0, 0) its top left, (20, 20) its bottom right.
struct IconBox {
    // x0 and y0 are the box's top left on the screen and unit is the screen length of one of its
    // 20 parts, so drawings can use fixed coordinates at any scale.
    float x0 = 0, y0 = 0, unit = 1;
    [[nodiscard]] ImVec2 at(float x, float y) const { return ImVec2(x0 + x * unit, y0 + y * unit); }
    [[nodiscard]] float len(float n) const { return n * unit; }
};

// Centres the box on the target without fitting it: in a 32-point button it starts 6 points in
// from each edge, and a target smaller than 20 points is overdrawn on all sides.
IconBox icon_box(const Rect& target)
{
    const float side = pt(kIconBox);
    const float cx = (target.min.x + target.max.x) / 2, cy = (target.min.y + target.max.y) / 2;
    return IconBox{cx - side / 2, cy - side / 2, side / kIconBox};
}

// Strokes the points as one path. PathStroke empties the draw list's path afterwards, so calls can
// follow one another without their lines joining.
void polyline(ImDrawList* dl, const IconBox& b, std::initializer_list<std::pair<float, float>> points,
              std::uint32_t colour, float width, bool closed)
{
    for (const auto& [x, y] : points)
        dl->PathLineTo(b.at(x, y));
    dl->PathStroke(colour, closed ? ImDrawFlags_Closed : ImDrawFlags_None, width);
}

// The letter is 14 of the box's 20 units high and is centred by its measured size, since the two
// letters differ in width and height.
void icon_letter(const IconBox& b, std::uint32_t colour, bool arabic)
{
    // The Arabic interface's letter is ʿayn, the other interfaces' the Latin A.
    const char* letter = arabic ? "\xD8\xB9" : "A";
    const float px = b.len(14);
    const TextSize size = shaped_text_size(px, letter, arabic);
    shaped_text(px, Point2{b.at(10, 10).x - size.width / 2, b.at(10, 10).y - size.height / 2}, colour, letter, arabic);
}

// The line drawings of the kinds the interface icon set has no drawing for.
void icon_lines(ImDrawList* dl, const IconBox& b, GalleryIconKind kind, std::uint32_t stroke, std::uint32_t fill,
                float w)
{
    // Coordinates are in the 20-unit box with y growing downwards. The open, size and translate
    // drawings are reached only when the icon set has none of its own.
    switch (kind) {
    case kIconOpen:  // an open folder
        polyline(dl, b, {{2, 16}, {2, 4}, {8, 4}, {10, 6}, {16, 6}, {16, 9}}, stroke, w, false);
        polyline(dl, b, {{2, 16}, {5, 9}, {19, 9}, {16, 16}}, stroke, w, true);
        break;
    case kIconAll:  // four tiles
        for (const auto& [x, y] : {std::pair{3.0f, 3.0f}, std::pair{11.0f, 3.0f}, std::pair{3.0f, 11.0f},
                                   std::pair{11.0f, 11.0f}})
            dl->AddRect(b.at(x, y), b.at(x + 6, y + 6), stroke, b.len(1), 0, w);
        break;
    case kIconRecent:  // a clock
        dl->AddCircle(b.at(10, 10), b.len(7.5f), stroke, 24, w);
        polyline(dl, b, {{10, 5}, {10, 10}, {13.5f, 12}}, stroke, w, false);
        break;
    case kIconBusiness:  // a briefcase
        dl->AddRect(b.at(2.5f, 6.5f), b.at(17.5f, 16.5f), stroke, b.len(1.5f), 0, w);
        polyline(dl, b, {{7, 6.5f}, {7, 4}, {13, 4}, {13, 6.5f}}, stroke, w, false);
        polyline(dl, b, {{2.5f, 10.5f}, {17.5f, 10.5f}}, stroke, w, false);
        break;
    case kIconSales:  // rising bars
        dl->AddRectFilled(b.at(3, 12), b.at(6, 17), fill);
        dl->AddRectFilled(b.at(8.5f, 8), b.at(11.5f, 17), fill);
        dl->AddRectFilled(b.at(14, 4), b.at(17, 17), fill);
        polyline(dl, b, {{2, 17.5f}, {18, 17.5f}}, stroke, w, false);
        break;
    case kIconFavourites:  // a heart: two lobes over a point, filled in the heart's own colour
        // The lobes span 2.8 to 17.2 and overlap the triangle, so no seam shows. The overlap would
        // show as darker patches in a translucent colour; gallery_icon always passes the opaque
        // favourites colour here.
        dl->AddCircleFilled(b.at(6.6f, 7.6f), b.len(3.8f), fill, 20);
        dl->AddCircleFilled(b.at(13.4f, 7.6f), b.len(3.8f), fill, 20);
        dl->AddTriangleFilled(b.at(3.0f, 9.2f), b.at(17.0f, 9.2f), b.at(10, 16.8f), fill);
        break;
    case kIconSize:  // a page with its corners marked, where the icon set has no size drawing
        polyline(dl, b, {{4, 8}, {4, 4}, {8, 4}}, stroke, w, false);
        polyline(dl, b, {{12, 16}, {16, 16}, {16, 12}}, stroke, w, false);
        polyline(dl, b, {{4, 4}, {16, 16}}, stroke, w, false);
        break;
    case kIconFinance:  // a coin
        dl->AddCircle(b.at(10, 10), b.len(7.5f), stroke, 24, w);
        dl->AddCircle(b.at(10, 10), b.len(4.5f), stroke, 20, w);
        break;
    case kIconPeople:  // a person
        dl->AddCircle(b.at(10, 6.5f), b.len(3.5f), stroke, 16, w);
        // With y downwards, the arc from π to 2π runs over the top: from (3.5, 18) through (10,
        // 11.5) to (16.5, 18), the shoulders 1.5 units below the head.
        dl->PathArcTo(b.at(10, 18), b.len(6.5f), std::numbers::pi_v<float>, std::numbers::pi_v<float> * 2.0f);
        dl->PathStroke(stroke, ImDrawFlags_None, w);
        break;
    case kIconTranslate:  // two speech boxes, one behind the other
        dl->AddRect(b.at(2, 3), b.at(12, 11), stroke, b.len(1), 0, w);
        dl->AddRectFilled(b.at(8, 9), b.at(18, 17), fill, b.len(1));
        polyline(dl, b, {{5, 11}, {5, 14}, {8, 11}}, stroke, w, false);
        break;
    case kIconLearning:  // an open book
        polyline(dl, b, {{10, 6}, {10, 17}}, stroke, w, false);
        polyline(dl, b, {{10, 6}, {6, 4}, {2, 4.5f}, {2, 15.5f}, {6, 15}, {10, 17}}, stroke, w, false);
        polyline(dl, b, {{10, 6}, {14, 4}, {18, 4.5f}, {18, 15.5f}, {14, 15}, {10, 17}}, stroke, w, false);
        break;
    case kIconOther:  // a circle with a dot at its centre
        dl->AddCircle(b.at(10, 10), b.len(8), stroke, 28, w);
        dl->AddCircleFilled(b.at(10, 10), b.len(1.7f), stroke, 12);
        break;
    case kIconLife: {  // a star
        // Ten points 36 degrees apart, starting straight up, alternate between radius 8 for the
        // tips and 3.5 for the notches. The centre sits at 10.5 because the lower tips reach only
        // about 6.5 units down while the top one reaches 8 up; the star then spans about 2.5 to
        // 17.
        std::array<ImVec2, 10> points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float angle = -std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
            const float r = i % 2 == 0 ? 8.0f : 3.5f;
            points[i] = b.at(10 + r * std::cos(angle), 10.5f + r * std::sin(angle));
        }
        dl->AddPolyline(points.data(), static_cast<int>(points.size()), stroke, ImDrawFlags_Closed, w);
        break;
    }
    // The letter never gets here, as gallery_icon draws it first, and a number past the fourteen
    // kinds draws nothing.
    default:
        break;
    }
}

}

void gallery_icon(ImDrawList* dl, const Rect& target, GalleryIconKind kind, std::uint32_t stroke, std::uint32_t fill,
                  bool emphasis, bool arabic)
{
    // Overrides both of the caller's colours, so the heart looks the same wherever it is drawn.
    if (kind == kIconFavourites)
        stroke = fill = kFavouritesColour;
    // The icon set wants a rectangle and the line drawings a coordinate box; both cover the same
    // 20-point square, so swapping one source for the other does not move the icon.
    const IconBox box = icon_box(target);
    const Rect square{{box.x0, box.y0}, {box.x0 + pt(kIconBox), box.y0 + pt(kIconBox)}};
    // The interface's own drawing where it has one, so the gallery and the ribbon agree.
    if (kind == kIconSize && icon_is_drawn("size")) {
        paint_icon(dl, square, "size", stroke, fill);
        return;
    }
    if (kind == kIconTranslate && icon_is_drawn("translate")) {
        paint_icon(dl, square, "translate", stroke, fill);
        return;
    }
    if (kind == kIconOpen && icon_is_drawn("open")) {
        paint_icon(dl, square, "open", stroke, fill);
        return;
    }
    if (kind == kIconLetter) {
        icon_letter(box, stroke, arabic);
        return;
    }
    // Emphasis reaches only these line drawings; the icon set's drawings and the letter look the
    // same with or without it.
    icon_lines(dl, box, kind, stroke, fill, pt(emphasis ? kEmphasisStroke : kPlainStroke));
}

// The order of the tests is the priority: the pointer over the button beats selection, and
// selection beats pressing. The pressed colour therefore shows only while the mouse button is held
// and the pointer has been dragged off an unselected button; the first button then gets no
// background at all.
std::optional<RailBackground> rail_background(bool hovered, bool selected, std::size_t index, bool active)
{
    if (hovered)
        return RailBackground{false, 0.55f};
    if (selected)
        return RailBackground{false, 0.35f};
    if (index != 0 && active)
        return RailBackground{true, 0.8f};
    return std::nullopt;
}

bool gallery_rail_button(PageArea& area, GalleryIconKind kind, std::string_view label, bool selected, std::size_t index)
{
    const float side = pt(kRailButtonSide);
    // The buttons share the ImGui name "rail", so the index is what keeps them apart; two buttons
    // with the same index in one window would answer to each other's clicks.
    ImGui::PushID(static_cast<int>(index));
    const bool clicked = ImGui::InvisibleButton("rail", ImVec2(side, side));
    ImGui::PopID();
    // These queries and last_item_rect refer to the item submitted last, so they must come before
    // anything else is submitted.
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    const Rect r = last_item_rect();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Only the painting is skipped when the button is scrolled or clipped away; the access record
    // and the widget entry below are still made.
    if (ImGui::IsRectVisible(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y))) {
        if (const auto background = rail_background(hovered, selected, index, active)) {
            const std::uint32_t base = background->second_colour ? area.palette.hover_fill : area.palette.highlight_fill;
            const std::uint32_t alpha = (base >> IM_COL32_A_SHIFT) & 0xFF;
            // Scales only the alpha and keeps the colour channels, rounding to nearest: an opaque
            // highlight at 0.55 gives 140.25 and so alpha 140, at 0.35 it gives 89.
            const auto scaled = static_cast<std::uint32_t>(static_cast<float>(alpha) * background->share + 0.5f);
            dl->AddRectFilled(v(r.min), v(r.max), (base & ~IM_COL32_A_MASK) | (scaled << IM_COL32_A_SHIFT), 4);
        }
        const std::uint32_t ink = kind == kIconFavourites ? kFavouritesColour : area.palette.text;
        // On a 32-point button the bar is 20 points wide and 2 high, at the bottom edge. The heart
        // has none, and being filled it does not change with emphasis either, so its background
        // alone shows that it is selected.
        if (selected && kind != kIconFavourites) {
            const float inset = pt(kSelectedBarInset);
            dl->AddRectFilled(ImVec2(r.min.x + inset, r.max.y - pt(kSelectedBar)), ImVec2(r.max.x - inset, r.max.y), ink);
        }
        gallery_icon(dl, r, kind, ink, ink, selected, area.rtl);
    }
    if (hovered)
        show_tooltip(label, area.rtl);
    // The id uses the node's index and not its place on the screen, so a button keeps its id when
    // the row is reversed for Arabic.
    const std::string id = "filetab.gallery.rail." + std::to_string(index);
    if (WidgetAccessEntry* entry = begin_widget_access(area.state.widget_access, id, r))
        entry->record = AccessRecord{WidgetRole::Toggle, true, selected, std::string(label)};
    area.state.widgets.push_back({id, r, true, selected});
    area.last = r;
    // A press taken from the access layer counts as a click, so both take the same path in the
    // caller.
    return clicked || take_access_press(area.state.widget_access, id);
}

// Rounds up so that any progress shows at once: 0.01 gives 1 segment, 0.5 gives 18, and 1 or more
// gives 36. Writing the test as "not greater than zero" also sends NaN to 0, before it could reach
// the conversion to an integer.
std::size_t ring_segments(float fraction)
{
    if (!(fraction > 0))
        return 0;
    const float clamped = std::min(fraction, 1.0f);
    return static_cast<std::size_t>(std::ceil(clamped * static_cast<float>(kRingSegments)));
}

// Works through the four bytes, alpha included, and rounds up, so 255 becomes 128, 1 stays 1 and 0
// stays 0. The favourites colour 0xFF4B2BD0 comes out as 0x80261668.
std::uint32_t half_faded(std::uint32_t colour)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t channel = (colour >> shift) & 0xFF;
        out |= std::min<std::uint32_t>((channel + 1) / 2, 255) << shift;
    }
    return out;
}

void gallery_progress_ring(ImDrawList* dl, bool thick, std::uint32_t colour, Point2 centre, float radius, float fraction)
{
    dl->AddCircle(v(centre), radius, half_faded(colour), static_cast<int>(kRingSegments), pt(kRingFullStroke));
    const std::size_t segments = ring_segments(fraction);
    if (segments == 0)
        return;
    // From the top, clockwise: the arc's points are those of the 36-segment circle.
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(kRingSegments);
    // An arc of n segments needs n + 1 points, hence the inclusive bound. Half done is 18 steps of
    // 10 degrees, from the top round to the bottom; fully done, the last point falls on the first.
    for (std::size_t i = 0; i <= segments; ++i) {
        const float angle = -std::numbers::pi_v<float> / 2 + step * static_cast<float>(i);
        dl->PathLineTo(ImVec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
    }
    dl->PathStroke(colour, ImDrawFlags_None, pt(thick ? kRingArcStroke * 1.5f : kRingArcStroke));
}

// The glyph keeps 4 points clear at the sides and 2 above and below, and the fold takes 4 more, so
// the rectangle must be over 12 points wide and 8 high for the shape to stay a page.
void gallery_page_glyph(ImDrawList* dl, const Rect& r, std::uint32_t colour, bool emphasis)
{
    const float w = pt(emphasis ? 1.3f : kPlainStroke);
    const float x0 = r.min.x + pt(kGlyphLeft), y1 = r.max.y - pt(kGlyphBottom);
    const float x1 = r.max.x - pt(kGlyphLeft), y0 = r.min.y + pt(kGlyphBottom);
    const float fold = pt(kGlyphFold);
    // The first point is repeated at the end to close the outline, which leaves out the top right
    // corner; the crease below then draws the folded flap inside that cut.
    const ImVec2 outline[] = {ImVec2(x0, y0), ImVec2(x1 - fold, y0), ImVec2(x1, y0 + fold),
                              ImVec2(x1, y1), ImVec2(x0, y1), ImVec2(x0, y0)};
    dl->AddPolyline(outline, 6, colour, ImDrawFlags_None, w);
    const ImVec2 crease[] = {ImVec2(x1 - fold, y0), ImVec2(x1 - fold, y0 + fold), ImVec2(x1, y0 + fold)};
    dl->AddPolyline(crease, 3, colour, ImDrawFlags_None, w);
}

void gallery_rail_divider(PageArea& area)
{
    // The dummy item takes up the room in the ImGui row, so the next SameLine continues after the
    // divider just as after a button.
    ImGui::Dummy(ImVec2(pt(kDividerWidth), pt(kRailButtonSide)));
    const Rect r = last_item_rect();
    // Puts the line on the centre of a pixel column so that one pixel of width stays sharp: a
    // middle of 104.7 becomes 104.5.
    const float cx = std::floor((r.min.x + r.max.x) / 2) + 0.5f, cy = (r.min.y + r.max.y) / 2;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(cx, cy - pt(kDividerLine / 2)), ImVec2(cx, cy + pt(kDividerLine / 2)),
                                        area.palette.border, 1);
    area.last = r;
}

// The four fixed kinds are settled in the switch; the others go on to the table of groups.
GalleryIconKind rail_icon(const GalleryNode& node)
{
    switch (node.kind) {
    case GalleryNodeKind::All:
        return kIconAll;
    case GalleryNodeKind::Recent:
        return kIconRecent;
    case GalleryNodeKind::Favourites:
        return kIconFavourites;
    case GalleryNodeKind::User:
        return kIconOpen;
    case GalleryNodeKind::SuperGroup:
    case GalleryNodeKind::Category:
    case GalleryNodeKind::SubGroup:
        break;
    }
    // Industries and technology take the plain circle with its centre, which no other group has.
    static constexpr std::array<std::pair<std::string_view, GalleryIconKind>, 7> kGroups = {{
        {"business", kIconBusiness},
        {"sales", kIconSales},
        {"finance", kIconFinance},
        {"people", kIconPeople},
        {"learning", kIconLearning},
        {"life", kIconLife},
        {"sectors", kIconOther},
    }};
    // The ids must be spelled as in super_groups(). A group missing from the table, and any
    // category or sub-group, gets the circle with the dot.
    for (const auto& [id, kind] : kGroups) {
        if (node.kind == GalleryNodeKind::SuperGroup && node.id == id)
            return kind;
    }
    return kIconOther;
}

void gallery_rail(PageArea& area, GalleryState& gallery)
{
    // The order here sets each button's index. The user's button is always present, while the tree
    // shows its user row only when there is a user template.
    std::vector<GalleryNode> nodes = {{GalleryNodeKind::All, {}, {}},
                                      {GalleryNodeKind::Recent, {}, {}},
                                      {GalleryNodeKind::Favourites, {}, {}},
                                      {GalleryNodeKind::User, {}, {}}};
    const std::size_t fixed = nodes.size();
    for (const SuperGroup& g : super_groups())
        nodes.push_back({GalleryNodeKind::SuperGroup, std::string(g.id), {}});
    // A category or sub-group chosen in the tree lights its group's button.
    const auto group_of = [&](const GalleryNode& node) -> std::string_view {
        if (node.kind == GalleryNodeKind::SuperGroup)
            return node.id;
        if (node.kind != GalleryNodeKind::Category && node.kind != GalleryNodeKind::SubGroup)
            return {};
        // Categories and sub-groups both carry the category code in node.id, so one search serves
        // both. An empty result equals no group's id and lights nothing.
        for (const SuperGroup& g : super_groups()) {
            if (std::find(g.codes.begin(), g.codes.end(), node.id) != g.codes.end())
                return g.id;
        }
        return {};
    };
    const float side = pt(kRailButtonSide);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // There is one item more than there are nodes, so the gaps between items number exactly
    // nodes.size(): with 4 fixed nodes and 7 groups, 11 buttons, the divider and 11 gaps.
    const float row = side * static_cast<float>(nodes.size()) + pt(kDividerWidth) +
                      spacing * static_cast<float>(nodes.size());
    // The first button stands at the leading edge: the rail runs from the right in Arabic.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // A row wider than the area gets no shift and starts at the left edge, as it would otherwise
    // begin outside the area.
    if (area.rtl)
        ImGui::SetCursorScreenPos(ImVec2(at.x + std::max(area.width - row, 0.0f), at.y));
    const std::size_t count = nodes.size() + 1;  // the divider takes a place of its own
    for (std::size_t place = 0; place < count; ++place) {
        // ImGui lays items out from left to right, so Arabic walks the slots backwards. With 12
        // places, place 0 takes slot 11, the last group, and place 11 takes slot 0, all templates,
        // at the right edge.
        const std::size_t slot = area.rtl ? count - 1 - place : place;
        if (place)
            ImGui::SameLine();
        if (slot == fixed) {
            gallery_rail_divider(area);
            continue;
        }
        // Slots after the divider are one ahead of the nodes: slot 5 is node 4, the first group.
        const std::size_t index = slot < fixed ? slot : slot - 1;
        const GalleryNode& node = nodes[index];
        const bool selected = node.kind == GalleryNodeKind::SuperGroup
                                  ? group_of(gallery.node) == node.id
                                  : gallery.node.kind == node.kind;
        const std::string label = gallery_node_label(gallery, node, area.rtl);
        note_drawn_text(label);
        if (gallery_rail_button(area, rail_icon(node), label, selected, index)) {
            // The button was painted before this, so it lights up in the next frame. A click only
            // ever opens the group in the tree, and clicking again does not close it.
            gallery.node = node;
            if (node.kind == GalleryNodeKind::SuperGroup)
                gallery.expanded.insert(gallery_node_key(node));
        }
    }
}

}
