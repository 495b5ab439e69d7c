/*
 * Instantiates the templates for the tagged choices and their holders.
 */
#include "record_fixtures.h"

namespace calvera::json {

CALVERA_JSON_TEST_CHOICE_TYPES(CALVERA_JSON_TEST_INSTANTIATE)

}
