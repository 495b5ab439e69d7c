/*
 * Lays out one whole equation and answers caret lookups on the result. The input is resolved to
 * nodes, given a context at its size and sent down one of four paths: a grey prompt when there are
 * no nodes, a plain row when inline, an array with numbers at the right edge, or a display row
 * that may be broken into lines. Each path yields a root box whose items and carets are moved into
 * the result. The caller's counter is shared by reference and advances once for each array row
 * that has a number mark. Entries pushed on the context's path and index stack must be popped
 * again, because caret stops are labelled from them.
 */
#include "layout/math/math_layout.h"

#include "base/utf8.h"
#include "doc/math_parse.h"
#include "doc/props/bounds.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <cmath>
#include <map>

namespace calvera::layout {

namespace {

using Path = std::vector<std::pair<std::size_t, std::size_t>>;

// Counts decoded characters rather than bytes, the unit that caret offsets use: "x²" is three
// bytes but counts 2. The loop relies on every decode reporting at least one byte.
std::size_t char_count(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n)
        at += base::utf8::decode(text, at).length;
    return n;
}

// Takes the resolved classes rather than the box's own, so an atom counts only if it is still a
// binary operator or a relation on both sides once the row's context is known. Structures have no
// glyph and so offer no automatic break.
bool operator_atom(const MathBox& box, std::pair<AtomClass, AtomClass> cls)
{
    return box.glyph && !box.spacing_transparent && cls.first == cls.second &&
           (cls.first == AtomClass::Bin || cls.first == AtomClass::Rel);
}

// Stored under the index of the atom that would start the new line. align is 1-based, with 0
// meaning no alignment; repeat_op is the index of the operator that ends the previous line.
struct BreakEntry {
    bool forced = false;
    std::uint8_t align = 0;
    std::optional<std::size_t> repeat_op;
};

// An empty end_box means that the line keeps its own operator; it is filled only when the sign at
// the end must differ from the original.
struct RepeatBoxes {
    std::optional<MathBox> end_box;  // shown at the end of the line instead of the operator
    MathBox start_box;               // shown again at the start of the next line
};

// A one-character box that looks like the atom: its first glyph item's face (when that face has
// the character), size, colour and synthetic flags.
std::optional<MathBox> operator_copy_box(const MathLayoutContext& ctx, const MathBox& atom, char32_t c)
{
    for (const auto& item : atom.items) {
        const auto* g = std::get_if<MathGlyphs>(&item.value);
        if (!g)
            continue;
        // The context's face is the fallback and is not itself checked for the character.
        const fonts::FontFace* face = g->face && fonts::face_covers_char(*g->face, c) ? g->face : ctx.face;
        MathBox box = shape_math_text(ctx, *face, base::utf8::encode(c), g->size, 0, g->colour, g->embolden, g->slant);
        // The copy is a repeated sign and not text of its own, so it gets no caret positions. It
        // takes the atom's left class on both sides.
        box.caret_xs.clear();
        box.class_left = box.class_right = atom.class_left;
        return box;
    }
    return std::nullopt;
}

// Finds the operator as the first glyph item whose text is exactly one character, which is so when
// the first decode consumes the whole text. Without such an item there is no result, and the break
// is then made without repetition.
std::optional<RepeatBoxes> repeated_operator_boxes(const MathLayoutContext& ctx, const MathBox& atom,
                                                   std::uint8_t brk_bin_sub)
{
    std::optional<char32_t> op;
    for (const auto& item : atom.items) {
        const auto* g = std::get_if<MathGlyphs>(&item.value);
        if (g && !g->text.empty() && base::utf8::decode(g->text, 0).length == g->text.size()) {
            op = base::utf8::decode(g->text, 0).scalar;
            break;
        }
    }
    if (!op)
        return std::nullopt;
    char32_t end = *op, start = *op;
    // Only a minus can change its sign across the break. Setting 0 gives minus and minus, 1 gives
    // minus then plus, 2 gives plus then minus. A typed hyphen differs from U+2212, so with
    // settings 0 and 1 it still gets an end box with the real minus.
    if (*op == 0x2212 || *op == '-') {
        end = brk_bin_sub == 2 ? U'+' : 0x2212;
        start = brk_bin_sub == 1 ? U'+' : 0x2212;
    }
    RepeatBoxes boxes;
    if (end != *op)
        boxes.end_box = operator_copy_box(ctx, atom, end);
    auto start_box = operator_copy_box(ctx, atom, start);
    if (!start_box)
        return std::nullopt;
    boxes.start_box = std::move(*start_box);
    return boxes;
}

// Display equations wider than the line, or with manual breaks, are broken before or after their
// binary operators and relations, lines filled greedily; continuation lines are indented, set
// flush right or aligned under an operator of the first line.
MathBox break_display_equation(MathLayoutContext& ctx, std::vector<MathBox> atoms, const MathBreakProps& props,
                               float available)
{
    const float em = ctx.size;
    const std::size_t n = atoms.size();
    // Spacing and, further down, the classes are worked out on the whole row while the atoms are
    // still in place; the line building later moves them out one by one.
    const auto spacing = atom_spacing(atoms, kStyleDisplay, em);
    float natural = 0;
    bool manual = false;
    for (std::size_t i = 0; i < n; ++i) {
        natural += atoms[i].width + spacing[i];
        if (i > 0 && atoms[i].brk)
            manual = true;
    }
    // The 0.01 absorbs rounding in the summed widths. A manual break skips this shortcut even when
    // the row would fit.
    if (n <= 1 || (!manual && natural <= available + 0.01f)) {
        MathBox row = pack_row(std::move(atoms), kStyleDisplay, em);
        fill_caret_extents(row, {}, em);
        return row;
    }
    const auto classes = resolve_atom_classes(atoms);
    const bool after = props.brkBin == 1 || props.brkBin == 2;
    const bool repeat = props.brkBin == 2;
    // The ordered map matters: its keys are read in ascending order as segment boundaries.
    std::map<std::size_t, BreakEntry> breaks;
    for (std::size_t j = 1; j < n; ++j) {
        const bool op = operator_atom(atoms[j], classes[j]);
        // Breaking after an operator means that the next atom starts the line. For atoms a, +, b
        // the key is 1 when breaking before and 2 when breaking after. An operator that ends the
        // row would give p equal to n and is dropped, as there is nothing to carry over.
        const std::size_t p = op && after ? j + 1 : j;
        if (p >= n || (!op && !atoms[j].brk))
            continue;
        // Two atoms can lead to the same key, such as an operator and a manual break on the atom
        // after it. The entry then merges both: it is forced and still repeats the operator.
        auto& entry = breaks[p];
        if (atoms[j].brk) {
            entry.forced = true;
            entry.align = atoms[j].brk_align;
        }
        if (op && repeat)
            entry.repeat_op = j;
    }
    // Built now because the copies need the operator atoms intact. An operator that cannot be
    // copied gets no entry here, and its break is kept.
    std::map<std::size_t, RepeatBoxes> repeats;
    for (const auto& [p, e] : breaks)
        if (e.repeat_op)
            if (auto boxes = repeated_operator_boxes(ctx, atoms[*e.repeat_op], props.brkBinSub))
                repeats.emplace(*e.repeat_op, std::move(*boxes));
    auto repeat_at = [&](std::size_t a) -> const RepeatBoxes* {
        auto e = breaks.find(a);
        if (e == breaks.end() || !e->second.repeat_op)
            return nullptr;
        auto r = repeats.find(*e->second.repeat_op);
        return r == repeats.end() ? nullptr : &r->second;
    };
    auto repeat_op_at = [&](std::size_t a) -> std::optional<std::size_t> {
        auto e = breaks.find(a);
        return e == breaks.end() ? std::nullopt : e->second.repeat_op;
    };
    float indent = std::isfinite(props.wrapIndent) ? std::clamp(props.wrapIndent, 0.0f, doc::kMaxLength) : 0.0f;
    // Capping the indent at half the width leaves continuation lines at least the other half.
    indent = std::min(indent, available / 2);
    // Segment k covers the atoms from starts[k] up to but not including starts[k + 1]. Break keys
    // lie between 1 and n - 1, so no segment is empty.
    std::vector<std::size_t> starts{0};
    for (const auto& [p, e] : breaks)
        starts.push_back(p);
    starts.push_back(n);
    // Both members index starts, not the atoms, and end is exclusive.
    struct Line {
        std::size_t first = 0;
        std::size_t end = 0;
    };
    std::vector<Line> lines;
    bool broken_for_width = false;
    float w = 0;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::size_t a = starts[k], b = starts[k + 1];
        // The space before the segment's first atom is left out here and added as lead only if the
        // segment joins a line, since a line does not open with that space.
        float seg = 0;
        for (std::size_t t = a; t < b; ++t)
            seg += atoms[t].width + (t > a ? spacing[t] : 0);
        const float lead = spacing[a];
        auto entry = breaks.find(a);
        bool fresh = lines.empty() || entry == breaks.end() || entry->second.forced;
        if (!fresh) {
            // Only lines after the first lose the indent. With 100 available and an indent of 20,
            // a second line holding 70 refuses a lead of 4 plus a segment of 10, because 84
            // exceeds 80.01.
            const float i = lines.size() > 1 && !props.wrapRight ? indent : 0;
            const float limit = available - i + 0.01f;
            if (w + lead + seg <= limit) {
                lines.back().end = k + 1;
                w += seg + lead;
                continue;
            }
            broken_for_width = true;
        }
        lines.push_back(Line{k, k + 1});
        const RepeatBoxes* r = repeat_at(a);
        // A repeated sign takes up room at the start of the line, and the space after it then
        // counts as well.
        w = seg + (r ? r->start_box.width + lead : 0);
    }
    // The x of each operator on the first line, in order, for forced breaks that ask for
    // alignment.
    std::vector<float> op_positions;
    struct Built {
        MathBox box;
        bool forced = false;
        std::uint8_t align = 0;
    };
    std::vector<Built> built;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::size_t a = starts[lines[li].first], b = starts[lines[li].end];
        MathBox box;
        float x = 0;
        const RepeatBoxes* own = repeat_at(a);
        if (own) {
            x = own->start_box.width;
            place_box(box, own->start_box, 0, 0);
        }
        const std::optional<std::size_t> next_op = li + 1 < lines.size() ? repeat_op_at(b) : std::nullopt;
        const RepeatBoxes* next = li + 1 < lines.size() ? repeat_at(b) : nullptr;
        for (std::size_t t = a; t < b; ++t) {
            if (t > a || own)
                x += spacing[t];
            // Must run before the atom is moved out below, and after the spacing is added, so that
            // the stored x is the operator's own left edge.
            if (li == 0 && operator_atom(atoms[t], classes[t]))
                op_positions.push_back(x);
            MathBox atom = std::move(atoms[t]);
            if (next && next_op == t && next->end_box) {
                // The sign the line ends with stands in for the operator, which keeps its caret stops.
                MathBox shown = *next->end_box;
                // Caret stops are squeezed or stretched to the sign's width: if a 10 point
                // operator is replaced by an 8 point sign, its stop at 10 moves to 8. A zero width
                // keeps them as they are.
                const float scale = atom.width > 0 ? shown.width / atom.width : 1.0f;
                shown.carets = std::move(atom.carets);
                for (auto& stop : shown.carets)
                    stop.x *= scale;
                atom = std::move(shown);
            }
            const float aw = atom.width;
            place_box(box, std::move(atom), x, 0);
            x += aw;
        }
        box.width = x;
        fill_caret_extents(box, {}, em);
        Built bl{std::move(box), false, 0};
        if (auto e = breaks.find(a); e != breaks.end()) {
            bl.forced = e->second.forced;
            bl.align = e->second.align;
        }
        built.push_back(std::move(bl));
    }
    float target = 0;
    for (const auto& l : built)
        target = std::max(target, l.box.width);
    // When the width forced a break, flush-right lines go to the edge of the available width; with
    // manual breaks only, they line up with the widest line.
    if (broken_for_width)
        target = std::max(target, available);
    MathBox out;
    float y = 0;
    float width = target;
    for (std::size_t li = 0; li < built.size(); ++li) {
        auto& l = built[li];
        float x = 0;
        if (li > 0) {
            // Alignment 1 picks the first operator of the first line. If that line has fewer
            // operators than asked for, the ordinary flush-right or indent rule applies.
            if (l.forced && l.align >= 1 && op_positions.size() >= l.align)
                x = op_positions[l.align - 1];
            else if (props.wrapRight)
                x = std::max(target - l.box.width, 0.0f);
            else
                x = indent;
            // Baselines are at least 1.25 em apart. At 10 points, a descent of 2 and an ascent of
            // 7 give 2 + 2 + 7 = 11, which is raised to 12.5. The first line stays at y = 0, so
            // its baseline is the equation's.
            float d = built[li - 1].box.descent + 0.2f * em + l.box.ascent;
            if (!std::isnan(d))
                d = std::max(d, 1.25f * em);
            y -= d;
        }
        width = std::max(width, x + l.box.width);
        place_box(out, std::move(l.box), x, y);
    }
    out.width = std::max(width, 0.0f);
    return out;
}

