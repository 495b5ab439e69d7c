// A paragraph's objects as a list, apart from the objects themselves: each object is read and
// written by the one copy in inline_object_io.cpp.

#include "base/try.h"
#include "doc/inline_object_fields.h"
#include "doc/paragraph_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::InlineObject>)

namespace calvera::doc {

json::Result<void> ObjectListCodec::read(json::Reader& r, ObjectList& out)
{
    TRY(json::read_into(r, out.items_mut()));
    out.trim();
    return {};
}

json::Result<void> ObjectListCodec::write(json::Writer& w, const ObjectList& v) { return json::write_any(w, v.items()); }

}
