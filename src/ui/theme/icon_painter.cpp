/*
 * Paints one named icon into a rectangle of an ImGui draw list, trying three sources in turn: a
 * tinted texture from the icon set, a hand-drawn entry of the catalogue below, and last a framed
 * letter, so an unknown name still shows something. Catalogue entries are small functions that
 * draw through a grid of 20 x 20 units, which scales and centres their coordinates. The entries
 * drawn with a heavy or italic letter also read the shared faces, which must be set beforehand if
 * they are to differ from the current font. The questions about drawing and mirroring answer by
 * name and language alone and paint nothing.
 */
#include "ui/theme/icon_painter.h"

#include "base/utf8.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/icon_raster.h"
#include "ui/theme/icon_table.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace calvera::ui {

namespace {

// These three stay the same whatever colours the caller passes, so entries that use them show that
// part alike in every theme.
constexpr ImU32 kYellow = IM_COL32(0xF2, 0xC8, 0x11, 255);
constexpr ImU32 kRed = IM_COL32(0xD1, 0x3B, 0x3B, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);

// The faces the letter icons need beyond the interface's own; none draws with the current font.
IconFaces g_faces;

// One drawing on the grid: unit u = the shorter side / 20, grid origin at the centre less 10 u.
class Grid {
public:
    // For a 40 x 20 rectangle with its corner at (100, 50) the unit is 20 / 20 = 1 pixel and the
    // centre is (120, 60), so the origin is (110, 50): the drawing stays square and the spare
    // width is split between both sides.
    Grid(ImDrawList* list, const Rect& rect)
        : m_list(list)
    {
        const float w = rect.width(), h = rect.height();
        m_u = (std::isnan(h) ? w : std::min(w, h)) / 20.0f;
        m_origin = ImVec2((rect.min.x + rect.max.x) / 2 - 10 * m_u, (rect.min.y + rect.max.y) / 2 - 10 * m_u);
    }
    // Turns grid units into screen pixels. As on the screen, y grows downwards, so a smaller y in
    // the catalogue is higher up.
    ImVec2 at(float x, float y) const { return ImVec2(m_origin.x + x * m_u, m_origin.y + y * m_u); }
    // Line width follows the icon's size: 1.25 pixels when the shorter side is 20, and 2 pixels
    // when it is 32.
    float stroke() const { return 1.25f * m_u; }

    void line(float x0, float y0, float x1, float y1, ImU32 c) const
    {
        m_list->AddLine(at(x0, y0), at(x1, y1), c, stroke());
    }
    // The points are grid units held in ImVec2, not pixels; each is converted here, so callers
    // must not pass them through at() first. When closed is set, ImGui adds the edge from the last
    // point back to the first.
    void polyline(std::initializer_list<ImVec2> points, ImU32 c, bool closed = false) const
    {
        std::vector<ImVec2> p;
        for (const ImVec2& q : points)
            p.push_back(at(q.x, q.y));
        m_list->AddPolyline(
            p.data(), static_cast<int>(p.size()), c, closed ? ImDrawFlags_Closed : ImDrawFlags_None, stroke());
    }
    // Takes grid units like polyline. ImGui's fill expects a convex outline, so a shape with a
    // dent has to be split into several polygons or drawn as a polyline.
    void polygon(std::initializer_list<ImVec2> points, ImU32 c) const
    {
        std::vector<ImVec2> p;
        for (const ImVec2& q : points)
            p.push_back(at(q.x, q.y));
        m_list->AddConvexPolyFilled(p.data(), static_cast<int>(p.size()), c);
    }
    void rect(float x0, float y0, float x1, float y1, ImU32 c) const
    {
        // The corner rounding of 1 is in pixels and does not grow with the unit, unlike the
        // position and the stroke; fill uses the same value so outlines and filled boxes match.
        m_list->AddRect(at(x0, y0), at(x1, y1), c, 1, 0, stroke());
    }
    void fill(float x0, float y0, float x1, float y1, ImU32 c) const
    {
        m_list->AddRectFilled(at(x0, y0), at(x1, y1), c, 1);
    }
    void circle(float x, float y, float r, ImU32 c) const { m_list->AddCircle(at(x, y), r * m_u, c, 0, stroke()); }
    void disc(float x, float y, float r, ImU32 c) const { m_list->AddCircleFilled(at(x, y), r * m_u, c); }
    // Centres text on a grid point, with its size in grid units as well: size 21 in a 20 pixel
    // icon is 21 pixels. The measured line box is what gets centred, not the visible ink, so a
    // letter can look slightly off the point given and each entry sets its own y.
    void glyph(const char* text, float x, float y, float size, ImU32 c, ImFont* face = nullptr) const
    {
        ImFont* font = face ? face : ImGui::GetFont();
        const float px = size * m_u;
        // The huge width limit and the wrap width of 0 keep the text on one uncut line, so the
        // extent is that of the whole string.
        const ImVec2 extent = font->CalcTextSizeA(px, 1e9f, 0, text);
        const ImVec2 centre = at(x, y);
        m_list->AddText(font, px, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), c, text);
    }
    void drop_marker(float y, ImU32 c) const
    {
        polygon({ { 12.75f, y - 1.2f }, { 17.75f, y - 1.2f }, { 15.25f, y + 1.5f } }, c);
    }
    // Lines of text as bars, for the paragraph icons: each from x0 to x1 at height y.
    void bars(std::initializer_list<std::array<float, 3>> rows, ImU32 c) const
    {
        for (const auto& r : rows)
            line(r[0], r[2], r[1], r[2], c);
    }

private:
    // Borrowed from the caller. A grid is built for one drawing and holds no other resource, so
    // the list only has to outlive that call.
    ImDrawList* m_list;
    float m_u = 1;
    ImVec2 m_origin;
};