MathBox layout_numbered_array(MathLayoutContext& ctx, const doc::MNode::EqArr& array, float available,
                              std::uint32_t& counter)
{
    const float em = ctx.size;
    struct Entry {
        doc::MList content;
        doc::MList number;
        std::optional<std::size_t> offset;
    };
    std::vector<Entry> entries;
    std::vector<doc::MList> contents;
    // The same limit of 1000 rows as in layout_eq_array, so entry r and baseline r belong to the
    // same row.
    for (std::size_t r = 0; r < array.rows.size() && r < 1000; ++r) {
        if (auto split = split_at_equation_number(array.rows[r]))
            entries.push_back(Entry{std::move(split->content), std::move(split->number), split->offset});
        else
            entries.push_back(Entry{array.rows[r], {}, std::nullopt});
        contents.push_back(entries.back().content);
    }
    // The array is the equation's only node, so its index is 0. layout_eq_array reads this to
    // label its caret paths, and the pair pushed for each number below matches it.
    ctx.index_stack.push_back(0);
    StackedRows rows = layout_eq_array(ctx, contents, kStyleDisplay, 1);
    ctx.index_stack.pop_back();
    std::vector<std::optional<MathBox>> numbers;
    for (std::size_t r = 0; r < entries.size(); ++r) {
        const auto& e = entries[r];
        if (!e.offset) {
            // An empty slot keeps the numbers in step with the rows.
            numbers.emplace_back();
            continue;
        }
        ctx.path.emplace_back(0, r);
        // Stops at the largest value instead of wrapping to 0. Rows with their own number text
        // advance the counter too.
        if (counter != 0xFFFFFFFFu)
            ++counter;
        std::vector<MathBox> boxes;
        if (!e.number.empty()) {
            // The mark itself takes one position: for "x=1#(2)" the offset is 3 and the number
            // text starts at 4.
            for (auto& b : layout_math_list(ctx, e.number, kStyleDisplay, 2, *e.offset + 1))
                boxes.push_back(std::move(b.box));
        } else {
            doc::MRun run;
            run.text = "(" + std::to_string(counter) + ")";
            run.sty = doc::MathSty::Plain;
            for (auto& atom : layout_math_run(ctx, run, kStyleDisplay | kStyleUpright, 0))
                boxes.push_back(std::move(atom.box));
        }
        MathBox number = pack_row(std::move(boxes), kStyleDisplay, em);
        fill_caret_extents(number, ctx.path, em);
        ctx.path.pop_back();
        numbers.emplace_back(std::move(number));
    }
    const float rw = rows.box.width;
    float mw = 0;
    for (const auto& nb : numbers)
        if (nb && !std::isnan(nb->width))
            mw = std::max(mw, nb->width);
    // The array is centred in the full width and shifted left only if the number would not fit
    // beside it. With 400 available, an array of 340, an em of 10 and a number of 30, x = 30 would
    // end at 410, so x becomes 20.
    float x = std::max((available - rw) * 0.5f, 0.0f);
    if (x + rw + em + mw > available)
        x = std::max(available - mw - em - rw, 0.0f);
    // If even x = 0 is too tight, the result grows past the available width: an array of 380 in
    // the same case gives a total of 420.
    float total = x + rw + em + mw;
    total = std::isnan(total) ? available : std::max(available, total);
    MathBox out;
    place_box(out, std::move(rows.box), x, 0);
    for (std::size_t r = 0; r < numbers.size() && r < rows.baselines.size(); ++r) {
        if (!numbers[r])
            continue;
        const float w = numbers[r]->width;
        place_box(out, std::move(*numbers[r]), total - w, rows.baselines[r]);
    }
    out.width = total;
    return out;
}

