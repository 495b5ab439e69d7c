#include "doc/styles/style.h"
#include "doc/styles/table_style.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Style)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Style, style)