using Drawing = void (*)(const Grid&, ImU32 main, ImU32 accent);

// The drawing is a plain function pointer, so the lambdas in the table cannot capture anything.
// What they need beyond the grid and two colours, such as the letter faces, they read from
// file-level variables at the moment they draw.
struct Entry {
    std::string_view name;
    Drawing draw;
};

// Names are matched exactly, including case, and the first match wins, so a second entry with the
// same name would never be reached. Within an entry, later calls paint over earlier ones.
// Coordinates run from 0 to 20 on both axes.
const Entry kCatalogue[] = {
    { "close",
        [](const Grid& g, ImU32 m, ImU32) {
            g.line(5, 5, 15, 15, m);
            g.line(15, 5, 5, 15, m);
        } },
    { "check",
        [](const Grid& g, ImU32 m, ImU32) {
            g.polyline({ { 4, 10.5f }, { 8.5f, 15 }, { 16.5f, 5 } }, m);
        } },
    { "plus",
        [](const Grid& g, ImU32 m, ImU32) {
            g.line(10, 4, 10, 16, m);
            g.line(4, 10, 16, 10, m);
        } },
    { "minus", [](const Grid& g, ImU32 m, ImU32) { g.line(4, 10, 16, 10, m); } },
    { "chevronUp",
        [](const Grid& g, ImU32 m, ImU32) {
            g.polyline({ { 4, 13 }, { 10, 7 }, { 16, 13 } }, m);
        } },
    { "chevronDown",
        [](const Grid& g, ImU32 m, ImU32) {
            g.polyline({ { 4, 7 }, { 10, 13 }, { 16, 7 } }, m);
        } },
    { "dropdown",
        [](const Grid& g, ImU32 m, ImU32) {
            g.polygon({ { 5, 7.5f }, { 15, 7.5f }, { 10, 13 } }, m);
        } },
    { "more",
        [](const Grid& g, ImU32 m, ImU32) {
            g.disc(5, 10, 1.3f, m);
            g.disc(10, 10, 1.3f, m);
            g.disc(15, 10, 1.3f, m);
        } },
    { "find",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.circle(8, 8, 5, m);
            // The handle starts on the ring: the circle's lower right point is at 8 + 5 x 0.707,
            // about 11.5, on both axes.
            g.line(11.5f, 11.5f, 17, 17, a);
        } },
    { "pin",
        [](const Grid& g, ImU32 m, ImU32) {
            g.rect(7, 2, 13, 9, m);
            g.line(10, 12, 10, 18, m);
            g.line(5, 12, 15, 12, m);
        } },
    { "save",
        [](const Grid& g, ImU32 m, ImU32 a) {
            // Five points with the closing edge make the body; the step from (14, 3) to (17, 6) is
            // the cut corner.
            g.polyline({ { 3, 3 }, { 14, 3 }, { 17, 6 }, { 17, 17 }, { 3, 17 } }, m, true);
            g.fill(6, 3, 13, 7.5f, a);
            g.rect(6, 11, 14, 17, m);
        } },
    { "pen",
        [](const Grid& g, ImU32 m, ImU32 a) {
            // The outline is closed by repeating its first point, not by the closed flag.
            g.polyline({ { 4, 16 }, { 14, 6 }, { 16, 8 }, { 6, 18 }, { 3.5f, 18.5f }, { 4, 16 } }, m);
            g.polygon({ { 14, 6 }, { 15.5f, 4.5f }, { 17.5f, 6.5f }, { 16, 8 } }, a);
        } },
    { "lasso",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.polyline({ { 4, 7 }, { 9, 3 }, { 16, 5 }, { 16, 11 }, { 10, 13 }, { 4, 11 } }, m, true);
            g.line(6, 12.5f, 5, 17.5f, a);
        } },
    { "replayPlay",
        [](const Grid& g, ImU32, ImU32 a) {
            g.polygon({ { 6, 4 }, { 6, 16 }, { 16, 10 } }, a);
        } },
    { "replayPause",
        [](const Grid& g, ImU32, ImU32 a) {
            g.fill(5.5f, 4.5f, 8.5f, 15.5f, a);
            g.fill(11.5f, 4.5f, 14.5f, 15.5f, a);
        } },
    { "replayRewind",
        [](const Grid& g, ImU32 m, ImU32) {
            // Bar and triangle are the mirror image of replayForward about x = 10: the tip at 6.5
            // here is at 13.5 there. A change to one needs the matching change in the other.
            g.fill(4, 5, 5.5f, 15, m);
            g.polygon({ { 16, 5 }, { 16, 15 }, { 6.5f, 10 } }, m);
        } },
    { "replayForward",
        [](const Grid& g, ImU32 m, ImU32) {
            g.polygon({ { 4, 5 }, { 4, 15 }, { 13.5f, 10 } }, m);
            g.fill(14.5f, 5, 16, 15, m);
        } },
    { "outlineCollapse",
        [](const Grid& g, ImU32 m, ImU32) {
            g.disc(10, 10, 6.5f, m);
            // The white stroke must follow the disc, or the disc would cover it.
            g.line(6.5f, 10, 13.5f, 10, kWhite);
        } },
    { "outlineExpand",
        [](const Grid& g, ImU32 m, ImU32) {
            g.disc(10, 10, 6.5f, m);
            g.line(6.5f, 10, 13.5f, 10, kWhite);
            g.line(10, 6.5f, 10, 13.5f, kWhite);
        } },
    // The letters fill the grid as the other icons' strokes do: at a ribbon button's size a smaller
    // letter shows neither its weight nor its slant.
    { "bold", [](const Grid& g, ImU32 m, ImU32) { g.glyph("B", 10, 10.5f, 21, m, g_faces.heavy); } },
    { "italic", [](const Grid& g, ImU32 m, ImU32) { g.glyph("I", 10, 10.5f, 21, m, g_faces.italic); } },
    { "case",
        [](const Grid& g, ImU32 m, ImU32) {
            g.glyph("A", 6.5f, 10.5f, 14, m);
            // The smaller letter is centred lower so that both line boxes end at the same height:
            // 10.5 + 14 / 2 and 12 + 11 / 2 are both 17.5.
            g.glyph("a", 14.5f, 12, 11, m);
        } },
    { "clear",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("A", 7.5f, 9.5f, 14, m);
            // The eraser over the letter's foot.
            g.polygon({ { 10.5f, 14.5f }, { 14.5f, 10.5f }, { 18, 14 }, { 14, 18 } }, a);
            g.line(8.5f, 18.5f, 14, 18.5f, m);
        } },
    { "phonetic",
        [](const Grid& g, ImU32 m, ImU32 a) {
            // The reading in small letters over the base text.
            g.glyph("A", 10, 12.5f, 12, m);
            g.line(5, 3, 15, 3, a);
            g.disc(6.5f, 5.5f, 0.9f, a);
            g.disc(10, 5.5f, 0.9f, a);
            g.disc(13.5f, 5.5f, 0.9f, a);
        } },
    { "charborder",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.rect(3, 3, 17, 17, a);
            g.glyph("A", 10, 10.5f, 12, m);
        } },
    { "enclose",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.circle(10, 10, 7.5f, a);
            g.glyph("A", 10, 10.5f, 10.5f, m);
        } },
    { "effects",
        [](const Grid& g, ImU32 m, ImU32 a) {
            // A glowing letter: the glow around it, the letter on top, and a spark.
            for (const auto& [dx, dy] : { std::pair{ -0.7f, 0.0f }, { 0.7f, 0.0f }, { 0.0f, -0.7f }, { 0.0f, 0.7f } })
                g.glyph("A", 8.5f + dx, 11 + dy, 15, a, g_faces.heavy);
            // Drawn after the four accent copies, which are shifted 0.7 units each way, so only
            // their edges show around the letter.
            g.glyph("A", 8.5f, 11, 15, m, g_faces.heavy);
            g.line(16, 1.5f, 16, 6.5f, a);
            g.line(13.5f, 4, 18.5f, 4, a);
        } },
    { "underline",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("U", 10, 9, 19, m);
            g.line(4, 17.5f, 16, 17.5f, a);
        } },
    { "strike",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("S", 10, 10, 15, m);
            g.line(3, 10.5f, 17, 10.5f, a);
        } },
    { "subscript",
        [](const Grid& g, ImU32 m, ImU32 a) {
            // This and superscript are mirrored about y = 10: the base sits at 9 here and 11
            // there, the small digit at 15 here and 5 there.
            g.glyph("x", 8, 9, 14, m);
            g.glyph("2", 15.5f, 15, 8, a);
        } },
    { "superscript",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("x", 8, 11, 14, m);
            g.glyph("2", 15.5f, 5, 8, a);
        } },
    { "highlight",
        [](const Grid& g, ImU32 m, ImU32) {
            g.polygon({ { 5, 12 }, { 11, 4 }, { 14, 7 }, { 8, 15 } }, m);
            // Left open because the missing side, from (8, 15) to (5, 12), is already an edge of
            // the polygon above.
            g.polyline({ { 5, 12 }, { 3.5f, 15 }, { 8, 15 } }, m);
            g.fill(2, 16.5f, 18, 19, kYellow);
        } },
    { "fontcolor",
        [](const Grid& g, ImU32 m, ImU32) {
            g.glyph("A", 10, 9, 14, m);
            g.fill(2, 16.5f, 18, 19, kRed);
        } },
    { "grow",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("A", 8, 11, 15, m);
            // The point is at y = 3, above its base at y = 6, so the triangle points up; shrink
            // swaps the two heights to point down.
            g.polygon({ { 14, 6 }, { 18, 6 }, { 16, 3 } }, a);
        } },
    { "shrink",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("A", 8, 11.5f, 11, m);
            g.polygon({ { 14, 3 }, { 18, 3 }, { 16, 6 } }, a);
        } },
    { "alignLeft",
        [](const Grid& g, ImU32 m, ImU32) {
            // Each row is start x, end x, then height, so { 3, 12, 8 } is a line from (3, 8) to
            // (12, 8). The inner braces are needed because each row is a std::array.
            g.bars({ { { 3, 17, 4 } }, { { 3, 12, 8 } }, { { 3, 17, 12 } }, { { 3, 12, 16 } } }, m);
        } },
    { "alignCenter",
        [](const Grid& g, ImU32 m, ImU32) {
            g.bars({ { { 3, 17, 4 } }, { { 5.5f, 14.5f, 8 } }, { { 3, 17, 12 } }, { { 5.5f, 14.5f, 16 } } }, m);
        } },
    { "alignRight",
        [](const Grid& g, ImU32 m, ImU32) {
            g.bars({ { { 3, 17, 4 } }, { { 8, 17, 8 } }, { { 3, 17, 12 } }, { { 8, 17, 16 } } }, m);
        } },
    { "justify",
        [](const Grid& g, ImU32 m, ImU32) {
            g.bars({ { { 3, 17, 4 } }, { { 3, 17, 8 } }, { { 3, 17, 12 } }, { { 3, 17, 16 } } }, m);
        } },
    { "bullets",
        [](const Grid& g, ImU32 m, ImU32 a) {
            for (float y : { 5.0f, 10.0f, 15.0f }) {
                g.disc(4.5f, y, 1.3f, a);
                g.line(8, y, 17, y, m);
            }
        } },
    { "numbering",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("1", 4.5f, 5, 6, a);
            g.glyph("2", 4.5f, 10, 6, a);
            g.glyph("3", 4.5f, 15, 6, a);
            g.bars({ { { 8, 17, 5 } }, { { 8, 17, 10 } }, { { 8, 17, 15 } } }, m);
        } },
    { "multilevel",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.disc(4, 5, 1.2f, a);
            g.disc(8, 10, 1.2f, a);
            g.disc(12, 15, 1.2f, a);
            // Each bar starts 3 units right of its dot, so the bars step in by 4 units along with
            // the levels.
            g.bars({ { { 7, 17, 5 } }, { { 11, 17, 10 } }, { { 15, 18, 15 } } }, m);
        } },
    { "indent",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.bars({ { { 3, 17, 4 } }, { { 9, 17, 8 } }, { { 9, 17, 12 } }, { { 3, 17, 16 } } }, m);
            g.polygon({ { 3, 7.5f }, { 3, 12.5f }, { 6.5f, 10 } }, a);
        } },
    { "outdent",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.bars({ { { 3, 17, 4 } }, { { 9, 17, 8 } }, { { 9, 17, 12 } }, { { 3, 17, 16 } } }, m);
            // The bars are the same as for indent; only the arrow differs, with its point at x = 3
            // instead of 6.5.
            g.polygon({ { 6.5f, 7.5f }, { 6.5f, 12.5f }, { 3, 10 } }, a);
        } },
    { "pilcrow",
        [](const Grid& g, ImU32 m, ImU32) {
            g.line(10, 4, 10, 17, m);
            g.line(14, 4, 14, 17, m);
            g.line(8, 4, 15.5f, 4, m);
            // The disc spans y 4 to 11 and x 4.5 to 11.5, so its top meets the cross bar and its
            // right side runs into the first stem, making one solid shape.
            g.disc(8, 7.5f, 3.5f, m);
        } },
    { "textLtr",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.line(8, 3, 8, 12, m);
            g.line(12, 3, 12, 12, m);
            g.line(6, 3, 14, 3, m);
            g.line(4, 16, 15, 16, a);
            g.polygon({ { 15, 13.5f }, { 15, 18.5f }, { 18, 16 } }, a);
        } },
    { "textRtl",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.line(8, 3, 8, 12, m);
            g.line(12, 3, 12, 12, m);
            g.line(6, 3, 14, 3, m);
            // The arrow is that of textLtr mirrored about x = 10, from 4 to 15 there and 5 to 16
            // here, while the sign above it stays the same.
            g.line(5, 16, 16, 16, a);
            g.polygon({ { 5, 13.5f }, { 5, 18.5f }, { 2, 16 } }, a);
        } },
    { "sort",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.glyph("A", 6, 6, 8, m);
            g.glyph("Z", 6, 14, 8, m);
            g.line(14, 3, 14, 16, a);
            g.polygon({ { 11.5f, 14 }, { 16.5f, 14 }, { 14, 17.5f } }, a);
        } },
    { "lineSpacing",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.bars({ { { 8, 17, 4 } }, { { 8, 17, 8 } }, { { 8, 17, 12 } }, { { 8, 17, 16 } } }, m);
            g.line(4, 4, 4, 16, a);
            g.polygon({ { 2, 5.5f }, { 6, 5.5f }, { 4, 2.5f } }, a);
            g.polygon({ { 2, 14.5f }, { 6, 14.5f }, { 4, 17.5f } }, a);
        } },
    { "discord",
        [](const Grid& g, ImU32 m, ImU32 a) {
            // A speech balloon with two faces in it: people talking together.
            g.polyline({ { 3, 4 }, { 17, 4 }, { 17, 14 }, { 11, 14 }, { 7, 17.5f }, { 7.5f, 14 }, { 3, 14 } }, m, true);
            g.disc(7.5f, 9, 1.4f, a);
            g.disc(12.5f, 9, 1.4f, a);
        } },
    { "shading",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.rect(4, 4, 16, 13, m);
            g.fill(2, 16.5f, 18, 19, a);
        } },
    { "borders",
        [](const Grid& g, ImU32 m, ImU32 a) {
            g.rect(3, 3, 17, 17, m);
            g.line(10, 3, 10, 17, m);
            g.line(3, 10, 17, 10, m);
            // Repeats the bottom edge of the frame in the accent colour, so it has to come after
            // the frame.
            g.line(3, 17, 17, 17, a);
        } },
};

