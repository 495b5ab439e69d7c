/*
 * Turns a SmartArt spec into preset shapes placed inside a frame measured in points, then writes
 * them as the XML of a dsp:drawing. The layout step picks a routine by layout kind; the routines
 * share one Layouter, which holds the frame, the accent rule and the growing list of shapes. List
 * order is paint order, so connectors and arrows go in before the boxes that may cover their ends.
 * One font size is then searched for the whole diagram, using the same word-wrapping estimate for
 * every text box, and each shape is written with it.
 */
#include "docx/drawing/smart_art_drawing.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace calvera::docx {

namespace {

using doc::SmartArtColors;
using doc::SmartArtLayout;

constexpr double kDegree = std::numbers::pi / 180.0;

DiagramFill accent(std::uint32_t n, std::optional<std::uint32_t> tint = std::nullopt)
{
    return DiagramFill{DiagramFill::Accent{n, tint}};
}
const DiagramFill kNone{DiagramFill::None{}};
const DiagramFill kLight{DiagramFill::Light{}};

// Working state of one layout run. It keeps only a reference to the spec, which must outlive it.
// Coordinates have their origin at the top left of the W by H frame, with y growing downwards.
struct Layouter {
    const doc::SmartArtSpec& spec;
    float W;
    float H;
    std::vector<DiagramShape> out;

    // Colorful cycles through accents 1 to 6, so k = 5 gives 6 and k = 6 starts again at 1.
    // Otherwise the enum value itself selects a single accent for all k, so the order of the
    // SmartArtColors enumerators matters here.
    std::uint32_t accent_for(std::size_t k) const
    {
        if (spec.colors == SmartArtColors::Colorful)
            return static_cast<std::uint32_t>(k % 6) + 1;
        return static_cast<std::uint32_t>(spec.colors) + 1;
    }

    // Appends a shape with no fill and no outline whose text box covers its whole frame. The
    // returned reference points into `out`, and the next add may reallocate the vector, so finish
    // with one shape before adding another.
    DiagramShape& add(std::string_view geometry, float x, float y, float w, float h)
    {
        DiagramShape s;
        s.geometry = geometry;
        s.x = x;
        s.y = y;
        s.w = w;
        s.h = h;
        s.text_box = {x, y, w, h};
        s.fill = kNone;
        s.line = kNone;
        out.push_back(std::move(s));
        return out.back();
    }

    static void standard_outline(DiagramShape& s)
    {
        s.line = kLight;
        s.line_width = 1;
    }
    // Cuts the fraction f from every side of the text box: f = 0.06 leaves 0.88 of the width and
    // height. It works from the shape's frame, not from the current text box, so calling it twice
    // does not shrink the text twice.
    static void inset(DiagramShape& s, float f)
    {
        s.text_box = {s.x + f * s.w, s.y + f * s.h, (1 - 2 * f) * s.w, (1 - 2 * f) * s.h};
    }

    // Stores a line as its bounding box. The preset runs from top left to bottom right, so a line
    // that falls the other way needs a flip: from (10, 0) to (0, 10) the product is -100 and
    // flip_h is set. Horizontal and vertical lines give 0 and stay unflipped.
    void line_between(float px, float py, float qx, float qy, std::uint32_t n)
    {
        DiagramShape& s = add("line", std::min(px, qx), std::min(py, qy), std::abs(qx - px), std::abs(qy - py));
        s.flip_h = (qx - px) * (qy - py) < 0;
        s.line = accent(n, 60000);
        s.line_width = 1.5f;
    }

