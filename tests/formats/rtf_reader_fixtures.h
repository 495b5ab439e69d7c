/*
 * Declares the helpers that turn RTF text into parsed blocks, along with a small picture to embed.
 */
#pragma once

// What the RTF reader tests share, for the files that hold them by subject.

#include "formats/rtf/rtf_reader.h"

#include "doc/styles/style_sheet.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace rtf_reader_fixtures {

using flow::FlowPara;
using flow::FlowSpan;
using flow::FlowTable;

std::span<const std::uint8_t> bytes_of(std::string_view text);

RtfParse parse(std::string_view text);

std::vector<std::string> paragraph_texts(const RtfParse& parsed);

// The reference points into the parse result; copy the paragraph if that result is a temporary.
const FlowPara& first_para(const RtfParse& parsed);

std::vector<FlowSpan> spans(const FlowPara& para);

const FlowTable* first_table(const RtfParse& parsed);

// 136 hex digits, 68 bytes. The line break splits a byte, so neither piece can be decoded alone.
inline constexpr std::string_view kPngHex =
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000b49444154789c63f80f060014f205fba40d7c5e0"
    "000000049454e44ae426082";

}
}