// Uses the same test as split_at_equation_number, so a row that answers true here is one that can
// be split. Literal runs keep their "#" as text.
bool has_unliteral_hash(const doc::MList& row)
{
    for (const auto& node : row)
        if (const auto* run = std::get_if<doc::MRun>(&node.value); run && !run->lit &&
                                                                   run->text.find('#') != std::string::npos)
            return true;
    return false;
}

}

std::optional<EquationNumberSplit> split_at_equation_number(const doc::MList& nodes)
{
    EquationNumberSplit out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto* run = std::get_if<doc::MRun>(&nodes[i].value);
        const std::size_t hash = run && !run->lit ? run->text.find('#') : std::string::npos;
        if (hash == std::string::npos) {
            // A node that is not a run takes one caret position, as it does in layout_math_list.
            count += run ? char_count(run->text) : 1;
            out.content.push_back(nodes[i]);
            continue;
        }
        // Both halves are copies of the run, so they keep its properties; the mark goes into
        // neither, and an empty half is left out. "a=b#1" gives "a=b", offset 3 and "1". Later
        // marks stay in the number.
        if (hash > 0) {
            doc::MRun before = *run;
            before.text = run->text.substr(0, hash);
            count += char_count(before.text);
            out.content.push_back(doc::MNode(std::move(before)));
        }
        out.offset = count;
        if (hash + 1 < run->text.size()) {
            doc::MRun after = *run;
            after.text = run->text.substr(hash + 1);
            out.number.push_back(doc::MNode(std::move(after)));
        }
        for (std::size_t k = i + 1; k < nodes.size(); ++k)
            out.number.push_back(nodes[k]);
        return out;
    }
    return std::nullopt;
}

