/*
 * Compiles the readers and writers of doc::Numbering and its base::Cow holder, with the
 * numbering's top-level functions.
 */
#include "doc/lists/numbering_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Numbering)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::Numbering>)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Numbering, numbering)
