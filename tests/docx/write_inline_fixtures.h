#pragma once

// The documents the tests of the inline writer build: one paragraph of text and objects, written,
// and the parts of the package as text.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace write_inline_fixtures {

using IO = doc::InlineObject;
using Item = std::variant<std::string, IO>;

doc::Paragraph paragraph_of(const std::vector<Item>& items, const doc::CharProps& props = {});
doc::Document document_of(const std::vector<Item>& items, const doc::CharProps& props = {});

// The named part of the written package; empty when there is none.
std::string part_text(const doc::Document& d, std::string_view name);
// The written body up to its last section's properties.
std::string body_xml(const doc::Document& d);
bool contains(const std::string& haystack, std::string_view needle);

}
}
