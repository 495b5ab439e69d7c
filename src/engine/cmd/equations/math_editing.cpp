/*
 * Moves a caret through a tree of math nodes and edits the tree at that caret. A caret is a path
 * of node index and slot pairs leading from the root to one list, plus an offset in that list, in
 * which a run counts its characters and a structure counts one. Most caret functions first clamp
 * the given caret, then resolve its path and look up the node at the offset. Edits may leave empty
 * or split runs, so many end by normalizing the tree and clamping again. The tree belongs to the
 * caller, and the returned caret replaces the one passed in.
 */
#include "engine/cmd/equations/math_editing.h"

#include "base/utf8.h"
#include "doc/math_control_words.h"
#include "doc/math_latex.h"
#include "doc/math_linear.h"
#include "doc/math_parse.h"

#include <algorithm>

namespace calvera::engine {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;
using Path = std::vector<std::pair<std::size_t, std::size_t>>;

// Caps the path length in clamp_math_pos and the recursion of the tree walks. What lies deeper is
// left alone and raises no error.
constexpr std::size_t kMaxDepth = 64;

// Counts code points, not bytes: "a√" is two, though it takes four bytes. The loop needs decode to
// report a length above zero, or it would not end.
std::size_t chars(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n)
        at += base::utf8::decode(text, at).length;
    return n;
}

// Defines the unit of every offset. The list of run "ab", a fraction and run "c" has size 4,
// whatever the fraction holds; an empty run has size 0.
std::size_t node_size(const MNode& node)
{
    const auto* run = std::get_if<MRun>(&node.value);
    return run ? chars(run->text) : 1;
}

// An index past the end gives the size of the whole list.
std::size_t size_before(const MList& list, std::size_t index)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < index && i < list.size(); ++i)
        n += node_size(list[i]);
    return n;
}

// An empty path gives the root; a step that names no node or slot gives null. Callers that clamped
// the path first dereference the result unchecked.
const MList* follow(const MList& root, const Path& path)
{
    const MList* list = &root;
    for (const auto& [index, slot] : path) {
        if (index >= list->size())
            return nullptr;
        list = doc::math_child_list((*list)[index], slot);
        if (!list)
            return nullptr;
    }
    return list;
}

// The pointer is good only until a list on the way to it changes, which is why carets keep indices
// and are resolved anew.
MList* follow_mut(MList& root, const Path& path)
{
    MList* list = &root;
    for (const auto& [index, slot] : path) {
        if (index >= list->size())
            return nullptr;
        list = doc::math_child_list_mut((*list)[index], slot);
        if (!list)
            return nullptr;
    }
    return list;
}

// The node holding position `off` of the list: its index and the position it starts at; a caret
// between nodes belongs to the node after it.
struct At {
    std::size_t index = 0;
    std::size_t start = 0;
};

// For run "ab", a fraction and run "c", offset 1 gives {0, 0}, offset 2 gives the fraction as {1,
// 2} and offset 4 gives {3, 4}.
At node_at(const MList& list, std::size_t off)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t n = node_size(list[i]);
        // The second test lets a run of no characters be found, which the first can never match.
        if (off < pos + n || (off == pos && n == 0))
            return {i, pos};
        pos += n;
    }
    // At the end of the list the index equals its size, so callers must check it before they use
    // it.
    return {list.size(), pos};
}

// Tells whether typed text may simply be added to this run: the normal flag must agree and literal
// runs are left out.
bool plain_run(const MNode& node, bool normal)
{
    const auto* run = std::get_if<MRun>(&node.value);
    return run && run->nor == normal && !run->lit;
}

bool is_structure(const MNode& node) { return !std::holds_alternative<MRun>(node.value); }

// Splits a run at the position when it falls strictly inside one; gives the index of the node
// that begins at the position.
std::size_t split_run_at(MList& list, std::size_t off)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t n = node_size(list[i]);
        // Tested before the split, so a boundary never yields an empty half.
        if (off == pos)
            return i;
        if (off < pos + n) {
            // The get cannot fail: a structure has size 1, so no offset lies strictly inside it.
            auto& run = std::get<MRun>(list[i].value);
            const std::size_t cut = doc::char_to_byte_offset(run.text, off - pos);
            // Copying the run carries its format over, so normalize_math_list can join the halves
            // again if nothing comes between them.
            MRun after = run;
            after.text = run.text.substr(cut);
            run.text.resize(cut);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), MNode(std::move(after)));
            return i + 1;
        }
        pos += n;
    }
    return list.size();
}

