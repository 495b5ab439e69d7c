// The section properties and their notes.

#include "routes.h"

#include "doc/section.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::SectionProps)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::NoteProps)
