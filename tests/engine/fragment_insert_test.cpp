/*
 * Checks how content from another document enters a session. fragment_from_document adds the
 * lists, styles, pictures and revisions of the source to the session's document and returns blocks
 * whose references point to them. insert_fragment then places blocks at the selection and marks
 * them when changes are tracked. The tests of the first step do not insert anything: they compare
 * the returned blocks with the session's tables.
 */
#include "engine/cmd/edit/fragment_insert.h"

#include "caret_fixtures.h"
#include "doc/inline_object.h"
#include "doc/styles/style_sheet.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Gives the target `count` lists, with abstracts numbered one below their nums: for 3, nums 1, 2,
// 3 rest on abstracts 0, 1, 2. Both tables are emptied first so that the next free num depends on
// `count` alone.
doc::Document with_lists(std::uint32_t count)
{
    doc::Document document = document_of({{"target"}});
    auto& numbering = document.numbering.make_mut();
    numbering.abstracts.clear();
    numbering.nums.clear();
    for (std::uint32_t id = 1; id <= count; ++id) {
        numbering.abstracts.push_back(doc::AbstractNum{.id = id - 1});
        numbering.nums.push_back(doc::Num{.id = id, .abstractId = id - 1});
    }
    return document;
}

doc::Document listed_source()
{
    doc::Document source = document_of({{"item"}});
    auto& numbering = source.numbering.make_mut();
    numbering.abstracts = {doc::AbstractNum{.id = 0}};
    numbering.nums = {doc::Num{.id = 1, .abstractId = 0}};
    // Num 1 also exists in the target. Carried over as it is, the pasted item would silently join
    // the target's own first list.
    source.body[0].make_mut().paragraph()->edit().props().numbering = doc::NumRef{1, 0};
    return source;
}

TEST(FragmentInsert, ImportedListsGetListsOfTheirOwn)
{
    auto session = session_at(with_lists(3), body_pos(0, 0));
    // The same source is imported twice into one session. Nums 1 to 3 are taken, so the first
    // import gets 4 and the second 5: a repeated import makes a new list and does not reuse the
    // last one.
    for (std::uint32_t expected : {4U, 5U}) {
        auto fragment = fragment_from_document(session, listed_source());
        ASSERT_EQ(fragment.blocks.size(), 1U);
        EXPECT_EQ(fragment.blocks[0].paragraph()->props().numbering->num, expected);
        const auto& nums = session.document.numbering->nums;
        ASSERT_FALSE(nums.empty());
        EXPECT_EQ(nums.back().id, expected);
        // The new num must rest on the abstract added with it, since the source's abstract 0 is a
        // different definition in this document.
        EXPECT_EQ(nums.back().abstractId, session.document.numbering->abstracts.back().id);
    }
}

TEST(FragmentInsert, KeepsTheDocumentsStylesPicturesFitAndBreaksLoseHeaders)
{
    auto session = session_at(document_of({{"target"}}), body_pos(0, 0));
    doc::Document source = document_of({{"text"}});
    auto heading = *doc::style_by_exact_id(*session.document.styles, "Heading1");
    const auto kept = heading;
    // The source gets a style with the same id as the target's but another name. `heading` and
    // `kept` are copies, so the session's own sheet is not touched here.
    heading.name = "Changed heading";
    doc::upsert_style(source.styles.make_mut(), heading);
    doc::Style own;
    own.id = "PastedOnly";
    own.name = "Pasted Only";
    doc::upsert_style(source.styles.make_mut(), own);

    source.media.make_mut().insert_or_assign(
        "pic.png", std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}));
    doc::InlineObject::Image wide;
    wide.media = "pic.png";
    wide.w = 1000;
    wide.h = 500;
    {
        auto& paragraph = *source.body[0].make_mut().paragraph();
        MUST(doc::insert_object_in_paragraph(paragraph, 0, doc::InlineObject{wide}, {}));
        // The inner scope ends this edit before `source` is moved into the import.
        auto edit = paragraph.edit();
        edit.section() = base::Box<doc::SectionProps>(doc::SectionProps{});
        edit.section()->headers.primary = 7;
        edit.section()->titlePage = true;
    }

    auto fragment = fragment_from_document(session, std::move(source));
    EXPECT_EQ(*doc::style_by_exact_id(*session.document.styles, "Heading1"), kept);
    EXPECT_NE(doc::style_by_exact_id(*session.document.styles, "PastedOnly"), nullptr);
    const auto* paragraph = fragment.blocks[0].paragraph();
    const auto& image = std::get<doc::InlineObject::Image>(paragraph->objects()[0].value);
    // A width of 1000 is brought down to 468, a factor of 0.468, and the height follows: 500
    // becomes 234.
    EXPECT_FLOAT_EQ(image.w, 468);
    EXPECT_FLOAT_EQ(image.h, 234);
    // Looked up by the name the pasted image carries and not by `pic.png`, so the import is free
    // to rename the picture.
    EXPECT_TRUE(session.document.media->contains(image.media));
    ASSERT_NE(paragraph->section(), nullptr);
    // The section itself is kept. Header 7 is a number of the source and could name something
    // else, or nothing, in this document.
    EXPECT_FALSE(paragraph->section()->headers.primary.has_value());
    EXPECT_FALSE(paragraph->section()->titlePage);
}

