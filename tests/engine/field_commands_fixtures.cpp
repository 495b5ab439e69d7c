/*
 * Builds the shared one-field document by calling `put_field` once.
 */
#include "field_commands_fixtures.h"

namespace calvera::engine {
namespace field_commands_fixtures {

void one_field(doc::Document& d) { put_field(d, doc::body_pos(0, 2), "REF x", "Shown"); }

}
}