    std::vector<NodeLine> lines(std::size_t item, bool descendants) const
    {
        return smart_art_node_lines(spec.items, item, descendants);
    }
};

// Returns positions in spec.items rather than items, because `lines` looks an item up by its
// position. Document order is kept.
std::vector<std::size_t> top_level(const doc::SmartArtSpec& spec)
{
    std::vector<std::size_t> t;
    for (std::size_t i = 0; i < spec.items.size(); ++i)
        if (spec.items[i].level == 0)
            t.push_back(i);
    return t;
}

// Fills a grid with boxes of ratio 3:2, choosing the column count that allows the widest box. With
// W = 300, H = 200 and four items, one to four columns allow widths of 67.5, 135, 90 and 67.5, so
// two columns win.
void basic_list(Layouter& l, const std::vector<std::size_t>& T)
{
    const std::size_t n = T.size();
    const auto rows = [&](std::size_t c) { return (n + c - 1) / c; };
    // Widest box for c columns, limited by the frame width or, through the 1.5 ratio, by its
    // height. Only 0.9 of each side is shared out, which leaves room for the gaps of a tenth of a
    // box.
    const auto candidate = [&](std::size_t c) {
        return std::min(0.9f * l.W / static_cast<float>(c), 0.9f * 1.5f * l.H / static_cast<float>(rows(c)));
    };
    std::size_t c = 1;
    float best = candidate(1);
    for (std::size_t k = 2; k <= n; ++k) {
        // On a tie the larger column count wins, because of the >=.
        if (const float width = candidate(k); width >= best) {
            best = width;
            c = k;
        }
    }
    const std::size_t r = rows(c);
    const float sw = best;
    const float sh = sw / 1.5f;
    const float gx = 0.1f * sw;
    const float gy = 0.1f * sh;
    const float y0 = (l.H - (static_cast<float>(r) * sh + static_cast<float>(r - 1) * gy)) / 2;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t row = k / c;
        const std::size_t col = k % c;
        // The last row may be short and is centred by its own count: five items in three columns
        // give r = 2 and m = 5 - 3 = 2 there.
        const std::size_t m = row + 1 == r ? n - c * (r - 1) : c;
        const float x = (l.W - (static_cast<float>(m) * sw + static_cast<float>(m - 1) * gx)) / 2 +
                        static_cast<float>(col) * (sw + gx);
        const float y = y0 + static_cast<float>(row) * (sh + gy);
        DiagramShape& s = l.add("rect", x, y, sw, sh);
        s.fill = accent(l.accent_for(k));
        Layouter::standard_outline(s);
        Layouter::inset(s, 0.06f);
        s.paras = l.lines(T[k], true);
    }
}

// Boxes and gaps together fill the frame width exactly, each gap being 0.45 of a box. With W = 390
// and three items the box is 390 / 3.9 = 100 and the gap 45, so 3 * 100 + 2 * 45 = 390.
void process(Layouter& l, const std::vector<std::size_t>& T)
{
    const std::size_t n = T.size();
    const float np = static_cast<float>(std::max<std::size_t>(n, 1));
    const float bw = l.W / (np + 0.45f * (np - 1));
    const float bh = std::min(0.6f * bw, 0.9f * l.H);
    const float g = 0.45f * bw;
    const float p = bw + g;
    if (n >= 2) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const float aw = 0.62f * g;
            const float ah = std::min(0.35f * bh, 0.7f * g);
            // (j + 1) * p is the left edge of the next box, so subtracting g gives the start of
            // the gap; the rest centres the arrow, which takes 0.62 of the gap.
            const float x = static_cast<float>(j + 1) * p - g + (g - aw) / 2;
            DiagramShape& s = l.add("rightArrow", x, l.H / 2 - ah / 2, aw, ah);
            s.fill = accent(l.accent_for(j), 60000);
            Layouter::inset(s, 0.06f);
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        DiagramShape& s = l.add("roundRect", static_cast<float>(k) * p, (l.H - bh) / 2, bw, bh);
        s.fill = accent(l.accent_for(k));
        Layouter::standard_outline(s);
        Layouter::inset(s, 0.06f);
        s.paras = l.lines(T[k], true);
    }
}