TEST(FragmentInsert, TrackedPasteMarksTheTextAndTheNewParagraphMarks)
{
    auto session = session_at(document_of({{"tail"}}), body_pos(0, 0));
    session.document.settings.make_mut().trackChanges = true;
    auto fragment = doc::blocks_from_plain_text("one\ntwo\nthree");
    MUST(insert_fragment(session, std::move(fragment)));
    ASSERT_EQ(session.document.body.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* paragraph = session.document.body[i]->paragraph();
        const auto& first_run = *paragraph->runs().front().props;
        EXPECT_TRUE(first_run.ins.has_value());
        // Three lines bring two new paragraph marks in front of `tail`. The third paragraph keeps
        // the mark that `tail` already had, so its first run counts as inserted but its mark does
        // not.
        EXPECT_EQ(paragraph->mark().ins.has_value(), i < 2);
    }
    EXPECT_EQ(session.document.body[2]->paragraph()->text(), "threetail");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 5)));
}

// Pasted property changes keep their records, each renumbered to the pasted copy of its revision:
// those of a table, its rows and cells (a nested table's too), a row's own tracked insertion and
// deletion, paragraph and run formatting and list-number changes. A record naming a revision the
// source does not have goes, as a deletion mark naming nothing would.
TEST(FragmentInsert, PastedChangeRecordsFollowTheirRevisions)
{
    doc::Document target = document_of({{"target"}});
    // Two revisions already present push the pasted ones up by two: 0, 1 and 2 of the source
    // become 2, 3 and 4. The numbers expected below follow from this.
    target.revisions.make_mut() = {doc::Revision{.kind = doc::RevisionKind::Insert, .author = "T"},
                                   doc::Revision{.kind = doc::RevisionKind::Delete, .author = "T"}};
    auto session = session_at(std::move(target), body_pos(0, 0));

    doc::Document source = document_of({{"text"}});
    source.revisions.make_mut() = {doc::Revision{.kind = doc::RevisionKind::Format, .author = "S0"},
                                   doc::Revision{.kind = doc::RevisionKind::Format, .author = "S1"},
                                   doc::Revision{.kind = doc::RevisionKind::Insert, .author = "S2"}};
    doc::Block inner = table_of({"inner"});
    inner.table()->props.fmtChange = doc::PropChange<doc::TableProps>{.rev = 2};
    doc::Block outer = table_of({"a", "b"});
    {
        auto& table = *outer.table();
        table.props.fmtChange = doc::PropChange<doc::TableProps>{.rev = 0};
        auto& row = table.rows[0];
        row.props.fmtChange = doc::PropChange<doc::RowProps>{.rev = 1};
        row.props.ins = 2;
        row.props.del = 7;  // not a revision of the source
        row.cells[0].props.fmtChange = doc::PropChange<doc::CellProps>{.rev = 1};
        row.cells[1].props.fmtChange = doc::PropChange<doc::CellProps>{.rev = 9};
        // Goes in after the cell's own paragraph, which makes the nested table block 1 of the
        // cell.
        row.cells[1].blocks.push_back(doc::SharedBlock(std::move(inner)));
        auto edit = row.cells[0].blocks[0].make_mut().paragraph()->edit();
        edit.props().fmtChange = doc::PropChange<doc::ParaProps>{.rev = 0};
    }
    source.body.push_back(doc::SharedBlock(std::move(outer)));
    {
        auto edit = source.body[0].make_mut().paragraph()->edit();
        edit.props().numChange = doc::NumChange{.rev = 1, .original = "1."};
        auto& run = edit.runs().front().props.make_mut();
        run.fmtChange = doc::PropChange<doc::CharProps>{.rev = 2};
        run.fmtChange->old.bold = true;
    }

    auto fragment = fragment_from_document(session, std::move(source));
    const auto& revisions = *session.document.revisions;
    // Two old revisions and three pasted ones. Each is copied once however many records name it:
    // the row, its first cell and the list number name 1, and all three end at 3.
    ASSERT_EQ(revisions.size(), 5U);
    EXPECT_EQ(revisions[2].author, "S0");
    EXPECT_EQ(revisions[4].author, "S2");

    ASSERT_EQ(fragment.blocks.size(), 2U);
    const auto* paragraph = fragment.blocks[0].paragraph();
    ASSERT_TRUE(paragraph->props().numChange);
    EXPECT_EQ(paragraph->props().numChange->rev, 3U);
    EXPECT_EQ(paragraph->props().numChange->original, "1.");
    const auto& run = *paragraph->runs().front().props;
    ASSERT_TRUE(run.fmtChange);
    EXPECT_EQ(run.fmtChange->rev, 4U);
    EXPECT_EQ(run.fmtChange->old.bold, true);

    const auto& table = *fragment.blocks[1].table();
    ASSERT_TRUE(table.props.fmtChange);
    EXPECT_EQ(table.props.fmtChange->rev, 2U);
    const auto& row = table.rows[0];
    ASSERT_TRUE(row.props.fmtChange);
    EXPECT_EQ(row.props.fmtChange->rev, 3U);
    EXPECT_EQ(row.props.ins, 4U);
    // The source has revisions 0 to 2, so 7 here and 9 in the second cell name nothing. Shifting
    // them by two as well would leave marks that point past the end of the list.
    EXPECT_FALSE(row.props.del);
    ASSERT_TRUE(row.cells[0].props.fmtChange);
    EXPECT_EQ(row.cells[0].props.fmtChange->rev, 3U);
    EXPECT_FALSE(row.cells[1].props.fmtChange);
    const auto* cell_paragraph = row.cells[0].blocks[0]->paragraph();
    ASSERT_TRUE(cell_paragraph->props().fmtChange);
    EXPECT_EQ(cell_paragraph->props().fmtChange->rev, 2U);
    const auto& nested = *row.cells[1].blocks[1]->table();
    ASSERT_TRUE(nested.props.fmtChange);
    EXPECT_EQ(nested.props.fmtChange->rev, 4U);
}

}
}
