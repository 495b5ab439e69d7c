/*
 * Compiles the JSON form of character properties and their copy-on-write holder.
 */
#include "doc/props/props_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::CharProps)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::CharProps>)
