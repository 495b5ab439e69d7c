/*
 * Writes a paragraph as compact JSON to the caller's sink.
 */
#include "doc/paragraph_json.h"

#include "json/record_io.h"

namespace calvera::doc {

json::Result<void> write_paragraph_compact(const Paragraph& paragraph, json::Sink& sink)
{
    return json::to_compact(paragraph, sink);
}

}
