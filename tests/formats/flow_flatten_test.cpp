#include "formats/flow/flatten.h"

#include "base/env.h"
#include "doc/construct.h"
#include "doc/math.h"
#include "doc/paragraph.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/flow_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using IO = doc::InlineObject;
constexpr std::string_view kObj = doc::kObjectReplacementUtf8;

struct Piece {
    std::string text;
    doc::CharProps props = {};
};

doc::Paragraph make_para(std::vector<Piece> pieces, std::vector<IO> objects = {}, doc::ParaProps props = {})
{
    auto paragraph = doc::new_paragraph();
    auto edit = paragraph.edit();
    for (auto& piece : pieces) {
        edit.text() += piece.text;
        edit.runs().push_back(doc::Run{piece.text.size(), doc::share_run_props(piece.props)});
    }
    edit.objects() = std::move(objects);
    edit.props() = std::move(props);
    return paragraph;
}

IO field(std::string instr, std::string result)
{
    IO::Field f;
    f.instr = std::move(instr);
    f.result = std::move(result);
    return IO{f};
}

IO ruby(std::string base, std::string text)
{
    IO::Ruby r;
    r.base = std::move(base);
    r.ruby = std::move(text);
    return IO{r};
}

IO opaque(std::string text)
{
    IO::Opaque o;
    o.format = "docx";
    o.text = std::move(text);
    return IO{o};
}

doc::SharedBlock block(doc::Paragraph paragraph) { return doc::share_block(std::move(paragraph)); }
doc::SharedBlock text_block(std::string text, doc::ParaProps props = {})
{
    return block(make_para({{std::move(text)}}, {}, std::move(props)));
}

doc::ParaProps styled(std::string_view style)
{
    doc::ParaProps props;
    props.style = base::OptStr(style);
    return props;
}

doc::ParaProps listed(std::uint32_t num, std::uint8_t level)
{
    doc::ParaProps props;
    props.numbering = doc::NumRef{num, level};
    return props;
}

// List 1: numbered level 0, bullet level 1, "none" level 2. List 2 overrides level 0 with a bullet.
void add_lists(doc::Document& document)
{
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 10;
    abstract.levels.resize(9);
    abstract.levels[1].format = doc::NumFormat::Bullet;
    abstract.levels[2].format = doc::NumFormat::None;
    numbering.abstracts.push_back(abstract);
    numbering.nums.push_back(doc::Num{1, 10, {}, {}});
    doc::Level bullet;
    bullet.format = doc::NumFormat::Bullet;
    numbering.nums.push_back(doc::Num{2, 10, {}, {{0, bullet}}});
}

void add_char_styles(doc::Document& document)
{
    auto& sheet = document.styles.make_mut();
    doc::Style base;
    base.id = "BaseBold";
    base.name = "Base Bold";
    base.kind = doc::StyleKind::Character;
    base.chr.bold = true;
    doc::upsert_style(sheet, base);
    doc::Style child;
    child.id = "ChildItalic";
    child.name = "Child Italic";
    child.kind = doc::StyleKind::Character;
    child.basedOn = base::OptStr("BaseBold");
    child.chr.italic = true;
    doc::upsert_style(sheet, child);
    doc::Style bold_para;
    bold_para.id = "BoldPara";
    bold_para.name = "Bold Para";
    bold_para.chr.bold = true;
    bold_para.para.bidi = true;
    bold_para.basedOn = base::OptStr("Normal");
    doc::upsert_style(sheet, bold_para);
    doc::Style code;
    code.id = "MyListing";
    code.name = "HTML Preformatted";
    code.basedOn = base::OptStr("Normal");
    doc::upsert_style(sheet, code);
}

FlowDoc flatten(const doc::Document& document, Revisions revisions = Revisions::Drop)
{
    return export_blocks(document, revisions);
}

doc::Document document_of(doc::BlockList body)
{
    auto document = doc::new_document();
    add_lists(document);
    add_char_styles(document);
    document.revisions.make_mut() = {doc::Revision{doc::RevisionKind::Insert, "Ann", "2024-05-06T07:08:00Z", {}},
                                     doc::Revision{doc::RevisionKind::Delete, "Bob", "2024-05-07T00:00:00Z", {}}};
    document.body = std::move(body);
    return document;
}

