/*
 * Instantiates the JSON form of a single style and defines its entry points.
 */
#include "doc/styles/style_fields.h"
#include "doc/styles/table_style_fields.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Style)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Style, style)
