#include "doc/math.h"

#include <type_traits>

namespace calvera::doc {

// Moves stay noexcept, as the variant's own are, so that node lists keep moving their nodes.
static_assert(std::is_nothrow_move_constructible_v<MNode::Value>);
static_assert(std::is_nothrow_move_assignable_v<MNode::Value>);

MNode::MNode(const MNode& other) = default;
MNode::MNode(MNode&& other) noexcept = default;
MNode& MNode::operator=(const MNode& other) = default;
MNode& MNode::operator=(MNode&& other) noexcept = default;
MNode::~MNode() = default;

bool operator==(const MNode& a, const MNode& b) { return a.value == b.value; }

}
