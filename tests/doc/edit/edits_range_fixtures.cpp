/*
 * Shortens positions in the body to a path and a byte offset.
 */
#include "edits_range_fixtures.h"

namespace calvera::doc {
namespace edits_range_fixtures {

Pos at(BlockPath path, std::uint64_t off) { return Pos{StoryRef::body(), std::move(path), off}; }

}
}