// Hidden slots are not looked at. A run has no slots and so counts as empty too, which is why
// callers test for a run first.
bool all_slots_empty(const MNode& node)
{
    for (std::size_t slot : math_visible_slots(node)) {
        const MList* l = doc::math_child_list(node, slot);
        if (l && !l->empty())
            return false;
    }
    return true;
}

// Copies the visible slots in caret order, so the fraction a/b gives a, b. Content of a hidden
// slot is not included.
MList take_content(const MNode& node)
{
    MList out;
    for (std::size_t slot : math_visible_slots(node))
        if (const MList* l = doc::math_child_list(node, slot))
            out.insert(out.end(), l->begin(), l->end());
    return out;
}

// Searches depth first in caret order. A node does not know its own index, so the first step of
// the result carries 0 and the caller must overwrite it.
std::optional<Path> first_empty_slot(const MNode& node, std::size_t depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    for (std::size_t slot : math_visible_slots(node)) {
        const MList* l = doc::math_child_list(node, slot);
        if (!l)
            return std::nullopt;
        if (l->empty())
            return Path{{0, slot}};
        // For a fraction whose numerator is an empty square root this gives (0, 0), (0, 1): the
        // numerator, then the radicand of its node 0.
        for (std::size_t i = 0; i < l->size(); ++i) {
            if (auto found = first_empty_slot((*l)[i], depth + 1)) {
                Path p{{0, slot}};
                (*found)[0].first = i;
                p.insert(p.end(), found->begin(), found->end());
                return p;
            }
        }
    }
    return std::nullopt;
}

bool slot_incomplete(const MList& list, std::size_t depth);

// Tells whether parsed input looks unfinished: a run still holding a backslash, as from a
// half-typed control word, or a delimiter with an opening sign and no closing one.
bool node_incomplete(const MNode& node, std::size_t depth)
{
    if (const auto* run = std::get_if<MRun>(&node.value))
        return run->text.find('\\') != std::string::npos;
    if (const auto* d = std::get_if<MNode::Delim>(&node.value); d && d->beg && !d->end)
        return true;
    if (depth > kMaxDepth)
        return false;
    // Goes on until the slot number has no list, so hidden slots are checked as well, unlike a
    // walk over math_visible_slots.
    for (std::size_t slot = 0;; ++slot) {
        const MList* l = doc::math_child_list(node, slot);
        if (!l)
            break;
        if (slot_incomplete(*l, depth + 1))
            return true;
    }
    return false;
}

bool slot_incomplete(const MList& list, std::size_t depth)
{
    return std::any_of(list.begin(), list.end(), [&](const MNode& n) { return node_incomplete(n, depth); });
}

// Looks only at runs directly in this list; a # inside a structure, or in a normal or literal run,
// does not count.
bool runs_hold_hash(const MList& list)
{
    return std::any_of(list.begin(), list.end(), [](const MNode& n) {
        const auto* run = std::get_if<MRun>(&n.value);
        return run && !run->nor && !run->lit && run->text.find('#') != std::string::npos;
    });
}

// Runs that pass are joined under the format of the first, so a format field missing from this
// test would be lost from the second.
bool same_format(const MRun& a, const MRun& b)
{
    return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && a.size == b.size &&
           a.color == b.color && a.font == b.font;
}

// Relation signs and arrows, the characters after which linear text is worth building up. The
// ranges are Unicode code points: ≤ is U+2264 and falls in the middle one.
bool is_trigger(char32_t c)
{
    if (c == ':' || c == '<' || c == '=' || c == '>' || c == 0x2A7D || c == 0x2A7E)
        return true;
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2208 && c <= 0x22ED) || (c >= 0x27F5 && c <= 0x27FC);
}

// Searched as plain substrings, so "using" matches through "sin". That costs just a parse, since
// an unchanged result is dropped later.
constexpr std::string_view kFunctionNames[] = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos",    "cosh", "cot",
    "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp", "gcd",    "hom",  "inf",
    "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log", "max",    "min",  "mod",
    "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan", "tanh"};

// A cheap test before the parser is run: one trigger, build-up character or function name anywhere
// in the text is enough.
bool linear_wants_parse(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        // The linear format's own build-up operators count as triggers here as well.
        if (is_trigger(d.scalar) || d.scalar == '/' || d.scalar == '^' || d.scalar == '_' || d.scalar == ' ' ||
            d.scalar == ')' || d.scalar == 0x221A)
            return true;
        at += d.length;
    }
    return std::any_of(std::begin(kFunctionNames), std::end(kFunctionNames),
                       [&](std::string_view name) { return text.find(name) != std::string_view::npos; });
}

