#pragma once

// What the LaTeX reader tests share, for the files that hold them by subject.

#include "formats/latex/latex_reader.h"

#include "formats/flow/flow_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::latex {
namespace latex_reader_fixtures {

using flow::FlowBlock;
using flow::FlowDoc;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using Kind = LatexTokenKind;

std::vector<std::string> paragraph_texts(const FlowDoc& doc);
std::vector<std::string> texts_of(std::string_view source);
// The document's one paragraph; a failure when it has another count of blocks.
const FlowPara& only_para(const FlowDoc& doc);
std::vector<const FlowSpan*> spans_of(const FlowPara& para);
// The span with exactly this text; a failure lists the spans there are.
const FlowSpan& span_with(const FlowPara& para, std::string_view text);

using Texts = std::vector<std::string>;

struct TextCase {
    std::string_view source;
    Texts paragraphs;
};

}
}
