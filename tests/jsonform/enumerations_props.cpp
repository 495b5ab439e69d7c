// The enumerations of the character properties and of borders.

#include "enumerations.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// These four must stay in step with the group named enumerations_props.cpp in the header; a type
// instantiated in a second file as well would break the one-definition rule.
template void check_enumeration<UnderlineKind>(std::initializer_list<std::string_view> expected);
template void check_enumeration<VertAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<HighlightColor>(std::initializer_list<std::string_view> expected);
template void check_enumeration<BorderStyle>(std::initializer_list<std::string_view> expected);

}