EquationLayout layout_equation(MathLayoutContext& ctx, const doc::MList& nodes, bool display, float available_width,
                               const MathBreakProps& props, std::uint32_t& counter)
{
    float available = std::isfinite(available_width) ? std::clamp(available_width, 0.0f, 100000.0f) : 0.0f;
    const float em = ctx.size;
    MathBox root;
    if (nodes.empty()) {
        auto resolved = fonts::resolve_family(ctx.family, false, false);
        root = shape_math_text(ctx, *resolved.face, "Type an equation", em, 0, doc::Rgb{128, 128, 128},
                               resolved.synthetic_bold, resolved.synthetic_italic);
        // Wrapping leaves no direct glyph item at the top level of the prompt. Its own caret data
        // is then dropped for a single stop at the start, as none of the prompt's characters exist
        // in the equation.
        for (auto& item : root.items)
            item = MathItem{MathBoxed{std::make_shared<MathItem>(std::move(item))}};
        root.caret_xs.clear();
        root.glyph.reset();
        root.carets.clear();
        root.carets.push_back(
            CaretStop{{}, 0, 0, 0, std::max(root.ascent, 0.72f * em), std::max(root.descent, 0.22f * em)});
    } else if (!display) {
        root = layout_list_box(ctx, nodes, 0, 0);
    } else if (nodes.size() == 1 && std::holds_alternative<doc::MNode::EqArr>(nodes.front().value) &&
               [&] {
                   for (const auto& row : std::get<doc::MNode::EqArr>(nodes.front().value).rows)
                       if (has_unliteral_hash(row))
                           return true;
                   return false;
               }()) {
        root = layout_numbered_array(ctx, std::get<doc::MNode::EqArr>(nodes.front().value), available, counter);
    } else {
        auto entries = layout_math_list(ctx, nodes, kStyleDisplay, 0, 0);
        std::vector<MathBox> atoms;
        atoms.reserve(entries.size());
        for (auto& e : entries)
            atoms.push_back(std::move(e.box));
        root = break_display_equation(ctx, std::move(atoms), props, available);
    }
    EquationLayout out;
    for (auto& stop : root.carets) {
        // Stops that were given no height so far get one here, so that the caret can be seen and
        // hit.
        if (stop.up <= 0 && stop.down <= 0) {
            stop.up = 0.75f * em;
            stop.down = 0.25f * em;
        }
    }
    out.items = std::move(root.items);
    out.carets = std::move(root.carets);
    out.width = std::max(root.width, 0.0f);
    out.ascent = std::max(root.ascent, 0.0f);
    out.descent = std::max(root.descent, 0.0f);
    out.display = display;
    return out;
}

