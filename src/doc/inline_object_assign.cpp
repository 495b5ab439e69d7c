#include "doc/inline_object.h"

namespace calvera::doc {

InlineObject& InlineObject::operator=(const InlineObject& other) = default;

}
