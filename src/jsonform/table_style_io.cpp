/*
 * Instantiates the JSON form of table style parts and defines their entry points.
 */
#include "doc/styles/table_style_fields.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::TableStyleParts)
CALVERA_JSONFORM_ENTRY_POINTS(doc::TableStyleParts, table_style_parts)
