#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Shared<doc::Freeform>)
CALVERA_JSONFORM_INSTANTIATE(doc::ShapeEffects)
CALVERA_JSONFORM_INSTANTIATE(doc::ShapeExtra)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::GroupChild>)
