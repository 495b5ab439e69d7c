/*
 * Compares two documents member by member, stopping at the first difference.
 */
#include "doc/document.h"

namespace calvera::doc {

bool operator==(const Document& a, const Document& b) = default;

}
