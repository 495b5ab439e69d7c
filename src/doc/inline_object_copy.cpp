#include "doc/inline_object.h"

namespace calvera::doc {

// The copy assignment has a unit of its own, inline_object_assign.cpp: each is large.
InlineObject::InlineObject(const InlineObject& other) = default;

}
