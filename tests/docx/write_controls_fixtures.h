#pragma once

// The controls and paragraphs the tests of the control writer build.

#include "doc/document.h"
#include "doc/inline_object.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace write_controls_fixtures {

using IO = doc::InlineObject;
using Item = std::variant<std::string, IO>;

doc::ContentControl control(std::string tag, bool block = false);
IO start(doc::ContentControl c);
IO end();

doc::SharedBlock paragraph_of(const std::vector<Item>& items);

// The markup that opens the control.
std::string start_xml(const doc::ContentControl& c);

bool contains(const std::string& haystack, std::string_view needle);

}
}
