/*
 * Builds a paragraph from an already parsed JSON value, or returns an error.
 */
#include "doc/paragraph_json.h"

#include "json/record_io.h"

namespace calvera::doc {

json::Result<Paragraph> read_paragraph_value(const json::Value& value) { return json::read_tree<Paragraph>(value); }

}