EquationLayout layout_inline_equation(const EquationInput& input, std::uint32_t& counter)
{
    // Lets a null node pointer be handled as an empty list. parsed is declared out here because
    // nodes may point to it until the end of the call.
    static const doc::MList kEmpty;
    const doc::MList* nodes = input.nodes ? input.nodes : &kEmpty;
    doc::MList parsed;
    // With use_nodes set, an empty list stays empty and leads to the prompt instead of to the
    // linear text.
    if (nodes->empty() && !input.use_nodes) {
        parsed = doc::parse_linear_math(input.linear);
        nodes = &parsed;
    }
    const float size = std::isfinite(input.size) ? std::clamp(input.size, 1.0f, doc::kMaxFontSize) : 11.0f;
    MathLayoutContext ctx = make_math_context("Cambria Math", size, input.colour);
    ctx.family = std::string(input.font);
    return layout_equation(ctx, *nodes, input.display, input.available_width, input.props, counter);
}

// Vertical distance outside a stop's extent counts three times as much as horizontal distance.
// Inside the extent a small charge for height favours the shorter stop: at the same x, heights 20
// and 8 cost 1.0 and 0.4, so a caret in a script beats that of the row around it. Ties keep the
// earlier stop. The result points into the span and is null only when that is empty.
const CaretStop* nearest_caret_stop(std::span<const CaretStop> stops, float x, float y)
{
    const CaretStop* best = nullptr;
    float best_score = 0;
    for (const auto& s : stops) {
        float v = 0;
        if (y > s.y + s.up)
            v = y - (s.y + s.up);
        else if (y < s.y - s.down)
            v = (s.y - s.down) - y;
        float score = 3 * v + std::abs(x - s.x);
        if (v == 0)
            score += 0.05f * std::max(s.up + s.down, 0.1f);
        if (!best || score < best_score) {
            best = &s;
            best_score = score;
        }
    }
    return best;
}

// Only stops with exactly this path are considered. If the offset has no stop of its own, the
// closest one on that path is returned, the earlier on a tie; null means that the path has no
// stops.
const CaretStop* find_caret_stop(std::span<const CaretStop> stops,
                                 std::span<const std::pair<std::size_t, std::size_t>> path, std::size_t off)
{
    const CaretStop* nearest = nullptr;
    std::size_t best = 0;
    for (const auto& s : stops) {
        if (!std::equal(s.path.begin(), s.path.end(), path.begin(), path.end()))
            continue;
        if (s.off == off)
            return &s;
        const std::size_t d = s.off > off ? s.off - off : off - s.off;
        if (!nearest || d < best) {
            nearest = &s;
            best = d;
        }
    }
    return nearest;
}

}