// Places circles clockwise on a ring, the first at the top, with arrows between neighbours. A
// single item becomes one centred circle of half the shorter side and gets no arrow.
void cycle(Layouter& l, const std::vector<std::size_t>& T)
{
    const std::size_t n = T.size();
    const double D = std::min(l.W, l.H);
    const double cx = l.W / 2.0;
    const double cy = l.H / 2.0;
    double d = D / 2;
    double R = 0;
    if (n >= 2) {
        const double s = std::sin(std::numbers::pi / static_cast<double>(n));
        d = 0.32 * D;
        // The ring radius depends on d, and d is limited to 0.62 of the distance between
        // neighbouring centres, so the two are settled by repetition. With D = 100 and six items d
        // goes 32, 21.1, 24.5, 23.4, 23.7, close to the fixed point of 23.66.
        for (int i = 0; i < 4; ++i)
            d = std::min(0.32 * D, (D - d) * s * 0.62);
        R = (D - d) / 2;
        // Room for an arrow is the distance between neighbouring centres less one diameter. When
        // 0.6 of that is 2 points or less, the arrows are left out.
        const double L = (2 * R * s - d) * 0.6;
        if (L > 2) {
            for (std::size_t j = 0; j < n; ++j) {
                const double theta = static_cast<double>(j) * 360.0 / static_cast<double>(n) - 90 +
                                     180.0 / static_cast<double>(n);
                const double ax = cx + R * std::cos(theta * kDegree);
                const double ay = cy + R * std::sin(theta * kDegree);
                const double ah = std::min(0.25 * d, 0.6 * L);
                DiagramShape& a = l.add("rightArrow", static_cast<float>(ax - L / 2), static_cast<float>(ay - ah / 2),
                                        static_cast<float>(L), static_cast<float>(ah));
                // The arrow sits halfway between two circles and is turned along the ring. With
                // four items the first arrow is at theta = -45, the upper right, and rotation 45
                // points it down and right towards the second circle.
                double rot = std::fmod(theta + 90, 360.0);
                if (rot < 0)
                    rot += 360;
                a.rotation = static_cast<float>(rot);
                a.fill = accent(l.accent_for(j), 60000);
                Layouter::inset(a, 0.06f);
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        double px = cx;
        double py = cy;
        if (n >= 2) {
            const double theta = static_cast<double>(i) * 360.0 / static_cast<double>(n) - 90;
            px = cx + R * std::cos(theta * kDegree);
            py = cy + R * std::sin(theta * kDegree);
        }
        DiagramShape& s = l.add("ellipse", static_cast<float>(px - d / 2), static_cast<float>(py - d / 2),
                                static_cast<float>(d), static_cast<float>(d));
        s.fill = accent(l.accent_for(i));
        Layouter::standard_outline(s);
        Layouter::inset(s, 0.15f);
        s.paras = l.lines(T[i], true);
    }
}

// Draws a tree from top to bottom. Each subtree gets a width in proportion to its leaves, and each
// parent is centred over its share. For a root with children A (two leaves) and B in a 300 point
// frame, a leaf is 100 wide, A is centred at 100, B at 250 and the root at 150.
void hierarchy(Layouter& l)
{
    const auto& items = l.spec.items;
    const std::size_t count = items.size();
    const auto parents = smart_art_parents(items);
    std::vector<std::vector<std::size_t>> children(count);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < count; ++i) {
        if (parents[i])
            children[*parents[i]].push_back(i);
        else
            roots.push_back(i);
    }
    std::vector<double> leaves(count, 1);
    // Running backwards adds up children before their parent is read. This relies on a parent
    // standing before its children in the item list, as does the forward pass that hands out the x
    // positions.
    for (std::size_t i = count; i-- > 0;) {
        if (children[i].empty())
            continue;
        double sum = 0;
        for (std::size_t c : children[i])
            sum += leaves[c];
        leaves[i] = sum;
    }
    std::uint32_t max_level = 0;
    for (const auto& item : items)
        max_level = std::max<std::uint32_t>(max_level, item.level);
    const double lh = l.H / static_cast<double>(max_level + 1);
    double S = 0;
    for (std::size_t r : roots)
        S += leaves[r];
    // Keeps the division below defined should no item be a root.
    if (S == 0)
        S = 1;
    const double u = l.W / S;
    const double nh0 = 0.62 * lh;
    // The row height and the leaf width both limit the box. With rows of 100 and wide leaves it is
    // 111.6 by 62; with leaves of 50 it shrinks to 44 by 35.2, so boxes of neighbouring leaves
    // keep a gap.
    const double nw = std::min(0.88 * u, 1.8 * nh0);
    const double nh = std::min(0.8 * nw, nh0);
    const double voff = (lh - nh) / 2;
    std::vector<double> xs(count, 0);
    double run = 0;
    for (std::size_t r : roots) {
        xs[r] = run;
        run += leaves[r] * u;
    }
    // xs[i] is the left edge of the subtree, not of the box. Children divide that span from left
    // to right by leaf count, and each parent's edge is already final when its children are
    // reached.
    for (std::size_t i = 0; i < count; ++i) {
        double at = xs[i];
        for (std::size_t c : children[i]) {
            xs[c] = at;
            at += leaves[c] * u;
        }
    }
    const auto centre = [&](std::size_t i) { return xs[i] + leaves[i] * u / 2; };
    const auto top = [&](std::size_t i) { return static_cast<double>(items[i].level) * lh + voff; };
    for (std::size_t i = 0; i < count; ++i) {
        if (children[i].empty())
            continue;
        const std::uint32_t n = l.accent_for(i);
        const double first_top = top(children[i].front());
        const double mid = (first_top + top(i) + nh) / 2;
        const auto f = [](double v) { return static_cast<float>(v); };
        // The connector has three parts: a stem down from the parent to half height, a bar across
        // the outermost child centres, and a drop to each child. The bar is skipped when the
        // centres span half a point or less, as with an only child.
        l.line_between(f(centre(i)), f(top(i) + nh), f(centre(i)), f(mid), n);
        double lo = centre(children[i].front());
        double hi = lo;
        for (std::size_t c : children[i]) {
            lo = std::min(lo, centre(c));
            hi = std::max(hi, centre(c));
        }
        if (hi - lo > 0.5)
            l.line_between(f(lo), f(mid), f(hi), f(mid), n);
        for (std::size_t c : children[i])
            l.line_between(f(centre(c)), f(mid), f(centre(c)), f(first_top), n);
    }
    for (std::size_t i = 0; i < count; ++i) {
        DiagramShape& s = l.add("roundRect", static_cast<float>(centre(i) - nw / 2), static_cast<float>(top(i)),
                                static_cast<float>(nw), static_cast<float>(nh));
        s.fill = accent(l.accent_for(i));
        Layouter::standard_outline(s);
        Layouter::inset(s, 0.06f);
        // Descendants are not asked for here because each item has a box of its own; with them,
        // their text would appear twice.
        s.paras = l.lines(i, false);
    }
}

// Stacks bands of equal height, a triangle on top and trapezoids below. The bottom width of each
// band equals the top width of the next, so the sides form one straight slope.
void pyramid(Layouter& l, const std::vector<std::size_t>& T)
{
    const std::size_t n = T.size();
    const float nf = static_cast<float>(n);
    const float B = std::min(l.W, 1.3f * l.H);
    const float x0 = (l.W - B) / 2;
    const float lh = l.H / nf;
    for (std::size_t j = 0; j < n; ++j) {
        const float jf = static_cast<float>(j);
        DiagramShape* s = nullptr;
        if (j == 0) {
            const float w0 = B / nf;
            s = &l.add("triangle", x0 + (B - w0) / 2, 0, w0, lh);
            // The tip is too narrow for text, so the text box starts at 0.4 of the height and
            // takes the middle 0.56 of the width.
            s->text_box = {s->x + 0.22f * w0, 0.4f * lh, 0.56f * w0, 0.56f * lh};
        } else {
            const float bw = (jf + 1) * B / nf;
            const float tw = jf * B / nf;
            s = &l.add("trapezoid", x0 + (B - bw) / 2, jf * lh, bw, lh);
            // The trapezoid's adjustment is the inset of one slanted side as a share of the
            // shorter frame side, in 100000ths. With a 300 by 300 frame and three items, the
            // second band has bw = 200, tw = 100 and lh = 100, so 50 / 100 gives 50000. The lower
            // bound of 0.01 avoids a division by zero.
            const double adj = ((bw - tw) / 2.0) / std::max(static_cast<double>(std::min(bw, lh)), 0.01) * 100000.0;
            s->adj = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::round(adj)), 0, 10'000'000);
            const float text_w = 0.4f * (bw + tw);
            s->text_box = {l.W / 2 - text_w / 2, jf * lh + 0.08f * lh, text_w, 0.84f * lh};
        }
        s->fill = accent(l.accent_for(j));
        Layouter::standard_outline(*s);
        s->paras = l.lines(T[j], true);
    }
}

