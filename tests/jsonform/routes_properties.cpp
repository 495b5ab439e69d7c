// Sources and the document properties.

#include "routes.h"

#include "doc/document.h"
#include "doc/review.h"
#include "doc/model_fields.h"

// Defines, for three record types, the read routes and comparisons that routes.h declares extern.
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Source)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::CustomProp)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::CoreProps)
