#pragma once

// A readable text form of a flow document, one line per block, inline item and cell, for tests
// that compare whole flattenings and for looking at what a reader built.

#include "formats/flow/flow_model.h"

#include <string>

namespace calvera::formats::flow {

[[nodiscard]] std::string dump_flow_doc(const FlowDoc& flow);

}
