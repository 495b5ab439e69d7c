#include "doc/props/props.h"

namespace calvera::doc {

CharProps clone_char_props(const CharProps& props)
{
    return props;
}

ParaProps clone_para_props(const ParaProps& props)
{
    return props;
}

}

namespace calvera::base {

template class Cow<doc::CharProps>;
template class Cow<doc::ParaProps>;

}
