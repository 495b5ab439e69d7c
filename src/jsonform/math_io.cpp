/*
 * Compiles the reader and writer of doc::Math, which instances.h declares extern.
 */
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Math)
