/*
 * Changes documents directly, without commands or undo steps, to set up the styles tests.
 */
#include "styles_fixtures.h"

namespace calvera::engine {
namespace styles_fixtures {

void edit_paragraph(doc::Document& d, std::uint32_t block, const std::function<void(doc::ParagraphEdit&)>& edit)
{
    // The block must be a paragraph, as the pointer is used unchecked.
    auto change = doc::make_block_mut(d.body[block]).paragraph()->edit();
    edit(change);
}

void direct_font(doc::Document& d, std::uint32_t block)
{
    doc::CharProps props;
    props.font = "Amiri";
    props.color = doc::Color::rgb({200, 0, 0});
    props.bold = true;
    auto* paragraph = doc::make_block_mut(d.body[block]).paragraph();
    // Replaces each run's properties outright instead of merging them. The paragraph mark lies
    // outside this text range, so it is set separately below.
    ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, paragraph->text().size(),
                                      [&props](doc::CharProps& p) { doc::CharProps copy = props; p = copy; }));
    edit_paragraph(d, block, [&props](doc::ParagraphEdit& e) { e.set_mark(props); });
}

void add_custom_pair(doc::Document& d)
{
    auto& sheet = d.styles.make_mut();
    doc::Style para_style;
    para_style.id = "Note";
    para_style.name = "Note";
    para_style.basedOn = "Quote";
    // The two styles name each other by id, and both links are needed for a pair.
    para_style.linked = "NoteChar";
    doc::Style char_style;
    char_style.id = "NoteChar";
    char_style.name = "Note Char";
    char_style.kind = doc::StyleKind::Character;
    char_style.linked = "Note";
    doc::upsert_style(sheet, para_style);
    doc::upsert_style(sheet, char_style);
}

}
}
