/*
 * Emits Cow instantiations that document.h declares extern; dropping one leaves its users
 * unlinked.
 */
#include "doc/document.h"

namespace calvera::base {

template class Cow<doc::Numbering>;
template class Cow<doc::Settings>;
template class Cow<doc::CoreProps>;
template class Cow<std::vector<doc::Source>>;
template class Cow<std::vector<doc::CustomProp>>;
template class Cow<doc::MediaMap>;

}
