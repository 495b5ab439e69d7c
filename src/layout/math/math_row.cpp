/*
 * Turns finished math boxes into larger ones, either side by side along one baseline or stacked
 * vertically. For a spaced row, edge classes are resolved first, the resolved pairs then select
 * gaps from a table, and a pen position moves across the atoms adding gap and width. Boxes are
 * consumed as they are placed, so every measurement taken from them has to come before the move.
 * Heights grow upward from the baseline, which makes lower rows negative.
 */
#include "layout/math/math_layout.h"

#include <cmath>

namespace calvera::layout {

namespace {

// Marks a missing neighbour at either end of a row. Both context tests accept it, but it must not
// be used as an index into the 8 by 8 spacing table.
constexpr std::uint8_t kNone = 255;

// TeX's inter-atom spaces in mu, by (right class of the left atom, left class of the right
// atom); a negative entry is its absolute value at script level 0 only.
constexpr std::int8_t kSpacing[8][8] = {
    {0, 3, -4, -5, 0, 0, 0, -3},      // Ord
    {3, 3, 0, -5, 0, 0, 0, -3},       // Op
    {-4, -4, 0, 0, -4, 0, 0, -4},     // Bin
    {-5, -5, 0, 0, -5, 0, 0, -5},     // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},         // Open
    {0, 3, -4, -5, 0, 0, 0, -3},      // Close
    {-3, -3, 0, -3, -3, -3, -3, -3},  // Punct
    {-3, 3, -4, -5, -3, 0, -3, -3},   // Inner
};

std::uint8_t u8(AtomClass c) { return static_cast<std::uint8_t>(c); }

bool ends_bin_before(std::uint8_t n)
{
    return n == u8(AtomClass::Rel) || n == u8(AtomClass::Close) || n == u8(AtomClass::Punct) || n == kNone;
}

bool ends_bin_after(std::uint8_t p)
{
    return p == u8(AtomClass::Op) || p == u8(AtomClass::Bin) || p == u8(AtomClass::Rel) ||
           p == u8(AtomClass::Open) || p == u8(AtomClass::Punct) || p == kNone;
}

}

// Returns one class pair per atom, in input order, with Bin demoted to Ord where it lacks an
// operand. Transparent atoms keep their own classes and are skipped when neighbours are looked up.
std::vector<std::pair<AtomClass, AtomClass>> resolve_atom_classes(std::span<const MathBox> atoms)
{
    std::vector<std::pair<AtomClass, AtomClass>> classes;
    classes.reserve(atoms.size());
    std::vector<std::size_t> considered;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        classes.emplace_back(atoms[i].class_left, atoms[i].class_right);
        if (!atoms[i].spacing_transparent)
            considered.push_back(i);
    }
    constexpr AtomClass Bin = AtomClass::Bin;
    for (std::size_t k = 0; k < considered.size(); ++k) {
        // These references write into the result, so the next atom sees this one already resolved,
        // while n is still unresolved. In Ord Bin Bin Ord the first Bin survives, and the second,
        // now following a Bin, becomes Ord.
        auto& [left, right] = classes[considered[k]];
        const std::uint8_t n = k + 1 < considered.size() ? u8(classes[considered[k + 1]].first) : kNone;
        if (k == 0) {
            if (left == Bin) {
                left = AtomClass::Ord;
                if (right == Bin)
                    right = AtomClass::Ord;
            } else if (right == Bin && ends_bin_before(n)) {
                right = AtomClass::Ord;
            }
            continue;
        }
        const std::uint8_t p = u8(classes[considered[k - 1]].second);
        bool changed = false;
        if (left == Bin && ends_bin_after(p)) {
            left = AtomClass::Ord;
            changed = true;
            if (right == Bin)
                right = AtomClass::Ord;
        }
        if (right == Bin && ends_bin_before(n)) {
            right = AtomClass::Ord;
            if (left == Bin && !changed)
                left = AtomClass::Ord;
        }
    }
    return classes;
}

// Entry i is the gap before atom i, in the units of size. The first non-transparent atom and all
// transparent ones get 0, so a gap spanning a transparent atom falls after it.
std::vector<float> atom_spacing(std::span<const MathBox> atoms, MathStyle style, float size)
{
    std::vector<float> spacing(atoms.size(), 0.0f);
    const auto classes = resolve_atom_classes(atoms);
    const bool script = style_level(style) > 0;
    std::size_t prev = atoms.size();
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i].spacing_transparent)
            continue;
        if (prev != atoms.size()) {
            const int v = kSpacing[u8(classes[prev].second)][u8(classes[i].first)];
            // Ord followed by Bin has entry -4: at size 9 that gives 4 * 9 / 18 = 2 in text, but 0
            // in script. A positive entry applies in both.
            const int mu = script ? std::max(v, 0) : std::abs(v);
            spacing[i] = static_cast<float>(mu) * size / 18.0f;
        }
        prev = i;
    }
    return spacing;
}

