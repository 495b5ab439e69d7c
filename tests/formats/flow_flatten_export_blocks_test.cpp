#include "flow_flatten_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

doc::Cell cell_of(doc::BlockList blocks, doc::VMerge vmerge = doc::VMerge::None)
{
    doc::Cell cell;
    cell.blocks = std::move(blocks);
    cell.props.vmerge = vmerge;
    return cell;
}

TEST(ExportBlocks, Tables)
{
    doc::Table merged;
    merged.grid = {50, 60};
    for (auto vmerge : {doc::VMerge::Restart, doc::VMerge::Continue, doc::VMerge::Continue}) {
        doc::Row row;
        row.cells = {cell_of({text_block("a")}, vmerge), cell_of({text_block("b")})};
        merged.rows.push_back(row);
    }
    merged.props.look.headerRow = true;
    const auto flow = flatten(document_of({doc::share_block(merged)}));
    const auto& table = *flow.blocks.at(0).table();
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].cells[0].row_span, 3u);
    EXPECT_TRUE(table.rows[1].cells[0].merged);
    EXPECT_TRUE(table.rows[2].cells[0].merged);
    EXPECT_EQ(table.rows[1].cells[1].row_span, 1u);
    EXPECT_TRUE(table.rows[0].cells[0].header) << "first row of a table whose look has a header row";
    EXPECT_FALSE(table.rows[1].cells[0].header);
    EXPECT_TRUE(table.borderless) << "no style and no visible border";
    EXPECT_EQ(table.widths, (std::vector<float>{50, 60}));

    doc::Table grid = merged;
    grid.props.style = base::OptStr("TableGrid");
    EXPECT_FALSE(flatten(document_of({doc::share_block(grid)})).blocks.at(0).table()->borderless);
    doc::Table bordered = merged;
    doc::Borders cell_borders;
    cell_borders.left = doc::Border{doc::BorderStyle::Single, 0.5f, {}, 0};
    bordered.rows[2].cells[1].props.borders = cell_borders;
    EXPECT_FALSE(flatten(document_of({doc::share_block(bordered)})).blocks.at(0).table()->borderless);
    doc::Table invisible = merged;
    doc::Borders none;
    none.top = doc::Border{doc::BorderStyle::None, 2, {}, 0};
    none.left = doc::Border{doc::BorderStyle::Single, 0, {}, 0};
    invisible.props.borders = none;
    EXPECT_TRUE(flatten(document_of({doc::share_block(invisible)})).blocks.at(0).table()->borderless);

    doc::SharedBlock nested = text_block("deep");
    for (std::size_t i = 0; i < kMaxTableDepth + 1; ++i) {
        doc::Table t;
        doc::Row row;
        row.cells = {cell_of({nested})};
        t.rows = {row};
        nested = doc::share_block(t);
    }
    const auto deep = flatten(document_of({nested}));
    std::size_t tables = 0;
    const std::vector<FlowBlock>* blocks = &deep.blocks;
    while (const auto* t = blocks->at(0).table()) {
        ++tables;
        blocks = &t->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(tables, kMaxTableDepth);
    EXPECT_EQ(para_text(*blocks->at(0).para()), "deep");
}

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
    const std::string obj(kObj);
    IO::Shape text_box;
    text_box.kind = doc::ShapeKind::TextBox;
    text_box.story = doc::add_part_or_zero(document, doc::PartKind::TextBox, {text_block("boxed text")});

    doc::Paragraph marked = make_para({{"mark"}});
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
        wide.props.span = 2;
        wide.props.shading = doc::Rgb{0xEE, 0xEE, 0xEE};
        body.cells = {wide};
        table.rows = {header, body};
    }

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
    const std::string path = std::string(CALVERA_SOURCE_DIR) + "/tests/formats/golden/flatten_every_kind.txt";
    if (base::env::is_set("CALVERA_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        GTEST_SKIP() << "rewrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path << "; run once with CALVERA_UPDATE_GOLDEN=1";
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(dump, expected);

    const std::string dropped = dump_flow_doc(flatten(document, Revisions::Drop));
    EXPECT_EQ(dropped.find("\" old\""), std::string::npos);
    EXPECT_EQ(dropped.find("ins="), std::string::npos);
}

}
}
