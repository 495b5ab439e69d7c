/*
 * Instantiates the JSON form of document settings, plain and in a Cow, and defines their entry
 * points.
 */
#include "doc/document_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/instances.h"
#include "jsonform/members_json.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Settings)
CALVERA_JSONFORM_INSTANTIATE(base::Cow<doc::Settings>)
CALVERA_JSONFORM_ENTRY_POINTS(doc::Settings, settings)
