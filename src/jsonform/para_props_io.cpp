#include "doc/props/props.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::ParaProps)
