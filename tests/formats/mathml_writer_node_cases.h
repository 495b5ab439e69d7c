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

// Nodes built around a base or an operator: n-ary operators, functions, accents, bars, fractions,
// radicals, scripts, group characters and limits.
std::vector<NodeCase> script_cases();

// Nodes that wrap or arrange whole node lists: delimiters, enclosures, equation arrays, phantoms
// and matrices.
std::vector<NodeCase> enclosure_cases();

}
}
