// Headers and footers made by the commands, saved as DOCX, opened and saved again by LibreOffice:
// each section keeps its own header text, and the page-number footer keeps its two fields.

#include "soffice_peer.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// An empty id and an id with no part both come back as "(none)", so a lost header shows up as a
// readable mismatch. The id is tested first because the second test dereferences it.
std::string part_text(const doc::Document& document, std::optional<std::uint32_t> id)
{
    if (!id || !document.parts->contains(*id))
        return "(none)";
    return doc::story_plain_text(document, doc::StoryRef::part(*id), doc::PlainTextMode::Visible);
}

// Gathers the instructions of a part's top-level paragraphs in document order. A field can be held
// as one Field object or begin with a FieldStart, and both carry the instruction, so the caller
// need not know which form the reopened file uses. A missing part gives an empty list.
std::vector<std::string> field_instructions(const doc::Document& document, std::optional<std::uint32_t> id)
{
    std::vector<std::string> out;
    if (!id || !document.parts->contains(*id))
        return out;
    for (const auto& block : document.parts->find(*id)->second.blocks) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        for (const auto& object : paragraph->objects()) {
            if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value))
                out.push_back(field->instr);
            if (const auto* start = std::get_if<doc::InlineObject::FieldStart>(&object.value))
                out.push_back(start->instr);
        }
    }
    return out;
}

// Looks for the word inside each instruction instead of comparing whole strings, so spaces or
// switches around the field name do not matter.
bool names(const std::vector<std::string>& instructions, std::string_view word)
{
    for (const std::string& instr : instructions)
        if (instr.find(word) != std::string::npos)
            return true;
    return false;
}

TEST(HeaderFooterPeer, LibreOfficeKeepsEachSectionsHeaderAndThePageNumbers)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    testing::PeerFolder folder("header_footer");
    Session session = session_new(doc::document_from_plain_text("first section\nsecond section"));
    // Section properties on the first paragraph end a section there. The second paragraph falls
    // under the document's last section, which makes the two sections counted below.
    doc::make_block_mut(session.document.body[0]).paragraph()->edit().section() = doc::SectionProps{};

    session.selection = selection_caret(doc::body_pos(0, 0));
    ASSERT_TRUE(execute(session, "insert.header", json::Value::object({{"text", "Chapter one"}})));
    ASSERT_TRUE(execute(session, "insert.pageNumber", json::Value::object({{"format", "x of y"}})));
    // insert.header leaves the caret inside the header it fills, so the caret must go back to the
    // body, now in the second paragraph, for the next header to land in the second section.
    session.selection = selection_caret(doc::body_pos(1, 0));
    ASSERT_TRUE(execute(session, "insert.header", json::Value::object({{"text", "الفصل الثاني"}})));

    ASSERT_TRUE(docx::save_docx(session.document, (folder.path() / "hf.docx").string()).has_value());
    ASSERT_TRUE(folder.convert("hf.docx", "docx:MS Word 2007 XML", "docx")) << "LibreOffice wrote nothing";
    // Opens the copy LibreOffice wrote to the out folder, not the file saved above, which has the
    // same name.
    auto opened = open_document_path((folder.path() / "out" / "hf.docx").string());
    ASSERT_TRUE(opened) << opened.error().message();
    const auto sections = doc::section_list(opened->document);
    ASSERT_EQ(sections.size(), 2U);
    EXPECT_EQ(part_text(opened->document, sections[0].props.headers.primary), "Chapter one");
    EXPECT_EQ(part_text(opened->document, sections[1].props.headers.primary), "الفصل الثاني");
    const auto footer = field_instructions(opened->document, sections[0].props.footers.primary);
    EXPECT_TRUE(names(footer, "PAGE")) << "the page field";
    EXPECT_TRUE(names(footer, "NUMPAGES")) << "the page count field";
}

}
}