const FlowPara& para_at(const FlowDoc& flow, std::size_t i) { return *flow.blocks.at(i).para(); }

TEST(ExportBlocks, ParagraphsAndFormFeeds)
{
    const auto empty = flatten(document_of({text_block("")}));
    ASSERT_EQ(empty.blocks.size(), 1u);
    EXPECT_TRUE(para_at(empty, 0).inlines.empty());

    const auto split = flatten(document_of({text_block("a\fb")}));
    ASSERT_EQ(split.blocks.size(), 2u);
    EXPECT_EQ(para_text(para_at(split, 0)), "a");
    EXPECT_FALSE(para_at(split, 0).page_break_before);
    EXPECT_EQ(para_text(para_at(split, 1)), "b");
    EXPECT_TRUE(para_at(split, 1).page_break_before);

    const auto leading = flatten(document_of({text_block("\fitem", listed(1, 0))}));
    ASSERT_EQ(leading.blocks.size(), 1u);
    EXPECT_EQ(para_at(leading, 0).list, ListKind::Ordered);
    EXPECT_TRUE(para_at(leading, 0).page_break_before);

    const auto list_split = flatten(document_of({text_block("a\fb", listed(1, 0))}));
    ASSERT_EQ(list_split.blocks.size(), 2u);
    EXPECT_EQ(para_at(list_split, 1).list, ListKind::None) << "the part after a page break is no list item";
}

TEST(ExportBlocks, DeletedAndHiddenRuns)
{
    doc::CharProps deleted;
    deleted.del = 1;
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::CharProps inserted;
    inserted.ins = 0;
    const std::string obj(kObj);
    auto document = document_of({block(make_para(
        {{"keep ", inserted}, {"gone" + obj, deleted}, {"hid" + obj, hidden}, {" " + obj}},
        {field("A", "first"), field("B", "second"), field("C", "third")}))});

    const auto dropped = flatten(document, Revisions::Drop);
    EXPECT_EQ(para_text(para_at(dropped, 0)), "keep  third") << "objects in skipped runs are passed over";
    const auto& first = std::get<FlowSpan>(para_at(dropped, 0).inlines[0].value);
    EXPECT_FALSE(first.style.ins.has_value());

    const auto kept = flatten(document, Revisions::Keep);
    const auto& inlines = para_at(kept, 0).inlines;
    ASSERT_EQ(inlines.size(), 3u);
    EXPECT_EQ(std::get<FlowSpan>(inlines[0].value).style.ins,
              (FlowRevision{"Ann", "2024-05-06T07:08:00Z", 0}));
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).text, "gonefirst");
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).style.del, (FlowRevision{"Bob", "2024-05-07T00:00:00Z", 1}));
    EXPECT_EQ(std::get<FlowSpan>(inlines[2].value).text, " third");
}