// Takes a copy, so two lists can be compared without regard to how their runs are split and
// without changing the originals.
MList merged(MList list)
{
    normalize_math_list(list);
    return list;
}

}

// Gives the slots in the order the caret visits them, first to last. The numbers are those
// math_child_list uses and do not close up when a slot is missing: a superscript alone is {0, 2}.
std::vector<std::size_t> math_visible_slots(const MNode& node)
{
    return std::visit(
        [&](const auto& n) -> std::vector<std::size_t> {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, MRun>) {
                return {};
            } else if constexpr (std::is_same_v<T, MNode::Frac> || std::is_same_v<T, MNode::Func> ||
                                 std::is_same_v<T, MNode::Lim>) {
                return {0, 1};
            } else if constexpr (std::is_same_v<T, MNode::Script>) {
                switch (n.kind) {
                case doc::ScriptKind::Sup: return {0, 2};
                case doc::ScriptKind::Sub: return {0, 1};
                case doc::ScriptKind::SubSup: return {0, 1, 2};
                // The scripts stand to the left of the base here, so the base, slot 0, is visited
                // last.
                case doc::ScriptKind::Pre: return {1, 2, 0};
                }
                return {};
            } else if constexpr (std::is_same_v<T, MNode::Rad>) {
                // Slot 0 is the degree and slot 1 the radicand, which keeps its number when the
                // degree is hidden.
                if (n.deg_hide)
                    return {1};
                return {0, 1};
            } else if constexpr (std::is_same_v<T, MNode::Nary>) {
                // Limits come before the operand, slot 2, which is present even when both limits
                // are hidden.
                std::vector<std::size_t> out;
                if (!n.sub_hide)
                    out.push_back(0);
                if (!n.sup_hide)
                    out.push_back(1);
                out.push_back(2);
                return out;
            } else if constexpr (std::is_same_v<T, MNode::Delim>) {
                std::vector<std::size_t> out(n.elems.size());
                for (std::size_t i = 0; i < out.size(); ++i)
                    out[i] = i;
                return out;
            } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
                std::vector<std::size_t> out(n.rows.size());
                for (std::size_t i = 0; i < out.size(); ++i)
                    out[i] = i;
                return out;
            } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
                // Cells are numbered across all rows, and the rows may differ in length. A matrix
                // of 2 by 3 has slots 0 to 5, with 3 beginning the second row.
                std::size_t cells = 0;
                for (const auto& row : n.rows)
                    cells += row.size();
                std::vector<std::size_t> out(cells);
                for (std::size_t i = 0; i < cells; ++i)
                    out[i] = i;
                return out;
            } else {
                return {0};
            }
        },
        node.value);
}

// The path of the result resolves in this tree, which lets the other functions dereference follow
// without a check.
MathCaret clamp_math_pos(const MList& root, const MathCaret& pos)
{
    MathCaret out;
    const MList* list = &root;
    for (const auto& step : pos.path) {
        if (out.path.size() == kMaxDepth)
            break;
        const auto [index, slot] = step;
        const MList* next = index < list->size() ? doc::math_child_list((*list)[index], slot) : nullptr;
        // A step that does not fit leaves the caret in the last list reached, before the node the
        // step named, or at the end if the index is too large.
        if (!next) {
            out.off = size_before(*list, std::min(index, list->size()));
            return out;
        }
        out.path.push_back(step);
        list = next;
    }
    out.off = std::min(pos.off, doc::math_list_size(*list));
    return out;
}

// Steps by one character, into a structure, on to its next slot, or out of it. Nothing is returned
// at the end of the root list.
std::optional<MathCaret> math_move_right(const MList& root, const MathCaret& given)
{
    const MathCaret pos = clamp_math_pos(root, given);
    const MList& list = *follow(root, pos.path);
    if (pos.off < doc::math_list_size(list)) {
        const At at = node_at(list, pos.off);
        const MNode& node = list[at.index];
        // A structure straight after the caret is entered at its first slot; one without visible
        // slots is passed over as a single step.
        if (at.start == pos.off && is_structure(node)) {
            const auto slots = math_visible_slots(node);
            if (!slots.empty()) {
                MathCaret in{pos.path, 0};
                in.path.emplace_back(at.index, slots.front());
                return in;
            }
        }
        return MathCaret{pos.path, pos.off + 1};
    }
    if (pos.path.empty())
        return std::nullopt;
    Path parent(pos.path.begin(), pos.path.end() - 1);
    const auto [index, slot] = pos.path.back();
    const MList& outer = *follow(root, parent);
    const auto slots = math_visible_slots(outer[index]);
    auto it = std::find(slots.begin(), slots.end(), slot);
    // From the end of a numerator the caret goes to the start of the denominator; from the last
    // slot it leaves to the position just after the node.
    if (it != slots.end() && it + 1 != slots.end()) {
        parent.emplace_back(index, *(it + 1));
        return MathCaret{parent, 0};
    }
    return MathCaret{parent, size_before(outer, index) + 1};
}

