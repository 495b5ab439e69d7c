#pragma once

// What the tests of the flow builder share, for the files that hold them by subject.

#include "formats/flow/builder.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace flow_builder_fixtures {

FlowPara text_para(std::string text, SpanStyle style = {});
FlowPara list_item(std::string text, ListKind kind, std::uint8_t level);

// The document of `blocks` with default section properties.
doc::Document build(std::vector<FlowBlock> blocks);

const doc::Paragraph& para_at(const doc::Document& document, std::size_t i);

// `levels` tables, each the one cell of the one above, around a paragraph of `text`.
FlowBlock nested_tables(std::size_t levels, std::string text);

}
}
