/*
 * Holds the single instantiation of the box that table_style.h declares extern.
 */
#include "doc/styles/table_style.h"

namespace calvera::base {

template class Box<doc::TableStyleParts>;

}