// Item 0 is the hub. Its direct children and any later items without a parent become spokes;
// deeper items get no circle and are requested as descendant lines of their spoke.
void radial(Layouter& l)
{
    const auto& items = l.spec.items;
    const auto parents = smart_art_parents(items);
    std::vector<std::size_t> spokes;
    for (std::size_t i = 1; i < items.size(); ++i)
        if (!parents[i] || *parents[i] == 0)
            spokes.push_back(i);
    const double D = std::min(l.W, l.H);
    const double cx = l.W / 2.0;
    const double cy = l.H / 2.0;
    const std::size_t m = spokes.size();
    const bool colorful = l.spec.colors == SmartArtColors::Colorful;
    const std::uint32_t n = colorful ? 1 : static_cast<std::uint32_t>(l.spec.colors) + 1;
    const auto circle = [&](double x, double y, double d) -> DiagramShape& {
        DiagramShape& s = l.add("ellipse", static_cast<float>(x - d / 2), static_cast<float>(y - d / 2),
                                static_cast<float>(d), static_cast<float>(d));
        Layouter::standard_outline(s);
        Layouter::inset(s, 0.15f);
        return s;
    };
    if (m == 0) {
        DiagramShape& s = circle(cx, cy, D / 2);
        s.fill = accent(n);
        s.paras = l.lines(0, false);
        return;
    }
    // With one spoke sin(pi) is practically zero and would shrink the circle to nothing, so the
    // limit from neighbours is switched off with 1.
    const double s = m == 1 ? 1.0 : std::sin(std::numbers::pi / static_cast<double>(m));
    double d = 0.24 * D;
    for (int i = 0; i < 4; ++i)
        d = std::min(0.24 * D, (D - d) * s * 0.85);
    const double R = (D - d) / 2;
    // The hub must leave a gap of 0.03 D to the spokes. With D = 100 and four spokes d is 24 and R
    // is 38, so 2 * (38 - 12 - 3) = 46 would fit and the cap of 36 applies.
    const double cd = std::max(0.05 * D, std::min(0.36 * D, 2 * (R - d / 2 - 0.03 * D)));
    const auto spoke_at = [&](std::size_t i) {
        const double theta = (static_cast<double>(i) * 360.0 / static_cast<double>(m) - 90) * kDegree;
        return std::pair{cx + R * std::cos(theta), cy + R * std::sin(theta)};
    };
    for (std::size_t i = 0; i < m; ++i) {
        const auto [sx, sy] = spoke_at(i);
        // Lines run from centre to centre and are added first, so the filled circles cover both
        // ends.
        l.line_between(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(sx), static_cast<float>(sy),
                       n);
    }
    DiagramShape& centre = circle(cx, cy, cd);
    centre.fill = accent(n);
    centre.paras = l.lines(0, false);
    for (std::size_t i = 0; i < m; ++i) {
        const auto [sx, sy] = spoke_at(i);
        DiagramShape& spoke = circle(sx, sy, d);
        // In Colorful the hub has accent 1, so the spokes start at 2; the sixth spoke comes back
        // to 1.
        spoke.fill = accent(colorful ? static_cast<std::uint32_t>((i + 1) % 6) + 1 : n);
        spoke.paras = l.lines(spokes[i], true);
    }
}