// Mirrors math_move_right: a structure is entered at the end of its last visible slot and left at
// the position before it.
std::optional<MathCaret> math_move_left(const MList& root, const MathCaret& given)
{
    const MathCaret pos = clamp_math_pos(root, given);
    const MList& list = *follow(root, pos.path);
    if (pos.off > 0) {
        // Asks for the position before the caret, since node_at gives a boundary to the node after
        // it.
        const At at = node_at(list, pos.off - 1);
        const MNode& node = list[at.index];
        if (is_structure(node)) {
            const auto slots = math_visible_slots(node);
            if (!slots.empty()) {
                MathCaret in{pos.path, 0};
                in.path.emplace_back(at.index, slots.back());
                const MList* l = doc::math_child_list(node, slots.back());
                in.off = l ? doc::math_list_size(*l) : 0;
                return in;
            }
        }
        return MathCaret{pos.path, pos.off - 1};
    }
    if (pos.path.empty())
        return std::nullopt;
    Path parent(pos.path.begin(), pos.path.end() - 1);
    const auto [index, slot] = pos.path.back();
    const MList& outer = *follow(root, parent);
    const auto slots = math_visible_slots(outer[index]);
    auto it = std::find(slots.begin(), slots.end(), slot);
    if (it != slots.end() && it != slots.begin()) {
        Path in = parent;
        in.emplace_back(index, *(it - 1));
        const MList* l = doc::math_child_list(outer[index], *(it - 1));
        return MathCaret{in, l ? doc::math_list_size(*l) : 0};
    }
    return MathCaret{parent, size_before(outer, index)};
}

// Tries the innermost structure first and works outwards until one has a slot in the wanted
// direction, so a caret in a numerator's radicand can still go down to the denominator.
std::optional<MathCaret> math_move_vertical(const MList& root, const MathCaret& given, bool up)
{
    const MathCaret pos = clamp_math_pos(root, given);
    for (std::size_t level = pos.path.size(); level-- > 0;) {
        const Path parent(pos.path.begin(), pos.path.begin() + static_cast<std::ptrdiff_t>(level));
        const auto [index, slot] = pos.path[level];
        const MNode& node = (*follow(root, parent))[index];
        std::optional<std::size_t> target;
        if (std::holds_alternative<MNode::Frac>(node.value)) {
            if (!up && slot == 0)
                target = 1;
            if (up && slot == 1)
                target = 0;
        } else if (const auto* s = std::get_if<MNode::Script>(&node.value)) {
            const bool has_sub = s->kind != doc::ScriptKind::Sup;
            const bool has_sup = s->kind != doc::ScriptKind::Sub;
            // The base leads to either script, but the scripts lead only to each other. Prescripts
            // follow the same rules, as they have both.
            if (slot == 0)
                target = up ? (has_sup ? std::optional<std::size_t>(2) : std::nullopt)
                            : (has_sub ? std::optional<std::size_t>(1) : std::nullopt);
            else if (slot == 1 && up && has_sup)
                target = 2;
            else if (slot == 2 && !up && has_sub)
                target = 1;
        } else if (const auto* n = std::get_if<MNode::Nary>(&node.value)) {
            // Only the limits are linked to each other; from the operand the search goes on
            // outwards.
            if (slot == 0 && up && !n->sup_hide)
                target = 1;
            if (slot == 1 && !up && !n->sub_hide)
                target = 0;
        } else if (const auto* l = std::get_if<MNode::Lim>(&node.value)) {
            // Slot 0 is the base and slot 1 the limit; upper decides which of the two lies above.
            const bool toward_limit = l->upper ? up : !up;
            if (slot == 1 && !toward_limit)
                target = 0;
            if (slot == 0 && toward_limit)
                target = 1;
        } else if (const auto* e = std::get_if<MNode::EqArr>(&node.value)) {
            if (up && slot > 0)
                target = slot - 1;
            if (!up && slot + 1 < e->rows.size())
                target = slot + 1;
        } else if (const auto* m = std::get_if<MNode::Matrix>(&node.value)) {
            // Turns the running cell number back into row and column by taking off whole rows, as
            // rows can have different lengths.
            std::size_t row = 0, col = 0, base = 0;
            for (; row < m->rows.size(); ++row) {
                if (slot < base + m->rows[row].size()) {
                    col = slot - base;
                    break;
                }
                base += m->rows[row].size();
            }
            // Wraps round for row 0 going up, but it is used only after the test that such a row
            // exists.
            const std::size_t other = up ? row - 1 : row + 1;
            if ((up ? row > 0 : row + 1 < m->rows.size()) && !m->rows[other].empty()) {
                std::size_t other_base = 0;
                for (std::size_t r = 0; r < other; ++r)
                    other_base += m->rows[r].size();
                // Keeps the column, or takes the last cell of a shorter row. In a 2 by 3 matrix,
                // slot 1 going down gives 3 + 1 = 4.
                target = other_base + std::min(col, m->rows[other].size() - 1);
            }
        }
        if (!target)
            continue;
        Path to = parent;
        to.emplace_back(index, *target);
        const std::size_t length = doc::math_list_size(*follow(root, to));
        // The offset carries over only if the caret was directly in the slot being left. From
        // deeper down it counts in another list, so the caret goes to the end.
        const std::size_t off = level + 1 == pos.path.size() ? std::min(pos.off, length) : length;
        return MathCaret{to, off};
    }
    return std::nullopt;
}

