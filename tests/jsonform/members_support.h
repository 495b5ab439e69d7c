#pragma once

// What the tests of the records around the text share: a record's keys and array form as written,
// and the message of a duplicate key on the three routes.

#include "error_cases.h"

#include "json/record_io.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::jsonform::test {

template <typename T>
std::vector<std::string> keys_of(const T& record)
{
    const json::Value tree = json::to_tree(record);
    std::vector<std::string> keys;
    // The pretty text keeps the table's order; the tree sorts its keys.
    const std::string text = json::to_pretty(record);
    EXPECT_TRUE(tree.as_object());
    std::size_t at = 0;
    while ((at = text.find("\n  \"", at)) != std::string::npos) {
        at += 4;
        keys.emplace_back(text.substr(at, text.find('"', at) - at));
    }
    return keys;
}

// The array form of a record whose every key is written: its values in table order.
template <typename T>
std::string as_array(const T& record)
{
    const json::Value tree = json::to_tree(record);
    std::string out = "[";
    json::for_each_field<T>([&](const auto& f) {
        const json::Value* value = tree.as_object()->get(f.key);
        EXPECT_TRUE(value) << f.key << " is not written";
        if (out.size() > 1)
            out += ",";
        out += value ? json::to_compact_string(*value) : "null";
    });
    return out + "]";
}

inline std::string duplicate(std::string_view key)
{
    return "text: duplicate field `" + std::string(key) + "` | tree: (read) | buffered: duplicate field `" +
           std::string(key) + "`";
}

}
