#include "doc/document.h"

namespace calvera::base {

// The other shared parts are in document_cow_settings.cpp: together they make a large unit.
template class Cow<doc::PartMap>;
template class Cow<doc::StyleSheet>;
template class Cow<doc::CommentMap>;
template class Cow<std::vector<doc::Revision>>;

}
