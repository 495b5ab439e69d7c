/*
 * Instantiates the JSON form of freeforms, shared freeforms, shape effects and shape extras.
 */
#include "doc/inline_object_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Freeform)
CALVERA_JSONFORM_INSTANTIATE(doc::Shared<doc::Freeform>)
CALVERA_JSONFORM_INSTANTIATE(doc::ShapeEffects)
CALVERA_JSONFORM_INSTANTIATE(doc::ShapeExtra)
