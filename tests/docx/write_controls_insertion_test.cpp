#include "write_controls_fixtures.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_controls.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_controls_fixtures;

// Pieces of one paragraph, each with its own insertion mark (none for -1).
doc::SharedBlock marked_paragraph(const std::vector<std::pair<Item, int>>& items)
{
    doc::Paragraph para = doc::new_paragraph();
    for (const auto& [item, ins] : items) {
        doc::CharProps props;
        if (ins >= 0)
            props.ins = static_cast<std::uint32_t>(ins);
        const std::uint64_t at = para.text().size();
        if (const auto* text = std::get_if<std::string>(&item))
            (void)doc::insert_text_in_paragraph(para, at, *text, props).value();
        else
            EXPECT_TRUE(doc::insert_object_in_paragraph(para, at, std::get<IO>(item), props));
    }
    return doc::share_block(std::move(para));
}

// One letter a character, markers included: "i" inserted, "-" not.
std::string insertion_marks(const doc::Paragraph& para)
{
    std::string out;
    std::uint64_t at = 0;
    for (const auto& run : para.runs()) {
        for (std::uint64_t k = at; k < at + run.len; ++k)
            if ((static_cast<unsigned char>(para.text()[k]) & 0xC0) != 0x80)
                out += run.props->ins ? 'i' : '-';
        at += run.len;
    }
    return out;
}

TEST(WriteControls, AControlInsertedWholeIsWrittenInsideOneInsertion)
{
    doc::Document d = doc::new_document();
    d.revisions.make_mut().push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    // Inserted with its placeholder; then one whose markers wrap older text, which the format has no
    // mark for, so it is written as it is and its contents stay old.
    d.body = {marked_paragraph({{"a", -1}, {start(control("new")), 0}, {"Type here.", 0}, {end(), 0}, {"b", -1}}),
              marked_paragraph({{start(control("wrap")), 0}, {"old", -1}, {end(), 0}})};
    std::string xml;
    const DocxParts parts = write_story(d).value();
    for (const auto& part : parts)
        if (part.name == "word/document.xml")
            xml.assign(part.bytes.begin(), part.bytes.end());
    const auto at = xml.find("<w:tag w:val=\"new\"/>");
    ASSERT_NE(at, std::string::npos) << xml;
    const auto opened = xml.rfind("<w:ins ", at);
    ASSERT_NE(opened, std::string::npos) << xml;
    EXPECT_TRUE(xml.compare(xml.find('>', opened) + 1, 7, "<w:sdt>") == 0) << xml;
    const auto closed = xml.find("</w:sdt>", at);
    EXPECT_TRUE(xml.compare(closed, 16, "</w:sdt></w:ins>") == 0) << xml;
    // One wrapper, not one more for the runs inside it.
    EXPECT_EQ(xml.find("<w:ins ", opened + 1), std::string::npos) << xml;

    const doc::Document back = read_docx(write_docx(d).value()).value();
    ASSERT_EQ(back.body.size(), 2U);
    EXPECT_EQ(insertion_marks(*back.body[0]->paragraph()), "-iiiiiiiiiiii-");
    EXPECT_EQ(insertion_marks(*back.body[1]->paragraph()), "-----");
    const auto mark = doc::char_props_at(*back.body[0]->paragraph(), 5).ins;
    ASSERT_TRUE(mark);
    ASSERT_LT(*mark, back.revisions->size());
    EXPECT_EQ((*back.revisions)[*mark].kind, doc::RevisionKind::Insert);
    EXPECT_EQ((*back.revisions)[*mark].author, "A");
}

}  // namespace
}
