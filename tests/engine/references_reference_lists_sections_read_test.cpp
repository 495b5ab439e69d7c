/*
 * Pins the section lookup, the body splices and the header page numbers that the reference lists
 * rest on. The first two tests take a plainer operation as the measure: the lookup of one block,
 * and removal or insertion of single blocks on a copy of the same document. Comparing whole
 * section records and whole documents makes a difference outside the visible text fail too. The
 * last test goes through a session, because the number a header field shows depends on the caret's
 * page and on the layout.
 */
#include "engine/cmd/references/references.h"

#include "references_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace references_fixtures;

// F9 asks the section of many blocks from one reading of the body: it must answer as the
// one-block lookup does, at section ends, in the last section and past the body's end.
TEST(ReferenceLists, SectionsReadOnceAnswerAsTheLookupOfOneBlock)
{
    using F = doc::NumFormat;
    // Five one-letter paragraphs, blocks 0 to 4. Section properties on a paragraph close a section
    // there, so blocks 0 and 1 form the first, 2 and 3 the second, and block 4 falls to the
    // document's last section.
    doc::Document document = doc::document_from_plain_text("a\nb\nc\nd\ne");
    for (const auto& [block, format] : {std::pair{1U, F::UpperRoman}, std::pair{3U, F::LowerLetter}}) {
        auto edit = doc::make_block_mut(document.body[block]).paragraph()->edit();
        edit.section() = doc::SectionProps{};
        edit.section()->pageNumFormat = format;
    }
    document.lastSection.pageNumFormat = F::LowerRoman;
    // Past the end: the first section.
    const F expected[] = {F::UpperRoman, F::UpperRoman, F::LowerLetter, F::LowerLetter, F::LowerRoman, F::UpperRoman, F::UpperRoman};
    // Built after the edits above, since it answers from its own reading of the body.
    const BodySections sections(document);
    // Seven answers for five blocks: indexes 5 and 6 lie past the end.
    for (std::size_t block = 0; block < std::size(expected); ++block) {
        SCOPED_TRACE(block);
        // The table pins the one-block lookup by its number format; the next line then ties the
        // shared reading to that lookup by the full properties.
        EXPECT_EQ(section_holding_block(document, block).pageNumFormat, expected[block]);
        EXPECT_EQ(sections.holding(block), section_holding_block(document, block));
    }
    // With no blocks there is no first section to fall back on, so both lookups give the last
    // section, for index 0 as well as for 2.
    document.body.clear();
    const BodySections none(document);
    for (const std::size_t block : {0U, 2U}) {
        EXPECT_EQ(section_holding_block(document, block), document.lastSection);
        EXPECT_EQ(none.holding(block), document.lastSection);
    }
}

// The lists are replaced in one splice; the result must be the blocks removed and inserted one at a
// time, also where removal reaches the body's end and leaves a closing empty paragraph behind a table.
TEST(ReferenceLists, BodySplicesEqualOneBlockAtATime)
{
    // The smallest full table: one grid column and one row whose only cell holds a paragraph.
    const auto table_block = [] {
        doc::Table table;
        table.grid.assign(1, 36.0f);
        doc::Row row;
        doc::Cell cell;
        cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("cell", {}))));
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
        return doc::Block(std::move(table));
    };
    struct Case {
        std::string_view name;
        std::string_view kinds;  // p a paragraph, t a table
        std::size_t from;
        std::size_t count;
    };
    // No expected text stands here, because the one-at-a-time result decides. For "pptpp" from 3,
    // count 2, the two paragraphs behind the table go, which leaves the table last. For "ppp" from
    // 2, count 4, more blocks are asked for than exist.
    const Case cases[] = {
        {"in the middle", "ppppp", 1, 2},
        {"nothing", "ppp", 1, 0},
        {"up to the end", "ppppp", 2, 3},
        {"up to the end behind a table", "pptpp", 3, 2},
        {"everything", "ppp", 0, 3},
        {"a body that ends in a table", "pppt", 0, 1},
        {"past the end", "ppp", 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        doc::Document document = doc::new_document();
        document.body.clear();
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            document.body.push_back(doc::share_block(c.kinds[i] == 't' ? table_block()
                                                                       : doc::Block(doc::paragraph_from_text(std::to_string(i), {}))));
        }
        doc::Document one_by_one = document;
        bool failed = false;
        // The index stays at the start because each removal moves the later blocks down: from 1,
        // count 2 takes the old blocks 1 and 2. The loop stops at the first refusal, keeping what
        // was removed until then.
        for (std::size_t k = 0; k < c.count && !failed; ++k)
            failed = !doc::remove_block_at(one_by_one, doc::StoryRef::body(), {static_cast<std::uint32_t>(c.from)});
        doc::Document spliced = document;
        // The splice must fail exactly when the loop did, and the body must match in that case
        // too.
        EXPECT_EQ(!remove_body_blocks(spliced, c.from, c.count), failed);
        EXPECT_EQ(spliced, one_by_one);

        // Insertion starts again from the full document; the removals above worked on copies.
        const std::size_t at = std::min(c.from, document.body.size());
        doc::Document inserted_one_by_one = document;
        std::vector<doc::Block> lines;
        // The second line goes in at one index higher, so the two keep their order instead of
        // ending up reversed.
        for (std::uint32_t k = 0; k < 2; ++k) {
            const doc::Block line(doc::paragraph_from_text("line " + std::to_string(k), {}));
            ASSERT_TRUE(doc::insert_block_at(inserted_one_by_one, doc::StoryRef::body(), {static_cast<std::uint32_t>(at) + k}, line));
            lines.push_back(line);
        }
        ASSERT_TRUE(insert_body_blocks(document, at, std::move(lines)));
        EXPECT_EQ(document, inserted_one_by_one);
    }
    // A body of one block ends at index 1, so inserting at 2 is refused and must leave the block
    // count alone.
    doc::Document document = doc::document_from_plain_text("a");
    std::vector<doc::Block> lines;
    lines.emplace_back(doc::paragraph_from_text("x", {}));
    EXPECT_FALSE(insert_body_blocks(document, 2, std::move(lines)));
    EXPECT_EQ(document.body.size(), 1U);
}

