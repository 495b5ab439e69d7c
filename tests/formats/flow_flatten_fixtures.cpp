/*
 * Builds the small documents the flatten tests read. Paragraphs are put together from pieces of
 * text with their properties, wrapped as shared blocks and passed to document_of, which adds the
 * lists, styles and revisions that tests refer to by number or id. Changing one of those ids,
 * levels or positions therefore changes what the tests expect.
 */
#include "flow_flatten_fixtures.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"

namespace calvera::formats::flow {
namespace flow_flatten_fixtures {

// Each piece becomes one run whose length is its size in bytes, so the runs cover the text
// exactly. The objects are matched by order to the object characters in the text, so the caller
// must write one such character per object.
doc::Paragraph make_para(std::vector<Piece> pieces, std::vector<IO> objects, doc::ParaProps props)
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

doc::SharedBlock text_block(std::string text, doc::ParaProps props)
{
    return block(make_para({{std::move(text)}}, {}, std::move(props)));
}

doc::ParaProps styled(std::string_view style)
{
    doc::ParaProps props;
    props.style = base::OptStr(style);
    return props;
}

// Neither the list nor the level is checked here, which lets tests point at ones that do not
// exist.
doc::ParaProps listed(std::uint32_t num, std::uint8_t level)
{
    doc::ParaProps props;
    props.numbering = doc::NumRef{num, level};
    return props;
}

void add_lists(doc::Document& document)
{
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 10;
    // Levels 0 to 8 exist. Level 0 keeps the default format, which the flattener reports as
    // ordered.
    abstract.levels.resize(9);
    abstract.levels[1].format = doc::NumFormat::Bullet;
    abstract.levels[2].format = doc::NumFormat::None;
    numbering.abstracts.push_back(abstract);
    // Both lists use definition 10. List 2 replaces level 0 alone, so its deeper levels still come
    // from the definition.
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
    // The child sets only italic; a run in this style is bold only if the parent is followed.
    child.basedOn = base::OptStr("BaseBold");
    child.chr.italic = true;
    doc::upsert_style(sheet, child);
    // Carries both bold and right-to-left direction, so tests can tell text formatting, which is
    // kept off the spans, from a paragraph property, which is passed on.
    doc::Style bold_para;
    bold_para.id = "BoldPara";
    bold_para.name = "Bold Para";
    bold_para.chr.bold = true;
    bold_para.para.bidi = true;
    bold_para.basedOn = base::OptStr("Normal");
    doc::upsert_style(sheet, bold_para);
    // The id and the name differ, so that a paragraph can be recognised as code by the name of its
    // style.
    doc::Style code;
    code.id = "MyListing";
    code.name = "HTML Preformatted";
    code.basedOn = base::OptStr("Normal");
    doc::upsert_style(sheet, code);
}

FlowDoc flatten(const doc::Document& document, Revisions revisions)
{
    return export_blocks(document, revisions);
}

doc::Document document_of(doc::BlockList body)
{
    auto document = doc::new_document();
    add_lists(document);
    add_char_styles(document);
    // Runs refer to revisions by position: ins = 0 is Ann's insertion and del = 1 is Bob's
    // deletion, so the order must stay.
    document.revisions.make_mut() = {doc::Revision{doc::RevisionKind::Insert, "Ann", "2024-05-06T07:08:00Z", {}},
                                     doc::Revision{doc::RevisionKind::Delete, "Bob", "2024-05-07T00:00:00Z", {}}};
    document.body = std::move(body);
    return document;
}

doc::Cell cell_of(doc::BlockList blocks, doc::VMerge vmerge)
{
    doc::Cell cell;
    cell.blocks = std::move(blocks);
    cell.props.vmerge = vmerge;
    return cell;
}

}
}
