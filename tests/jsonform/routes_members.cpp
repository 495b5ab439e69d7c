// The settings.

#include "routes.h"

#include "doc/document.h"
#include "doc/model_fields.h"

// Defines the settings' read routes and comparison that routes.h declares extern.
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Settings)
