#include "doc/numbering.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Numbering)
CALVERA_JSONFORM_INSTANTIATE(doc::Level)
