#pragma once

// What the flow model tests share, for the files that hold them by subject.

#include "formats/flow/flow_model.h"

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace flow_model_fixtures {

FlowInline span(std::string text, SpanStyle style = {});

std::vector<std::string> span_texts(const FlowPara& para);

FlowCell text_cell(std::string text);

std::vector<std::vector<bool>> merged_map(const std::vector<FlowRow>& rows);

}
}
