#include "formats/latex/latex_writer.h"

// The flattening of the model, apart from the writer: it brings the whole document model along,
// which the writer of flow blocks never needs.
#include "formats/flow/flatten.h"

namespace calvera::formats::latex {

std::string write_latex(const doc::Document& document)
{
    return write_latex_flow(flow::export_blocks(document, flow::Revisions::Drop));
}

}
