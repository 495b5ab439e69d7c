// Real documents through the JSON form: every story of every corpus file that opens is written as
// JSON and read back equal, pretty and compact; the whole document read back from its ".json" text
// equals the document as read, and saving that one as DOCX gives the very package that saving
// the original gives, which LibreOffice is shown to read to the original's text elsewhere.

#include "../docx_corpus/fixture_files.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/construct.h"
#include "doc/model_fields.h"
#include "json/writer.h"
#include "jsonform/document_json.h"
#include "jsonform/story_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::jsonform {
namespace {

namespace corpus = docx::corpus;

struct Opened {
    std::string name;
    doc::Document document;
};

// Read once for both tests: reading the corpus is most of their time.
const std::vector<Opened>& corpus_documents()
{
    static const std::vector<Opened> documents = [] {
        std::vector<Opened> out;
        auto dir = corpus::corpus_docx_dir();
        if (!dir)
            return out;
        for (const auto& path : corpus::corpus_docx_files(*dir)) {
            auto bytes = corpus::read_file(path);
            if (!bytes)
                continue;
            auto read = docx::read_docx(*bytes);
            if (!read)
                continue;  // refused on reading: the corpus opening test decides whether that is allowed
            out.push_back({path.filename().string(), std::move(*read)});
        }
        return out;
    }();
    return documents;
}

void expect_story_round_trips(const doc::BlockList& blocks, const std::string& story)
{
    SCOPED_TRACE(story);
    json::StringSink sink;
    ASSERT_TRUE(write_blocks_compact(blocks, sink).has_value());
    for (const std::string& text : {sink.take(), write_blocks_pretty(blocks)}) {
        auto read = read_blocks_json(text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_TRUE(*read == blocks);
    }
}

TEST(CorpusJson, EveryStoryRoundTrips)
{
    const auto& documents = corpus_documents();
    if (documents.empty())
        GTEST_SKIP() << "the shared corpus is not beside the checkout; real documents are not checked";
    for (const auto& [name, document] : documents) {
        SCOPED_TRACE(name);
        expect_story_round_trips(document.body, "body");
        for (const auto& [id, part] : *document.parts)
            expect_story_round_trips(part.blocks, "part " + std::to_string(id));
    }
}

TEST(CorpusJson, WholeDocumentsRoundTripAndSaveAsTheSamePackage)
{
    const auto& documents = corpus_documents();
    if (documents.empty())
        GTEST_SKIP() << "the shared corpus is not beside the checkout; real documents are not checked";
    for (const auto& [name, original] : documents) {
        SCOPED_TRACE(name);
        // As read, through the pretty form, and as the open flow repairs it, through the compact.
        auto from_pretty = read_document_json(write_document_pretty(original));
        ASSERT_TRUE(from_pretty.has_value()) << from_pretty.error().message();
        EXPECT_TRUE(documents_equal(*from_pretty, original));

        doc::Document repaired = original;
        doc::normalize_document(repaired);
        json::StringSink sink;
        ASSERT_TRUE(write_document_compact(repaired, sink).has_value());
        auto from_compact = read_document_json(sink.take());
        ASSERT_TRUE(from_compact.has_value()) << from_compact.error().message();
        EXPECT_TRUE(documents_equal(*from_compact, repaired));

        auto direct = docx::write_docx(original);
        auto through_json = docx::write_docx(*from_pretty);
        ASSERT_EQ(direct.has_value(), through_json.has_value());
        if (direct) {
            EXPECT_TRUE(*direct == *through_json) << "the package saved from the .json text differs";
        }
    }
}

}
}
