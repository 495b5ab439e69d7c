// The text effects and their parts.

#include "routes.h"

#include "doc/props/props.h"
#include "doc/model_fields.h"

// Defines the read routes and field comparisons that routes.h declares extern for these five
// record types.
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::TextEffects)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Shadow)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Glow)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Reflection)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::TextOutline)
