/*
 * Finds an argument list of a math node by slot number, and converts between characters, caret
 * positions and bytes. The const and the mutable lookup share one template, so a slot means the
 * same list to a reader and to an editor. The pointer returned points into the node itself and is
 * good only while the node and its row or element vectors stay as they are.
 */
#include "doc/math.h"

#include "base/utf8.h"

#include <type_traits>

namespace calvera::doc {

namespace {

// One slot table for both lookups: `Node` is MNode or const MNode, and constness carries through to
// the list returned.
template <typename Node>
auto* child_list(Node& node, std::size_t slot)
{
    using List = std::conditional_t<std::is_const_v<Node>, const MList, MList>;
    // A slot past the given lists yields nullptr: slot 2 of a fraction, which has two lists, finds
    // nothing.
    auto pick = [slot](std::initializer_list<List*> lists) -> List* {
        return slot < lists.size() ? lists.begin()[slot] : nullptr;
    };
    return std::visit(
        [&](auto& n) -> List* {
            using T = std::remove_cvref_t<decltype(n)>;
            if constexpr (std::is_same_v<T, MRun>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, MNode::Frac>) {
                return pick({&n.num, &n.den});
            } else if constexpr (std::is_same_v<T, MNode::Script>) {
                return pick({&n.base, &n.sub, &n.sup});
            } else if constexpr (std::is_same_v<T, MNode::Rad>) {
                return pick({&n.deg, &n.e});
            } else if constexpr (std::is_same_v<T, MNode::Nary>) {
                return pick({&n.sub, &n.sup, &n.e});
            } else if constexpr (std::is_same_v<T, MNode::Delim>) {
                return slot < n.elems.size() ? &n.elems[slot] : nullptr;
            } else if constexpr (std::is_same_v<T, MNode::Func>) {
                return pick({&n.name, &n.e});
            } else if constexpr (std::is_same_v<T, MNode::Lim>) {
                return pick({&n.e, &n.lim});
            } else if constexpr (std::is_same_v<T, MNode::EqArr>) {
                return slot < n.rows.size() ? &n.rows[slot] : nullptr;
            } else if constexpr (std::is_same_v<T, MNode::Matrix>) {
                // Row-major over rows of unequal length.
                std::size_t rest = slot;
                // With rows of 2 and 3 cells, slot 3 leaves rest = 1 after the first row and so
                // lands on the second cell of the second row. An empty row subtracts nothing and
                // is passed over.
                for (auto& row : n.rows) {
                    if (rest < row.size())
                        return &row[rest];
                    rest -= row.size();
                }
                return nullptr;
            } else {
                // Makes a new alternative of the variant fail to compile here until it gets its
                // slots, instead of being taken for a node with a single `e`.
                static_assert(std::is_same_v<T, MNode::Acc> || std::is_same_v<T, MNode::Bar> ||
                              std::is_same_v<T, MNode::BorderBox> || std::is_same_v<T, MNode::Boxed> ||
                              std::is_same_v<T, MNode::GroupChr> || std::is_same_v<T, MNode::Phant>);
                return pick({&n.e});
            }
        },
        node.value);
}

}

const MList* math_child_list(const MNode& node, std::size_t slot) { return child_list(node, slot); }

MList* math_child_list_mut(MNode& node, std::size_t slot) { return child_list(node, slot); }

std::size_t math_list_size(const MList& list)
{
    // Looks at the top nodes only: a run "ab" followed by a fraction gives 3, whatever the
    // fraction holds, and an empty run adds nothing.
    std::size_t size = 0;
    for (const auto& node : list) {
        if (const auto* run = std::get_if<MRun>(&node.value))
            size += base::utf8::scalar_count(run->text);
        else
            size += 1;
    }
    return size;
}

std::size_t char_to_byte_offset(std::string_view text, std::size_t n)
{
    // The prefix of n characters is measured in bytes, so in "éa" the offset for n = 1 is 2.
    return base::utf8::take_chars(text, n).size();
}

}
