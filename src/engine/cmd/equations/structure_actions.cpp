/*
 * Offers and carries out the edits for the structures that enclose the caret in an equation. The
 * listing side walks the caret's path from the inside out and emits string ids, each paired with
 * the path level it belongs to. The applying side takes one id and level back, finds the same
 * structure again, changes it in place and picks a new caret. Both sides clamp the caret first, so
 * a level from the listing fits the applying call while the equation and caret are unchanged. The
 * ids are matched as text, so a renamed id must change on both sides. After a successful edit the
 * whole equation is normalised and the new caret is clamped against the result.
 */
#include "engine/cmd/equations/math_editing.h"

#include <algorithm>

namespace calvera::engine {

namespace {

using doc::MList;
using doc::MNode;
using Path = std::vector<std::pair<std::size_t, std::size_t>>;

// Walks the first `steps` pairs of the path, each a node index and then a child slot of that node.
// Zero steps gives the root itself, and passing a level gives the list that holds the structure at
// that level. A bad index or a slot without a list gives null.
const MList* follow(const MList& root, const Path& path, std::size_t steps)
{
    const MList* list = &root;
    for (std::size_t i = 0; i < steps && i < path.size(); ++i) {
        const auto [index, slot] = path[i];
        if (index >= list->size())
            return nullptr;
        list = doc::math_child_list((*list)[index], slot);
        if (!list)
            return nullptr;
    }
    return list;
}

MList* follow_mut(MList& root, const Path& path, std::size_t steps)
{
    // Casting const away is legitimate because the caller handed over a mutable root.
    return const_cast<MList*>(follow(root, path, steps));
}

// Decides the default limit placement of an operator that stores no explicit one: integral signs
// take their limits at the side.
bool integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

std::string_view remove_label(const MNode& node)
{
    // The numbers are positions in the node's variant, so reordering its alternatives would
    // silently give wrong labels. Kinds without a case share the general label.
    switch (node.value.index()) {
    case 1: return "Remove Fraction";
    case 2: return "Remove Scripts";
    case 3: return "Remove Radical";
    case 4: return "Remove Operator";
    case 5: return "Remove Brackets";
    case 8: return "Remove Accent";
    case 14: return "Remove Matrix";
    default: return "Remove Structure";
    }
}

// Adds the entries specific to one kind of node; the caller appends "remove" after them. Kinds not
// tested here add nothing.
void kind_entries(const MNode& node, std::size_t level, std::vector<StructureAction>& out)
{
    auto add = [&](std::string_view id, std::string_view label) {
        out.push_back(StructureAction{std::string(id), level, std::string(label)});
    };
    if (const auto* f = std::get_if<MNode::Frac>(&node.value)) {
        // Offers the three forms the fraction does not have now: a Bar fraction gets skewed,
        // linear and noBar.
        if (f->kind != doc::FracKind::Bar)
            add("frac.bar", "Change to Stacked Fraction");
        if (f->kind != doc::FracKind::Skewed)
            add("frac.skewed", "Change to Skewed Fraction");
        if (f->kind != doc::FracKind::Linear)
            add("frac.linear", "Change to Linear Fraction");
        if (f->kind != doc::FracKind::NoBar)
            add("frac.noBar", "Remove Fraction Bar");
    } else if (const auto* s = std::get_if<MNode::Script>(&node.value)) {
        if (s->kind == doc::ScriptKind::Sup) {
            add("script.addSub", "Add Subscript");
        } else if (s->kind == doc::ScriptKind::Sub) {
            add("script.addSup", "Add Superscript");
        } else if (s->kind == doc::ScriptKind::SubSup) {
            add("script.removeSub", "Remove Subscript");
            add("script.removeSup", "Remove Superscript");
        }
    } else if (const auto* r = std::get_if<MNode::Rad>(&node.value)) {
        add("rad.toggleDegree", r->deg_hide ? "Show Degree" : "Hide Degree");
    } else if (const auto* n = std::get_if<MNode::Nary>(&node.value)) {
        // An explicit location wins over the default taken from the operator character, and the
        // entry offered is the opposite of the one in effect.
        const bool side = n->lim_loc ? *n->lim_loc == doc::LimLoc::SubSup : integral(n->chr);
        if (side)
            add("nary.limitsUnder", "Change Limit Location to Under-Over");
        else
            add("nary.limitsSide", "Change Limit Location to Subscript-Superscript");
        add("nary.toggleLower", n->sub_hide ? "Show Lower Limit" : "Hide Lower Limit");
        add("nary.toggleUpper", n->sup_hide ? "Show Upper Limit" : "Hide Upper Limit");
        add("nary.toggleGrow", n->grow ? "Don't Grow with Argument" : "Grow with Argument");
    } else if (const auto* d = std::get_if<MNode::Delim>(&node.value)) {
        add("delim.addSeparator", "Insert Argument After");
        // The last argument cannot be deleted; the applying side tests for the same minimum of
        // two.
        if (d->elems.size() > 1)
            add("delim.deleteArgument", "Delete Argument");
        add("delim.toggleGrow", d->grow ? "Don't Stretch Brackets" : "Stretch Brackets");
    } else if (const auto* b = std::get_if<MNode::Bar>(&node.value)) {
        add("bar.flip", b->top ? "Change to Underbar" : "Change to Overbar");
    } else if (const auto* g = std::get_if<MNode::GroupChr>(&node.value)) {
        add("group.flip", g->top ? "Move Character Below" : "Move Character Above");
    } else if (std::holds_alternative<MNode::EqArr>(node.value)) {
        add("eqarr.rowAbove", "Insert Equation Before");
        add("eqarr.rowBelow", "Insert Equation After");
        add("eqarr.deleteRow", "Delete Equation");
    } else if (std::holds_alternative<MNode::Matrix>(node.value)) {
        add("matrix.rowAbove", "Insert Row Above");
        add("matrix.rowBelow", "Insert Row Below");
        add("matrix.colBefore", "Insert Column Before");
        add("matrix.colAfter", "Insert Column After");
        add("matrix.deleteRow", "Delete Row");
        add("matrix.deleteCol", "Delete Column");
    }
}

// Joins copies of the visible slots' contents in the caret's visiting order. Copies are needed
// because the caller erases the node before putting the content back. A slot the visiting order
// leaves out is lost with the node.
MList take_content(const MNode& node)
{
    MList out;
    for (std::size_t slot : math_visible_slots(node))
        if (const MList* l = doc::math_child_list(node, slot))
            out.insert(out.end(), l->begin(), l->end());
    return out;
}

// Turns a node index into a caret position, which is measured by math_list_size and so need not
// equal the number of nodes before it.
std::size_t size_before(const MList& list, std::size_t index)
{
    MList head(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())));
    return doc::math_list_size(head);
}