// The first call goes to the edge of the current list. A caret already there jumps to the edge of
// the root list, so a repeated key leaves all structures at once.
MathCaret math_move_home_end(const MList& root, const MathCaret& given, bool end)
{
    const MathCaret pos = clamp_math_pos(root, given);
    const std::size_t length = doc::math_list_size(*follow(root, pos.path));
    const std::size_t edge = end ? length : 0;
    if (pos.off != edge || pos.path.empty())
        return MathCaret{pos.path, edge};
    return MathCaret{{}, end ? doc::math_list_size(root) : 0};
}

namespace {

// Lists the paths in reading order, each list before those nested in it, and stops at 10001 of
// them. The path in here is shared by the recursion, so each push needs its pop.
void collect_paths(const MList& list, Path& here, std::vector<Path>& out)
{
    if (out.size() >= 10001)
        return;
    out.push_back(here);
    if (here.size() >= kMaxDepth)
        return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t slot : math_visible_slots(list[i])) {
            const MList* l = doc::math_child_list(list[i], slot);
            if (!l)
                continue;
            here.emplace_back(i, slot);
            collect_paths(*l, here, out);
            here.pop_back();
            if (out.size() >= 10001)
                return;
        }
    }
}

}

// Finds the nearest empty slot by its place in the list from collect_paths. A path that is not
// found there counts as the root.
std::optional<MathCaret> math_move_next_prev(const MList& root, const MathCaret& pos, bool backward)
{
    std::vector<Path> all;
    Path here;
    collect_paths(root, here, all);
    std::vector<std::size_t> empty;
    // Begins at 1 to leave out the root, so an empty equation has no slot to go to.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (const MList* l = follow(root, all[i]); l && l->empty())
            empty.push_back(i);
    if (empty.empty())
        return std::nullopt;
    std::size_t current = 0;
    if (auto it = std::find(all.begin(), all.end(), pos.path); it != all.end())
        current = static_cast<std::size_t>(it - all.begin());
    std::size_t chosen = 0;
    if (!backward) {
        // Looks strictly past the current slot and wraps round: with empty slots at 2 and 5,
        // forward from 5 gives 2 and backward from 2 gives 5.
        auto it = std::upper_bound(empty.begin(), empty.end(), current);
        chosen = it == empty.end() ? empty.front() : *it;
    } else {
        auto it = std::lower_bound(empty.begin(), empty.end(), current);
        chosen = it == empty.begin() ? empty.back() : *(it - 1);
    }
    return MathCaret{all[chosen], 0};
}

// Drops empty runs and joins neighbours of equal format, at every level down to the depth limit.
// The size of a list does not change, so offsets hold, but node indices may shift and paths
// through them may not.
void normalize_math_list(MList& list, std::size_t depth)
{
    if (depth > kMaxDepth)
        return;
    MList out;
    out.reserve(list.size());
    for (auto& node : list) {
        if (auto* run = std::get_if<MRun>(&node.value)) {
            if (run->text.empty())
                continue;
            if (!out.empty()) {
                if (auto* prev = std::get_if<MRun>(&out.back().value); prev && same_format(*prev, *run)) {
                    // The node is skipped after its text is taken over, so a whole series of equal
                    // runs collapses into the first.
                    prev->text += run->text;
                    continue;
                }
            }
        }
        out.push_back(std::move(node));
    }
    for (auto& node : out)
        for (std::size_t slot = 0;; ++slot) {
            MList* l = doc::math_child_list_mut(node, slot);
            if (!l)
                break;
            normalize_math_list(*l, depth + 1);
        }
    list = std::move(out);
}

