#include "relayout_fixtures.h"

#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using namespace relayout_fixtures;

// Footnotes from every eleventh paragraph, PAGE fields in every thirteenth and in the footer.
doc::Document noted_document(int paragraphs)
{
    doc::Document document = plain_document(paragraphs);
    auto& parts = document.parts.make_mut();
    doc::Part footer;
    footer.kind = doc::PartKind::Footer;
    doc::Paragraph footer_text = lines_para(1, "page");
    EXPECT_TRUE(doc::insert_object_in_paragraph(footer_text, 0, page_field(), text_props()));
    footer.blocks.push_back(block_of(std::move(footer_text)));
    parts.insert_or_assign(1, std::move(footer));
    document.lastSection.footers.primary = 1;
    std::uint32_t next_part = 2;
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 11 != 5 && i % 13 != 7)
            continue;
        doc::Paragraph paragraph = *document.body[static_cast<std::size_t>(i)]->paragraph();
        if (i % 11 == 5) {
            doc::Part note;
            note.kind = doc::PartKind::Footnote;
            note.blocks.push_back(block_of(lines_para(i % 3 + 1, "note")));
            parts.insert_or_assign(next_part, std::move(note));
            doc::InlineObject::NoteRef ref;
            ref.kind = doc::NoteKind::Footnote;
            ref.id = next_part++;
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 4, doc::InlineObject{ref}, text_props()));
        }
        if (i % 13 == 7) {
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, page_field(), text_props()));
        }
        document.body[static_cast<std::size_t>(i)] = block_of(std::move(paragraph));
    }
    return document;
}

// A two-column table of 60 rows between the paragraphs, spanning pages.
doc::Document table_document(int paragraphs)
{
    doc::Document document = plain_document(paragraphs);
    doc::Table table;
    table.grid = {234, 234};
    for (int r = 0; r < 60; ++r) {
        doc::Row row;
        for (int c = 0; c < 2; ++c) {
            doc::Cell cell;
            cell.blocks.push_back(block_of(lines_para((r + c) % 3 + 1, "cell")));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    document.body.insert(document.body.begin() + paragraphs / 2, doc::share_block(doc::Block(std::move(table))));
    return document;
}

void type_into(doc::Document& document, std::size_t index, std::string_view text)
{
    auto* paragraph = doc::make_block_mut(document.body[index]).paragraph();
    ASSERT_TRUE(paragraph);
    ASSERT_TRUE(doc::insert_text_in_paragraph(*paragraph, 0, text, text_props()));
}

// A reference to a note the parts do not hold: it is numbered all the same, and every later note
// with it, while the parts stay the very ones the last layout read.
void add_note_reference(doc::Document& document, std::size_t index)
{
    auto* paragraph = doc::make_block_mut(document.body[index]).paragraph();
    ASSERT_TRUE(paragraph);
    doc::InlineObject::NoteRef ref;
    ref.kind = doc::NoteKind::Footnote;
    ref.id = 999;
    ASSERT_TRUE(doc::insert_object_in_paragraph(*paragraph, 0, doc::InlineObject{ref}, text_props()));
}

struct EditCase {
    const char* name;
    std::function<doc::Document()> make;
    std::function<void(doc::Document&)> edit;
};

// Each keystroke leaves the paragraph's previous layout in the cache; a long run of typing must
// not keep them all.
TEST(Relayout, TypingKeepsOnlySoManyOldLayouts)
{
    doc::Document document = doc::new_document();
    document.body.clear();
    for (int i = 0; i < 3; ++i)
        document.body.push_back(doc::share_block(doc::Block(lines_para(2))));
    LayoutContext context;
    (void)lay_out(document, context);
    std::size_t most = 0;
    // More keystrokes than the floor and the stale allowance together, so the cache must shed some.
    for (int i = 0; i < 1800; ++i) {
        type_into(document, 1, "x");
        (void)lay_out(document, context);
        most = std::max(most, context.paragraph_cache.size() + context.width_cache.size());
    }
    EXPECT_LE(most, 1024 + kMaxStaleLayouts);
    EXPECT_GT(most, kMaxStaleLayouts) << "old layouts stay a while";
    const std::uint64_t misses = context.cache_misses;
    (void)lay_out(document, context);
    EXPECT_EQ(context.cache_misses, misses) << "what the last layout used is kept";
}

// In a long paragraph every old layout is as large as the paragraph: the layouts kept beyond what
// the layout used are bounded by their bytes too, not only by their count. After a paragraph kept
// with its next, the look-ahead layouts of the paragraph typed in pile up the same way.
TEST(Relayout, TypingInALongParagraphKeepsOnlySoManyBytesOfOldLayouts)
{
    std::string text;
    while (text.size() < 20000)
        text += "lorem ipsum dolor sit amet ";
    for (const bool after_kept : {false, true}) {
        SCOPED_TRACE(after_kept ? "after a paragraph kept with its next" : "alone");
        doc::Document document = doc::new_document();
        document.body.clear();
        if (after_kept)
            document.body.push_back(doc::share_block(doc::Block(lines_para(1, "heading", true))));
        const std::size_t typed_in = document.body.size();
        document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, text_props()))));
        LayoutContext context;
        (void)lay_out(document, context);
        std::size_t one = 0;
        for (const auto& [key, para] : context.paragraph_cache)
            one = std::max(one, approximate_bytes(*para));
        ASSERT_GT(one, 20000u * 16) << "a layout holds tables per glyph and per cluster";
        // Enough keystrokes that their layouts together pass the byte bound with room to spare.
        const std::size_t keys = kMaxFreshLayoutBytes / one * 3 / 2 + 4;
        std::size_t most = 0;
        std::size_t most_extra = 0;
        for (std::size_t i = 0; i < keys; ++i) {
            type_into(document, typed_in, "x");
            (void)lay_out(document, context);
            std::size_t held = 0;
            for (const auto& [key, para] : context.paragraph_cache)
                held += approximate_bytes(*para);
            std::size_t extra = 0;
            for (const auto& [key, para] : context.extra_cache)
                extra += approximate_bytes(*para);
            most = std::max(most, held);
            most_extra = std::max(most_extra, extra);
        }
        EXPECT_LE(most, kMaxFreshLayoutBytes + 3 * one);
        EXPECT_GT(most, 8 * one) << "old layouts stay a while";
        EXPECT_LE(most_extra, kMaxFreshLayoutBytes + 2 * one);
        if (after_kept) {
            EXPECT_GT(most_extra, 8 * one) << "look-ahead layouts stay a while";
        }
        const std::uint64_t misses = context.cache_misses;
        (void)lay_out(document, context);
        EXPECT_EQ(context.cache_misses, misses) << "what the last layout used is kept";
    }
}

