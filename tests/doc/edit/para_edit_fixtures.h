#pragma once

// What the para edit tests share, for the files that hold them by subject.

#include "doc/paragraph.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::doc {
namespace para_edit_fixtures {

inline constexpr std::string_view kObj = "\xEF\xBF\xBC";
CharProps bold();
InlineObject bookmark(std::string name);
std::vector<std::uint64_t> lengths(const Paragraph& p);

// The paragraph's runs as given, bypassing the upkeep, as a reader that fills the members would.
Paragraph raw(std::string text, std::vector<Run> runs, CharProps mark = {});

}
}
