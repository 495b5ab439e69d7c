/*
 * Builds one-run nodes and lists; list("") still holds a run.
 */
#include "core_math_fixtures.h"

namespace calvera::doc::core_math_fixtures {

MNode run(std::string text) { return MNode(MRun{.text = std::move(text)}); }

MList list(std::string text) { return MList{run(std::move(text))}; }

}
