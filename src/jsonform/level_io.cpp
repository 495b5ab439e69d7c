/*
 * Compiles the reader and writer of doc::Level, with its top-level functions.
 */
#include "doc/lists/numbering_fields.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Level)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Level, level)
