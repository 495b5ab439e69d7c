// Numbering, its levels and the settings.

#include "routes.h"

#include "doc/document.h"
#include "doc/lists/numbering.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Numbering)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Level)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Settings)
