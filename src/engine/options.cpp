#include "engine/options.h"

namespace calvera::engine {

Options default_options() { return Options{}; }

}
