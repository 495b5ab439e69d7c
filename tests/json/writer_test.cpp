#include "json/writer.h"

#include <gtest/gtest.h>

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
