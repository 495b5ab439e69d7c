#pragma once

// What the HTML reader tests share, for the files that hold them by subject.

#include "formats/flow/flow_model.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_tokenizer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::html {
namespace html_reader_fixtures {

using flow::FlowDoc;
using flow::FlowPara;
using flow::FlowSpan;

FlowDoc parse(std::string_view html);

std::string para_summary(const FlowPara& para);

// One line per block; a table as its cells' texts, rows split by "/" and cells by ",".
std::string blocks_summary(const std::vector<flow::FlowBlock>& blocks);

std::string summary(std::string_view html);

struct Case {
    std::string_view input;
    std::string_view expected;
};

std::string token_text(const HtmlToken& token);

std::string tokens_of(std::string_view html);

// The dump line of the first span of the first paragraph.
std::string first_span(std::string_view html);

std::string png_data_url();

std::span<const std::uint8_t> bytes_of(std::string_view text);

}
}
