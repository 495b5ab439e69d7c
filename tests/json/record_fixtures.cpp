/*
 * Forwards BlankCodec to the ordinary string reader and writer, and instantiates the plain types'
 * templates.
 */
#include "record_fixtures.h"

namespace calvera::json {

Result<void> BlankCodec::read(Reader& r, std::string& out) { return read_into(r, out); }
Result<void> BlankCodec::write(Writer& w, const std::string& v) { return write_any(w, v); }

CALVERA_JSON_TEST_PLAIN_TYPES(CALVERA_JSON_TEST_INSTANTIATE)

}
