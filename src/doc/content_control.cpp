#include "doc/content_control.h"

#include <type_traits>

namespace calvera::doc {

// Moves stay noexcept, as the variant's own are, so that vectors of controls keep moving them.
static_assert(std::is_nothrow_move_constructible_v<ControlKind::Value>);
static_assert(std::is_nothrow_move_assignable_v<ControlKind::Value>);

ControlKind::ControlKind(const ControlKind& other) = default;
ControlKind::ControlKind(ControlKind&& other) noexcept = default;
ControlKind& ControlKind::operator=(const ControlKind& other) = default;
ControlKind& ControlKind::operator=(ControlKind&& other) noexcept = default;
ControlKind::~ControlKind() = default;

bool operator==(const ControlKind& a, const ControlKind& b) { return a.value == b.value; }

}