// Inserting "xy" at offset 1 of "ab" gives "axyb" and offset 3. Existing runs are extended where
// possible, so typing does not scatter single-character runs.
MathCaret math_insert_text(MList& root, const MathCaret& given, std::string_view text, bool normal)
{
    const MathCaret pos = clamp_math_pos(root, given);
    const std::size_t n = chars(text);
    if (n == 0)
        return pos;
    MList& list = *follow_mut(root, pos.path);
    const At at = node_at(list, pos.off);
    if (at.index < list.size() && at.start < pos.off) {
        // Strictly inside a run.
        auto& run = std::get<MRun>(list[at.index].value);
        if (run.nor == normal && !run.lit) {
            run.text.insert(doc::char_to_byte_offset(run.text, pos.off - at.start), text);
            return MathCaret{pos.path, pos.off + n};
        }
    }
    // Splits a run that differs in kind. At the boundary the run on the left is tried first, so
    // new text takes the format of what precedes it.
    const std::size_t index = split_run_at(list, pos.off);
    if (index > 0 && plain_run(list[index - 1], normal)) {
        std::get<MRun>(list[index - 1].value).text += text;
    } else if (index < list.size() && plain_run(list[index], normal)) {
        auto& run = std::get<MRun>(list[index].value);
        run.text.insert(0, text);
    } else {
        MRun run;
        run.text = std::string(text);
        run.nor = normal;
        if (normal)
            run.sty = doc::MathSty::Plain;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), MNode(std::move(run)));
    }
    return MathCaret{pos.path, pos.off + n};
}

MathCaret math_insert_nodes(MList& root, const MathCaret& given, MList nodes)
{
    const MathCaret pos = clamp_math_pos(root, given);
    MList* list = follow_mut(root, pos.path);
    if (!list)
        return pos;
    const std::size_t index = split_run_at(*list, pos.off);
    const std::size_t count = nodes.size();
    // Summed before the nodes are moved into the list, as their content is gone from here
    // afterwards.
    std::size_t inserted_size = 0;
    for (const auto& n : nodes)
        inserted_size += node_size(n);
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(nodes.begin()),
                 std::make_move_iterator(nodes.end()));
    for (std::size_t k = 0; k < count; ++k) {
        // The caret goes into the first empty slot of what was inserted. This returns without
        // normalizing, because joined runs would shift the indices in the path just found.
        if (auto slot = first_empty_slot((*list)[index + k], 0)) {
            (*slot)[0].first = index + k;
            MathCaret in{pos.path, 0};
            in.path.insert(in.path.end(), slot->begin(), slot->end());
            return in;
        }
    }
    const std::size_t off = size_before(*list, index) + inserted_size;
    normalize_math_list(root);
    return clamp_math_pos(root, MathCaret{pos.path, off});
}

// Deletes one character or one empty structure. A structure with content is first entered, so one
// key press does not remove what it holds.
MathCaret math_backspace(MList& root, const MathCaret& given)
{
    const MathCaret pos = clamp_math_pos(root, given);
    if (pos.path.empty() && pos.off == 0)
        return pos;
    MList& list = *follow_mut(root, pos.path);
    if (pos.off > 0) {
        const At at = node_at(list, pos.off - 1);
        MNode& node = list[at.index];
        if (auto* run = std::get_if<MRun>(&node.value)) {
            // The byte range of one code point; erasing a single byte would break a longer UTF-8
            // sequence.
            const std::size_t from = doc::char_to_byte_offset(run->text, pos.off - 1 - at.start);
            const std::size_t to = doc::char_to_byte_offset(run->text, pos.off - at.start);
            run->text.erase(from, to - from);
        } else if (all_slots_empty(node)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at.index));
        } else {
            const auto slots = math_visible_slots(node);
            MathCaret in{pos.path, 0};
            in.path.emplace_back(at.index, slots.back());
            in.off = doc::math_list_size(*doc::math_child_list(node, slots.back()));
            return in;
        }
        // Both ways of getting here removed one unit before the caret, a character or a structure.
        const MathCaret back{pos.path, pos.off - 1};
        normalize_math_list(root);
        return clamp_math_pos(root, back);
    }
    Path parent(pos.path.begin(), pos.path.end() - 1);
    const auto [index, slot] = pos.path.back();
    MList& outer = *follow_mut(root, parent);
    const auto slots = math_visible_slots(outer[index]);
    auto it = std::find(slots.begin(), slots.end(), slot);
    // At the start of the first slot, or with nothing in any slot, the structure is dissolved into
    // its content: a/b becomes ab with the caret before the a.
    if (slots.empty() || all_slots_empty(outer[index]) || (it != slots.end() && it == slots.begin())) {
        // Copied before the erase, which destroys the node and its slots.
        MList content = take_content(outer[index]);
        const std::size_t before = size_before(outer, index);
        outer.erase(outer.begin() + static_cast<std::ptrdiff_t>(index));
        outer.insert(outer.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(content.begin()),
                     std::make_move_iterator(content.end()));
        normalize_math_list(root);
        return clamp_math_pos(root, MathCaret{parent, before});
    }
    if (it == slots.end())
        return MathCaret{parent, size_before(outer, index)};
    // In a later slot nothing is deleted; the caret moves to the end of the slot before.
    Path in = parent;
    in.emplace_back(index, *(it - 1));
    return MathCaret{in, doc::math_list_size(*doc::math_child_list(outer[index], *(it - 1)))};
}

