// Real RTF files, and real DOCX files saved as RTF: every one must open, and what we write must read
// back to the same words in the same order. The corpus lies beside the checkout and may be absent
// from a user's clone; the tests then skip.

#include "corpus_files.h"

#include "docx/read/read_docx.h"
#include "formats/plain_text.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

namespace fs = std::filesystem;

using corpus::read_file;

std::vector<std::string> words_of(const doc::Document& document)
{
    const std::string text = write_plain_text(document);
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

tl::expected<doc::Document, FormatError> reread(const doc::Document& document)
{
    const std::string rtf = write_rtf(document);
    return read_rtf({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()});
}

TEST(rtf_corpus, every_rtf_file_opens_and_reads_back_after_writing)
{
    const auto files = corpus::corpus_files("rtf", {".rtf"});
    if (files.empty())
        GTEST_SKIP() << "no RTF corpus beside the checkout";
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = read_file(path);
        const auto document = read_rtf(bytes);
        if (!document) {
            // One file of the corpus is not RTF at all.
            EXPECT_EQ(document.error().message, kNotRtfMessage);
            continue;
        }
        const auto again = reread(*document);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(words_of(*again), words_of(*document));
    }
}

TEST(rtf_corpus, docx_files_saved_as_rtf_keep_their_words)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no DOCX corpus beside the checkout";
    std::size_t compared = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto document = docx::read_docx(read_file(path));
        if (!document)
            continue;
        const auto again = reread(*document);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(words_of(*again), words_of(*document));
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

}
}
