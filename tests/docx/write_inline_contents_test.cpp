/*
 * Checks when a table-of-contents field is put into a content control of the contents gallery and
 * when it is left alone. In the model the whole field sits in one paragraph and its entries follow
 * as paragraphs styled TOC1, TOC2 and so on. The writer then has to move the field's start into
 * the first entry and its end into the last. One test compares the complete body and reads it
 * back, the other runs through layouts that must get no wrapper.
 */
#include "write_inline_fixtures.h"

#include "docx/collect.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_inline.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_inline_fixtures;

// Opens the wrapper up to the point where its content begins; the closing tags are spelled out in
// the expected body.
constexpr std::string_view kTocStart =
    "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/></w:docPartObj>"
    "</w:sdtPr><w:sdtContent>";

// The paragraph comes in by value, so the style is set on this function's own copy before it is
// moved into the block.
doc::SharedBlock styled(doc::Paragraph para, std::string_view style)
{
    para.edit().props().style = style;
    return doc::share_block(std::move(para));
}

// The second of the three flags is set, which shows as w:dirty="true" on the written begin mark.
// The result is empty because the entries are paragraphs of their own.
doc::SharedBlock toc_field_paragraph()
{
    return doc::share_block(paragraph_of({IO{IO::Field{"TOC \\h \\z", "", false, true, false, {}}}}));
}

std::size_t count_of(const std::string& haystack, std::string_view needle)
{
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

TEST(WriteTableOfContents, SpreadsTheFieldOverTheEntriesInsideItsWrapper)
{
    doc::Document d = doc::new_document();
    d.body = {toc_field_paragraph(), styled(paragraph_of({"Intro\t1"}), "TOC1"),
              styled(paragraph_of({"Detail\t2"}), "TOC2"), doc::share_block(paragraph_of({"Body"}))};
    const std::string xml = body_xml(d);
    const std::string begin =
        "<w:r><w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
        "TOC \\h \\z </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    // The field's own paragraph stays behind as an empty first paragraph of the wrapper. The start
    // marks come before "Intro" and the end mark after the "2" of the last entry, so "Body" is
    // left outside both the field and the control.
    const std::string expected =
        "<w:body>" + std::string(kTocStart) + "<w:p></w:p><w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr>" + begin +
        "<w:r><w:t xml:space=\"preserve\">Intro</w:t><w:tab/><w:t xml:space=\"preserve\">1</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Detail</w:t><w:tab/>"
        "<w:t xml:space=\"preserve\">2</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "</w:sdtContent></w:sdt><w:p><w:r><w:t xml:space=\"preserve\">Body</w:t></w:r></w:p>";
    EXPECT_EQ(xml, expected);

    // Read back, the field opens in the first entry and closes in the last, around the entries' text.
    const doc::Document back = read_docx(write_docx(d).value()).value();
    // The four blocks are the emptied field paragraph, the two entries and the body text, which
    // puts the entries at 1 and 2.
    ASSERT_EQ(back.body.size(), 4u);
    EXPECT_EQ(doc::visible_text(*back.body[1]->paragraph()), "Intro\t1");
    EXPECT_EQ(doc::visible_text(*back.body[2]->paragraph()), "Detail\t2");
    const auto& first = back.body[1]->paragraph()->objects();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<IO::FieldStart>(first[0].value));
    EXPECT_EQ(std::get<IO::FieldStart>(first[0].value).instr, "TOC \\h \\z");
    const auto& last = back.body[2]->paragraph()->objects();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<IO::FieldEnd>(last[0].value));
}

TEST(WriteTableOfContents, NoWrapperWithoutEntriesOrInsideABlockControl)
{
    // This control opens in front of the field and closes after "Intro", so it spans both blocks
    // of the last case.
    doc::ContentControl outer;
    outer.tag = "outer";
    outer.block = true;
    struct Case {
        const char* what;
        doc::BlockList blocks;
        std::size_t wrappers;
        // Counts every control in the body, so the last case expects 1 for the outer control
        // itself while its wrapper count stays 0.
        std::size_t controls;
    };
    doc::Table table;
    table.rows.emplace_back().cells.emplace_back().blocks.push_back(doc::share_block(paragraph_of({"cell"})));
    // Each layout misses one condition for a wrapper. "TOCHeading" goes on with a letter where
    // TOC1 has its level digit, a table is no entry paragraph, and "TO" ends before the prefix is
    // complete.
    const Case cases[] = {
        {"followed by the contents heading", {toc_field_paragraph(), styled(paragraph_of({"Contents"}), "TOCHeading")}, 0, 0},
        {"followed by a table", {toc_field_paragraph(), doc::share_block(table)}, 0, 0},
        {"an entry style that is too short", {toc_field_paragraph(), styled(paragraph_of({"x"}), "TO")}, 0, 0},
        {"already in a block control",
         {doc::share_block(paragraph_of({IO{IO::ControlStart{outer}}, IO{IO::Field{"TOC", "", false, false, false, {}}}})),
          styled(paragraph_of({"Intro", IO{IO::ControlEnd{}}}), "TOC1")},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d = doc::new_document();
        d.body = c.blocks;
        const std::string xml = body_xml(d);
        EXPECT_EQ(count_of(xml, "w:docPartGallery"), c.wrappers) << xml;
        EXPECT_EQ(count_of(xml, "<w:sdt>"), c.controls) << xml;
        // Without the wrapper the field stays whole where it stands.
        EXPECT_EQ(count_of(xml, "w:fldCharType=\"begin\""), 1u) << xml;
        EXPECT_EQ(count_of(xml, "w:fldCharType=\"end\""), 1u) << xml;
    }
}

}  // namespace
}
