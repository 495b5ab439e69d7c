#pragma once

// What the formula's syntax and its evaluation share: the tree a formula parses to and the errors
// both give. Only the table formula's own units include it.

#include "base/box.h"
#include "engine/command_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::engine::formula_detail {

enum class Direction : std::uint8_t { Above, Left, Right, Below };

struct Node;
struct NumberNode {
    double value;
};
struct CellNode {
    std::string name;
    std::size_t row;
    std::size_t column;
};
struct RangeNode {
    std::size_t first_row, first_col, last_row, last_col;
};
struct DirectionNode {
    Direction direction;
};
struct NegateNode {
    base::Box<Node> child;
};
struct BinaryNode {
    base::Box<Node> left;
    base::Box<Node> right;
    char op;
};
struct CompareNode {
    std::string op;
    base::Box<Node> left;
    base::Box<Node> right;
};
struct CallNode {
    std::string name;
    std::vector<Node> args;
};
struct Node {
    std::variant<NumberNode, CellNode, RangeNode, DirectionNode, NegateNode, BinaryNode, CompareNode, CallNode> value;
};

[[nodiscard]] CommandError formula_error(std::string text);
[[nodiscard]] CommandError syntax_error(std::string_view text);

// The tree of a formula without its leading "=", or its syntax error.
[[nodiscard]] Result<Node> parse_formula(std::string_view expression);

}
