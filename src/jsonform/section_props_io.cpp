/*
 * Instantiates the JSON form of section properties, both plain and boxed.
 */
#include "doc/section_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::SectionProps)
CALVERA_JSONFORM_INSTANTIATE(base::Box<doc::SectionProps>)
