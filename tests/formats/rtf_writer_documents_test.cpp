// Whole documents written as RTF and read back.

#include "formats/rtf/rtf_writer.h"

#include "doc/construct.h"
#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::formats::rtf {
namespace {

// Writes a document, reads it back and compares the flow form of both, since the two documents
// needn't be identical inside.
TEST(rtf_writer, documents_read_back_with_their_text_and_structure)
{
    // One accented line, one right-to-left line, and one with a surrogate pair and the characters
    // RTF itself uses.
    doc::Document document = doc::document_from_plain_text("Première ligne\nسطر عربي\n\U0001F600 {braces} \\ back");
    doc::make_block_mut(document.body[1]).paragraph()->edit().props().bidi = true;
    const std::string rtf = write_rtf(document);
    // The span only views the string, so rtf has to outlive the call.
    const auto back = read_rtf({reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()});
    ASSERT_TRUE(back);
    const auto first = flow::export_blocks(document, flow::Revisions::Keep);
    const auto second = flow::export_blocks(*back, flow::Revisions::Keep);
    // Must be an ASSERT, as the loop indexes both lists by the first one's length.
    ASSERT_EQ(first.blocks.size(), second.blocks.size());
    for (std::size_t i = 0; i < first.blocks.size(); ++i) {
        EXPECT_EQ(flow::para_text(*first.blocks[i].para()), flow::para_text(*second.blocks[i].para()));
    }
    EXPECT_EQ(second.blocks[1].para()->rtl, true);
}

}
}
