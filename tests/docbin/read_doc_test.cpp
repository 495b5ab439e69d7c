#include "doc_builder.h"

#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using test::cat;
using test::DocBuilder;
using test::sprm;
using test::sprm16;
using test::sprm8;
using test::u16;

// A builder whose whole text is the main story.
DocBuilder main_only(std::string_view text)
{
    DocBuilder b;
    b.text = u16(text);
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    return b;
}

doc::Document read_ok(const DocBuilder& b)
{
    auto bytes = b.build();
    auto read = read_doc(bytes, std::nullopt);
    if (!read)
        ADD_FAILURE() << read.error().message();
    return read ? std::move(*read) : doc::Document{};
}

const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i)
{
    return *blocks.at(i)->paragraph();
}

std::vector<std::string> texts(const doc::BlockList& blocks)
{
    std::vector<std::string> out;
    for (const auto& block : blocks) {
        if (const auto* p = block->paragraph())
            out.push_back(p->text());
        else
            out.push_back("<table>");
    }
    return out;
}

TEST(ReadDoc, ReadsParagraphsOfCompressedAndUnicodePieces)
{
    DocBuilder b = main_only("one\rtwo\x80\r");
    b.pieces = {{4, true, 0}, {4, false, 0}};
    b.text[7] = 0x20AC;  // the Unicode piece holds the euro sign itself
    auto doc = read_ok(b);
    EXPECT_EQ(texts(doc.body), (std::vector<std::string>{"one", "two\u20AC"}));
}

TEST(ReadDoc, MapsCompressedBytesThroughWindows1252)
{
    DocBuilder b = main_only("a\x80\x81z\r");
    b.text = u"a\x80\x81z\r";
    b.pieces = {{5, true, 0}};
    auto doc = read_ok(b);
    EXPECT_EQ(para(doc.body, 0).text(), "a\u20AC\u0081z");
}

TEST(ReadDoc, ControlCharactersBecomeTextOrAreDropped)
{
    DocBuilder b = main_only("");
    b.text = u"a\tb\x0B" u"c\x1E" u"d\x1F" u"e\x0C" u"f\x03";
    b.text.push_back(0);
    b.text += u"g\xFFFC" u"h\r";
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    auto doc = read_ok(b);
    EXPECT_EQ(para(doc.body, 0).text(), "a\tb\nc\u2011d\u00ADe\x0C" "fgh");
}

TEST(ReadDoc, SurrogatePairsGiveOneCharacterAndLoneOnesReplacement)
{
    DocBuilder b = main_only("");
    b.text = u"\U0001F600x\xD800y\r";
    b.ccp_text = static_cast<std::uint32_t>(b.text.size());
    auto doc = read_ok(b);
    EXPECT_EQ(para(doc.body, 0).text(), "\U0001F600x\uFFFDy");
}

TEST(ReadDoc, CharacterModifiersMakeRuns)
{
    DocBuilder b = main_only("plain bold\r");
    b.fonts = {"Times New Roman", "Arial"};
    b.char_runs = {{6, 10, cat({sprm8(0x0835, 1), sprm16(0x4A43, 28), sprm16(0x4A4F, 1), sprm8(0x2A42, 6)})}};
    auto doc = read_ok(b);
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.runs().size(), 2u);
    EXPECT_EQ(p.runs()[0].len, 6u);
    EXPECT_FALSE(p.runs()[0].props->bold.has_value());
    const doc::CharProps& bold = *p.runs()[1].props;
    EXPECT_EQ(bold.bold, true);
    EXPECT_EQ(bold.size, 14.0f);
    EXPECT_EQ(bold.font.str(), "Arial");
    EXPECT_EQ(bold.color, doc::Color::rgb({255, 0, 0}));
    EXPECT_EQ(doc.styles->defaultChr.font.str(), "Times New Roman");
}

TEST(ReadDoc, ParagraphModifiersAndStyles)
{
    DocBuilder b = main_only("Title\rbody\r");
    b.styles = {{"Normal", 1, 0x0FFF, {}, {}}, {"heading 1", 1, 0, sprm8(0x2403, 1), sprm8(0x0835, 1)}};
    b.para_props[5] = {1, sprm16(0xA414, 240)};
    auto doc = read_ok(b);
    const auto& heading = para(doc.body, 0);
    EXPECT_EQ(heading.props().style.str(), "Heading 1");
    EXPECT_EQ(heading.props().spaceAfter, 12.0f);
    EXPECT_FALSE(para(doc.body, 1).props().spaceAfter.has_value());
    ASSERT_EQ(doc.styles->styles.size(), 2u);
    const doc::Style& style = doc.styles->styles[1];
    EXPECT_EQ(style.id, "Heading 1");
    EXPECT_EQ(style.basedOn.str(), "Normal");
    EXPECT_EQ(style.para.align, doc::ParaAlign::Center);
    EXPECT_EQ(style.para.outlineLevel, 0);
    EXPECT_EQ(style.chr.bold, true);
}

TEST(ReadDoc, TextMarkedAsTrackedChangeIsReadAsOne)
{
    DocBuilder b = main_only("keep gone new\r");
    b.char_runs = {{5, 9, sprm8(0x0800, 1)}, {10, 13, sprm8(0x0801, 1)}};
    auto doc = read_ok(b);
    const auto& runs = para(doc.body, 0).runs();
    ASSERT_EQ(runs.size(), 4u);
    ASSERT_TRUE(runs[1].props->del.has_value());
    ASSERT_TRUE(runs[3].props->ins.has_value());
    EXPECT_EQ((*doc.revisions)[*runs[1].props->del].kind, doc::RevisionKind::Delete);
    EXPECT_EQ((*doc.revisions)[*runs[3].props->ins].kind, doc::RevisionKind::Insert);
}

TEST(ReadDoc, AStoryWithoutFinalMarkKeepsItsLastParagraph)
{
    auto doc = read_ok(main_only("a\rtail"));
    EXPECT_EQ(texts(doc.body), (std::vector<std::string>{"a", "tail"}));
}

TEST(ReadDoc, EmptyStoriesGiveOneEmptyParagraph)
{
    auto doc = read_ok(main_only(""));
    EXPECT_EQ(texts(doc.body), (std::vector<std::string>{""}));
}

}
}