void matrix(Layouter& l, const std::vector<std::size_t>& T)
{
    const std::size_t n = T.size();
    // Takes the smallest square grid that holds n and then drops unused rows: five items give
    // three columns and two rows. Unlike the basic list, a short last row stays aligned to the
    // left.
    std::size_t c = 1;
    while (c * c < n)
        ++c;
    const std::size_t r = (n + c - 1) / c;
    const float s = std::min(l.W / static_cast<float>(c), l.H / static_cast<float>(r));
    const float x0 = (l.W - static_cast<float>(c) * s) / 2;
    const float y0 = (l.H - static_cast<float>(r) * s) / 2;
    const float b = 0.96f * s;
    for (std::size_t k = 0; k < n; ++k) {
        const float x = x0 + static_cast<float>(k % c) * s + 0.02f * s;
        const float y = y0 + static_cast<float>(k / c) * s + 0.02f * s;
        DiagramShape& sh = l.add("roundRect", x, y, b, b);
        sh.fill = accent(l.accent_for(k));
        Layouter::standard_outline(sh);
        sh.text_box = {x + 0.1f * b, y + 0.1f * b, 0.8f * b, 0.8f * b};
        sh.paras = l.lines(T[k], true);
    }
}

// Centres lie f radii from the middle, and r is solved so that the outer edges reach D / 2. The f
// formula puts neighbouring centres 1.5 r apart, so they overlap by half a radius. With D = 100
// and three items f is 0.866 and r about 26.8.
void venn(Layouter& l, const std::vector<std::size_t>& T)
{
    const std::size_t n = T.size();
    const double nd = static_cast<double>(n);
    const double D = std::min(l.W, l.H);
    // A single circle stays in the middle; the formula would divide by sin(pi) there.
    const double f = n < 2 ? 0.0 : std::max(0.6, 0.75 / std::sin(std::numbers::pi / nd));
    const double r = D / (2 * (1 + f));
    // Two circles lie side by side, the first on the left; otherwise the first one is at the top.
    const double a0 = n == 2 ? 180.0 : -90.0;
    const auto angle = [&](std::size_t i) { return (static_cast<double>(i) * 360.0 / nd + a0) * kDegree; };
    const auto centre = [&](std::size_t i) {
        return std::pair{l.W / 2.0 + f * r * std::cos(angle(i)), l.H / 2.0 + f * r * std::sin(angle(i))};
    };
    // All fills are added before all outlines, so no fill covers a neighbour's outline in the
    // overlaps. The text follows in separate frames on top of both.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto [px, py] = centre(i);
            DiagramShape& s = l.add("ellipse", static_cast<float>(px - r), static_cast<float>(py - r),
                                    static_cast<float>(2 * r), static_cast<float>(2 * r));
            if (pass == 0) {
                s.fill = accent(l.accent_for(i), 40000);
                s.alpha = 60000;
            } else {
                s.line = accent(l.accent_for(i));
                s.line_width = 1.5f;
            }
            Layouter::inset(s, 0.06f);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto [px, py] = centre(i);
        if (n >= 2) {
            // Moves the text outwards by 0.35 r, away from the part shared with the other circles.
            px += 0.35 * r * std::cos(angle(i));
            py += 0.35 * r * std::sin(angle(i));
        }
        const double w = 1.1 * r;
        const double h = 0.8 * r;
        DiagramShape& s = l.add("rect", static_cast<float>(px - w / 2), static_cast<float>(py - h / 2),
                                static_cast<float>(w), static_cast<float>(h));
        s.dark_text = true;
        s.paras = l.lines(T[i], true);
    }
}

