// The styles and whole style sheets.

#include "routes.h"

#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/model_fields.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Style)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::StyleSheet)