// Returns a pointer into the static table, which stays valid for the whole run, or null when no
// entry has this name. An empty name also gives null.
const Entry* find_entry(std::string_view name)
{
    for (const Entry& e : kCatalogue) {
        if (e.name.size() == name.size() && e.name == name)
            return &e;
    }
    return nullptr;
}

void paint_placeholder(ImDrawList* list, const Rect& rect, std::string_view name, ImU32 main, ImU32 accent)
{
    // The inset is taken from the width on all four sides: a 20 pixel wide rectangle gets 2.4
    // pixels on each side. Rounding and line width here are fixed pixels, as this path does not
    // use the grid.
    const float inset = rect.width() * 0.12f;
    list->AddRect(
        ImVec2(rect.min.x + inset, rect.min.y + inset), ImVec2(rect.max.x - inset, rect.max.y - inset), main, 3, 0, 1);
    if (name.empty())
        return;
    // A string is needed here because a view has no terminating zero, and the text calls below
    // read up to one.
    std::string first(base::utf8::take_chars(name, 1));
    // Only a single-byte a to z is raised to a capital, so "bold" shows B; a first character of
    // several bytes is left as it is.
    if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z')
        first[0] = static_cast<char>(first[0] - 'a' + 'A');
    ImFont* font = ImGui::GetFont();
    const float px = rect.height() * 0.45f;
    const ImVec2 extent = font->CalcTextSizeA(px, 1e9f, 0, first.c_str());
    list->AddText(font, px,
        ImVec2((rect.min.x + rect.max.x) / 2 - extent.x / 2, (rect.min.y + rect.max.y) / 2 - extent.y / 2), accent,
        first.c_str());
}

}

