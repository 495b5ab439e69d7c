#pragma once

// The caret inside an equation and the edits made at it: clamping, moving through the visible
// argument slots, typing with build-up of linear or LaTeX input, deleting and normalising.

#include "doc/math.h"
#include "engine/selection.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

// The slots the caret visits, in visiting order.
[[nodiscard]] std::vector<std::size_t> math_visible_slots(const doc::MNode& node);
[[nodiscard]] MathCaret clamp_math_pos(const doc::MList& root, const MathCaret& pos);

[[nodiscard]] std::optional<MathCaret> math_move_right(const doc::MList& root, const MathCaret& pos);
[[nodiscard]] std::optional<MathCaret> math_move_left(const doc::MList& root, const MathCaret& pos);
[[nodiscard]] std::optional<MathCaret> math_move_vertical(const doc::MList& root, const MathCaret& pos, bool up);
[[nodiscard]] MathCaret math_move_home_end(const doc::MList& root, const MathCaret& pos, bool end);
[[nodiscard]] std::optional<MathCaret> math_move_next_prev(const doc::MList& root, const MathCaret& pos, bool backward);

void normalize_math_list(doc::MList& list, std::size_t depth = 0);
[[nodiscard]] MathCaret math_insert_text(doc::MList& root, const MathCaret& pos, std::string_view text, bool normal);
[[nodiscard]] MathCaret math_insert_nodes(doc::MList& root, const MathCaret& pos, doc::MList nodes);
[[nodiscard]] MathCaret math_backspace(doc::MList& root, const MathCaret& pos);
[[nodiscard]] MathCaret math_delete_forward(doc::MList& root, const MathCaret& pos);
// A backslash name just before the caret becomes its symbol.
[[nodiscard]] std::optional<MathCaret> math_expand_control_word(doc::MList& root, const MathCaret& pos);
// The plain stretch before the caret built up into structure, parsed as LaTeX or linear text.
[[nodiscard]] std::optional<MathCaret> math_autoformat_input(doc::MList& root, const MathCaret& pos, bool latex);
// A list whose runs hold "#" becomes the one row of an equation array.
[[nodiscard]] bool math_wrap_in_eqarr(doc::MList& root);
struct StructureAction {
    std::string action;
    std::size_t level = 0;  // the index into the caret's path of the structure it acts on
    std::string label;
};
// What can be done to the structures around the caret, innermost first, each ending with "remove".
[[nodiscard]] std::vector<StructureAction> math_context_commands(const doc::MList& root, const MathCaret& pos);
[[nodiscard]] std::optional<MathCaret> math_apply_structure_action(doc::MList& root, const MathCaret& pos,
                                                                   std::size_t level, std::string_view action);

// The first empty argument after the start of the list, as a caret at its position 0.
[[nodiscard]] std::optional<MathCaret> math_first_empty_caret(const doc::MList& root);

}
