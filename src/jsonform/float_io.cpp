/*
 * Compiles the JSON form of floats, with the codec for their flags.
 */
#include "base/try.h"
#include "doc/inline_object_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Float)

namespace calvera::doc {

// Reads a plain boolean; no default is supplied here.
json::Result<void> TrueByDefaultCodec::read(json::Reader& r, bool& out) { return json::read_into(r, out); }

json::Result<void> TrueByDefaultCodec::write(json::Writer& w, const bool& v) { return json::write_any(w, v); }

}
