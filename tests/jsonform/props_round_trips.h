/*
 * Takes one record with the writers and readers of its type and checks that it comes back equal
 * from pretty text, from compact text collected in a sink and from a value tree. Both text blocks
 * share the text reader, while the tree block uses the value reader. Each block sets a trace, so a
 * failure names its writer.
 */
#pragma once

// The round trip of a property record through the three writers and both readers.

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform {

// The three writers and both readers must agree on every record.
template <typename T, typename ReadText, typename ReadValue, typename Pretty, typename Compact, typename Tree>
void expect_round_trips(const T& record, ReadText read_text, ReadValue read_value, Pretty pretty, Compact compact_fn,
                        Tree tree)
{
    {
        SCOPED_TRACE("pretty");
        const std::string text = pretty(record);
        auto back = read_text(text);
        // A failure here leaves the whole function, so the later writers are not tried for this
        // record and the result is not dereferenced below.
        ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << text;
        EXPECT_EQ(*back, record) << text;
    }
    {
        SCOPED_TRACE("compact");
        json::StringSink sink;
        ASSERT_TRUE(compact_fn(record, sink).has_value());
        const std::string text = sink.take();
        auto back = read_text(text);
        ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << text;
        EXPECT_EQ(*back, record) << text;
    }
    {
        SCOPED_TRACE("value tree");
        const json::Value value = tree(record);
        auto back = read_value(value);
        ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << value.to_pretty();
        EXPECT_EQ(*back, record) << value.to_pretty();
    }
}

}
