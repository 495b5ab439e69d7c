// The table style parts and their formats.

#include "routes.h"

#include "doc/styles/table_style.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::TableStyleParts)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::PartFormat)
