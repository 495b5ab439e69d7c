// The parts of the section properties: columns, headers, line numbers and the grid.

#include "routes.h"

#include "doc/section.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Columns)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::HeaderSet)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::LineNumbers)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::DocGrid)
