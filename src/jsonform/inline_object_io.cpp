#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::InlineObject)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::InlineObject>)
