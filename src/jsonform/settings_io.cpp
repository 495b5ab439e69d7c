#include "doc/document.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Settings)
