/*
 * Compiles the JSON form of content controls, apart from other records.
 */
#include "doc/content_control_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::ContentControl)
