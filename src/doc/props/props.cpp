/*
 * Instantiates the shared handles and boxes of the property records in one place, and defines the
 * two clone functions, which rely on the records' copy constructors.
 */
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

// An extern template declaration in a header needs its instantiation here, or code that uses the
// type may fail to link; add or remove the two together.
template class Cow<doc::CharProps>;
template class Cow<doc::ParaProps>;
template class Box<doc::Border>;
template class Box<doc::Borders>;
template class Box<doc::FontSource>;
template class Box<doc::TextEffects>;
template class Box<doc::PropChange<doc::CharProps>>;
template class Box<doc::TextFrame>;
template class Box<doc::NumChange>;
template class Box<doc::PropChange<doc::ParaProps>>;
template class Box<doc::TableFloat>;
template class Box<doc::TableProps>;
template class Box<doc::PropChange<doc::TableProps>>;
template class Box<doc::PropChange<doc::RowProps>>;
template class Box<doc::PropChange<doc::CellProps>>;

}
