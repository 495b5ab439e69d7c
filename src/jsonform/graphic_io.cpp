/*
 * Compiles the JSON form of graphics and embedded objects, each with its shared holder.
 */
#include "doc/inline_object_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Graphic)
CALVERA_JSONFORM_INSTANTIATE(doc::Shared<doc::Graphic>)
CALVERA_JSONFORM_INSTANTIATE(doc::Embedded)
CALVERA_JSONFORM_INSTANTIATE(doc::Shared<doc::Embedded>)
