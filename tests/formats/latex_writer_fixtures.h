/*
 * Declares builders for flow paragraphs, list items and table cells, and two helpers that reduce
 * the writer's output to its body.
 */
#pragma once

// What the LaTeX writer tests share, for the files that hold them by subject.

#include "formats/latex/latex_writer.h"

#include "formats/flow/flow_model.h"
#include "base/utf8.h"
#include "formats/latex/latex_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace latex_writer_fixtures {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowDoc;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

FlowPara para_of(std::string_view text, SpanStyle style = {});

// The level is stored whatever the kind is, so kinds other than headings can leave it at 0.
FlowPara kind_of(std::string_view text, ParaKind kind, std::uint8_t level = 0);

// Levels count from 0, so an item at level 2 sits inside three nested lists.
FlowPara item(std::string_view text, ListKind kind, std::uint8_t level);

std::string body_of(const std::string& file);

std::string body_of_blocks(std::vector<FlowBlock> blocks);

FlowCell cell_of(std::string_view text);

}
}
