#pragma once

// The JSON form of effective formatting, as the style inspector and the agents' paragraph question
// report it. Each writer compiles the whole field table of its record, so both live in one unit of
// their own rather than in the commands that answer with them.

#include "doc/props/resolved.h"
#include "json/value.h"

namespace calvera::engine {

// The effective paragraph formatting with every key written (null where a value is absent), the
// text frame left out when there is none.
[[nodiscard]] json::Value resolved_para_format_to_json(const doc::ResolvedParaFormat& format);
[[nodiscard]] json::Value resolved_char_format_to_json(const doc::ResolvedRunFormat& format);

}