TEST(Relayout, EditedLayoutEqualsAFreshOne)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    const auto plain = [] { return plain_document(150); };
    const auto noted = [] { return noted_document(150); };
    const auto tabled = [] { return table_document(100); };
    const EditCase cases[] = {
        {"nothing changed", plain, [](doc::Document&) {}},
        {"at the start", plain, [](doc::Document& d) { type_into(d, 0, "x"); }},
        {"in the middle", plain, [](doc::Document& d) { type_into(d, 75, "x"); }},
        {"at the end", plain, [](doc::Document& d) { type_into(d, 149, "x"); }},
        {"a line more", plain, [](doc::Document& d) { d.body[75] = block_of(lines_para(7)); }},
        {"a page more", plain, [](doc::Document& d) { d.body[75] = block_of(lines_para(60)); }},
        {"a page less", plain,
         [](doc::Document& d) {
             d.body.erase(d.body.begin() + 40, d.body.begin() + 60);
         }},
        {"a paragraph inserted", plain,
         [](doc::Document& d) { d.body.insert(d.body.begin() + 75, block_of(lines_para(1))); }},
        {"a paragraph removed", plain, [](doc::Document& d) { d.body.erase(d.body.begin() + 75); }},
        {"before a kept paragraph", plain, [](doc::Document& d) { d.body[80] = block_of(lines_para(3)); }},
        {"notes: in the middle", noted, [](doc::Document& d) { type_into(d, 75, "x"); }},
        {"notes: a line more before a note", noted,
         [](doc::Document& d) { d.body[70] = block_of(lines_para(6)); }},
        {"notes: a page more", noted, [](doc::Document& d) { d.body[30] = block_of(lines_para(60)); }},
        {"notes: the note's paragraph", noted, [](doc::Document& d) { type_into(d, 60, "x"); }},
        {"notes: a reference added", noted, [](doc::Document& d) { add_note_reference(d, 58); }},
        {"notes: a reference removed", noted, [](doc::Document& d) { d.body[71] = block_of(lines_para(3)); }},
        {"table: a cell", tabled,
         [](doc::Document& d) {
             doc::Table& table = *doc::make_block_mut(d.body[50]).table();
             table.rows[30].cells[1].blocks[0] = block_of(lines_para(2, "edited"));
         }},
        {"table: a cell grows", tabled,
         [](doc::Document& d) {
             doc::Table& table = *doc::make_block_mut(d.body[50]).table();
             table.rows[10].cells[0].blocks[0] = block_of(lines_para(9, "edited"));
         }},
        {"table: a paragraph after it", tabled, [](doc::Document& d) { type_into(d, 70, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = c.make();
        LayoutContext context;
        const DocLayout before = lay_out(document, context);
        c.edit(document);
        const DocLayout edited = lay_out(document, context);

        // The same context without the record of the last layout pours every block; its paragraph
        // layouts are the same cached objects, so the pages must be equal item for item.
        context.flow_record.reset();
        const DocLayout poured = lay_out(document, context);
        EXPECT_EQ(edited.pages, poured.pages);
        EXPECT_EQ(edited.index, poured.index);

        LayoutContext fresh;
        expect_same_geometry(edited, lay_out(document, fresh));
    }
}

// Laid out again and again as edits come, each layout building on the one before.
TEST(Relayout, ASeriesOfEditsStaysEqualToFreshLayouts)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    doc::Document document = noted_document(120);
    LayoutContext context;
    (void)lay_out(document, context);
    const std::size_t edits[] = {60, 61, 10, 119, 60, 0, 35, 36};
    for (std::size_t round = 0; round < std::size(edits); ++round) {
        SCOPED_TRACE(round);
        if (round % 3 == 2)
            document.body[edits[round]] = block_of(lines_para(static_cast<int>(round) + 2));
        else
            type_into(document, edits[round], "ab ");
        const auto misses = context.cache_misses;
        const DocLayout edited = lay_out(document, context);
        EXPECT_GE(context.cache_misses, misses + 1);
        LayoutContext fresh;
        expect_same_geometry(edited, lay_out(document, fresh));
    }
}

}
}
