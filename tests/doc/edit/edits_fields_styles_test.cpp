/*
 * Checks edits that sweep through a whole document, body, cells and parts alike: renaming or
 * removing style references, rewriting selected objects, and collecting note ids. Blocks are
 * shared between copies of a document, so a copy taken beforehand shows both that the old content
 * survives and that untouched blocks were not duplicated.
 */
#include "edits_fields_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_fields_fixtures;

TEST(Styles, RenameCountsUsesAndRemoves)
{
    Paragraph styled = with_style(marked("ab"), "Quote");
    {
        ParagraphEdit edit = styled.edit();
        // The paragraph, its mark and its first run each hold a reference. With the header
        // paragraph that makes the 4 uses counted below.
        edit.mark().style = OptStr("Quote");
        edit.runs()[0].props.make_mut().style = OptStr("Quote");
    }
    Document doc = doc_of({std::move(styled), marked("plain")});
    doc.parts.make_mut()[3] = Part{PartKind::Header, {share_block(Block(with_style(marked("h"), "Quote")))}, {}};
    const Document before = doc;
    // A style nobody uses gives 0 and leaves the block shared with the copy, so a call without
    // matches does not detach it.
    EXPECT_EQ(rename_style_references(doc, "Missing", std::nullopt), 0u);
    EXPECT_TRUE(doc.body[0].shares_with(before.body[0]));

    // Passing no new name clears the references rather than renaming them.
    EXPECT_EQ(rename_style_references(doc, "Quote", std::nullopt), 4u);
    EXPECT_FALSE(para(doc, StoryRef::body(), {0}).props().style.has_value());
    EXPECT_FALSE(para(doc, StoryRef::part(3), {0}).props().style.has_value());
    EXPECT_TRUE(doc.body[1].shares_with(before.body[1]));
    EXPECT_EQ(para(before, StoryRef::body(), {0}).props().style, OptStr("Quote"));
}

TEST(Objects, EditEverywhereTouchesOnlyAcceptedObjects)
{
    Document doc = doc_of({marked("(a)"), marked("plain"), Block(two_cells(marked("x"), marked("(y)")))});
    const Document before = doc;
    const std::uint64_t plain_stamp = para(doc, StoryRef::body(), {1}).stamp();
    // The first callback sees a read-only object and returns a value to accept it or nothing to
    // skip it. The second receives the accepted object with that value, so its std::get relies on
    // the first having checked the kind.
    edit_objects_everywhere_with(
        doc,
        [](const InlineObject& object) -> std::optional<std::string> {
            if (object.kind() == InlineObjectKind::FieldStart)
                return std::string("PAGE");
            return std::nullopt;
        },
        [](InlineObject& object, std::string instr) {
            std::get<InlineObject::FieldStart>(object.value).instr = std::move(instr);
        });
    EXPECT_EQ(story_fields(doc, StoryRef::body())[0].instr, "PAGE");
    EXPECT_EQ(story_fields(doc, StoryRef::body())[1].instr, "PAGE");
    EXPECT_EQ(para(doc, StoryRef::body(), {1}).stamp(), plain_stamp);
    EXPECT_TRUE(doc.body[1].shares_with(before.body[1]));
    EXPECT_EQ(story_fields(before, StoryRef::body())[0].instr, "A");
}

TEST(Objects, NoteRefIdsCollectsReferences)
{
    const Paragraph paragraph = marked("fx(e)");
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < 5; ++i)
        note_ref_ids(ids, paragraph, i);
    // The calls append to one vector, so ids build up in text order. The letter and the field
    // markers add nothing.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2}));
}

}
}
