#include "doc/inline_object.h"

#include <type_traits>

namespace calvera::doc {

// Moves stay noexcept, as the variant's own are, so that vectors of objects keep moving them.
static_assert(std::is_nothrow_move_constructible_v<InlineObject::Value>);
static_assert(std::is_nothrow_move_assignable_v<InlineObject::Value>);

InlineObject::InlineObject(InlineObject&& other) noexcept = default;
InlineObject& InlineObject::operator=(InlineObject&& other) noexcept = default;
InlineObject::~InlineObject() = default;

}
