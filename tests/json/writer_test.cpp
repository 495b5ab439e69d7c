/*
 * Drives the writers call by call and compares the exact bytes. The caller announces each member
 * with a key and each array item with element(), then writes one value; commas, line breaks and
 * indentation are the writer's work. PrettyWriter keeps its text until take(), while CompactWriter
 * passes it to a Sink. Where there are two ways to produce the same output, the tests run both and
 * require equal results, so a shortcut cannot drift from the plain route.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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
        // Needed before each item, the first included, as key() is before each member's value.
        ASSERT_TRUE(w.element());
        ASSERT_TRUE(w.u64(static_cast<std::uint64_t>(b)));
    }
    ASSERT_TRUE(w.end_array());
    ASSERT_TRUE(w.key("empty"));
    // A container closed without content stays on one line as {}, with no break or indentation
    // inside.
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
    // JSON has no notation for NaN, so null is written in its place.
    ASSERT_TRUE(w.f32(std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(w.element());
    // Printed with the digits a float needs, giving 0.1; widened to double first, it would come
    // out as 0.10000000149011612.
    ASSERT_TRUE(w.f32(0.1f));
    ASSERT_TRUE(w.end_array());
    EXPECT_EQ(sink.text(), "[\"tab\\t\u2612\",-2147483648,null,0.1]");
}

}
}

namespace calvera::json {
namespace {

// A string sink has the text laid out in place; any other sink takes it piece by piece. Both must
// give the same bytes, also when the string sink's text is looked at halfway and writing goes on,
// and for texts whose escapes stand on either side of the stretches copied whole.
TEST(CompactWriter, InPlaceTextEqualsThePieces)
{
    // Derives from Sink directly, so the writer cannot treat it as a StringSink and has to hand
    // over pieces; its text is the reference for the other route.
    struct PieceSink final : Sink {
        std::string text;
        Result<void> write(std::string_view bytes) override
        {
            text.append(bytes);
            return {};
        }
    };
    const std::string long_plain(300, 'x');
    // The first four literals have no commas between them and join into one string, with runs of
    // 15 and 16 plain bytes before a backslash and then several escapes in a row. The second
    // string ends in an escape; the third has escapes before a long plain run and unescaped bytes
    // after it.
    const std::string escapes[] = {
        "0123456789abcde\\"
        "0123456789abcdef\\"
        "\\"
        "\"\"",
        "ends in a tab after sixteen bytes\t",
        "\x01\x1f" + long_plain + "\x7f\xc3\xa9",
    };
    auto write = [&](Sink& sink, bool peek) {
        CompactWriter w(sink);
        EXPECT_TRUE(w.begin_object());
        // The length 8 ends the view right after the colon. The dots behind it are in the same
        // literal but outside the view, so they must not show up in the output.
        EXPECT_TRUE(w.quoted_key(std::string_view("\"first\":........", 8)));
        EXPECT_TRUE(w.begin_array());
        for (const std::string& text : escapes) {
            EXPECT_TRUE(w.element());
            EXPECT_TRUE(w.string(text));
        }
        EXPECT_TRUE(w.end_array());
        if (peek) {
            // The cast is valid only for a StringSink, so peek may be true only with one; the
            // PieceSink run passes false.
            const auto& sink_text = static_cast<StringSink&>(sink).text();
            // Six bytes of "before" and the first four written by the writer: all earlier output
            // must be visible in the sink at this point, not held back.
            EXPECT_EQ(sink_text.substr(0, 10), "before{\"fi");
        }
        EXPECT_TRUE(w.key("key \"quoted\"\n"));
        EXPECT_TRUE(w.boolean(false));
        EXPECT_TRUE(w.quoted_key(std::string_view("\"n\":........", 4)));
        EXPECT_TRUE(w.f32(-0.75f));
        EXPECT_TRUE(w.key(long_plain));
        EXPECT_TRUE(w.null());
        EXPECT_TRUE(w.end_object());
    };
    PieceSink pieces;
    // Both sinks start with text in them, so the writer must append and leave what is already
    // there.
    pieces.text = "before";
    write(pieces, false);
    // Looking at the text must not disturb the writing that follows, so both runs are held against
    // the same reference.
    for (const bool peek : {false, true}) {
        SCOPED_TRACE(peek ? "looked at halfway" : "straight through");
        StringSink text;
        ASSERT_TRUE(text.write("before"));
        write(text, peek);
        EXPECT_EQ(text.text(), pieces.text);
    }
}

// The table-driven byte arrays against the element-by-element spelling they replace, at the top
// and nested, through the pretty and the compact form; the long one crosses the compact writer's
// buffer several times.
TEST(Writers, ByteArraysMatchTheElementCalls)
{
    // Holds each byte value once, covering numbers of one, two and three digits.
    std::vector<std::uint8_t> every(256);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> long_run(200'003);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, so the overflow in the multiplication is intended; the shift
    // picks bits 16 to 23.
    std::uint32_t seed = 12345;
    for (auto& byte : long_run) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    // The empty array comes first, since it has no item to hang a separator or line break on.
    const std::vector<std::uint8_t> arrays[] = {{}, {0}, {255, 7}, every, long_run};

    // Inside {"a": [ {"m": <bytes>} ]}, or alone.
    auto write = [](Writer& w, std::span<const std::uint8_t> bytes, bool nested, bool quick) {
        // The assertions leave only this lambda, not the test; after a failed call the outer loop
        // still goes on to compare the texts.
        if (nested) {
            ASSERT_TRUE(w.begin_object());
            ASSERT_TRUE(w.key("a"));
            ASSERT_TRUE(w.begin_array());
            ASSERT_TRUE(w.element());
            ASSERT_TRUE(w.begin_object());
            ASSERT_TRUE(w.key("m"));
        }
        // Naming the class in the call switches off virtual dispatch, so the base version runs
        // even on a derived writer; the other branch takes the writer's own override.
        ASSERT_TRUE(quick ? w.byte_array(bytes) : w.Writer::byte_array(bytes));
        if (nested) {
            ASSERT_TRUE(w.end_object());
            ASSERT_TRUE(w.end_array());
            ASSERT_TRUE(w.end_object());
        }
    };
    for (const auto& bytes : arrays) {
        for (bool nested : {false, true}) {
            // Prints the size instead of the content, which for the long run would be 200,003
            // numbers.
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
