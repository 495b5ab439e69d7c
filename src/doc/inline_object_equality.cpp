/*
 * Two inline objects are equal when their held values are.
 */
#include "doc/inline_object.h"

namespace calvera::doc {

bool operator==(const InlineObject& a, const InlineObject& b) { return a.value == b.value; }

}
