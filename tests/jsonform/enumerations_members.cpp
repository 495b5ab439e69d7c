// The enumerations of revisions and math.

#include "enumerations.h"

#include "doc/document.h"
#include "doc/review.h"
#include "doc/model_fields.h"

namespace calvera::jsonform::test {

// The extern declarations for these three are satisfied here; the headers above must supply their
// json::Enum names before this point.
template void check_enumeration<RevisionKind>(std::initializer_list<std::string_view> expected);
template void check_enumeration<MathBreakBin>(std::initializer_list<std::string_view> expected);
template void check_enumeration<MathBreakBinSub>(std::initializer_list<std::string_view> expected);

}
