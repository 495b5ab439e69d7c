// Bad documents with the positions of their faults, and snapshots in both forms.

#include "document_support.h"

#include "jsonform/document_json.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/model_fields.h"
#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;
using document_support::compact;

// Each text goes through read_document_json and has to fail, and the error is compared as a whole
// string, so both the wording and the line and column are pinned. Rewording a reader message or
// moving where it counts the column means updating the rows here.
TEST(DocumentJson, RefusesBadDocumentsWithPositions)
{
    struct Case {
        const char* label;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"white space only", " \n", "EOF while parsing a value at line 2 column 0"},
        {"byte order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"trailing characters", "{} {}", "trailing characters at line 1 column 4"},
        {"duplicate body", R"({"body":[],"body":[]})", "duplicate field `body` at line 1 column 17"},
        {"part key not a number", R"({"parts":{"x":{}}})",
         "invalid value: expected key to be a number in quotes at line 1 column 11"},
        {"part key with a leading zero", R"({"parts":{"07":{}}})",
         "invalid number at line 1 column 13"},
        {"part key with letters", R"({"parts":{"12a":{}}})",
         "expected `\"` at line 1 column 14"},
        {"part key beyond 32 bits", R"({"parts":{"4294967296":{}}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
        {"media byte of 256", R"({"media":{"a.png":[1,256]}})",
         "invalid value: integer `256`, expected u8 at line 1 column 24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto read = read_document_json(c.text);
        // error() may be read only when no value is held, so a text that reads unexpectedly ends
        // the test here.
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message(), c.message);
    }
}

// A snapshot is read either as an object, whose fields may come in any order, or as an array,
// where the place decides the field: version, info, generation, document. The info inside has the
// same two forms.
TEST(SnapshotJson, ReadsBothFormsAndRefusesWhatIsMissing)
{
    const std::string info = R"({"id":"0123456789abcdef0123456789ABCDEF","name":"Report","savedAt":"2026-01-31T09:05:00Z"})";
    struct Case {
        const char* label;
        std::string text;
        const char* message;  // empty: reads
    };
    // A missing array element or field of the info is reported where its container closes: the
    // three-element snapshot at its last bracket, column 19, and the info without savedAt at its
    // brace, column 38. A value too many or of the wrong type is reported at the value itself,
    // such as the 5 in column 35. When both version and generation are absent, version is named,
    // being declared first. Rows whose message gives no position check the wording alone.
    const Case cases[] = {
        {"declaration order", R"({"version":1,"info":)" + info + R"(,"generation":7,"document":{}})", ""},
        {"reversed order", R"({"document":{},"generation":7,"info":)" + info + R"(,"version":1})", ""},
        {"array form", R"([1,["a","b","c"],7,{}])", ""},
        {"followed by a line feed", R"([1,["a","b","c"],7,{}])"
                                    "\n",
         ""},
        {"array without its document", R"([1,["a","b","c"],7])",
         "invalid length 3, expected struct Snapshot with 4 elements at line 1 column 19"},
        {"fifth element", R"([1,["a","b","c"],7,{},1])", "trailing characters at line 1 column 23"},
        {"info of two strings", R"([1,["a","b"],7,{}])",
         "invalid length 2, expected struct RecoveryInfo with 3 elements at line 1 column 12"},
        {"savedAt a number", R"([1,{"id":"a","name":"b","savedAt":5},7,{}])",
         "invalid type: integer `5`, expected a string at line 1 column 35"},
        {"savedAt capitalised", R"([1,{"id":"a","name":"b","SavedAt":"c"},7,{}])",
         "missing field `savedAt` at line 1 column 38"},
        {"no generation", R"({"version":1,"info":)" + info + R"(,"document":{}})", "missing field `generation`"},
        {"neither version nor generation", R"({"info":)" + info + R"(,"document":{}})", "missing field `version`"},
        {"generation -1", R"([1,["a","b","c"],-1,{}])", "invalid value: integer `-1`, expected u64"},
        {"version beyond 32 bits", R"([4294967296,["a","b","c"],1,{}])",
         "invalid value: integer `4294967296`, expected u32"},
        {"document null", R"([1,["a","b","c"],1,null])", "invalid type: null, expected struct Document"},
        {"second value", R"([1,["a","b","c"],7,{}] [])", "trailing characters"},
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto read = read_snapshot_text(c.text);
        // An empty message marks a row that has to read. All such rows share the checks below, so
        // a new one needs generation 7 and an empty document, which reads as equal to
        // new_document().
        if (*c.message == '\0') {
            ASSERT_TRUE(read.has_value()) << read.error().message();
            EXPECT_EQ(read->generation, 7u);
            EXPECT_TRUE(documents_equal(read->document, new_document()));
            continue;
        }
        ASSERT_FALSE(read.has_value());
        // A substring search lets a row leave out the position, unlike the exact comparison in the
        // document test above.
        EXPECT_NE(read.error().message().find(c.message), std::string::npos) << read.error().message();
    }
}

TEST(SnapshotJson, WritesTheCompactObjectAndStopsAtTheSinksFailure)
{
    const RecoveryInfo info{"", "", ""};
    json::StringSink sink;
    ASSERT_TRUE(write_snapshot_compact(1, info, 3, new_document(), sink).has_value());
    const std::string text = sink.take();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the result is 0 or npos.
    EXPECT_EQ(text.rfind(R"({"version":1,"info":{"id":"","name":"","savedAt":""},"generation":3,"document":{"body":[)", 0),
              0u)
        << text;
    // A line feed, or a space after a key's colon, would betray the indented form.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("\": "), std::string::npos);

    // A sink that refuses its third write has received exactly two.
    struct FailingSink final : json::Sink {
        int writes = 0;
        json::Result<void> write(std::string_view) override
        {
            // The count rises before the test, so the refused call is counted too.
            if (++writes == 3)
                return tl::make_unexpected(json::Error("disk full"));
            return {};
        }
    } failing;
    auto failed = write_snapshot_compact(1, info, 3, new_document(), failing);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "disk full");
    // Still 3 after the failure: the writer passed the sink's error on and made no further call.
    EXPECT_EQ(failing.writes, 3);

    // The same record built as a value tree has to give its fields in the same order as the
    // streamed form.
    const json::Value tree = recovery_info_to_json(RecoveryInfo{"i", "n", "s"});
    json::StringSink tree_sink;
    json::CompactWriter tree_writer(tree_sink);
    ASSERT_TRUE(json::write_value(tree_writer, tree).has_value());
    EXPECT_EQ(tree_sink.take(), R"({"id":"i","name":"n","savedAt":"s"})");
}

}
}