MathBox pack_row(std::vector<MathBox> atoms, MathStyle style, float size)
{
    if (atoms.empty())
        return {};
    // A lone atom passes through unchanged, keeping its own classes and metrics.
    if (atoms.size() == 1)
        return std::move(atoms.front());
    const auto spacing = atom_spacing(atoms, style, size);
    MathBox row;
    // The row's outer classes come from the unresolved atoms, so an edge Bin stays Bin here even
    // though it was spaced as Ord inside the row.
    for (const auto& atom : atoms) {
        if (!atom.spacing_transparent) {
            row.class_left = atom.class_left;
            break;
        }
    }
    for (auto it = atoms.rbegin(); it != atoms.rend(); ++it) {
        if (!it->spacing_transparent) {
            row.class_right = it->class_right;
            break;
        }
    }
    row.italic_correction = atoms.back().italic_correction;
    float x = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        x += spacing[i];
        // Read the width before the box is moved from.
        const float w = atoms[i].width;
        place_box(row, std::move(atoms[i]), x, 0);
        x += w;
    }
    row.width = x;
    return row;
}

// Joins boxes with no class spacing; unlike pack_row, the edge classes come from the first and
// last box even if those are transparent.
MathBox concat_boxes(std::vector<MathBox> boxes)
{
    MathBox out;
    if (boxes.empty())
        return out;
    out.class_left = boxes.front().class_left;
    out.class_right = boxes.back().class_right;
    float x = 0;
    for (auto& b : boxes) {
        const float w = b.width;
        place_box(out, std::move(b), x, 0);
        x += w;
    }
    out.width = x;
    return out;
}

MathBox placeholder_box(const MathLayoutContext& ctx, MathStyle style)
{
    const float s = scaled_size(ctx, style);
    const float m = 0.05f * s;
    MathBox box;
    box.width = 0.66f * s;
    box.ascent = 0.7f * s;
    box.descent = 0.06f * s;
    // The floor keeps the outline visible at small sizes: s = 10 would give 0.35, so 0.4 is used.
    const float stroke = std::max(0.035f * s, 0.4f);
    const doc::Rgb grey{96, 96, 96};
    // The outline runs from 0.05 s to 0.61 s, leaving an equal 0.05 s margin on each side of the
    // 0.66 s width.
    const float l = m, r = 0.56f * s + m, b = -0.06f * s, t = 0.7f * s;
    const float segments[4][4] = {{l, b, r, b}, {r, b, r, t}, {r, t, l, t}, {l, t, l, b}};
    for (const auto& seg : segments) {
        auto line = std::make_shared<MathItem>(MathItem{MathLine{seg[0], seg[1], seg[2], seg[3], stroke, grey, true}});
        box.items.push_back(MathItem{MathBoxed{std::move(line)}});
    }
    box.carets.push_back(CaretStop{ctx.path, 0, m, 0, 0, 0});
    fill_caret_extents(box, ctx.path, s);
    return box;
}

StackedRows stack_rows(const MathLayoutContext& ctx, std::vector<StackRow> rows, float gap, float min_pitch,
                       MathStyle style)
{
    StackedRows out;
    if (rows.empty())
        return out;
    std::vector<float> ys(rows.size(), 0.0f);
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
        float pitch = rows[k].box.descent + gap + rows[k + 1].box.ascent;
        // std::max would return a NaN first argument, which would then spread to every later
        // baseline and to the shift.
        pitch = std::isnan(pitch) ? min_pitch : std::max(pitch, min_pitch);
        ys[k + 1] = ys[k] - pitch;
    }
    const float a = math_constant(ctx, style, MathConst::AxisHeight, 0.25f);
    // Centres the stack's full extent on the math axis. With two rows of ascent 8 and descent 2 at
    // pitch 12, the shift is (2 + 12 - 8) / 2 + a = 3 + a, putting top and bottom at a + 11 and a
    // - 11.
    const float shift = (rows.back().box.descent - ys.back() - rows.front().box.ascent) / 2 + a;
    float width = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        width = std::max(width, rows[k].box.width + rows[k].x);
        out.baselines.push_back(ys[k] + shift);
        place_box(out.box, std::move(rows[k].box), rows[k].x, ys[k] + shift);
    }
    out.box.width = width;
    return out;
}

}
