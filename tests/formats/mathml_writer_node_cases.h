#pragma once

// The cases of the writer's node table: a node list and the presentation written for it. They are
// built in units by kind of node, because every case's node lists compile to a lot of code.

#include "doc/math.h"

#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

struct NodeCase {
    doc::MList nodes;
    std::string expected;
};

// Runs as identifiers, numbers, operators and text, with their styles and colour.
std::vector<NodeCase> token_cases();

// The nodes that lay out node lists: n-ary operators, delimiters, enclosures, equation arrays,
// functions, accents, bars, phantoms, matrices, fractions, radicals, scripts, group characters and
// limits.
std::vector<NodeCase> layout_cases();

}
}
