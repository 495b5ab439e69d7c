/*
 * Parses JSON text into a paragraph, or returns an error.
 */
#include "doc/paragraph_json.h"

#include "json/record_io.h"

namespace calvera::doc {

json::Result<Paragraph> read_paragraph_json(std::string_view text) { return json::read_json<Paragraph>(text); }

}
