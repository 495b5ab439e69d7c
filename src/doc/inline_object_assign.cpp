#include "doc/inline_object.h"

namespace calvera::doc {

// Built from the copy and the move, each compiled once in its own unit: the variant's own copy
// assignment instantiates, for every pair of kinds, both of them again over every nested record.
InlineObject& InlineObject::operator=(const InlineObject& other)
{
    if (this != &other)
        *this = InlineObject(other);
    return *this;
}

}
