// The character properties, borders and text frames.

#include "routes.h"

#include "doc/props/props.h"
#include "doc/props/prop_types.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::CharProps)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Borders)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::TextFrame)