// Words split at Unicode white space, as the fitting and the wrapping see them.
std::vector<std::string_view> split_words(std::string_view text)
{
    // The views point into `text` and must not outlive it. Runs of white space, also at either
    // end, yield no empty words.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto d = base::utf8::decode(text, at);
        const bool space = base::is_unicode_whitespace(d.scalar);
        if (space && start != std::string_view::npos) {
            words.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
        at += d.length;
    }
    if (start != std::string_view::npos)
        words.push_back(text.substr(start));
    return words;
}

// Counts Unicode scalars, not bytes, so accented letters do not make a word look wider than it is.
float chars(std::string_view text) { return static_cast<float>(base::utf8::scalar_count(text)); }

// About 0.8 of the main size, rounded to half points: 24 gives round(38.4) / 2 = 19.
float bullet_size(float fs) { return static_cast<float>(std::round(1.6 * fs)) / 2; }

std::string emu_position(double value)
{
    // A value that is not finite becomes 0, and the clamp comes before the cast because converting
    // an out-of-range double to an integer is undefined.
    double emu = std::isfinite(value) ? std::round(value * doc::kEmuPerPointF64) : 0;
    emu = std::clamp(emu, -1e9, 1e9);
    return std::to_string(static_cast<std::int64_t>(emu));
}

std::string emu_extent(double value)
{
    // Written as !(value > 0) so that NaN is caught together with zero and negative sizes; an
    // extent is never written as negative.
    if (!(value > 0) || std::isinf(value))
        return "0";
    return std::to_string(static_cast<std::int64_t>(std::min(std::round(value * doc::kEmuPerPointF64), 1e9)));
}

