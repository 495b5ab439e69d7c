// The enumerations of the character, paragraph and text body properties.

#include "enumerations.h"

namespace calvera::jsonform::test {

template void check_enumeration<UnderlineKind>(std::initializer_list<std::string_view> expected);
template void check_enumeration<VertAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<HighlightColor>(std::initializer_list<std::string_view> expected);
template void check_enumeration<ContentVAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TextDirection>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TextBodyVert>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TextBodyAnchor>(std::initializer_list<std::string_view> expected);
template void check_enumeration<ParaAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<LineRule>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TabAlign>(std::initializer_list<std::string_view> expected);
template void check_enumeration<TabLeader>(std::initializer_list<std::string_view> expected);
template void check_enumeration<BorderStyle>(std::initializer_list<std::string_view> expected);

}