// One header over two sections, the first numbered A, B, ..., the second from 5 in lower-case roman
// numerals: its PAGE field shows the numbering of the page the caret sees it on.
TEST(ReferenceLists, HeaderPagesShowTheirSectionsNumbering)
{
    struct Case {
        std::string name;
        bool laid_out;
        std::size_t page;
        std::string shown;
    };
    const Case cases[] = {
        {"on the first page", true, 0, "A"},
        {"on the second section's page", true, 1, "v"},
        {"not laid out: the first page", false, 0, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = doc::document_from_plain_text("first\nsecond");
        // The field goes in front of the letter, so the header reads as the page number followed
        // by "p".
        doc::Paragraph header = doc::paragraph_from_text("p", {});
        const doc::InlineObject page(doc::InlineObject::Field{"PAGE", "1"});
        ASSERT_TRUE(doc::insert_object_in_paragraph(header, 0, page, {}));
        doc::BlockList blocks;
        blocks.push_back(doc::share_block(doc::Block(std::move(header))));
        const std::uint32_t id = doc::add_part(document, doc::PartKind::Header, std::move(blocks)).value();
        {
            auto edit = doc::make_block_mut(document.body[0]).paragraph()->edit();
            // Copied before the last section gets its start number below; a later copy would make
            // the first section count from 5 as well.
            doc::SectionProps first = document.lastSection;
            first.headers.primary = id;
            first.pageNumFormat = doc::NumFormat::UpperLetter;
            edit.section() = first;
        }
        document.lastSection.headers.primary = id;
        document.lastSection.start = doc::SectionStart::NextPage;
        document.lastSection.pageNumStart = 5;
        document.lastSection.pageNumSet = true;
        document.lastSection.pageNumFormat = doc::NumFormat::LowerRoman;
        auto session = session_new(document);
        // Declared outside the branch because the session keeps a bare pointer to it, which must
        // still be valid when the command runs.
        std::optional<LayoutCaretGeometry> geometry;
        if (c.laid_out) {
            const auto layout = session_layout(session);
            ASSERT_EQ(layout->pages.size(), 2U);
            geometry.emplace(layout);
            session.caret.geometry = &*geometry;
        }
        const doc::StoryRef story = doc::StoryRef::part(id);
        // Offsets count bytes and an inline object takes three of them, so 0 to 3 covers the field
        // and leaves out the "p".
        session.selection = Selection{doc::Pos{story, {0}, 0}, doc::Pos{story, {0}, 3}};
        session.caret.page_hint = c.page;
        // Unlinking turns the field into plain text, which makes the number it showed readable.
        // The stored result "1" must not come through: page index 1 is the first page of the
        // second section and gives 5, written "v".
        run(session, "fields.unlink");
        EXPECT_EQ(doc::story_plain_text(session.document, story, doc::PlainTextMode::Visible), c.shown + "p");
    }
}

}
}
