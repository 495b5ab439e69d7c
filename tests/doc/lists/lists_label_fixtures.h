#pragma once

// What the list label tests share: levels and single-list definitions, and the labels of a pass.

#include "doc/lists/list_label.h"

#include "doc/lists/number_format.h"
#include "doc/lists/numbering.h"
#include "doc/model_fields.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc::lists_label_fixtures {

Level level_of(std::string text, NumFormat format = NumFormat::Decimal, std::uint32_t start = 1);
// An outline definition with `count` levels: level i shows "%1.%2. ... %(i+1).".
std::vector<Level> outline_levels(std::size_t count);
Numbering one_list(std::vector<Level> levels);
// The labels of consecutive paragraphs of one pass; "-" stands for no label.
std::vector<std::string> labels(const Numbering& numbering, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& paras);
std::vector<std::pair<std::uint32_t, std::uint8_t>> at_levels(std::initializer_list<std::uint8_t> levels);

using Labels = std::vector<std::string>;

}
