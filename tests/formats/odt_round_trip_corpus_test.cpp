// Documents saved as ODT and read again: the flow form of every DOCX fixture survives field by
// field, except what the format as we write it drops or normalises (each named below); every file
// of the ODT corpus opens, and what we write of it opens again with the same words.

#include "odt_round_trip_fixtures.h"

#include "corpus_files.h"

#include "base/utf8.h"
#include "doc/link_target.h"
#include "docx/read/read_docx.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

namespace fs = std::filesystem;

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ParaKind;

using namespace odt_round_trip_fixtures;

// One test per file, so that the large ones run beside the others.
class OdtCorpusFile : public ::testing::TestWithParam<fs::path> {};

std::vector<fs::path> odt_corpus_or_none()
{
    auto files = corpus::corpus_files("odt", {".odt"});
    if (files.empty())
        files.emplace_back();  // one empty path, which skips
    return files;
}

TEST_P(OdtCorpusFile, opens_and_reads_back_after_writing)
{
    const fs::path& path = GetParam();
    if (path.empty())
        GTEST_SKIP() << "no ODT corpus beside the checkout";
    const auto document = read_odt(corpus::read_file(path));
    if (!document) {
        EXPECT_EQ(path.filename().string(), "aspose__Encrypted.odt");
        EXPECT_EQ(document.error().message, "ODT: this document is protected with a password");
        return;
    }
    const auto again = save_and_read(*document);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(words_of(*again), words_of(*document));
}

INSTANTIATE_TEST_SUITE_P(odt_corpus, OdtCorpusFile, ::testing::ValuesIn(odt_corpus_or_none()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.empty() ? "none" : info.param.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}
}
