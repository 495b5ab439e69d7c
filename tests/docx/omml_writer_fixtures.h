#pragma once

// The math nodes the tests of the Office Math writer write, and the reader that brings them back.

#include "doc/math.h"

#include <initializer_list>
#include <string>

namespace calvera::docx {
namespace omml_writer_fixtures {

using doc::MList;
using doc::MNode;
using doc::MRun;

MRun run(std::string text);
MList runs(std::initializer_list<const char*> texts);

// One of every structure, with the properties that are written when they differ from the default.
MList every_structure();

// The nodes of the first equation in `xml`; a failure of the test when there is none.
MList read_back(const std::string& xml);

}
}
