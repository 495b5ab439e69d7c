#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Shared<doc::Graphic>)
CALVERA_JSONFORM_INSTANTIATE(doc::Shared<doc::Embedded>)