// Replaces all faces at once, and later paints use the new ones. The fonts are not owned here, so
// they must stay alive while icons are painted, and no lock guards the change against a paint on
// another thread.
void set_icon_faces(IconFaces faces)
{
    g_faces = faces;
}

const IconFaces& icon_faces()
{
    return g_faces;
}

// Looks at names only. A set icon whose texture call returns false still goes on to the catalogue
// and then the placeholder in paint_icon.
bool icon_is_drawn(std::string_view name)
{
    return icon_in_set(name) || find_entry(name) != nullptr;
}

// An Arabic interface mirrors every name. With any other language only a set icon marked as
// following the paragraph can be mirrored, and only when the caret's paragraph runs right to left:
// with "en" and true such an icon flips while the rest stay as they are.
bool icon_is_mirrored(std::string_view name, std::string_view interface_language, std::optional<bool> caret_paragraph)
{
    const bool interface_rtl = interface_language == "ar";
    const auto found = icon_by_name(name);
    // No known caret paragraph counts as left to right, and a name outside the set skips this
    // branch and follows the interface alone.
    if (found && found->second->follows_paragraph)
        return interface_rtl || caret_paragraph.value_or(false);
    return interface_rtl;
}

// The two colours are packed as ImGui expects. A texture takes only the main one; the accent
// matters to the catalogue and the placeholder. The mirror flag likewise reaches the texture
// alone, and the other two draw the same shape in either direction.
void paint_icon(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t main, std::uint32_t accent)
{
    // The set's drawings first, as tinted textures; the catalogue below draws what the set cannot.
    if (paint_icon_texture(list, rect, name, main, icon_is_mirrored(name, ui_language().code, caret_paragraph_rtl())))
        return;
    if (const Entry* e = find_entry(name)) {
        // The grid is a temporary that lives until the call ends, so a drawing must not keep a
        // reference to it.
        e->draw(Grid(list, rect), main, accent);
        return;
    }
    paint_placeholder(list, rect, name, main, accent);
}

}
