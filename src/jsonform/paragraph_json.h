#pragma once

// The JSON form of a paragraph: its six stored members, in declaration order; the stamp and the
// automatic direction stay in memory. A paragraph read here has a fresh stamp, no automatic
// direction, and runs that the first edit checks before it relies on them.

#include "doc/paragraph.h"
#include "json/error.h"

#include <string>
#include <string_view>

namespace calvera::json {
class Sink;
class Value;
}

namespace calvera::jsonform {

[[nodiscard]] json::Result<doc::Paragraph> read_paragraph_json(std::string_view text);
[[nodiscard]] json::Result<doc::Paragraph> read_paragraph_value(const json::Value& value);
[[nodiscard]] std::string write_paragraph_pretty(const doc::Paragraph& paragraph);
[[nodiscard]] json::Result<void> write_paragraph_compact(const doc::Paragraph& paragraph, json::Sink& sink);
[[nodiscard]] json::Value paragraph_to_json(const doc::Paragraph& paragraph);

}
