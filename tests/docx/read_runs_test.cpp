#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::docx::test {
namespace {

// The paragraph with an element of an unknown namespace, which the readers pass over, holding a child
// in every properties element: an element whose children have children of their own is never
// cached, so this spelling is read the long way, element by element.
std::string read_uncached(std::string_view paragraph)
{
    constexpr std::string_view kPassedOver = "<x9:ext><x9:inner/></x9:ext>";
    std::string out(paragraph);
    for (std::string_view empty : {"<w:rPr/>", "<w:pPr/>"})
        for (std::size_t at = out.find(empty); at != std::string::npos; at = out.find(empty, at))
            out.replace(at, empty.size(), std::string(empty.substr(0, 6)) + ">" + std::string(kPassedOver) + "</" +
                                              std::string(empty.substr(1, 5)) + ">");
    for (std::string_view end : {"</w:rPr>", "</w:pPr>"})
        for (std::size_t at = out.find(end); at != std::string::npos; at = out.find(end, at + kPassedOver.size() + end.size()))
            out.insert(at, kPassedOver);
    return out;
}

// The reader keeps the properties elements it met lately by their text and hands their reading, and
// the record made from it, to every later element of the same text. Each paragraph must still come
// out as the long way reads it: whatever a run or paragraph has beyond its element's text (the
// hyperlink or change around a run, a revision named in a property change, a section) is read for
// each of them, not taken over from the first one.
TEST(RepeatedFormatting, ReadsEachParagraphAsTheLongWayReadsIt)
{
    struct Case {
        std::string_view name;
        std::string paragraph;
    };
    const Case cases[] = {
        {"runs of three formattings, two of them alike",
         "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>a</w:t></w:r>"
         "<w:r><w:rPr><w:i/><w:sz w:val=\"24\"/></w:rPr><w:t>b</w:t></w:r>"
         "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>c</w:t><w:tab/><w:t>d</w:t></w:r></w:p>"},
        {"texts of two spellings of one formatting join into one run",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:b w:val=\"1\"/></w:rPr><w:t>b</w:t></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>c</w:t></w:r></w:p>"},
        {"a formatted run inside a hyperlink and the same formatting outside it",
         "<w:p><w:hyperlink w:anchor=\"here\"><w:r><w:rPr><w:b/></w:rPr><w:t>in</w:t></w:r></w:hyperlink>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>out</w:t></w:r></w:p>"},
        {"formatted runs inside an insertion and a deletion",
         "<w:p><w:ins w:id=\"1\" w:author=\"Ann\"><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:ins>"
         "<w:del w:id=\"2\" w:author=\"Bob\"><w:r><w:rPr><w:i/></w:rPr><w:delText>old</w:delText></w:r></w:del>"
         "<w:r><w:rPr><w:i/></w:rPr><w:t>kept</w:t></w:r></w:p>"},
        {"a property change with nothing inside it",
         "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"3\" w:author=\"Cy\"/></w:rPr><w:t>a</w:t></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r></w:p>"},
        {"a property change with the old properties",
         "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"4\" w:author=\"Cy\"><w:rPr><w:i/></w:rPr></w:rPrChange>"
         "</w:rPr><w:t>a</w:t></w:r></w:p>"},
        {"a field whose result is formatted",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:instrText> PAGE </w:instrText></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>3</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"},
        {"paragraph properties of childless elements only",
         "<w:p><w:pPr><w:jc w:val=\"center\"/><w:spacing w:after=\"120\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"},
        {"a paragraph property change with nothing inside it",
         "<w:p><w:pPr><w:jc w:val=\"center\"/><w:pPrChange w:id=\"5\" w:author=\"Di\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"},
        {"a section break of no properties",
         "<w:p><w:pPr><w:jc w:val=\"right\"/><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"},
        {"empty mark properties beside others",
         "<w:p><w:pPr><w:jc w:val=\"right\"/><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"},
        {"a mark inserted and formatted",
         "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:ins w:id=\"6\" w:author=\"Ed\"/><w:b/></w:rPr></w:pPr>"
         "<w:r><w:t>a</w:t></w:r></w:p>"},
        {"a name too long to be kept and a value too long for the cache",
         "<w:p><w:r><w:rPr><w:b/><x9:a" + std::string(300, 'n') + "/><w:rFonts w:ascii=\"" + std::string(300, 'F') +
             "\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r></w:p>"},
    };
    // Another formatting between the repeats, so that the repeats are not only ever the latest.
    const std::string other = "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr>"
                              "<w:t>x</w:t></w:r></w:p>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document alone = read_body(read_uncached(c.paragraph));
        ASSERT_FALSE(alone.body.empty());
        const std::string body = c.paragraph + other + c.paragraph + c.paragraph;
        const doc::Document repeated = read_body(body);
        ASSERT_EQ(repeated.body.size(), 4 * alone.body.size());
        const doc::Paragraph& expected = paragraph_at(alone.body, 0);
        for (std::size_t i : {std::size_t{0}, 2 * alone.body.size(), 3 * alone.body.size()}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(paragraph_at(repeated.body, i), expected);
        }
        EXPECT_EQ(*repeated.revisions, *alone.revisions);
    }
}

// A document formats thousands of paragraphs alike; they hold one record of their properties
// between them, as runs do, until one of them changes.
TEST(RepeatedFormatting, ParagraphsFormattedAlikeShareTheirRecords)
{
    const std::string_view centred = "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p>";
    auto document = read_body(std::string(centred) + std::string(centred));
    ASSERT_EQ(document.body.size(), 2u);
    const doc::Paragraph& first = paragraph_at(document.body, 0);
    const doc::Paragraph& second = paragraph_at(document.body, 1);
    EXPECT_EQ(&first.props(), &second.props());
    EXPECT_EQ(&first.mark(), &second.mark());
    ASSERT_EQ(first.runs().size(), 1u);
    ASSERT_EQ(second.runs().size(), 1u);
    EXPECT_TRUE(first.runs()[0].props.shares_with(second.runs()[0].props));

    doc::Paragraph& changed = *doc::make_block_mut(document.body[1]).paragraph();
    changed.edit().props().align = doc::ParaAlign::Right;
    EXPECT_EQ(paragraph_at(document.body, 1).props().align, doc::ParaAlign::Right);
    EXPECT_EQ(paragraph_at(document.body, 0).props().align, doc::ParaAlign::Center);
}

}
}
