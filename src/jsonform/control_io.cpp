#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::ContentControl)
