// A layout after an edit takes pages over from the layout before it; whatever it takes over, the
// result must be the layout the edited document gets from scratch.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr std::string_view kFace = "Liberation Serif";

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::Paragraph lines_para(int lines, std::string_view word = "line", bool keep_next = false)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceAfter = 6;
    e.props().widowControl = true;
    if (keep_next)
        e.props().keepNext = true;
    return paragraph;
}

doc::SharedBlock block_of(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::InlineObject page_field()
{
    doc::InlineObject::Field value;
    value.instr = "PAGE";
    value.result = "0";
    return doc::InlineObject{value};
}

// Letter pages with 1" margins; paragraphs of one to six lines, every seventh keeping with the next.
doc::Document plain_document(int paragraphs)
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginTop = 72;
    document.lastSection.marginBottom = 72;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.body.clear();
    for (int i = 0; i < paragraphs; ++i)
        document.body.push_back(block_of(lines_para(i % 6 + 1, "line", i % 7 == 3)));
    return document;
}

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

DocLayout lay_out(const doc::Document& document, LayoutContext& context)
{
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

// Page by page and item by item, positions and line ranges; paragraph layouts by their lines, as
// layouts made in another context are other objects.
void expect_same_geometry(const DocLayout& got, const DocLayout& want)
{
    ASSERT_EQ(got.pages.size(), want.pages.size());
    for (std::size_t p = 0; p < got.pages.size(); ++p) {
        const LayoutPage& a = got.pages[p];
        const LayoutPage& b = want.pages[p];
        EXPECT_EQ(a.number, b.number) << "page " << p;
        EXPECT_EQ(a.first_block, b.first_block) << "page " << p;
        EXPECT_EQ(a.body_rect, b.body_rect) << "page " << p;
        ASSERT_EQ(a.body.size(), b.body.size()) << "page " << p;
        for (std::size_t i = 0; i < a.body.size(); ++i) {
            const auto* ra = a.body[i].get_if<LineRun>();
            const auto* rb = b.body[i].get_if<LineRun>();
            ASSERT_EQ(ra == nullptr, rb == nullptr) << "page " << p << " item " << i;
            if (!ra) {
                EXPECT_EQ(a.body[i].value.index(), b.body[i].value.index()) << "page " << p << " item " << i;
                continue;
            }
            EXPECT_EQ(ra->path, rb->path) << "page " << p << " item " << i;
            EXPECT_EQ(ra->story, rb->story) << "page " << p << " item " << i;
            EXPECT_EQ(ra->first_line, rb->first_line) << "page " << p << " item " << i;
            EXPECT_EQ(ra->end_line, rb->end_line) << "page " << p << " item " << i;
            EXPECT_EQ(ra->origin, rb->origin) << "page " << p << " item " << i;
            EXPECT_EQ(ra->para->lines, rb->para->lines) << "page " << p << " item " << i;
        }
        EXPECT_EQ(a.header.size(), b.header.size()) << "page " << p;
        EXPECT_EQ(a.footer.size(), b.footer.size()) << "page " << p;
    }
}

struct EditCase {
    const char* name;
    std::function<doc::Document()> make;
    std::function<void(doc::Document&)> edit;
};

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
