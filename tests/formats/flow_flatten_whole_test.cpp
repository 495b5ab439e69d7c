/*
 * Builds one document in memory, flattens it twice and checks the text dump of each result. The
 * properties, inline objects and table are prepared first, then gathered into the body in a single
 * assignment whose order is the order of the dump. With revisions kept, the dump is compared byte
 * for byte with the golden file; with revisions dropped, two searches check that revised content
 * has left no trace. When CALVERA_UPDATE_GOLDEN is set, the first dump replaces the golden file
 * and nothing is compared.
 */
#include "flow_flatten_fixtures.h"

#include "base/env.h"
#include "doc/construct.h"
#include "formats/flow/flow_dump.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

// One document with every kind of content the flattening knows, compared whole against the dump
// kept beside this test. Run with CALVERA_UPDATE_GOLDEN set to rewrite the file after a deliberate
// change, and read the difference.
TEST(ExportBlocks, EveryKindOfContentAsAWhole)
{
    auto document = document_of({});
    auto& core = document.core.make_mut();
    core.title = "Every kind";
    core.creator = "Calvera";
    core.subject = "Flattening";
    core.keywords = "flow";
    core.description = "All at once";
    core.created = "2024-01-02T03:04:05Z";
    // The key is what ties the bytes to a picture: the image below names "image1.png" as its
    // media, while the missing one names "absent.png", which is not added here.
    document.media.make_mut().insert_or_assign(
        "image1.png", base::make_bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                                        'R', 0, 0, 0, 8, 0, 0, 0, 4, 8, 2, 0, 0, 0, 0, 0, 0, 0}));

    doc::CharProps bold;
    bold.bold = true;
    doc::CharProps link;
    link.link = base::OptStr("#target");
    doc::CharProps symbol;
    symbol.font = base::OptStr("Wingdings");
    doc::CharProps inserted;
    inserted.ins = 0;
    doc::CharProps deleted;
    deleted.del = 1;
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::CharProps highlight;
    highlight.highlight = doc::HighlightColor::Yellow;
    doc::CharProps sup;
    sup.vertAlign = doc::VertAlign::Superscript;
    sup.size = 8;
    doc::CharProps styled_run;
    styled_run.style = base::OptStr("ChildItalic");
    // Starts from the Heading1 style and sets the alignment on top, so the paragraph carries both
    // a named style and a direct property.
    doc::ParaProps centered = styled("Heading1");
    centered.align = doc::ParaAlign::Center;
    doc::ParaProps rtl;
    rtl.bidi = true;
    rtl.spaceBefore = 12;
    rtl.indentLeft = 20;
    doc::ParaProps ruled;
    doc::Borders bottom;
    bottom.bottom = doc::Border{doc::BorderStyle::Single, 1, {}, 0};
    ruled.borders = bottom;
    doc::ParaProps page_break;
    page_break.pageBreakBefore = true;

    IO::Image image;
    image.media = "image1.png";
    image.w = 6;
    image.h = 3;
    image.alt = "dot";
    IO::Equation equation;
    equation.linear = "a/b";
    IO::Graphic graphic;
    graphic.alt = "sales chart";
    IO::Image missing;
    missing.media = "absent.png";
    missing.alt = "[lost picture]";
    // A std::string, so that the placeholders can be joined with + in the body text.
    const std::string obj(kObj);
    IO::Shape text_box;
    text_box.kind = doc::ShapeKind::TextBox;
    // The part must be added before the body is assembled, because the shape is copied into the
    // paragraph together with the story number it holds at that moment.
    text_box.story = doc::add_part_or_zero(document, doc::PartKind::TextBox, {text_block("boxed text")});

    doc::Paragraph marked = make_para({{"mark"}});
    // The revisions sit on the paragraph's mark and not on its text, and the same mark is both
    // inserted and deleted.
    marked.edit().mark().ins = 0;
    marked.edit().mark().del = 1;

    doc::Table table;
    table.grid = {100, 100};
    table.props.style = base::OptStr("TableGrid");
    {
        doc::Row header;
        header.props.header = true;
        header.cells = {cell_of({text_block("H1")}), cell_of({text_block("H2")})};
        doc::Row body;
        doc::Cell wide = cell_of({text_block("wide", listed(1, 0)), text_block("second")});
        // The grid has two columns and this row a single cell, so a span of 2 makes it fill the
        // same width as the two header cells.
        wide.props.span = 2;
        wide.props.shading = doc::Rgb{0xEE, 0xEE, 0xEE};
        body.cells = {wide};
        table.rows = {header, body};
    }

    // The "Objects" paragraph holds ten placeholders, 1 + 2 + 7, for the ten inline objects listed
    // after it, from the image to the text box. Adding or removing an object means changing both,
    // or the text and the list no longer pair up. The list items go down a level and come back
    // before another list starts, so the golden file also records how numbering carries on after a
    // nested item.
    document.body = {
        text_block("Title text", styled("Title")),
        block(make_para({{"Centered "}, {"heading", bold}}, {}, centered)),
        block(make_para({{"Styled ", styled_run}, {"link", link}, {" \xEF\x81\x8A", symbol}, {" new", inserted},
                         {" old", deleted}, {" secret", hidden}, {" marked", highlight}, {"2", sup}})),
        block(make_para({{"Objects " + obj + " " + obj + obj + " " + obj + obj + obj + obj + obj + obj + obj}},
                        {IO{image}, IO{IO::BookmarkStart{"target"}}, IO{IO::BookmarkEnd{"target"}},
                         field("PAGE", "3"), IO{equation}, ruby("kanji", "kana"), IO{graphic}, IO{missing},
                         opaque(" boxed"), IO{text_box}})),
        text_block("one", listed(1, 0)),
        text_block("one a", listed(1, 1)),
        text_block("two", listed(1, 0)),
        text_block("bullet", listed(2, 0)),
        text_block("Quoted", styled("Quote")),
        text_block("code()", styled("MyListing")),
        block(make_para({{""}}, {}, ruled)),
        text_block("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", rtl),
        text_block("before\fafter", page_break),
        doc::share_block(table),
        block(std::move(marked)),
    };

    const std::string dump = dump_flow_doc(flatten(document, Revisions::Keep));
    // Built from the source directory, so the test finds the file, and rewrites it in the
    // checkout, whatever directory it is run from.
    const std::string path = std::string(CALVERA_SOURCE_DIR) + "/tests/formats/golden/flatten_every_kind.txt";
    if (base::env::is_set("CALVERA_UPDATE_GOLDEN")) {
        // The temporary stream is flushed and closed at the end of this statement. Binary mode
        // keeps line ends as the dump has them, to match the binary read below.
        std::ofstream(path, std::ios::binary) << dump;
        // Skipping leaves the test here, so a run that rewrites the file does not reach the checks
        // of dropped revisions either.
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << "; run once with CALVERA_UPDATE_GOLDEN=1";
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(dump, expected);

    // No golden file exists for this mode. The quotes in the first pattern tie it to a span whose
    // whole text is " old", and "ins=" is looked for across the entire dump.
    const std::string dropped = dump_flow_doc(flatten(document, Revisions::Drop));
    EXPECT_EQ(dropped.find("\" old\""), std::string::npos);
    EXPECT_EQ(dropped.find("ins="), std::string::npos);
}

}
}