TEST(ExportBlocks, CharacterFormatting)
{
    doc::CharProps styled_run;
    styled_run.style = base::OptStr("ChildItalic");
    doc::CharProps link;
    link.link = base::OptStr("https://example.com");
    link.underline = doc::UnderlineKind::Single;
    doc::CharProps mono;
    mono.font = base::OptStr("Courier New");
    doc::CharProps font;
    font.font = base::OptStr("Arial");
    font.color = doc::Color::automatic();
    font.highlight = doc::HighlightColor::Teal;
    font.shading = doc::Rgb{1, 1, 1};
    font.doubleStrike = true;
    font.vertAlign = doc::VertAlign::Subscript;
    doc::CharProps shaded;
    shaded.shading = doc::Rgb{1, 2, 3};
    shaded.color = doc::Color::rgb({4, 5, 6});
    shaded.size = 13;
    const auto flow = flatten(document_of({block(make_para(
        {{"s", styled_run}, {"l", link}, {"m", mono}, {"f", font}, {"h", shaded}}, {}, styled("BoldPara")))}));
    const auto& inlines = para_at(flow, 0).inlines;
    ASSERT_EQ(inlines.size(), 5u);
    const auto style = [&](std::size_t i) { return std::get<FlowSpan>(inlines[i].value).style; };
    EXPECT_TRUE(style(0).bold) << "from the character style's parent";
    EXPECT_TRUE(style(0).italic);
    EXPECT_FALSE(style(1).bold) << "the paragraph style's text formatting is not the span's";
    EXPECT_FALSE(style(1).underline) << "links are underlined by the writer";
    EXPECT_EQ(style(1).link, "https://example.com");
    EXPECT_TRUE(style(2).code);
    EXPECT_FALSE(style(2).font.has_value());
    EXPECT_EQ(style(3).font, "Arial");
    EXPECT_FALSE(style(3).color.has_value()) << "automatic colour";
    EXPECT_EQ(style(3).background, (doc::Rgb{0x00, 0x80, 0x80})) << "highlight before shading";
    EXPECT_TRUE(style(3).strike);
    EXPECT_TRUE(style(3).subscript);
    EXPECT_EQ(style(4).background, (doc::Rgb{1, 2, 3}));
    EXPECT_EQ(style(4).color, (doc::Rgb{4, 5, 6}));
    EXPECT_EQ(style(4).size, 13.0f);
    EXPECT_EQ(para_at(flow, 0).rtl, true) << "from the paragraph style";

    const auto code = flatten(document_of({block(make_para({{"m", mono}}, {}, styled("MyListing")))}));
    EXPECT_EQ(para_at(code, 0).kind, ParaKind::Code);
    const auto& span = std::get<FlowSpan>(para_at(code, 0).inlines[0].value);
    EXPECT_FALSE(span.style.code) << "a code paragraph is monospace already";
    EXPECT_FALSE(span.style.font.has_value());
}

TEST(ExportBlocks, InlineObjects)
{
    auto document = document_of({});
    document.media.make_mut().insert_or_assign("image1.jpg", base::make_bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    IO::Image present;
    present.media = "image1.jpg";
    present.w = 40;
    present.h = 30;
    present.alt = "chart";
    IO::Image missing;
    missing.media = "gone.png";
    missing.alt = "[picture]";
    IO::Image hidden = present;
    hidden.placement.hidden = true;
    IO::Graphic graphic;
    graphic.alt = "a chart";
    IO::Graphic blank_graphic;
    blank_graphic.alt = " ";
    IO::Equation equation;
    equation.display = true;
    doc::MRun run;
    run.text = "x";
    doc::MNode::Script script;
    script.kind = doc::ScriptKind::Sup;
    script.base = {doc::MNode{run}};
    run.text = "2";
    script.sup = {doc::MNode{run}};
    equation.math.nodes = {doc::MNode{script}};
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += kObj;
    document.body = {block(make_para({{text}}, {IO{present}, IO{missing}, IO{hidden}, IO{graphic}, IO{blank_graphic},
                                                IO{IO::BookmarkStart{"_GoBack"}}, IO{IO::BookmarkStart{"target"}},
                                                ruby("base", "ruby"), opaque("boxed"),
                                                IO{equation}}))};
    const auto flow = flatten(document);
    const auto& inlines = para_at(flow, 0).inlines;
    ASSERT_EQ(inlines.size(), 6u);
    const auto& image = std::get<FlowImage>(inlines[0].value);
    EXPECT_EQ(image.format, "png") << "the content names the format";
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.data, document.media->find("image1.jpg")->second) << "shared, not copied";
    EXPECT_EQ(std::get<FlowSpan>(inlines[1].value).text, "[picture]");
    EXPECT_EQ(std::get<FlowInline::DrawingText>(inlines[2].value).text, "a chart");
    EXPECT_EQ(std::get<FlowInline::Bookmark>(inlines[3].value).name, "target");
    EXPECT_EQ(std::get<FlowSpan>(inlines[4].value).text, "baseboxed");
    EXPECT_EQ(std::get<FlowInline::Equation>(inlines[5].value).linear, "x^2");
    EXPECT_TRUE(std::get<FlowInline::Equation>(inlines[5].value).display);
}

