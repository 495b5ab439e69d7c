#include "jsonform/document_json.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

std::string compact(const Document& document)
{
    json::StringSink sink;
    EXPECT_TRUE(write_document_compact(document, sink).has_value());
    return sink.take();
}

std::string top_keys(const std::string& compact_text)
{
    auto tree = json::parse(compact_text);
    EXPECT_TRUE(tree.has_value());
    std::string keys;
    for (const auto& member : tree->as_object()->members())
        keys += member.key + " ";
    return keys;
}

BlockList paragraphs(std::initializer_list<std::string_view> texts)
{
    BlockList blocks;
    for (std::string_view text : texts)
        blocks.push_back(share_block(Block(paragraph_from_text(text, CharProps{}))));
    return blocks;
}

// A document with a little of everything the document record holds itself.
Document small_document()
{
    Document d = new_document();
    d.body = paragraphs({"Hello", "مرحبا"});
    d.parts.make_mut()[2] = Part{PartKind::Header, paragraphs({"Header"}), TextBody{}};
    d.parts.make_mut()[10] = Part{PartKind::Footnote, paragraphs({"Note"}), TextBody{}};
    d.lastSection.headers.primary = 2;
    d.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 78});
    d.footnoteSeparators.continuationNotice = paragraphs({"continued"});
    d.core.make_mut().title = "Small";
    // The built-in styles would make up most of the text; a sheet of one style keeps it readable.
    StyleSheet styles;
    styles.styles.push_back(d.styles->styles.front());
    d.styles = styles;
    return d;
}

TEST(DocumentJson, EmptyRecordsReadAsANewDocument)
{
    for (const char* text : {"{}", "[]", " {\n} ", R"({"Body":[{"kind":"para"}]})"}) {
        SCOPED_TRACE(text);
        auto read = read_document_json(text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_TRUE(documents_equal(*read, new_document()));
        EXPECT_EQ(read->body.size(), 1u);
    }
}

TEST(DocumentJson, WritesTheOptionalMembersOnlyWhenSet)
{
    EXPECT_EQ(top_keys(compact(new_document())),
              "body comments core customProps lastSection numbering parts revisions settings sources styles ");

    Document d = new_document();
    d.footnoteSeparators.continuationNotice = paragraphs({"continued"});
    d.passthrough.make_mut()["word/people.xml"] = base::make_bytes({0, 1, 255});
    const std::string text = compact(d);
    EXPECT_NE(text.find(R"("footnoteSeparators":{"separator":null,"continuationSeparator":null,"continuationNotice":[)"),
              std::string::npos);
    EXPECT_EQ(text.find("endnoteSeparators"), std::string::npos);
    EXPECT_EQ(text.find("\"media\""), std::string::npos);
    EXPECT_NE(text.find(R"("passthrough":{"word/people.xml":[0,1,255]})"), std::string::npos);

    const std::string ordered = compact(small_document());
    EXPECT_LT(ordered.find(R"("2":{"kind":"header")"), ordered.find(R"("10":{"kind":"footnote")")) << ordered;
    EXPECT_NE(ordered.find(R"("media":{"media/image1.png":[137,80,78]})"), std::string::npos);
}

TEST(DocumentJson, RoundTripsThroughEveryForm)
{
    const Document original = small_document();
    for (const std::string& text : {write_document_pretty(original), compact(original)}) {
        auto read = read_document_json(text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_TRUE(documents_equal(*read, original));
        EXPECT_EQ(compact(*read), compact(original));
    }
    // Media compare by their bytes, not by the buffer that holds them.
    Document other = original;
    other.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 78});
    EXPECT_TRUE(documents_equal(other, original));
    other.media.make_mut()["media/image1.png"] = base::make_bytes({137, 80, 79});
    EXPECT_FALSE(documents_equal(other, original));
}

TEST(DocumentJson, MatchesTheGoldenPrettyText)
{
    std::ifstream in(std::string(CALVERA_SOURCE_DIR) + "/tests/data/jsonform/small_document.json", std::ios::binary);
    ASSERT_TRUE(in) << "golden file missing";
    std::stringstream golden;
    golden << in.rdbuf();
    const std::string written = write_document_pretty(small_document());
    EXPECT_EQ(written, golden.str());
    EXPECT_NE(written.back(), '\n');
    EXPECT_NE(written.find("[\n      137,\n      80,\n      78\n    ]"), std::string::npos);
}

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
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message(), c.message);
    }
}

TEST(SnapshotJson, ReadsBothFormsAndRefusesWhatIsMissing)
{
    const std::string info = R"({"id":"0123456789abcdef0123456789ABCDEF","name":"Report","savedAt":"2026-01-31T09:05:00Z"})";
    struct Case {
        const char* label;
        std::string text;
        const char* message;  // empty: reads
    };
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
        if (*c.message == '\0') {
            ASSERT_TRUE(read.has_value()) << read.error().message();
            EXPECT_EQ(read->generation, 7u);
            EXPECT_TRUE(documents_equal(read->document, new_document()));
            continue;
        }
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().message().find(c.message), std::string::npos) << read.error().message();
    }
}

TEST(SnapshotJson, WritesTheCompactObjectAndStopsAtTheSinksFailure)
{
    const RecoveryInfo info{"", "", ""};
    json::StringSink sink;
    ASSERT_TRUE(write_snapshot_compact(1, info, 3, new_document(), sink).has_value());
    const std::string text = sink.take();
    EXPECT_EQ(text.rfind(R"({"version":1,"info":{"id":"","name":"","savedAt":""},"generation":3,"document":{"body":[)", 0),
              0u)
        << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("\": "), std::string::npos);

    // A sink that refuses its third write has received exactly two.
    struct FailingSink final : json::Sink {
        int writes = 0;
        json::Result<void> write(std::string_view) override
        {
            if (++writes == 3)
                return tl::make_unexpected(json::Error("disk full"));
            return {};
        }
    } failing;
    auto failed = write_snapshot_compact(1, info, 3, new_document(), failing);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "disk full");
    EXPECT_EQ(failing.writes, 3);

    const json::Value tree = recovery_info_to_json(RecoveryInfo{"i", "n", "s"});
    json::StringSink tree_sink;
    json::CompactWriter tree_writer(tree_sink);
    ASSERT_TRUE(json::write_value(tree_writer, tree).has_value());
    EXPECT_EQ(tree_sink.take(), R"({"id":"i","name":"n","savedAt":"s"})");
}

}
}
