#pragma once

// Hands the proofing readings worker the way to open the Arabic readings dictionary, which lives
// in a layer proofing cannot reach.

namespace calvera::engine {

// Once per process; every later call does nothing.
void install_arabic_readings_opener();

}
