/*
 * Compiles the reader and writer of doc::ParaProps, which instances.h declares extern.
 */
#include "doc/props/props_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::ParaProps)