void write_shape(std::string& out, const DiagramShape& s, std::size_t index, float fs)
{
    char id[40];
    // The index makes the id unique within the drawing: shape 0 ends in 000000010000. The text
    // takes 38 characters and the terminator, which fits the buffer.
    std::snprintf(id, sizeof id, "{5743A57A-0000-4000-8000-%012llX}",
                  static_cast<unsigned long long>(65536 + index));
    xml_start_tag(out, "dsp:sp", {{"modelId", id}});
    out += "<dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>";
    std::vector<std::pair<std::string, std::string>> xfrm;
    // Brings the angle into one positive turn, so -90 becomes 270, then writes it in 60000ths of a
    // degree. A zero angle gets no attribute.
    double rot = std::fmod(static_cast<double>(s.rotation), 360.0);
    if (!std::isfinite(rot))
        rot = 0;
    if (rot < 0)
        rot += 360;
    if (const auto rot_value = static_cast<std::int64_t>(std::round(rot * 60000.0)); rot_value != 0)
        xfrm.emplace_back("rot", std::to_string(rot_value));
    if (s.flip_h)
        xfrm.emplace_back("flipH", "1");
    xml_start_tag(out, "a:xfrm", xfrm);
    xml_empty_tag(out, "a:off", {{"x", emu_position(s.x)}, {"y", emu_position(s.y)}});
    xml_empty_tag(out, "a:ext", {{"cx", emu_extent(s.w)}, {"cy", emu_extent(s.h)}});
    out += "</a:xfrm>";
    xml_start_tag(out, "a:prstGeom", {{"prst", s.geometry}});
    if (s.adj) {
        out += "<a:avLst>";
        xml_empty_tag(out, "a:gd", {{"name", "adj"}, {"fmla", "val " + std::to_string(*s.adj)}});
        out += "</a:avLst>";
    } else {
        out += "<a:avLst/>";
    }
    out += "</a:prstGeom>";
    write_smart_art_fill(out, s.fill, s.alpha);
    if (!std::holds_alternative<DiagramFill::None>(s.line.value) && s.line_width > 0) {
        const double w = std::min(std::round(static_cast<double>(s.line_width) * doc::kEmuPerPointF64), 1e9);
        xml_start_tag(out, "a:ln", {{"w", std::to_string(static_cast<std::int64_t>(w))}});
        write_smart_art_fill(out, s.line, std::nullopt);
        out += "</a:ln>";
    } else {
        // The absence of an outline is stated outright, since the lnRef in the style below would
        // otherwise give the shape a line from the theme.
        out += "<a:ln><a:noFill/></a:ln>";
    }
    out += "</dsp:spPr>";
    const std::string_view text_color = s.dark_text ? "tx1" : "lt1";
    out += "<dsp:style>";
    out += "<a:lnRef idx=\"2\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef>";
    out += "<a:fillRef idx=\"1\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef>";
    out += "<a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef>";
    xml_start_tag(out, "a:fontRef", {{"idx", "minor"}});
    xml_empty_tag(out, "a:schemeClr", {{"val", text_color}});
    out += "</a:fontRef></dsp:style>";
    if (!s.paras.empty()) {
        out += "<dsp:txBody>";
        // The insets are zero because the text box written in dsp:txXfrm already contains the
        // margin set by the layout.
        out += "<a:bodyPr spcFirstLastPara=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" "
               "bIns=\"0\" numCol=\"1\" spcCol=\"0\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></a:bodyPr>";
        out += "<a:lstStyle/>";
        const float cs = bullet_size(fs);
        for (const NodeLine& para : s.paras) {
            const float size = para.is_bullet ? cs : fs;
            // Run sizes are in hundredths of a point, so 19 is written as 1900.
            const std::string sz = std::to_string(static_cast<std::int64_t>(std::round(size * 100.0)));
            out += "<a:p>";
            xml_start_tag(out, "a:pPr", {{"lvl", para.is_bullet ? "1" : "0"}, {"algn", para.is_bullet ? "l" : "ctr"}});
            out += "<a:buNone/></a:pPr>";
            if (para.text.empty()) {
                // An empty paragraph has no run to carry the size, so its end mark does; the line
                // then keeps the height the fitting counted for it.
                xml_empty_tag(out, "a:endParaRPr", {{"lang", "en-US"}, {"sz", sz}});
            } else {
                out += "<a:r>";
                xml_start_tag(out, "a:rPr", {{"lang", "en-US"}, {"sz", sz}});
                out += "<a:solidFill>";
                xml_empty_tag(out, "a:schemeClr", {{"val", text_color}});
                out += "</a:solidFill></a:rPr>";
                xml_text_element(out, "a:t", {}, para.text);
                out += "</a:r>";
            }
            out += "</a:p>";
        }
        out += "</dsp:txBody>";
        out += "<dsp:txXfrm>";
        xml_empty_tag(out, "a:off", {{"x", emu_position(s.text_box[0])}, {"y", emu_position(s.text_box[1])}});
        xml_empty_tag(out, "a:ext", {{"cx", emu_extent(s.text_box[2])}, {"cy", emu_extent(s.text_box[3])}});
        out += "</dsp:txXfrm>";
    }
    xml_end_tag(out, "dsp:sp");
}

}  // namespace

