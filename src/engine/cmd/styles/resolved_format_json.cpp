/*
 * Turns resolved paragraph and run formatting into JSON by handing the records to the generic
 * `json::to_tree` writer.
 */
#include "engine/cmd/styles/resolved_format_json.h"

#include "doc/props/resolved_fields.h"
#include "json/record_io.h"

namespace calvera::engine {

json::Value resolved_para_format_to_json(const doc::ResolvedParaFormat& format) { return json::to_tree(format); }

json::Value resolved_char_format_to_json(const doc::ResolvedRunFormat& format) { return json::to_tree(format); }

}
