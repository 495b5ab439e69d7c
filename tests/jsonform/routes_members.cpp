// The settings.

#include "routes.h"

#include "doc/document.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Settings)
