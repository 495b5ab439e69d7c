#include "doc/props/props.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::CharProps)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::CharProps>)