// Mirrors math_backspace, except that at the end of a slot a structure with content is not
// dissolved: the caret moves on to the next slot or out past the node.
MathCaret math_delete_forward(MList& root, const MathCaret& given)
{
    const MathCaret pos = clamp_math_pos(root, given);
    MList& list = *follow_mut(root, pos.path);
    if (pos.off < doc::math_list_size(list)) {
        const At at = node_at(list, pos.off);
        MNode& node = list[at.index];
        if (auto* run = std::get_if<MRun>(&node.value)) {
            const std::size_t from = doc::char_to_byte_offset(run->text, pos.off - at.start);
            const std::size_t to = doc::char_to_byte_offset(run->text, pos.off - at.start + 1);
            run->text.erase(from, to - from);
        } else if (all_slots_empty(node)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at.index));
        } else {
            MathCaret in{pos.path, 0};
            in.path.emplace_back(at.index, math_visible_slots(node).front());
            return in;
        }
        normalize_math_list(root);
        // The removed unit lay after the caret, so the offset stays.
        return clamp_math_pos(root, pos);
    }
    if (pos.path.empty())
        return pos;
    Path parent(pos.path.begin(), pos.path.end() - 1);
    const auto [index, slot] = pos.path.back();
    MList& outer = *follow_mut(root, parent);
    if (all_slots_empty(outer[index])) {
        const std::size_t before = size_before(outer, index);
        outer.erase(outer.begin() + static_cast<std::ptrdiff_t>(index));
        normalize_math_list(root);
        return clamp_math_pos(root, MathCaret{parent, before});
    }
    const auto slots = math_visible_slots(outer[index]);
    auto it = std::find(slots.begin(), slots.end(), slot);
    if (it != slots.end() && it + 1 != slots.end()) {
        parent.emplace_back(index, *(it + 1));
        return MathCaret{parent, 0};
    }
    return MathCaret{parent, size_before(outer, index) + 1};
}

// Replaces the backslash and name that end at the caret by their symbol. Nothing is changed if the
// name is empty, unknown or not plain ASCII letters and digits.
std::optional<MathCaret> math_expand_control_word(MList& root, const MathCaret& given)
{
    const MathCaret pos = clamp_math_pos(root, given);
    MList& list = *follow_mut(root, pos.path);
    if (list.empty())
        return std::nullopt;
    At at = node_at(list, pos.off);
    // At the end of the list node_at names no node, so the last one is taken, which is where a
    // word just typed stands.
    if (at.index == list.size()) {
        at.index = list.size() - 1;
        at.start = size_before(list, at.index);
    }
    auto* run = std::get_if<MRun>(&list[at.index].value);
    if (!run || run->nor || run->lit)
        return std::nullopt;
    const std::size_t caret_byte = doc::char_to_byte_offset(run->text, pos.off - at.start);
    // The search starts before the caret. With the caret at byte 0 it can only find byte 0, which
    // the next test refuses.
    const std::size_t slash = run->text.rfind('\\', caret_byte == 0 ? 0 : caret_byte - 1);
    if (slash == std::string::npos || slash >= caret_byte)
        return std::nullopt;
    const std::string_view name = std::string_view(run->text).substr(slash + 1, caret_byte - slash - 1);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }))
        return std::nullopt;
    const auto symbol = doc::math_control_word(name);
    if (!symbol)
        return std::nullopt;
    // Bytes equal characters here because the name was checked to be ASCII.
    const std::size_t name_chars = name.size();
    run->text.replace(slash, caret_byte - slash, base::utf8::encode(*symbol));
    // The backslash and the name become one character, so the offset falls by the length of the
    // name: after \alpha it goes from 6 to 1.
    return MathCaret{pos.path, pos.off - name_chars};
}

