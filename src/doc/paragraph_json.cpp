#include "doc/paragraph_json.h"

#include "json/record_io.h"

// Each way in or out of the JSON form instantiates the field tables of every inline object, so
// the five live in files of their own that compile side by side.

namespace calvera::doc {

std::string write_paragraph_pretty(const Paragraph& paragraph) { return json::to_pretty(paragraph); }

}
