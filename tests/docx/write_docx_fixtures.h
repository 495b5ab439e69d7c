#pragma once

// The documents the writer's tests build, and the written parts as text.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "docx/write/write_docx.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {
namespace write_docx_fixtures {

using doc::CharProps;

doc::Paragraph para(std::string_view text, const CharProps& props = {});

// A paragraph whose runs are given as (text, properties) pairs.
doc::Paragraph para_runs(const std::vector<std::pair<std::string, CharProps>>& runs);

doc::Document doc_with(std::vector<doc::Block> blocks);
std::string part_text(const DocxParts& parts, std::string_view name);
std::vector<std::string> part_names(const DocxParts& parts);

// The body's content before the final section properties.
std::string body_xml(const doc::Document& d);

}
}
