/*
 * Compiles the readers and writers of sources, custom properties and core properties, along with
 * the vectors and base::Cow holders through which they are kept. The top-level functions are made
 * for the single records, not for the lists or holders.
 */
#include "doc/document_fields.h"
#include "doc/review_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Source)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::Source>)
CALVERA_JSONFORM_INSTANTIATE(doc::CustomProp)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::CustomProp>)
CALVERA_JSONFORM_INSTANTIATE(doc::CoreProps)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::CoreProps>)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<std::vector<doc::Source>>)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<std::vector<doc::CustomProp>>)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Source, source)
CALVERA_JSONFORM_ENTRY_POINTS(doc::CustomProp, custom_prop)
CALVERA_JSONFORM_ENTRY_POINTS(doc::CoreProps, core_props)
