#include "engine/session.h"

namespace calvera::engine {

// On its own: the member-wise copy compiles every member's copy.
Session::Session(const Session& other) = default;

}