// Returns no shapes when the frame is under one point on either side, when there are no items, or
// when a layout built on top-level items finds none. Sizes that are not finite count as 0 and
// larger ones are cut to 20000.
std::vector<DiagramShape> layout_smart_art_shapes(const doc::SmartArtSpec& spec, float width, float height)
{
    const auto frame = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 20000.0f) : 0.0f; };
    Layouter l{spec, frame(width), frame(height), {}};
    if (l.W < 1 || l.H < 1 || spec.items.empty())
        return {};
    // Hierarchy and Radial work on the whole item list through the parent links, so they run
    // before the level 0 filter.
    if (spec.layout == SmartArtLayout::Hierarchy) {
        hierarchy(l);
        // `out` is a member, so a plain return would copy it; the move hands over the vector.
        return std::move(l.out);
    }
    if (spec.layout == SmartArtLayout::Radial) {
        radial(l);
        return std::move(l.out);
    }
    const std::vector<std::size_t> T = top_level(spec);
    // The routines below divide by the number of top-level items and need at least one.
    if (T.empty())
        return {};
    switch (spec.layout) {
    case SmartArtLayout::BasicList:
        basic_list(l, T);
        break;
    case SmartArtLayout::Process:
        process(l, T);
        break;
    case SmartArtLayout::Cycle:
        cycle(l, T);
        break;
    case SmartArtLayout::Pyramid:
        pyramid(l, T);
        break;
    case SmartArtLayout::Matrix:
        matrix(l, T);
        break;
    case SmartArtLayout::Venn:
        venn(l, T);
        break;
    default:
        break;
    }
    return std::move(l.out);
}

// Breaks text greedily, taking each character as 0.55 of the font size wide. At size 10 and width
// 60, "alpha beta" measures 55 and stays on one line, while adding "gamma" would make 88 and
// starts a second. A word wider than the limit is not split but gets a line of its own.
std::vector<std::string> wrap_text_lines(std::string_view text, float size, std::uint32_t max_lines, float max_width)
{
    std::vector<std::string> lines;
    if (max_lines == 0)
        return lines;
    // A width or size that is zero, negative or NaN turns wrapping off, and all words join into
    // one line.
    const bool unlimited = !(max_width > 0) || !(size > 0);
    const float space = 0.55f * size;
    std::string current;
    float current_width = 0;
    for (std::string_view word : split_words(text)) {
        const float w = chars(word) * size * 0.55f;
        if (current.empty()) {
            current = word;
            current_width = w;
            continue;
        }
        if (unlimited || current_width + space + w <= max_width) {
            current += ' ';
            current += word;
            current_width += space + w;
            continue;
        }
        // The last permitted line is full, so the remaining words are dropped.
        if (lines.size() + 1 >= max_lines) {
            lines.push_back(std::move(current));
            return lines;
        }
        lines.push_back(std::move(current));
        current = word;
        current_width = w;
    }
    if (!current.empty() && lines.size() < max_lines)
        lines.push_back(std::move(current));
    return lines;
}

// Finds the largest size from 24 down in half-point steps at which the text of every shape fits
// its box. The result applies to the whole diagram, so the tightest box decides. If nothing fits,
// 5 is returned and text may overflow; with no text at all the answer is 24.
float fit_diagram_font_size(const std::vector<DiagramShape>& shapes)
{
    for (float fs = 24; fs > 5; fs -= 0.5f) {
        const float cs = bullet_size(fs);
        bool fits = true;
        for (const DiagramShape& s : shapes) {
            if (s.paras.empty())
                continue;
            const float tw = s.text_box[2];
            const float th = s.text_box[3];
            float sum = 0;
            for (const NodeLine& para : s.paras) {
                const float size = para.is_bullet ? cs : fs;
                for (std::string_view word : split_words(para.text)) {
                    // Wrapping never splits a word, so a single word that is too wide must rule
                    // the size out here.
                    if (chars(word) * size * 0.55f > tw) {
                        fits = false;
                        break;
                    }
                }
                if (!fits)
                    break;
                const auto count = wrap_text_lines(para.text, size, 10000, tw).size();
                // A line takes 1.2 times its size, so two lines at 20 need 48 points. An empty
                // paragraph still counts as one line.
                sum += static_cast<float>(std::max<std::size_t>(1, count)) * size * 1.2f;
            }
            if (!fits || sum > th) {
                fits = false;
                break;
            }
        }
        if (fits)
            return fs;
    }
    return 5;
}

// Runs layout, fitting and writing in that order, as the font size depends on all the text boxes.
// An empty layout still gives a complete document with an empty shape tree.
std::string write_smart_art_drawing(const doc::SmartArtSpec& spec, float width, float height)
{
    const std::vector<DiagramShape> shapes = layout_smart_art_shapes(spec, width, height);
    const float fs = fit_diagram_font_size(shapes);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    xml_start_tag(out, "dsp:drawing",
                  {{"xmlns:dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
                   {"xmlns:dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
                   {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"}});
    out += "<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr>"
           "<dsp:grpSpPr/>";
    for (std::size_t i = 0; i < shapes.size(); ++i)
        write_shape(out, shapes[i], i, fs);
    out += "</dsp:spTree>";
    xml_end_tag(out, "dsp:drawing");
    return out;
}

}
