/*
 * Checks two starting points of the document model. The first test compares block addresses to see
 * whether make_block_mut wrote in place or made a copy, depending on how many handles hold the
 * block. The second pins down the values new_document starts with, part of them as literals, so a
 * changed default shows up here.
 */
#include "model_document_fixtures.h"

#include <gtest/gtest.h>

using namespace model_document_fixtures;

namespace {

TEST(MakeBlockMut, InPlaceWhenAloneCopiedWhenShared)
{
    SharedBlock block = para("x");
    // The address is kept as a raw pointer, because a second SharedBlock handle would itself force
    // the copy.
    const void* alone = block.identity();
    make_block_mut(block);
    EXPECT_EQ(block.identity(), alone);

    // Two handles now hold the block, and other keeps the old one alive, so the copy cannot land
    // on the same address.
    const SharedBlock other = block;
    const std::uint64_t stamp = block->paragraph()->stamp();
    Block& mine = make_block_mut(block);
    EXPECT_NE(block.identity(), other.identity());
    // A copy keeps the stamp, so layout caches stay valid until it is edited.
    EXPECT_EQ(mine.paragraph()->stamp(), stamp);
}

TEST(NewDocument, HoldsTheNewDocumentValues)
{
    const Document doc = new_document();
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(doc.body[0]->paragraph()->text(), "");
    EXPECT_EQ(doc.lastSection, SectionProps{});
    EXPECT_EQ(doc.lastSection.pageW, 612);
    EXPECT_EQ(doc.lastSection.marginLeft, 72);
    EXPECT_TRUE(doc.parts->empty());
    EXPECT_TRUE(doc.comments->empty());
    EXPECT_TRUE(doc.revisions->empty());
    EXPECT_TRUE(doc.sources->empty());
    EXPECT_TRUE(doc.customProps->empty());
    EXPECT_TRUE(doc.media->empty());
    EXPECT_TRUE(doc.passthrough->empty());
    EXPECT_EQ(*doc.core, CoreProps{});
    EXPECT_TRUE(doc.footnoteSeparators.empty());
    EXPECT_FALSE(doc.styles->styles.empty());

    const Settings& s = *doc.settings;
    EXPECT_EQ(s, default_settings());
    EXPECT_FALSE(s.trackChanges);
    EXPECT_EQ(s.defaultTab, 36.0f);
    EXPECT_EQ(s.hyphenationZone, 18.0f);
    EXPECT_TRUE(s.hyphenateCaps);
    EXPECT_EQ(s.majorFont, "Aptos Display");
    EXPECT_EQ(s.minorFont, "Aptos");
    EXPECT_EQ(s.themeName, "Norvel Calvera");
    EXPECT_EQ(s.footnoteFormat, NumFormat::Decimal);
    EXPECT_EQ(s.endnoteFormat, NumFormat::LowerRoman);
    EXPECT_EQ(s.compatMode, 15u);
    EXPECT_EQ(s.gridH, 9.0f);
    // An ASSERT, since entries 2 and 11 are read next.
    ASSERT_EQ(s.themeColors.size(), 12u);
    EXPECT_EQ(s.themeColors[2], (Rgb{0x0E, 0x28, 0x41}));
    EXPECT_EQ(s.themeColors[11], (Rgb{0x96, 0x60, 0x7D}));
    EXPECT_FALSE(s.zoom || s.math || s.watermark || s.pageColor || s.protection);
}

}
