#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace calvera::json {
namespace {

TEST(PrettyWriter, LayoutOfNestedContainers)
{
    PrettyWriter w;
    ASSERT_TRUE(w.begin_object());
    ASSERT_TRUE(w.key("zoom"));
    ASSERT_TRUE(w.begin_object());
    ASSERT_TRUE(w.key("percent"));
    ASSERT_TRUE(w.u64(120));
    ASSERT_TRUE(w.key("fit"));
    ASSERT_TRUE(w.string("pageWidth"));
    ASSERT_TRUE(w.end_object());
    ASSERT_TRUE(w.key("media"));
    ASSERT_TRUE(w.begin_array());
    for (int b : {137, 80, 78}) {
        ASSERT_TRUE(w.element());
        ASSERT_TRUE(w.u64(static_cast<std::uint64_t>(b)));
    }
    ASSERT_TRUE(w.end_array());
    ASSERT_TRUE(w.key("empty"));
    ASSERT_TRUE(w.begin_object());
    ASSERT_TRUE(w.end_object());
    ASSERT_TRUE(w.end_object());
    EXPECT_EQ(w.take(), "{\n  \"zoom\": {\n    \"percent\": 120,\n    \"fit\": \"pageWidth\"\n  },\n"
                        "  \"media\": [\n    137,\n    80,\n    78\n  ],\n  \"empty\": {}\n}");
}

TEST(CompactWriter, EscapesAndNumbers)
{
    StringSink sink;
    CompactWriter w(sink);
    ASSERT_TRUE(w.begin_array());
    ASSERT_TRUE(w.element());
    ASSERT_TRUE(w.string("tab\t\u2612"));
    ASSERT_TRUE(w.element());
    ASSERT_TRUE(w.i64(-2147483648));
    ASSERT_TRUE(w.element());
    ASSERT_TRUE(w.f32(std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(w.element());
    ASSERT_TRUE(w.f32(0.1f));
    ASSERT_TRUE(w.end_array());
    EXPECT_EQ(sink.text(), "[\"tab\\t\u2612\",-2147483648,null,0.1]");
}

}
}

namespace calvera::json {
namespace {

// The table-driven byte arrays against the element-by-element spelling they replace, at the top
// and nested, through the pretty and the compact form; the long one crosses the compact writer's
// buffer several times.
TEST(Writers, ByteArraysMatchTheElementCalls)
{
    std::vector<std::uint8_t> every(256);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> long_run(200'003);
    std::uint32_t seed = 12345;
    for (auto& byte : long_run) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    const std::vector<std::uint8_t> arrays[] = {{}, {0}, {255, 7}, every, long_run};

    // Inside {"a": [ {"m": <bytes>} ]}, or alone.
    auto write = [](Writer& w, std::span<const std::uint8_t> bytes, bool nested, bool quick) {
        if (nested) {
            ASSERT_TRUE(w.begin_object());
            ASSERT_TRUE(w.key("a"));
            ASSERT_TRUE(w.begin_array());
            ASSERT_TRUE(w.element());
            ASSERT_TRUE(w.begin_object());
            ASSERT_TRUE(w.key("m"));
        }
        ASSERT_TRUE(quick ? w.byte_array(bytes) : w.Writer::byte_array(bytes));
        if (nested) {
            ASSERT_TRUE(w.end_object());
            ASSERT_TRUE(w.end_array());
            ASSERT_TRUE(w.end_object());
        }
    };
    for (const auto& bytes : arrays) {
        for (bool nested : {false, true}) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes" << (nested ? ", nested" : ""));
            PrettyWriter pretty_quick, pretty_plain;
            write(pretty_quick, bytes, nested, true);
            write(pretty_plain, bytes, nested, false);
            EXPECT_EQ(pretty_quick.take(), pretty_plain.take());
            StringSink compact_quick, compact_plain;
            CompactWriter cq(compact_quick), cp(compact_plain);
            write(cq, bytes, nested, true);
            write(cp, bytes, nested, false);
            EXPECT_EQ(compact_quick.text(), compact_plain.text());
        }
    }
}

}
}
