// Every kind of inline object in a story, written and read back on every route.

#include "story_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

TEST(StoryJson, EveryInlineObjectKindRoundTrips)
{
    for_each_alternative<InlineObject::Value>([](auto alternative, std::size_t index) {
        // A graphic object always holds its graphic.
        if constexpr (std::is_same_v<decltype(alternative), InlineObject::Graphic>)
            alternative.graphic = Graphic{};
        expect_round_trips(one_block(paragraph_with(InlineObject(std::move(alternative)))),
                           "default object of kind " + std::to_string(index));
    });

    // The same kinds carrying data: placements, shared records, nested objects and lists.
    for (const auto& [label, object] : inline_objects_with_data())
        expect_round_trips(one_block(paragraph_with(object)), label);
}

}
}
