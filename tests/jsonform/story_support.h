#pragma once

// What the story's tests share: a block list's written forms read back on every route, and the
// blocks and objects they are built from.

#include "jsonform/story_json.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"
#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::jsonform::test {

doc::BlockList one_block(doc::Block block);

std::string compact(const doc::BlockList& blocks);

// Written in each form and read back by each reading route: the text (which captures each block
// and reads it from the capture) and the value tree, in the object and the array forms.
void expect_round_trips(const doc::BlockList& original, const std::string& label);

// The array form of the blocks: every record as the array of all its fields in table order, every
// internally tagged value as its name followed by its fields.
json::Value blocks_array_form(const doc::BlockList& blocks);

// A paragraph holding one object of the kind, with text around it.
doc::Block paragraph_with(doc::InlineObject object);

// Every kind of inline object carrying data (placements, shared records, nested objects and
// lists), each with the label its round trip reports.
std::vector<std::pair<std::string, doc::InlineObject>> inline_objects_with_data();
// Its pictures and graphics, the first of them, appended in their order.
void add_graphics_with_data(std::vector<std::pair<std::string, doc::InlineObject>>& out);

template <typename Variant, typename Fn>
void for_each_alternative(Fn&& fn)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (fn(std::variant_alternative_t<I, Variant>{}, I), ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>());
}

doc::Float floating();

doc::MList run_list(std::string text);

// A table of the depth, each holding the next in its first cell.
doc::Block nested_tables(int depth);

}
