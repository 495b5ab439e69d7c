// The styles, table style parts and whole style sheets.

#include "routes.h"

#include "doc/styles/style.h"
#include "doc/styles/style_sheet.h"
#include "doc/styles/table_style.h"

CALVERA_JSONFORM_TEST_INSTANTIATE(doc::Style)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::TableStyleParts)
CALVERA_JSONFORM_TEST_INSTANTIATE(doc::StyleSheet)
