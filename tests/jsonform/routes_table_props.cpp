// The table, row and cell properties.

#include "routes.h"

#include "doc/props/table_props.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::TableProps)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::RowProps)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::CellProps)
