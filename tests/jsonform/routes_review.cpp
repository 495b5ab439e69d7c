// Comments and revisions.

#include "routes.h"

#include "doc/review.h"
#include "doc/model_fields.h"

// Defines the read routes and comparisons that routes.h declares extern for both.
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Comment)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Revision)
