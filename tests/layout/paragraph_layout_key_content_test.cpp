/*
 * Checks three inputs of the paragraph layout key: equation numbers, widths and cell formatting.
 * Building a key is not free of side effects: it advances the state's equation counter and fills a
 * memo of cell formatting hashes, so the order of calls within a test matters.
 */
#include "layout/paragraph_layout_key.h"

#include "paragraph_layout_key_fixtures.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/layout_fingerprint.h"
#include "layout/layout_state.h"
#include "layout/para/contour.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_key_fixtures;

// A row takes a number when it holds an unquoted #, with or without text after it. Here two of the
// three rows do, so the counter goes from 5 to 7, while the key records the 5 it started from.
TEST_F(ParagraphLayoutKeyTest, NumberedEquationRowsAdvanceTheCounter)
{
    const doc::MList numbered = {run("x=1#(2)")};
    const doc::MList automatic = {run("y=2#")};
    const doc::MList plain = {run("z=3")};
    // The same character in a literal run is ordinary text and must not number the row.
    const doc::MList literal = {run("#", true)};

    state.equation_counter = 5;
    const doc::Paragraph display = paragraph_with({equation_array({numbered, plain, automatic}, true)});
    const KeyedParagraph keyed = paragraph_layout_key(state, display, nullptr, {}, 400, nullptr);
    EXPECT_EQ(keyed.first_equation_number, 5u);
    EXPECT_EQ(keyed.key.equation_base, 5u);
    EXPECT_EQ(state.equation_counter, 7u);

    struct Case {
        const char* name;
        doc::Paragraph paragraph;
    };
    // Another node beside the array means the array is no longer alone in its equation, which
    // turns its numbering off.
    Object nested = equation_array({numbered}, true);
    std::get<Object::Equation>(nested.value).math.nodes.push_back(run("+"));
    Case none[] = {
        {"inline", paragraph_with({equation_array({numbered}, false)})},
        {"not alone", paragraph_with({nested})},
        {"literal", paragraph_with({equation_array({literal}, true)})},
        {"no equation", paragraph_with({})},
    };
    // With no numbered rows the key holds 0, not the current counter of 7, so equations added
    // earlier in the document do not force such paragraphs to be laid out again.
    for (auto& c : none) {
        SCOPED_TRACE(c.name);
        const KeyedParagraph k = paragraph_layout_key(state, c.paragraph, nullptr, {}, 400, nullptr);
        EXPECT_EQ(k.first_equation_number, 7u);
        EXPECT_EQ(k.key.equation_base, 0u);
        EXPECT_EQ(state.equation_counter, 7u);
    }

    // Two numbered rows would carry the counter past its maximum and around to 0; it must stop at
    // the maximum instead.
    state.equation_counter = std::numeric_limits<std::uint32_t>::max() - 1;
    (void)key(display);
    EXPECT_EQ(state.equation_counter, std::numeric_limits<std::uint32_t>::max());
}

// Widths are compared as bits, not as numbers. Zero and negative zero, equal as floats, give
// different keys, while a NaN, unequal to itself as a float, matches itself and can still hit.
TEST_F(ParagraphLayoutKeyTest, WidthsByBitPattern)
{
    const doc::Paragraph paragraph = paragraph_with({});
    EXPECT_NE(key(paragraph, 100.0F), key(paragraph, 100.00001F));
    EXPECT_NE(key(paragraph, 0.0F), key(paragraph, -0.0F));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(key(paragraph, nan), key(paragraph, nan));
}

TEST_F(ParagraphLayoutKeyTest, CellTextMemoHoldsSixtyFourEntries)
{
    const doc::Paragraph paragraph = paragraph_with({});
    CellText bold;
    bold.chr.bold = true;
    CellText italic;
    italic.chr.italic = true;
    EXPECT_NE(key(paragraph, 400, &bold), key(paragraph, 400, &italic));
    EXPECT_EQ(key(paragraph, 400, &bold), key(paragraph, 400, &bold));
    EXPECT_EQ(key(paragraph, 400, nullptr).cell_text_hash, 0u);
    // The repeated bold lookup and the null one add nothing, which leaves one entry each for bold
    // and italic.
    EXPECT_EQ(state.cell_text_hashes.size(), 2u);

    // Each pass uses a new font size, so each adds one entry until the memo is full.
    for (int i = 0; state.cell_text_hashes.size() < kMaxCellTextHashes; ++i) {
        CellText sized;
        sized.chr.size = static_cast<float>(8 + i);
        (void)key(paragraph, 400, &sized);
    }
    // One entry too many empties the memo before being stored, which leaves a size of 1. The hash
    // still equals the directly computed fingerprint, so emptying costs time but never changes a
    // key.
    CellText sixty_fifth;
    sixty_fifth.para.spaceAfter = 3;
    const auto fresh = key(paragraph, 400, &sixty_fifth).cell_text_hash;
    EXPECT_EQ(state.cell_text_hashes.size(), 1u);
    EXPECT_EQ(fresh, cell_text_fingerprint(sixty_fifth));
}

}
}
