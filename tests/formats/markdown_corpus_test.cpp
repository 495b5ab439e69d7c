// Markdown over large inputs: every CommonMark example, and every corpus document written out and
// read back.

#include "commonmark_examples.h"
#include "corpus_files.h"
#include "docx/read/read_docx.h"
#include "formats/markdown/markdown_reader.h"
#include "formats/markdown/markdown_writer.h"

#include <gtest/gtest.h>

namespace calvera::formats::markdown {
namespace {

// The first line where two texts differ, with its number, so a failure stays readable.
std::string first_difference(std::string_view a, std::string_view b)
{
    // The line number and the start of that line move on together at each shared "\n", so at the
    // first unequal byte they name the line holding it in both texts.
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            // A difference in the last line finds no further "\n". The count taken from npos is
            // then still huge, and substr cuts it to what is left.
            const auto end_a = a.find('\n', i);
            const auto end_b = b.find('\n', i);
            return "line " + std::to_string(line) + ": " + std::string(a.substr(start, end_a - start)) + " | " +
                   std::string(b.substr(start, end_b - start));
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    // Reached when one text is the beginning of the other, so only the lengths can tell them
    // apart.
    return a.size() == b.size() ? "" : "lengths differ after line " + std::to_string(line);
}

TEST(MarkdownCommonMark, EveryExampleReadsAndWritesAFixedPoint)
{
    // Every example takes the round trip, also those outside the dialect; those inside are only
    // counted, which pins the filter itself.
    const auto examples = commonmark::load_examples();
    if (examples.empty())
        GTEST_SKIP() << "the CommonMark examples are not installed (" << commonmark::kSpecPath << ")";
    EXPECT_EQ(examples.size(), 652u);
    std::size_t within = 0;
    for (const auto& example : examples) {
        within += commonmark::within_dialect(example.markdown) ? 1 : 0;
        // Two trips come before the comparison: the first write may bring foreign Markdown to the
        // writer's own form, and only from there on must the text stand still.
        const std::string once = write_markdown(read_markdown(write_markdown(read_markdown(example.markdown))));
        const std::string twice = write_markdown(read_markdown(once));
        EXPECT_TRUE(twice == once) << "example " << example.number << ": " << first_difference(once, twice);
    }
    EXPECT_EQ(within, 449u);
}

TEST(MarkdownCorpus, WrittenDocumentsAreAFixedPointAfterOneTrip)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no DOCX corpus beside the checkout";
    for (const auto& path : files) {
        const auto bytes = corpus::read_file(path);
        auto document = docx::read_docx(bytes);
        // A file the DOCX reader refuses is passed over here, not counted as a failure.
        if (!document)
            continue;
        const std::string once = write_markdown(read_markdown(write_markdown(*document)));
        const std::string twice = write_markdown(read_markdown(once));
        EXPECT_TRUE(twice == once) << path.filename() << ": " << first_difference(once, twice);
    }
}

}
}
