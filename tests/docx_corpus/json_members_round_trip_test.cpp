// The records around the text of real documents, as the DOCX reader builds them, through the JSON
// form: each written pretty, compact and as a value tree, and read back from the text and from the
// tree, must equal what was written.

#include "fixture_files.h"

#include "doc/block.h"
#include "doc/table_fields.h"
#include "doc/paragraph_fields.h"
#include "docx/read/read_docx.h"
#include "json/value.h"
#include "json/writer.h"
#include "jsonform/members_json.h"
#include "jsonform/props_json.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

// The five functions of one record type's JSON form, held as plain pointers so that a single
// round-trip check serves unrelated types. Both readers and the compact writer can fail; the
// pretty writer and the tree builder return their result directly.
template <typename T>
struct Codec {
    json::Result<T> (*read_text)(std::string_view);
    json::Result<T> (*read_value)(const json::Value&);
    std::string (*pretty)(const T&);
    json::Result<void> (*compact)(const T&, json::Sink&);
    json::Value (*tree)(const T&);
};

// The first route on which the record does not come back, or empty.
template <typename T>
std::string round_trip(const T& record, const Codec<T>& codec)
{
    // The compact writer is the one route that streams into a sink, so its failure is reported
    // before anything is read back.
    json::StringSink sink;
    if (!codec.compact(record, sink))
        return "the compact writer failed";
    const std::string compact = sink.take();
    const std::string pretty = codec.pretty(record);
    const json::Value tree = codec.tree(record);
    // The pairs hold references to the two strings above, which outlive the loop. The name only
    // serves to say in the message which text failed.
    for (const auto& [name, text] : {std::pair<std::string_view, const std::string&>{"pretty", pretty},
                                     std::pair<std::string_view, const std::string&>{"compact", compact}}) {
        auto back = codec.read_text(text);
        if (!back)
            return std::string(name) + " text: " + back.error().message();
        if (!(*back == record))
            return std::string(name) + " text reads back different";
        // The same text now goes through the general parser and the tree reader, so a difference
        // between the two readers shows even where the direct text reader succeeded.
        auto parsed = json::parse(text);
        if (!parsed)
            return std::string(name) + " text does not parse: " + parsed.error().message();
        auto from_tree = codec.read_value(*parsed);
        if (!from_tree || !(*from_tree == record))
            return std::string(name) + " text read as a tree differs";
    }
    // This tree was built from the record and never became text, so it can fail where the parsed
    // trees pass, for instance if the builder and the writers disagree on a member.
    auto back = codec.read_value(tree);
    if (!back)
        return "tree: " + back.error().message();
    if (!(*back == record))
        return "the tree reads back different";
    return "";
}

// Fills a codec from the naming pattern of the JSON functions: the stem char_props gives
// read_char_props_json, read_char_props_value, write_char_props_pretty, write_char_props_compact
// and char_props_to_json. A new record type must follow the same pattern to be used here.
#define CODEC(Type, stem)                                                                                      \
    Codec<Type>                                                                                                \
    {                                                                                                          \
        &jsonform::read_##stem##_json, &jsonform::read_##stem##_value, &jsonform::write_##stem##_pretty,         \
            &jsonform::write_##stem##_compact, &jsonform::stem##_to_json                                       \
    }

TEST(DocxCorpus, DocumentMembersRoundTripThroughJson)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); the JSON form of real-world documents is not checked";
    // The codecs are the same for every file, so they are built once, before the loop.
    const auto chr = CODEC(doc::CharProps, char_props);
    const auto para = CODEC(doc::ParaProps, para_props);
    const auto section = CODEC(doc::SectionProps, section_props);
    const auto sheet = CODEC(doc::StyleSheet, style_sheet);
    const auto numbering = CODEC(doc::Numbering, numbering);
    const auto settings = CODEC(doc::Settings, settings);
    const auto comment = CODEC(doc::Comment, comment);
    const auto revision = CODEC(doc::Revision, revision);
    const auto source = CODEC(doc::Source, source);
    const auto custom = CODEC(doc::CustomProp, custom_prop);
    const auto core = CODEC(doc::CoreProps, core_props);
    // Files that cannot be read or opened are passed over, so this count is what keeps the test
    // from succeeding without having checked anything.
    int opened = 0;
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        const std::string name = path.filename().string();
        auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;  // reported by the opening test
        auto doc = read_docx(*bytes);
        if (!doc)
            continue;  // whether it may be refused is the opening test's to decide
        ++opened;
        SCOPED_TRACE(name);
        // The property records of the body's paragraphs and runs, as the file spells them.
        for (const auto& block : doc->body) {
            // Only paragraphs directly in the body are taken; a table block is passed over
            // together with the paragraphs in its cells.
            const doc::Paragraph* paragraph = block->paragraph();
            if (!paragraph)
                continue;
            // An empty string means that every route agreed. Comparing with it, rather than
            // testing a flag, puts the name of the failing route into the test output.
            EXPECT_EQ(round_trip(paragraph->props(), para), "");
            for (const auto& run : paragraph->runs())
                EXPECT_EQ(round_trip(*run.props, chr), "");
        }
        EXPECT_EQ(round_trip(doc->lastSection, section), "");
        EXPECT_EQ(round_trip(*doc->styles, sheet), "");
        EXPECT_EQ(round_trip(*doc->numbering, numbering), "");
        EXPECT_EQ(round_trip(*doc->settings, settings), "");
        EXPECT_EQ(round_trip(*doc->core, core), "");
        // The codec covers the comment record alone; its key in the map serves only to name the
        // comment in a failure.
        for (const auto& [id, c] : *doc->comments)
            EXPECT_EQ(round_trip(c, comment), "") << "comment " << id;
        for (const auto& r : *doc->revisions)
            EXPECT_EQ(round_trip(r, revision), "");
        for (const auto& s : *doc->sources)
            EXPECT_EQ(round_trip(s, source), "");
        for (const auto& p : *doc->customProps)
            EXPECT_EQ(round_trip(p, custom), "");
    }
    EXPECT_GT(opened, 0) << "no package of the corpus opened";
}

}
}
