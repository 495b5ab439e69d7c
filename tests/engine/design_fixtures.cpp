/*
 * Turns a colour's hex digits into the value that checks compare with.
 */
#include "design_fixtures.h"

namespace calvera::engine {
namespace design_fixtures {

doc::Rgb rgb(std::string_view hex) { return *doc::parse_color(hex); }

}
}
