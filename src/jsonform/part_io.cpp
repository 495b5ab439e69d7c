/*
 * Compiles the readers and writers of document parts, note separators and the held part map.
 */
#include "doc/block.h"
#include "doc/document_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/story_instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Part)
CALVERA_JSONFORM_INSTANTIATE(doc::NoteSeparators)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::PartMap>)
