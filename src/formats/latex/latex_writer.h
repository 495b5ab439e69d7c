#pragma once

// Documents as the source of one LaTeX file of the article class, from the flow form of the body.
// The body is written first and the preamble after it, so that only the packages the body used are
// loaded. Nothing fails: what LaTeX cannot show is degraded to escaped text.

#include "formats/flow/flow_model.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Declared only: the model's document header is large, and most users of this one (the tests
// above all) never touch a whole document.
namespace calvera::doc {
struct Document;
}

namespace calvera::formats::latex {

struct LatexWriter {
    bool title_found = false;
    std::size_t title_index = 0;
    std::string out;
    std::size_t depth = 0;  // table cells descended into
    bool uses_ulem = false;
    bool uses_xcolor = false;
    bool uses_multirow = false;
    bool uses_math = false;
    bool uses_longtable = false;  // a table of the body too tall for a page
    bool in_cell = false;
    std::uint8_t scripts = 0;  // bits of the scripts set in fonts of their own
    int paragraph_script = -1;  // the right-to-left script of the paragraph being written, or -1

};

[[nodiscard]] std::string write_latex(const doc::Document& document);

void write_latex_blocks(LatexWriter& writer, std::span<const flow::FlowBlock> blocks);
[[nodiscard]] std::string write_latex_runs(LatexWriter& writer, std::span<const flow::FlowInline> runs);

// The whole file for a flow document, as write_latex makes it from the document's flow form.
[[nodiscard]] std::string write_latex_flow(const flow::FlowDoc& flow);

}
