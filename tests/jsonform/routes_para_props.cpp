// The paragraph properties.

#include "routes.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::ParaProps)
