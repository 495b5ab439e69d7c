/*
 * Gives the writer tests short ways to build paragraphs, to write them and to search the result.
 * body_of skips the document frame, while document_rtf goes through a whole document.
 */
#pragma once

// What the RTF writer tests share, for the files that hold them by subject.

#include "formats/rtf/rtf_writer.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace rtf_writer_fixtures {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::SpanStyle;

FlowPara para_of(std::string_view text, SpanStyle style = {});

FlowPara list_item(std::string_view text, ListKind kind, std::uint8_t level);

// If writer_out is given, it is overwritten with the writer as it stands after the blocks are
// written.
std::string body_of(const std::vector<FlowBlock>& blocks, RtfWriter* writer_out = nullptr);

std::string document_rtf(const std::vector<FlowBlock>& blocks);

bool contains(std::string_view haystack, std::string_view needle);

}
}
