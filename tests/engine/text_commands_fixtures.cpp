/*
 * Builds the list and table set-ups that the text command cases apply to a document before their
 * command runs. The helpers rely on fixed values in each other: numbering a paragraph with list 1
 * needs that list added too, and cell positions expect the table at block 1.
 */
#include "text_commands_fixtures.h"

namespace calvera::engine {
namespace text_commands_fixtures {

void number_block(doc::Document& document, std::uint32_t block, doc::NumRef ref, std::string_view style)
{
    auto& paragraph = *doc::make_block_mut(document.body[block]).paragraph();
    auto edit = paragraph.edit();
    edit.props().numbering = ref;
    // An empty style leaves the paragraph's current style alone.
    if (!style.empty())
        edit.props().style = base::OptStr(std::string(style));
}

void add_list(doc::Document& document)
{
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 7;
    abstract.levels = doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Number}, 0, 9);
    numbering.abstracts.push_back(abstract);
    // The 7 has to match abstract.id above, as it ties list 1 to those levels.
    numbering.nums.push_back(doc::Num{1, 7, {}, {}});
}

void put_table(doc::Document& document)
{
    doc::Table table = doc::new_table(2, 2, 200);
    const char* texts[2][2] = {{"a", "b"}, {"c", "d"}};
    for (std::size_t r = 0; r < 2; ++r) {
        for (std::size_t c = 0; c < 2; ++c) {
            auto& paragraph = *doc::make_block_mut(table.rows[r].cells[c].blocks[0]).paragraph();
            (void)doc::insert_text_in_paragraph(paragraph, 0, texts[r][c], doc::CharProps{});
        }
    }
    document.body.insert(document.body.begin() + 1, doc::share_block(doc::Block(std::move(table))));
}

doc::Pos cell_pos(std::uint32_t row, std::uint32_t cell, std::uint64_t off)
{
    // The leading 1 is the body index where put_table inserts its table, so the two must change
    // together.
    return doc::Pos{doc::StoryRef::body(), {1, row, cell, 0}, off};
}

}
}
