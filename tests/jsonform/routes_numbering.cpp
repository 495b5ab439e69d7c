// Numbering, its definitions, instances and levels.

#include "routes.h"

#include "doc/lists/numbering.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Numbering)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::AbstractNum)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Num)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Level)