TEST(ExportBlocks, TextBoxTextJoinsTheParagraph)
{
    auto document = document_of({});
    const auto box = doc::add_part_or_zero(document, doc::PartKind::TextBox,
                                           {text_block("inside"), text_block("box")});
    const auto header = doc::add_part_or_zero(document, doc::PartKind::Header, {text_block("not a box")});
    IO::Shape shape;
    shape.kind = doc::ShapeKind::TextBox;
    shape.story = box;
    IO::Shape hidden = shape;
    hidden.placement.hidden = true;
    IO::Shape wrong_kind = shape;
    wrong_kind.story = header;
    IO::Group group;
    group.children.push_back(doc::GroupChild{0, 0, IO{shape}});
    const std::string obj(kObj);
    document.body = {block(make_para({{"a" + obj + obj + obj + obj + "z"}},
                                     {IO{shape}, IO{hidden}, IO{wrong_kind}, IO{group}}))};
    EXPECT_EQ(para_text(para_at(flatten(document), 0)), "a inside\nbox inside\nboxz");
}

TEST(ClassifyParagraph, KindsAndLists)
{
    auto document = document_of({});
    auto& sheet = document.styles.make_mut();
    doc::Style deep_outline;
    deep_outline.id = "Deep";
    deep_outline.name = "Deep";
    deep_outline.para.outlineLevel = 7;
    doc::upsert_style(sheet, deep_outline);
    doc::ParaProps ruled;
    doc::Borders bottom;
    bottom.bottom = doc::Border{doc::BorderStyle::Single, 1, {}, 0};
    ruled.borders = bottom;
    doc::ParaProps outline0;
    outline0.outlineLevel = 0;
    doc::ParaProps outline4;
    outline4.outlineLevel = 4;
    doc::ParaProps outline8;
    outline8.outlineLevel = 8;
    doc::ParaProps outline9;
    outline9.outlineLevel = 9;

    struct Case {
        std::string_view name;
        doc::Paragraph paragraph;
        ParagraphClass expected;
    };
    Case cases[] = {
        {"normal", make_para({{"x"}}), {}},
        {"heading style", make_para({{"x"}}, {}, styled("Heading2")), {ParaKind::Heading, 2}},
        {"outline 0", make_para({{"x"}}, {}, outline0), {ParaKind::Heading, 1}},
        {"outline 4", make_para({{"x"}}, {}, outline4), {ParaKind::Heading, 5}},
        {"outline 8", make_para({{"x"}}, {}, outline8), {ParaKind::Heading, 6}},
        {"outline 7 from a style", make_para({{"x"}}, {}, styled("Deep")), {ParaKind::Heading, 6}},
        {"outline 9 is body text", make_para({{"x"}}, {}, outline9), {}},
        {"toc heading is body text", make_para({{"x"}}, {}, styled("TOCHeading")), {}},
        {"title", make_para({{"x"}}, {}, styled("Title")), {ParaKind::Title}},
        {"quote", make_para({{"x"}}, {}, styled("Quote")), {ParaKind::Quote}},
        {"intense quote", make_para({{"x"}}, {}, styled("IntenseQuote")), {ParaKind::Quote}},
        {"code by style name", make_para({{"x"}}, {}, styled("MyListing")), {ParaKind::Code}},
        {"code by a missing style id", make_para({{"x"}}, {}, styled("SourceCode")), {ParaKind::Code}},
        {"rule", make_para({{" " + std::string(kObj)}}, {IO{IO::BookmarkStart{"b"}}}, ruled), {ParaKind::Rule}},
        {"text is no rule", make_para({{"x"}}, {}, ruled), {}},
        {"numbered", make_para({{"x"}}, {}, listed(1, 0)), {ParaKind::Normal, 0, ListKind::Ordered, 0}},
        {"bullet level", make_para({{"x"}}, {}, listed(1, 1)), {ParaKind::Normal, 0, ListKind::Bullet, 1}},
        {"format none counts as bullet", make_para({{"x"}}, {}, listed(1, 2)),
         {ParaKind::Normal, 0, ListKind::Bullet, 2}},
        {"override", make_para({{"x"}}, {}, listed(2, 0)), {ParaKind::Normal, 0, ListKind::Bullet, 0}},
        {"missing list", make_para({{"x"}}, {}, listed(9, 0)), {}},
        {"missing level", make_para({{"x"}}, {}, listed(1, 12)), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(classify_paragraph(document, c.paragraph), c.expected);
    }
}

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

TEST(ListMarkerText, CountsPerLevel)
{
    ListMarkerState state;
    const auto label = [&](ListKind kind, std::uint8_t level) { return list_marker_text(state, kind, level); };
    EXPECT_EQ(label(ListKind::Ordered, 0), "1.");
    EXPECT_EQ(label(ListKind::Ordered, 0), "2.");
    EXPECT_EQ(label(ListKind::Ordered, 0), "3.");
    EXPECT_EQ(label(ListKind::Ordered, 1), "a.");
    EXPECT_EQ(label(ListKind::Ordered, 0), "4.");
    EXPECT_EQ(label(ListKind::Ordered, 1), "a.") << "the deeper counter was reset";
    EXPECT_EQ(label(ListKind::Ordered, 3), "1.");
    EXPECT_EQ(label(ListKind::Bullet, 0), "•");
    EXPECT_EQ(label(ListKind::Ordered, 0), "1.") << "a bullet restarted the level";
    EXPECT_EQ(label(ListKind::Bullet, 1), "◦");
    EXPECT_EQ(label(ListKind::Bullet, 2), "▪");
    EXPECT_EQ(label(ListKind::Bullet, 12), "•") << "12 mod 3 chooses, level 8 counts";

    struct Case {
        std::uint32_t counter;
        std::uint8_t level;
        std::string_view text;
    };
    const Case cases[] = {
        {0, 1, "a."},          {25, 1, "z."},         {26, 1, "aa."},
        {51, 1, "zz."},        {52, 1, "aaa."},       {0, 2, "i."},
        {3, 2, "iv."},         {1998, 2, "mcmxcix."}, {0xFFFFFFFF, 0, "4294967295."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        ListMarkerState s;
        s.kinds[c.level] = ListKind::Ordered;
        s.counters[c.level] = c.counter;
        EXPECT_EQ(list_marker_text(s, ListKind::Ordered, c.level), c.text);
    }
    ListMarkerState letters;
    letters.kinds[1] = ListKind::Ordered;
    letters.counters[1] = 999;
    EXPECT_EQ(list_marker_text(letters, ListKind::Ordered, 1), std::string(30, 'z') + ".") << "780 at most";
    ListMarkerState big;
    big.kinds[2] = ListKind::Ordered;
    big.counters[2] = 60000;
    EXPECT_EQ(list_marker_text(big, ListKind::Ordered, 2), std::string(50, 'm') + ".");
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

TEST(ExportBlocks, RoundTripThroughTheBuilderKeepsTheShape)
{
    FlowDoc flow;
    FlowPara heading;
    heading.kind = ParaKind::Heading;
    heading.heading_level = 2;
    push_text_run(heading.inlines, "Head", SpanStyle{});
    FlowPara item;
    item.list = ListKind::Ordered;
    item.list_level = 1;
    push_text_run(item.inlines, "item", SpanStyle{});
    FlowPara quote;
    quote.kind = ParaKind::Quote;
    push_text_run(quote.inlines, "q", SpanStyle{});
    flow.blocks = {FlowBlock(heading), FlowBlock(item), FlowBlock(quote)};
    const auto back = export_blocks(blocks_to_document(flow, doc::SectionProps{}), Revisions::Drop);
    ASSERT_EQ(back.blocks.size(), 3u);
    EXPECT_EQ(para_at(back, 0).kind, ParaKind::Heading);
    EXPECT_EQ(para_at(back, 0).heading_level, 2);
    EXPECT_EQ(para_at(back, 1).list, ListKind::Ordered);
    EXPECT_EQ(para_at(back, 1).list_level, 1);
    EXPECT_EQ(para_at(back, 2).kind, ParaKind::Quote);
    EXPECT_EQ(para_text(para_at(back, 1)), "item");
}

}
}
