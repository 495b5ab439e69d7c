/*
 * Instantiates the JSON form of table, row and cell properties.
 */
#include "doc/props/table_props_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::TableProps)
CALVERA_JSONFORM_INSTANTIATE(doc::RowProps)
CALVERA_JSONFORM_INSTANTIATE(doc::CellProps)