// Swaps the top and bottom forms of a bracket, parenthesis or brace, for example 0x23DE and
// 0x23DF. Other characters come back unchanged.
char32_t mirrored_group(char32_t c)
{
    switch (c) {
    case 0x23B4: return 0x23B5;
    case 0x23B5: return 0x23B4;
    case 0x23DC: return 0x23DD;
    case 0x23DD: return 0x23DC;
    case 0x23DE: return 0x23DF;
    case 0x23DF: return 0x23DE;
    default: return c;
    }
}

}

std::vector<StructureAction> math_context_commands(const MList& root, const MathCaret& given)
{
    const MathCaret pos = clamp_math_pos(root, given);
    std::vector<StructureAction> out;
    // Counts down so the innermost structure comes first; testing before the decrement keeps the
    // unsigned level from wrapping. An empty path yields an empty list.
    for (std::size_t level = pos.path.size(); level-- > 0;) {
        const MList* list = follow(root, pos.path, level);
        const MNode& node = (*list)[pos.path[level].first];
        kind_entries(node, level, out);
        out.push_back(StructureAction{"remove", level, std::string(remove_label(node))});
    }
    return out;
}

// Returns the new caret, or nullopt when the level lies outside the path or the action does not
// apply to the node found there. In the nullopt case the equation has not been altered.
std::optional<MathCaret> math_apply_structure_action(MList& root, const MathCaret& given, std::size_t level,
                                                     std::string_view action)
{
    const MathCaret pos = clamp_math_pos(root, given);
    if (level >= pos.path.size())
        return std::nullopt;
    MList& list = *follow_mut(root, pos.path, level);
    // Plain names, not a structured binding: the lambdas below capture them.
    const std::size_t index = pos.path[level].first;
    // The slot the path passes through at this level; the caret itself may sit deeper, inside a
    // nested structure.
    const std::size_t current = pos.path[level].second;
    MNode& node = list[index];
    Path here(pos.path.begin(), pos.path.begin() + static_cast<std::ptrdiff_t>(level));
    auto to_slot = [&](std::size_t slot) {
        Path p = here;
        p.emplace_back(index, slot);
        return MathCaret{p, 0};
    };
    std::optional<MathCaret> caret;
    if (action == "remove") {
        // The content is taken before the erase, since `node` refers into `list` and is no longer
        // valid afterwards. The caret then lands where the structure began, just before the
        // released content.
        MList content = take_content(node);
        const std::size_t before = size_before(list, index);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(content.begin()),
                    std::make_move_iterator(content.end()));
        caret = MathCaret{here, before};
    } else if (auto* f = std::get_if<MNode::Frac>(&node.value); f && action.starts_with("frac.")) {
        f->kind = action == "frac.skewed" ? doc::FracKind::Skewed
                  : action == "frac.linear" ? doc::FracKind::Linear
                  : action == "frac.noBar"  ? doc::FracKind::NoBar
                                            : doc::FracKind::Bar;
        caret = pos;
    } else if (auto* s = std::get_if<MNode::Script>(&node.value)) {
        if (action == "script.addSup" || action == "script.addSub") {
            s->kind = doc::ScriptKind::SubSup;
            // Slot 1 is the subscript and slot 2 the superscript, whichever script kind is set, so
            // the caret enters the newly added one.
            caret = to_slot(action == "script.addSup" ? 2 : 1);
        } else if (action == "script.removeSub") {
            s->kind = doc::ScriptKind::Sup;
            s->sub.clear();
            caret = to_slot(2);
        } else if (action == "script.removeSup") {
            s->kind = doc::ScriptKind::Sub;
            s->sup.clear();
            caret = to_slot(1);
        }
    } else if (auto* r = std::get_if<MNode::Rad>(&node.value); r && action == "rad.toggleDegree") {
        r->deg_hide = !r->deg_hide;
        // Hiding the degree also empties it, so showing it again starts blank. The caret goes to
        // the degree, slot 0, when shown and to slot 1 when hidden.
        if (r->deg_hide)
            r->deg.clear();
        caret = to_slot(r->deg_hide ? 1 : 0);
    } else if (auto* n = std::get_if<MNode::Nary>(&node.value)) {
        if (action == "nary.limitsSide" || action == "nary.limitsUnder") {
            // Stores an explicit location, which from then on overrides the default derived from
            // the character.
            n->lim_loc = action == "nary.limitsSide" ? doc::LimLoc::SubSup : doc::LimLoc::UndOvr;
            caret = pos;
        } else if (action == "nary.toggleGrow") {
            n->grow = !n->grow;
            caret = pos;
        } else if (action == "nary.toggleLower") {
            n->sub_hide = !n->sub_hide;
            // A hidden limit is emptied as well, and the caret moves to slot 2, away from both
            // limits. A limit being shown receives the caret: slot 0 for the lower, slot 1 for the
            // upper.
            if (n->sub_hide)
                n->sub.clear();
            caret = to_slot(n->sub_hide ? 2 : 0);
        } else if (action == "nary.toggleUpper") {
            n->sup_hide = !n->sup_hide;
            if (n->sup_hide)
                n->sup.clear();
            caret = to_slot(n->sup_hide ? 2 : 1);
        }
    } else if (auto* d = std::get_if<MNode::Delim>(&node.value)) {
        if (action == "delim.toggleGrow") {
            d->grow = !d->grow;
            caret = pos;
        } else if (action == "delim.addSeparator") {
            const std::size_t at = std::min(d->elems.size(), current + 1);
            d->elems.insert(d->elems.begin() + static_cast<std::ptrdiff_t>(at), MList{});
            // An existing separator is kept; the vertical bar is filled in where none is set.
            if (!d->sep)
                d->sep = U'|';
            caret = to_slot(at);
        } else if (action == "delim.deleteArgument" && d->elems.size() >= 2) {
            const std::size_t at = std::min(d->elems.size() - 1, current);
            d->elems.erase(d->elems.begin() + static_cast<std::ptrdiff_t>(at));
            // The caret takes the argument that moved into the gap, or the new last one. With
            // three arguments and the caret in slot 2, two remain and it goes to slot 1.
            caret = to_slot(std::min(d->elems.size() - 1, at));
        }
    } else if (auto* b = std::get_if<MNode::Bar>(&node.value); b && action == "bar.flip") {
        b->top = !b->top;
        caret = pos;
    } else if (auto* g = std::get_if<MNode::GroupChr>(&node.value); g && action == "group.flip") {
        g->top = !g->top;
        g->chr = mirrored_group(g->chr);
        caret = pos;
    } else if (auto* e = std::get_if<MNode::EqArr>(&node.value); e && action.starts_with("eqarr.")) {
        // Set up front so that an edit refused by the row limits still returns a caret instead of
        // nullopt. The cap allows growth up to 1000 rows.
        caret = pos;
        if ((action == "eqarr.rowAbove" || action == "eqarr.rowBelow") && e->rows.size() <= 999) {
            const std::size_t at = std::min(e->rows.size(), action == "eqarr.rowAbove" ? current : current + 1);
            e->rows.insert(e->rows.begin() + static_cast<std::ptrdiff_t>(at), MList{});
            caret = to_slot(at);
        } else if (action == "eqarr.deleteRow" && e->rows.size() >= 2) {
            const std::size_t at = std::min(e->rows.size() - 1, current);
            e->rows.erase(e->rows.begin() + static_cast<std::ptrdiff_t>(at));
            caret = to_slot(std::min(e->rows.size() - 1, at));
        }
    } else if (auto* m = std::get_if<MNode::Matrix>(&node.value); m && action.starts_with("matrix.")) {
        caret = pos;
        std::size_t r = 0, c = 0, base = 0;
        bool found = false;
        // Matrix slots number the cells row by row, so this turns the slot back into a row and
        // column. In a 2 by 3 matrix, slot 4 is past the first row's 3 cells, giving row 1, column
        // 1.
        for (std::size_t q = 0; q < m->rows.size(); ++q) {
            if (current < base + m->rows[q].size()) {
                r = q;
                c = current - base;
                found = true;
                break;
            }
            base += m->rows[q].size();
        }
        if (!found)
            r = c = 0;
        // Rows may differ in length, so the longest one sets the width used for new rows and for
        // the column limits.
        std::size_t w = 1;
        for (const auto& row : m->rows)
            w = std::max(w, row.size());
        // Turns a row and column back into a slot by summing the current row lengths, so it must
        // run after the edit. With the caret at row 1, column 1 of a 2 by 3 matrix, inserting a
        // column after makes the rows 4 long and gives slot 4 + 2 = 6.
        auto cell = [&](std::size_t q, std::size_t k) {
            std::size_t n = 0;
            for (std::size_t i = 0; i < q && i < m->rows.size(); ++i)
                n += m->rows[i].size();
            return to_slot(n + k);
        };
        if ((action == "matrix.rowAbove" || action == "matrix.rowBelow") && m->rows.size() < 1000) {
            const std::size_t at = std::min(m->rows.size(), action == "matrix.rowAbove" ? r : r + 1);
            m->rows.insert(m->rows.begin() + static_cast<std::ptrdiff_t>(at), std::vector<MList>(w));
            caret = cell(at, c);
        } else if ((action == "matrix.colBefore" || action == "matrix.colAfter") && w < 64) {
            const std::size_t k = action == "matrix.colBefore" ? c : c + 1;
            // A row shorter than the insertion column gets its new cell at the end.
            for (auto& row : m->rows)
                row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(row.size(), k)), MList{});
            caret = cell(r, k);
        } else if (action == "matrix.deleteRow" && m->rows.size() > 1) {
            const std::size_t at = std::min(m->rows.size() - 1, r);
            m->rows.erase(m->rows.begin() + static_cast<std::ptrdiff_t>(at));
            caret = cell(std::min(m->rows.size() - 1, r), c);
        } else if (action == "matrix.deleteCol" && w > 1) {
            for (auto& row : m->rows)
                if (c < row.size())
                    row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
            // `w` is still the width before the deletion, so `w - 2` is the last column left:
            // deleting column 2 of 3 puts the caret in column 1.
            caret = cell(r, std::min(w - 2, c));
        }
    }
    if (!caret)
        return std::nullopt;
    // Normalising can reshape the lists the caret was computed for, so clamping has to come last.
    normalize_math_list(root);
    return clamp_math_pos(root, *caret);
}

}
