/*
 * Compiles the reader and writer of doc::InlineObject, which instances.h declares extern
 * elsewhere.
 */
#include "doc/inline_object_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::InlineObject)
