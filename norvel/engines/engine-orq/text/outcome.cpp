/*
 * Turns a Truth into its printable name, or an empty one for other values.
 */
#include "engines/engine-orq/text/outcome.h"

namespace calvera::orq::text {

std::string_view truth_name(Truth t)
{
    switch (t) {
    case Truth::Holds: return "Holds";
    case Truth::Fails: return "Fails";
    case Truth::Unknown: return "Unknown";
    }
    return "";
}

}
