/*
 * Supplies the builders and expected strings that the HTML writer tests work with. A test takes a
 * plain value from a builder, sets further fields on it, nests it in cells or tables, and passes
 * the blocks to blocks_html for the text to compare. A whole expected page is kHead, kStyleSheet,
 * the body and the closing tags.
 */
#pragma once

// What the HTML writer tests share, for the files that hold them by subject.

#include "formats/flow/flow_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::html {
namespace html_writer_fixtures {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

// Fits only a bordered cell without spans, shading, alignment or direction; other cells need their
// opening tag spelled out. As a string_view it must be wrapped in std::string before it is joined
// with +.
inline constexpr std::string_view kTd = "<td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">";

// The head of a document without properties, and the built-in style sheet that ends it.
inline const std::string kHead = "<!DOCTYPE html>\n"
                                 "<html lang=\"en\">\n"
                                 "<head>\n"
                                 "<meta charset=\"utf-8\">\n"
                                 "<meta name=\"generator\" content=\"Norvel Calvera\">\n"
                                 "<title></title>\n";
inline const std::string kStyleSheet =
    "<style>\n"
    "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
    "margin:2em auto;padding:0 1em}\n"
    "table{border-collapse:collapse;margin:0.5em 0}\n"
    "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
    "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

FlowInline span(std::string text, SpanStyle style = {});

FlowPara para(std::string text, ParaKind kind = ParaKind::Normal);

FlowPara item(std::string text, ListKind list, std::uint8_t level);

FlowCell cell(std::vector<FlowBlock> blocks);

FlowTable one_row(std::vector<FlowCell> cells);

std::string blocks_html(const std::vector<FlowBlock>& blocks);

}
}