// Writes the nodes before the caret as text, parses that and swaps in the result if it differs and
// is complete. Otherwise the content stays as it was and nothing is returned.
std::optional<MathCaret> math_autoformat_input(MList& root, const MathCaret& given, bool latex)
{
    const MathCaret pos = clamp_math_pos(root, given);
    MList* list = follow_mut(root, pos.path);
    if (!list)
        return std::nullopt;
    // Splitting at the caret makes the stretch end on a node boundary, so whole nodes can be
    // replaced.
    const std::size_t g = split_run_at(*list, pos.off);
    std::size_t u = g;
    while (u > 0) {
        const MNode& n = (*list)[u - 1];
        bool stretch = false;
        // Runs with their own script, colour, size or font end the stretch, since the text form
        // built below would not carry that format.
        if (const auto* run = std::get_if<MRun>(&n.value))
            stretch = !run->nor && !run->lit && run->scr == doc::MathScr::Roman && !run->color && !run->size &&
                      !run->font;
        else
            stretch = !std::holds_alternative<MNode::EqArr>(n.value) && !std::holds_alternative<MNode::Matrix>(n.value);
        if (!stretch)
            break;
        --u;
    }
    // Normalizing also undoes the split made at the caret.
    auto give_up = [&]() -> std::optional<MathCaret> {
        normalize_math_list(root);
        return std::nullopt;
    };
    if (u == g)
        return give_up();
    const MList stretch(list->begin() + static_cast<std::ptrdiff_t>(u), list->begin() + static_cast<std::ptrdiff_t>(g));
    // For LaTeX input the typed runs stay as typed and built structures are written as LaTeX:
    // written as linear text they would come back from the LaTeX reader as plain characters,
    // undoing every earlier build-up.
    std::string text;
    if (latex) {
        for (const auto& node : stretch) {
            if (const auto* run = std::get_if<MRun>(&node.value))
                text += run->text;
            else
                text += doc::math_to_latex(MList{node});
        }
    } else {
        doc::math_to_linear_text(stretch, text);
    }
    MList parsed;
    if (latex) {
        parsed = doc::parse_latex_math(text);
    } else {
        if (!linear_wants_parse(text))
            return give_up();
        parsed = doc::parse_linear_math(text);
    }
    if (parsed.size() == 1) {
        if (const auto* arr = std::get_if<MNode::EqArr>(&parsed.front().value);
            arr && arr->rows.size() == 1 && runs_hold_hash(arr->rows.front())) {
            // A # in the text can make the parser wrap its result in an array of one row. The row
            // is taken out again so that it can stand in the middle of a list.
            MList row = arr->rows.front();
            parsed = std::move(row);
        }
    }
    MList a = merged(std::move(parsed));
    // Both sides are merged, so a mere difference in how runs are split does not count as a
    // change.
    if (a == merged(stretch))
        return give_up();
    if (latex) {
        // Unequal brace counts mean the LaTeX is still being typed, as in \frac{a.
        if (std::count(text.begin(), text.end(), '{') != std::count(text.begin(), text.end(), '}'))
            return give_up();
    } else if (slot_incomplete(a, 0)) {
        return give_up();
    }
    // Worked out before the replacement: what stands left of the stretch plus the size of the new
    // nodes puts the caret just after them.
    const std::size_t off = size_before(*list, u) + doc::math_list_size(a);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(u), list->begin() + static_cast<std::ptrdiff_t>(g));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(u), std::make_move_iterator(a.begin()),
                 std::make_move_iterator(a.end()));
    normalize_math_list(root);
    return clamp_math_pos(root, MathCaret{pos.path, off});
}

// Turns the whole equation into the single row of an array when a # stands in its root list. Paths
// into the old root then need a leading step (0, 0), so carets taken before are no longer right.
bool math_wrap_in_eqarr(MList& root)
{
    if (!runs_hold_hash(root))
        return false;
    if (root.size() == 1 && std::holds_alternative<MNode::EqArr>(root.front().value))
        return false;
    MNode::EqArr arr;
    arr.rows.push_back(std::move(root));
    // The list was moved from and its content is unspecified, so it is set to empty before the
    // array goes in.
    root = MList{};
    root.push_back(MNode(std::move(arr)));
    return true;
}

// An empty root list gives nothing, since only slots inside nodes are searched.
std::optional<MathCaret> math_first_empty_caret(const MList& root)
{
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (auto slot = first_empty_slot(root[i], 0)) {
            (*slot)[0].first = i;
            return MathCaret{*slot, 0};
        }
    }
    return std::nullopt;
}

}
