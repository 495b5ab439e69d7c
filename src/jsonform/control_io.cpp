#include "doc/content_control.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::ContentControl)
