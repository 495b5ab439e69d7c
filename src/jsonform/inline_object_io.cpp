#include "doc/inline_object.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::InlineObject)
