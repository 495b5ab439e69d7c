#pragma once

// What the writer of documents shares with the writer of flow blocks, which holds the notes.

#include "formats/flow/flow_model.h"

#include <span>
#include <string>

namespace calvera::formats::html {

// The blocks as body content, then the texts of the notes they refer to, footnotes first.
void write_html_body_with_notes(std::span<const flow::FlowBlock> blocks, std::string& out);

}
