/*
 * Turns a paragraph into a JSON value held in memory.
 */
#include "doc/paragraph_json.h"

#include "json/record_io.h"

namespace calvera::doc {

json::Value paragraph_to_json(const Paragraph& paragraph) { return json::to_tree(paragraph); }

}
